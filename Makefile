# Thin wrapper over CMake: `make run` and `make test` are all a newcomer needs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake

.PHONY: all build build-asan run test test-release test-asan clean

all: build

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

build-asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DDORVEL_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)

run: build
	./build/dorvel

test-release: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ctest --output-on-failure -j $(JOBS)

test: test-release test-asan

clean:
	rm -rf build build-asan

# Benchmarks: the solve against its plain-double baseline, then the whole
# program against the floor program (see README). Not part of `make test`.
.PHONY: bench
bench: build
	./build/bench/dorvel_bench --benchmark_out=build/bench/results.json --benchmark_out_format=json
	python3 bench/ratios.py solve build/bench/results.json
	bench/compare_startup.sh build/dorvel build/bench/dorvel_floor build/bench/dorvel_startup_timer
