# Thin wrapper over CMake. `make run` builds and starts the program;
# `make test` builds and runs every test (also under ASan+UBSan).
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build run test test-fast test-asan bench bench-smoke fuzz fuzz-build validate clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/src/platform/posix/coaxleak

# Every test: the normal build, then the sanitizer build.
test: test-fast test-asan

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCOAXLEAK_SANITIZE=ON -DCOAXLEAK_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Benchmarks: the model, a command-loop pass and number fields (Google
# Benchmark), then the real binary in a pseudo-terminal (bytes and latency per key).
bench: build
	scripts/run-bench $(BUILD)

# A few iterations of every benchmark, so they cannot rot.
bench-smoke: build
	scripts/run-bench $(BUILD) --smoke

# libFuzzer targets (clang), each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
$(FUZZ_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCOAXLEAK_FUZZ=ON -DCOAXLEAK_TESTS=OFF -DCOAXLEAK_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The model against a full-wave solver: regenerates docs/validation.md.
validate: build
	COAXLEAK_CLI=$(BUILD)/src/cli/coaxleak-cli scripts/validate-nec > docs/validation.md

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
