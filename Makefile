# dbfpeek: `make run` builds the program if needed and opens the example table
# (or TABLE=path); it needs only a C++20 compiler, CMake and make.
# `make test` installs the test stack when it is missing, then builds and runs
# every test with GCC, with the sanitizers and with Clang, and checks the
# installation, the manual page and the Debian package.
TABLE ?= examples/SALES.DBF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

# The project's own builds treat every warning as an error.
OWN = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $(CMAKE_FLAGS)
# Builds print only the compiler's messages (they go to standard error).
QUIET = >/dev/null

.PHONY: all program build build-asan build-clang run test test-normal test-asan test-clang \
	test-fuzz test-ship check-ship install deb fuzz deps bench format clean

all: program

deps:
	@tools/ensure-deps

# The programs alone (dbfpeek and dbfpeek-open), in build/. A build/
# configured by `make test` keeps its tests; a new one is configured without
# them, so no test library is needed. Until the program has been built once, it
# says so: a first build takes long enough to look like a hang.
program:
	@test -x build/dbfpeek || echo "dbfpeek: building the program (build/), a first build takes a while" >&2
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		$(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF) $(OWN) $(QUIET)
	@cmake --build build -j $(JOBS) --target dbfpeek dbfpeek-open $(QUIET)

run: program
	@./build/dbfpeek $(TABLE)

build: deps
	@echo "dbfpeek: GCC build (build/)"
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DDBFPEEK_MANPAGE=ON $(OWN) $(QUIET)
	@cmake --build build -j $(JOBS) $(QUIET)

build-asan: deps
	@echo "dbfpeek: sanitizer build (build-asan/)"
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDBFPEEK_SANITIZE=ON $(OWN) $(QUIET)
	@cmake --build build-asan -j $(JOBS) $(QUIET)

build-clang: deps
	@echo "dbfpeek: Clang build (build-clang/)"
	@cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ $(OWN) $(QUIET)
	@cmake --build build-clang -j $(JOBS) $(QUIET)

test-normal: build
	@cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

test-clang: build-clang
	@cd build-clang && ctest --output-on-failure -j $(JOBS)

# The quick shipping checks: installation, manual page, package contents, lintian.
test-ship: build
	@tools/check-ship quick

# Every shipping check from a clean clone, dpkg -i and make run as another user
# included; run by hand as root.
check-ship:
	@tools/check-ship full

# The program, its manual page (made with pandoc) and its documents, under
# DESTDIR/PREFIX.
install:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBFPEEK_MANPAGE=ON \
		$(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF) $(OWN) $(QUIET)
	@cmake --build build -j $(JOBS) --target dbfpeek dbfpeek-open docs $(QUIET)
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" $(QUIET)

# The Debian package, built with Debian's compiler flags: build-deb/dbfpeek_*.deb.
deb:
	@tools/ensure-deps --deb
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DDBFPEEK_MANPAGE=ON -DDBFPEEK_COMPRESS_DOCS=ON \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(OWN) $(QUIET)
	@cmake --build build-deb -j $(JOBS) $(QUIET)
	@rm -f build-deb/*.deb
	@cd build-deb && cpack -G DEB $(QUIET)
	@ls build-deb/*.deb

# The fuzz targets (clang and libFuzzer; skipped with a message without them):
# `make test` runs each over its corpus and briefly, `make fuzz` runs each for
# FUZZ_SECONDS. See docs/fuzzing.md.
FUZZ_SECONDS ?= 60

test-fuzz:
	@JOBS=$(JOBS) tests/fuzz/fuzz_all test

fuzz:
	@JOBS=$(JOBS) tests/fuzz/fuzz_all run $(FUZZ_SECONDS)

test: test-normal test-asan test-clang test-fuzz test-ship

bench:
	@tools/ensure-deps --bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBFPEEK_BENCH=ON -DBUILD_TESTING=OFF $(OWN) $(QUIET)
	@cmake --build build-bench -j $(JOBS) $(QUIET)
	@/usr/bin/python3 bench/run.py build-bench RelWithDebInfo

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-clang build-deb build-bench build-fuzz
