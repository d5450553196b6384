# The three commands a newcomer needs: make run, make test, make bench.
# Each installs missing Debian packages, configures and builds first.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)
ARGS   ?=
FUZZ_SECONDS ?= 60

.PHONY: run test bench build deps configure clean format format-check fuzz package web-kernels

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and the files it reads, not the tests and benchmarks.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target slosh_runnable
	@bash scripts/run.sh $(BUILD) $(ARGS)

test: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600 $(ARGS)

# A .deb of the release build (CPack): build/release/slosh_<version>_<arch>.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@bash scripts/bench.sh $(BUILD)

# libFuzzer targets in their own clang build (build/fuzz), each run for FUZZ_SECONDS; not part of test.
fuzz: deps
	@bash scripts/install-deps.sh fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	@bash scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# The CPU fluid kernels built for the browser (emscripten) against the native baseline form's bits,
# frame by frame under Node. Installs emscripten and builds the web libraries once (build/web-deps).
web-kernels: build
	@bash scripts/install-deps.sh web
	@bash scripts/web-kernels.sh $(BUILD)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

# Lists every file clang-format would change and fails if there is one (changes nothing).
format-check:
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf build
