# Front door for players and maintainers: `make run` and `make test` do all
# the set-up themselves on a fresh Debian machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make fuzz` runs this long; `make test` runs a short smoke of the fuzzer.
FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 20

.PHONY: all deps configure build run test test-sanitized fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-launcher $(BUILD)

# The ordinary build's tests, then the unit and in-process tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzz run.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitized
	@FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz $(FUZZ_SMOKE_SECONDS)

# The end-to-end tests drive the ordinary binary; they are left out here.
test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DLAUNCHER_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

fuzz: deps
	@FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
