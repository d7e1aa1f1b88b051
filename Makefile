# Front door for players and maintainers: `make run` and `make test` do all
# the set-up themselves on a fresh Debian machine.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-launcher $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The launcher against a bare dialog on a virtual display; prints figures.
# BENCH_ARGS passes options on, e.g. BENCH_ARGS="--pairs 41".
bench: build
	@$(BUILD)/bench/launcher-bench --launcher $(BUILD)/gladmere-launcher \
	  --bare $(BUILD)/bench/bare-dialog --allegro $(BUILD)/bench/allegro-dialog \
	  --game $(BUILD)/bench/bench-game $(BENCH_ARGS)

clean:
	rm -rf $(BUILD)
