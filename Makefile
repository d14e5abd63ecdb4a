# Thin wrapper over CMake: `make run` and `make test` are all a newcomer needs;
# `make check` is the loop for changing the code. `make deps` is the only
# target that installs packages (`make test` calls it first).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake

# The cross compiler of the Windows build.
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix
# The compilers of the fuzz build (libFuzzer is clang's).
FUZZ_CC ?= clang
FUZZ_CXX ?= clang++
# Where `make install` puts everything, and the Python interpreter whose
# package folder it uses (empty: the python3 that CMake found).
PREFIX ?= /usr/local
PYTHON ?=
# The page: emscripten's JavaScript optimiser finds its acorn module only in
# Debian's folder of Node modules.
EMCMAKE ?= emcmake
WEB_PORT ?= 8000
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
WEB_BENCH_CPU ?= $(shell echo $$(($$(nproc 2>/dev/null || echo 1) - 1)))

.PHONY: all build build-asan build-general run test test-release test-asan test-general \
	windows windows-build windows-for-tests install install-postgres bench bench-data bench-web fuzz \
	fuzz-general test-fuzz build-tsan test-tsan deps check web serve-web web-for-tests dist clean

all: build

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

build-asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DDORVEL_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)

# The runtime with its short paths off, so that every call takes the
# services' general paths; the list stamps are checked as in a sanitizer
# build.
build-general:
	$(CMAKE) -S . -B build-general -DCMAKE_BUILD_TYPE=Release -DDORVEL_SHORT_PATHS=OFF \
	  -DDORVEL_CHECK_STAMPS=ON -DDORVEL_BENCH=OFF
	$(CMAKE) --build build-general -j $(JOBS)

# Only the program: the first prompt comes without building the test suites
# and benchmarks (`make test`, `make bench` build those).
run:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS) --target dorvel
	./build/dorvel

# build-windows/: dorvel.exe, dorvel-cli.exe and dorvel.dll, cross-built with
# mingw-w64 (`make deps` installs the cross toolchain and wine).
windows:
	@command -v $(MINGW_CXX) >/dev/null 2>&1 || \
	  { echo "make: no $(MINGW_CXX): \`make deps\` installs it (g++-mingw-w64-x86-64-posix)"; exit 1; }
	$(MAKE) --no-print-directory windows-build

windows-build:
	$(CMAKE) -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	$(CMAKE) --build build-windows -j $(JOBS)

# The Windows programs for the wine tests of `make test`, when the cross
# compiler is there; without it those tests report themselves skipped.
windows-for-tests:
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory windows-build; \
	else \
	  echo "make: no $(MINGW_CXX), so no Windows build: its tests will be skipped"; \
	fi

# Everything under PREFIX: the programs in bin/, their manual pages, the
# library (header, libdorvel.so and libdorvel.a, the CMake package,
# dorvel.pc) and the Python package where PYTHON (default: the python3 on
# the PATH) looks for packages under PREFIX.
install: build
	PYTHON="$(PYTHON)" $(CMAKE) --install build --prefix $(PREFIX)

# The PostgreSQL extension (sql/postgres/) into the server's folders that
# pg_config names (as root, or a user who may write there). The tests do
# not need it: they run a server of their own on a staged copy.
install-postgres: build
	$(CMAKE) --build build --target dorvel_postgres_install

# The calculator page (web/): the static site in build-web/, built with
# emscripten, and served on 127.0.0.1 for a look. Its browser tests run in
# the plain build's ctest; without emscripten they report themselves skipped.
web:
	$(WEB_ENV) $(EMCMAKE) $(CMAKE) -S web -B build-web-cmake -DDORVEL_WEB_DIR=$(CURDIR)/build-web \
	  -DDORVEL_NPM_DIR=$(CURDIR)/build-npm
	$(WEB_ENV) $(CMAKE) --build build-web-cmake -j $(JOBS)

# Only the site: the page's tests keep their screenshots in the native
# build (build/web/tests/screenshots); those of older runs are cleared here.
serve-web: web
	rm -f build-web/screenshot-*.png
	@echo "make: the page is at http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory build-web $(WEB_PORT)

web-for-tests:
	@if command -v em++ >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory web; \
	else \
	  echo "make: no em++ (emscripten), so no page: its browser tests will be skipped"; \
	fi

test-release: build windows-for-tests web-for-tests
	cd build && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml

test-asan: build-asan
	cd build-asan && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml

# Every test but those of the Windows programs, the page and the memcheck
# run, which the plain build already runs on the same code paths.
test-general: build-general
	cd build-general && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml \
	  -E 'windows|valgrind|web_|install_|dist_'

# Robustness: the fuzz targets (fuzz/, a clang build of its own, with the
# short paths on and off) run for 15 seconds each, and the threaded tests
# run under ThreadSanitizer.
fuzz:
	$(CMAKE) -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	$(CMAKE) --build build-fuzz -j $(JOBS)

fuzz-general:
	$(CMAKE) -S fuzz -B build-fuzz-general -DCMAKE_BUILD_TYPE=Release -DDORVEL_SHORT_PATHS=OFF \
	  -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	$(CMAKE) --build build-fuzz-general -j $(JOBS)

test-fuzz: fuzz fuzz-general
	cd build-fuzz && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml
	cd build-fuzz-general && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml

build-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DDORVEL_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS) --target concurrency_tests library_thread_tests \
	  cli_tests

test-tsan: build-tsan
	cd build-tsan && ctest --output-on-failure --output-junit ctest-junit.xml -R '^(ConcurrencyTest|LibraryThreads|TableTest)\.'

# make test installs what a fresh machine lacks first, when it may (make
# deps), and ends with the tests that reported
# themselves skipped, why, and the command that installs what is missing.
TEST_TREES = build build-asan build-general build-fuzz build-fuzz-general build-tsan
test: deps test-release test-asan test-general test-fuzz test-tsan
	@if command -v python3 >/dev/null; then \
	  python3 .ci/skip-summary.py "$$(bash .ci/install-deps --missing)" \
	    $(addsuffix /ctest-junit.xml,$(TEST_TREES)); \
	else \
	  echo "make test: no python3, so no summary of skipped tests (ctest -V shows them)"; \
	fi

# The one target that installs: the Debian packages of .ci/install-deps when
# they are missing and this user may install them (root with apt-get), and
# the page tests' npm packages (npm ci, when web/node_modules is missing or
# older than the lock file).
deps:
	@bash .ci/install-deps
	@if command -v npm >/dev/null 2>&1 && { [ ! -e web/node_modules/.package-lock.json ] || \
	    [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; }; then \
	  (cd web && npm ci --no-audit --no-fund --loglevel=error) || \
	    echo "make: npm ci in web/ failed: the browser tests will be skipped"; \
	fi

# The loop for changing the code: the plain tree built and its tests run
# (the Windows programs', the page's and the archives' tests run where
# `make windows`, `make web` and `make dist` have built their trees, and are
# skipped otherwise), then the skipped tests with their reasons. Installs
# nothing; the whole matrix is `make test`.
check: build
	@status=0; cd build && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml || \
	  status=$$?; cd .. && \
	if command -v python3 >/dev/null; then \
	  python3 .ci/skip-summary.py --label "make check" "$$(bash .ci/install-deps --missing)" \
	    build/ctest-junit.xml; \
	fi; exit $$status

# Benchmarks: the solve against its plain-double baseline, the library, then
# the whole program against the floor program (see docs/benchmarks.md). Not part of
# `make test`; fails when the typical solve misses its goal.
bench: build
	bench/run.sh build

# The figures of the SQL functions and of dorvel.frame (bench/data/run.sh):
# SQLite against a trivial function and the array solve, PostgreSQL with
# parallel workers, Dask with 1, 2 and 4 worker processes. Not part of
# `make test`.
bench-data: build
	$(CMAKE) --build build -j $(JOBS) --target dorvel_sqlite_trivial
	bench/data/run.sh build

# The page's figures (web/bench/bench_page.mjs): its solve against the
# native BM_SolveTypical, its transfer size and the time from an edit to the
# new answer and plot, on one CPU. Not part of `make test`.
bench-web: build web
	taskset -c $(WEB_BENCH_CPU) node web/bench/bench_page.mjs build

# The release archives in dist/ (packaging/make_dist.sh): Linux, Windows,
# the page and the npm package, with SHA256SUMS, from the Release, Windows
# and page trees; the same bytes for the same commit (its time is the
# archives' SOURCE_DATE_EPOCH). Not part of `make test`, whose dist_archives
# test writes them from the same trees into a folder of its own.
dist: build windows web
	SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct)} \
	  bash packaging/make_dist.sh dist . build build-windows build-web build-npm

clean:
	rm -rf build build-asan build-general build-windows build-fuzz build-fuzz-general build-tsan \
	  build-web build-web-cmake build-npm dist
