# Front door for players and maintainers: `make run` and `make test` do all
# the set-up themselves on a fresh Debian machine.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make fuzz` runs this long; `make test` runs a short smoke of the fuzzer.
FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 20

.PHONY: all deps configure build run test test-sanitized fuzz bench package lint format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DBUILD_TESTING=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the launcher needs, installed and built: a fresh build directory
# is set up without the tests, one that has them keeps them.
run:
	@scripts/install-deps run
	@cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target gladmere-launcher
	@scripts/run-launcher $(BUILD)

# The ordinary build's tests, then the unit and in-process tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzz run.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitized
	@FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz $(FUZZ_SMOKE_SECONDS)

# The end-to-end tests drive the ordinary binary, and the Windows layer, the
# package and the benchmark gain nothing from the sanitizers: none of them is
# built or run here (the end-to-end programs build on request, see README).
test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DLAUNCHER_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

fuzz: deps
	@FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz $(FUZZ_SECONDS)

# The launcher against a bare dialog on a virtual display; prints figures.
# BENCH_ARGS passes options on, e.g. BENCH_ARGS="--pairs 41".
bench: build
	@$(BUILD)/bench/launcher-bench --launcher $(BUILD)/gladmere-launcher \
	  --bare $(BUILD)/bench/bare-dialog --allegro $(BUILD)/bench/allegro-dialog \
	  --game $(BUILD)/bench/bench-game $(BENCH_ARGS)

package: build
	@cd $(BUILD) && cpack -G DEB -B package
	@ls $(BUILD)/package/*.deb

# The project's own code only: the Windows files are checked by their
# cross build, the GoogleTest programs by the compiler.
LINT_SOURCES = $(shell git ls-files 'src/*.cpp' | grep -v win32)
lint: configure
	@clang-tidy -p $(BUILD) --quiet $(LINT_SOURCES) 2>&1 | sed '/warnings generated/d'
	@cppcheck --quiet --enable=warning,performance,portability --std=c++17 \
		--inline-suppr --error-exitcode=1 -I src $(LINT_SOURCES) tests/e2e/xprobe.cpp
	@clang-format --dry-run -Werror $(shell git ls-files '*.cpp' '*.h' '*.c')
	@echo "lint: clean"

format:
	@clang-format -i $(shell git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
