# Thin wrapper over CMake: `make run` and `make test` are all a newcomer needs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake

# The cross compiler of the Windows build.
MINGW_CXX ?= x86_64-w64-mingw32-g++
# The compilers of the fuzz build (libFuzzer is clang's).
FUZZ_CC ?= clang
FUZZ_CXX ?= clang++

.PHONY: all build build-asan build-general run test test-release test-asan test-general \
	windows windows-build windows-for-tests bench fuzz fuzz-general test-fuzz build-tsan \
	test-tsan clean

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

run: build
	./build/dorvel

# build-windows/dorvel.exe, cross-built with mingw-w64; installs the cross
# toolchain and wine64 first when they are missing and can be installed.
windows:
	bash .ci/install-deps windows
	$(MAKE) --no-print-directory windows-build

windows-build:
	$(CMAKE) -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	$(CMAKE) --build build-windows -j $(JOBS)

# The Windows program for the wine tests of `make test`, when the cross
# compiler is there; without it those tests report themselves skipped.
windows-for-tests:
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory windows-build; \
	else \
	  echo "make: no $(MINGW_CXX), so no Windows build: its tests will be skipped"; \
	fi

test-release: build windows-for-tests
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Every test but those of the Windows program and the memcheck run, which
# the plain build already runs on the same code paths.
test-general: build-general
	cd build-general && ctest --output-on-failure -j $(JOBS) -E 'windows|valgrind'

# Robustness: the fuzz targets (fuzz/, a clang build of its own, with the
# short paths on and off) run for 15 seconds each, and the concurrency test
# runs under ThreadSanitizer.
fuzz:
	$(CMAKE) -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	$(CMAKE) --build build-fuzz -j $(JOBS)

fuzz-general:
	$(CMAKE) -S fuzz -B build-fuzz-general -DCMAKE_BUILD_TYPE=Release -DDORVEL_SHORT_PATHS=OFF \
	  -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	$(CMAKE) --build build-fuzz-general -j $(JOBS)

test-fuzz: fuzz fuzz-general
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz-general && ctest --output-on-failure -j $(JOBS)

build-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DDORVEL_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS) --target concurrency_tests

test-tsan: build-tsan
	cd build-tsan && ctest --output-on-failure -R '^ConcurrencyTest\.'

test: test-release test-asan test-general test-fuzz test-tsan

# Benchmarks: the solve against its plain-double baseline, then the whole
# program against the floor program (see README). Not part of `make test`;
# fails when the typical solve misses its goal.
bench: build
	bench/run.sh build

clean:
	rm -rf build build-asan build-general build-windows build-fuzz build-fuzz-general build-tsan
