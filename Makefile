# dbfpeek: `make run` builds if needed and opens the example table (or TABLE=path);
# `make test` builds and runs every test, in the normal and the sanitizer build.
TABLE ?= examples/SALES.DBF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build build-asan run test test-normal test-asan test-fuzz fuzz deps bench format clean

all: build

deps:
	@tools/ensure-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDBFPEEK_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

run: build
	@./build/dbfpeek $(TABLE)

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fuzz targets (clang and libFuzzer; skipped with a message without them):
# `make test` runs each over its corpus and briefly, `make fuzz` runs each for
# FUZZ_SECONDS. See docs/fuzzing.md.
FUZZ_SECONDS ?= 60

test-fuzz:
	@JOBS=$(JOBS) tests/fuzz/fuzz_all test

fuzz:
	@JOBS=$(JOBS) tests/fuzz/fuzz_all run $(FUZZ_SECONDS)

test: test-normal test-asan test-fuzz

bench:
	@tools/ensure-deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBFPEEK_BENCH=ON -DDBFPEEK_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) >/dev/null
	@/usr/bin/python3 bench/run.py build-bench RelWithDebInfo

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-bench build-fuzz
