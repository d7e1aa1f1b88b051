# Front door for players and maintainers: `make run` and `make test` do all
# the set-up themselves on a fresh Debian machine.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
MUTANTS_BUILD ?= build-mutants
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make fuzz` runs this long; `make test` runs a short smoke of the fuzzer.
FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 20

.PHONY: all deps configure build run test test-sanitized mutants fuzz bench bench-windows package \
	reproducible lint format clean windows windows-package

all: build

# CMake's makefiles call make again and again; the sub-makes inherit this and
# stop announcing every directory they enter and leave.
MAKEFLAGS += --no-print-directory

# Each target installs the least it needs, its own set of Debian packages
# (scripts/install-deps names them); `make deps` installs everything.
DEPS_SETS = run package lint format bench build sanitized fuzz windows bench-windows reproducible desktops vm compositors all
.PHONY: $(addprefix deps-,$(DEPS_SETS))
deps: deps-all
$(addprefix deps-,$(DEPS_SETS)):
	@scripts/install-deps $(@:deps-%=%)

# Each target's configure step, after its set is installed: what
# tests/deps/fresh_machine.sh runs on a machine that has that set alone.
CONFIGURE_STEPS = run package lint bench sanitized fuzz windows bench-windows
.PHONY: $(addprefix configure-,$(CONFIGURE_STEPS))

# WINDOWS_SOURCES names the folder with the source archives of FLTK and
# Allegro (doc/windows.md). With it, `make test` also builds the launcher
# for Windows and drives it under Wine; without it those tests are left out.
WINDOWS_TESTS = $(if $(WINDOWS_SOURCES),$(abspath $(WINDOWS_BUILD)))

# The tests' build (make build, make test).
configure: deps-build $(if $(WINDOWS_SOURCES),deps-windows)
	@cmake -S . -B $(BUILD) -DBUILD_TESTING=ON -DLAUNCHER_WINDOWS_BUILD=$(WINDOWS_TESTS) \
	  -DLAUNCHER_WINDOWS_SOURCES=$(if $(WINDOWS_SOURCES),$(abspath $(WINDOWS_SOURCES))) >/dev/null

# The launcher alone: a fresh build directory is set up without the tests,
# one that has them keeps them.
configure_launcher = cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)
configure-run: deps-run
	@$(configure_launcher) >/dev/null
configure-package: deps-package
	@$(configure_launcher) >/dev/null
configure-lint: deps-lint
	@$(configure_launcher) >/dev/null
# The launcher and the benchmark, without the tests unless they are there.
configure-bench: deps-bench
	@$(configure_launcher) -DLAUNCHER_BENCH=ON >/dev/null
configure-sanitized: deps-sanitized
	@cmake -S . -B $(ASAN_BUILD) -DLAUNCHER_SANITIZE=ON >/dev/null
configure-fuzz: deps-fuzz
	@FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz --configure
# FLTK and Allegro built for Windows from $(WINDOWS_SOURCES) once (they are
# kept in a cache outside the clone), and the launcher against them.
configure_windows = prefix=$$(scripts/windows-libraries) && \
	  cmake -S . -B $(WINDOWS_BUILD) --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DCMAKE_FIND_ROOT_PATH="$$prefix" -DCMAKE_PREFIX_PATH="$$prefix" -DLAUNCHER_STATIC=ON >/dev/null
configure-windows: deps-windows
	@$(configure_windows)
configure-bench-windows: deps-bench-windows
	@$(configure_launcher) -DLAUNCHER_BENCH=ON >/dev/null
	@$(configure_windows)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure-run
	@cmake --build $(BUILD) -j $(JOBS) --target gladmere-launcher
	@scripts/run-launcher $(BUILD)

# CTest in the build folder $(1), with the arguments $(2), keeping a record
# of the results from which scripts/skipped-tests says what was skipped and
# why; when a test failed, it says so too before failing.
run_ctest = cd $(1) && rm -f Testing/results.xml && \
	  ctest --output-on-failure -j $(JOBS) --output-junit Testing/results.xml $(2) || \
	  { cd $(CURDIR) && scripts/skipped-tests $(3); exit 1; }

# The ordinary build's tests, then the unit and in-process tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzz run;
# last, what the tests of both builds skipped, and why.
test: deps-all build $(if $(WINDOWS_SOURCES),windows)
	@[ -n "$(WINDOWS_SOURCES)" ] || echo "test: the Windows launcher's tests under Wine are skipped:" \
	  "WINDOWS_SOURCES, the folder with the FLTK and Allegro source archives, is not set"
	@$(call run_ctest,$(BUILD),,$(BUILD))
	@$(MAKE) --no-print-directory build-sanitized
	@$(call run_ctest,$(ASAN_BUILD),-LE e2e,$(BUILD) $(ASAN_BUILD))
	@FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) scripts/fuzz $(FUZZ_SMOKE_SECONDS)
	@scripts/skipped-tests $(BUILD) $(ASAN_BUILD)

# The end-to-end tests drive the ordinary binary, and the Windows layer, the
# package and the benchmark gain nothing from the sanitizers: none of them is
# built or run here (the end-to-end programs build on request, see
# doc/maintainers.md, "Tests").
test-sanitized: build-sanitized
	@$(call run_ctest,$(ASAN_BUILD),-LE e2e,$(ASAN_BUILD))
	@scripts/skipped-tests $(ASAN_BUILD)

.PHONY: build-sanitized
build-sanitized: configure-sanitized
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The mistakes of tests/mutants/ made one at a time, in a copy of the tree
# built in $(MUTANTS_BUILD): each must fail the tests it names. Not part of
# make test. MUTANTS="name ..." makes some of them only.
mutants: deps-build
	@MUTANTS_BUILD=$(MUTANTS_BUILD) JOBS=$(JOBS) $(if $(WINDOWS_SOURCES),WINDOWS_SOURCES=$(abspath $(WINDOWS_SOURCES))) scripts/mutants $(MUTANTS)

fuzz: configure-fuzz
	@FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

# The launcher against a bare dialog on a virtual display; prints figures.
# BENCH_ARGS passes options on, e.g. BENCH_ARGS="--pairs 41".
bench: configure-bench
	@cmake --build $(BUILD) -j $(JOBS) --target bench_programs
	@$(BUILD)/bench/launcher-bench --launcher $(BUILD)/gladmere-launcher \
	  --bare $(BUILD)/bench/bare-dialog --allegro $(BUILD)/bench/allegro-dialog \
	  --floor $(BUILD)/bench/dependency-floor --slow-probe $(BUILD)/bench/libprobe-standin.so \
	  --game $(BUILD)/bench/bench-game $(BENCH_ARGS)

# The same for the Windows build under Wine: start to dialog of the .exe
# against the bare dialog's, both built for Windows, driven from Linux.
# Needs WINDOWS_SOURCES.
bench-windows: configure-bench-windows
	@cmake --build $(BUILD) -j $(JOBS) --target launcher-bench bench-game
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target gladmere-launcher bench_programs
	@scripts/bench-windows $(BUILD) $(WINDOWS_BUILD) $(BENCH_ARGS)

# The launcher for Windows: one executable, cross-built with mingw-w64.
windows: configure-windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The executable with a read-me for players and the libraries' licences.
windows-package: windows
	@scripts/windows-package $(WINDOWS_BUILD)

# The Debian package.
package: configure-package
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && umask 022 && cpack -G DEB -B package
	@ls $(BUILD)/package/*.deb

# The packages built twice, from two fresh clones of this commit in other
# folders, and compared byte for byte; the Windows ones with WINDOWS_SOURCES.
reproducible: deps-reproducible
	@JOBS=$(JOBS) scripts/check-reproducible

# The project's own code only: the Windows files are checked by their
# cross build, the GoogleTest programs by the compiler. The headers the
# build writes are made first; each file is analysed once, as the one
# compile command the database holds for it.
LINT_SOURCES = $(shell git ls-files 'src/*.cpp' | grep -v win32)
lint: configure-lint
	@cmake --build $(BUILD) -j $(JOBS) --target generated_headers
	@for f in $(LINT_SOURCES); do \
	  n=$$(grep -c "\"file\": \"$(CURDIR)/$$f\"" $(BUILD)/compile_commands.json || true); \
	  [ "$$n" = 1 ] || { echo "lint: $$f has $$n compile commands in $(BUILD)/compile_commands.json, not 1" >&2; exit 1; }; \
	done
	@clang-tidy -p $(BUILD) --quiet $(LINT_SOURCES) 2>&1 | sed '/warnings generated/d'
	@cppcheck --quiet --enable=warning,performance,portability --std=c++17 \
		--inline-suppr --error-exitcode=1 -I src $(LINT_SOURCES) tests/e2e/xprobe.cpp
	@clang-format --dry-run -Werror $(shell git ls-files '*.cpp' '*.h' '*.c')
	@echo "lint: clean"

format: deps-format
	@clang-format -i $(shell git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(MUTANTS_BUILD)
