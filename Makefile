# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper over CMake. `make run` builds and starts the program;
# `make test` builds and runs every test (also under ASan+UBSan).
# Each target first installs the Debian packages of its own purpose
# (scripts/install-deps PURPOSE): `make run` only the compiler, CMake, ninja
# and ncurses, `make test` all that the tests need.
BUILD      ?= build
ASAN_BUILD ?= build-asan
WIN_BUILD  ?= build-windows
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
# Warnings are errors in CI; locally they are shown and the build goes on.
WERROR     ?= $(if $(CI),ON,OFF)
CMAKE_GEN  := -G Ninja

.PHONY: all deps deps-run deps-test deps-windows deps-bench deps-fuzz deps-package deps-validate deps-web \
        build run install package test test-fast test-asan test-web test-windows web serve windows bench bench-smoke \
        bench-web bench-windows fuzz fuzz-build validate format format-check lint tidy clean

all: build

deps: deps-run
deps-run deps-test deps-windows deps-bench deps-fuzz deps-package deps-validate deps-web:
	@scripts/install-deps $(@:deps-%=%)

CONFIGURE := cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOAXLEAK_WERROR=$(WERROR)
# Configures $(BUILD) again when it was set up without a library that only
# some targets install (GoogleTest, Google Benchmark), e.g. by `make run`.
reconfigure_for = @grep -qx '$(1):INTERNAL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || $(CONFIGURE)

$(BUILD)/build.ninja: | deps-run
	$(CONFIGURE)

build: deps-run $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/src/platform/posix/coaxleak

# Both programs, their manual pages, the bash completion and the documents
# under PREFIX (bin/, share/man/man1/, share/bash-completion/completions/,
# share/doc/coaxleak/); DESTDIR, if set, is put in front of every path.
# `make install PREFIX=$$HOME/.local` needs no root.
PREFIX  ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package $(BUILD)/coaxleak_VERSION_ARCH.deb, and lintian's report on it.
package: deps-package build
	rm -f $(BUILD)/coaxleak_*.deb
	cmake --build $(BUILD) --target package
	@if command -v lintian >/dev/null; then lintian $(BUILD)/coaxleak_*.deb; fi

# Every test: the normal build, then the sanitizer build, then the browser
# edition's and the Windows edition's (under wine).
test: format-check lint test-fast test-asan test-web test-windows test-arm64

test-fast: deps-test $(BUILD)/build.ninja
	$(call reconfigure_for,COAXLEAK_HAVE_GTEST)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

$(ASAN_BUILD)/build.ninja: | deps-test
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCOAXLEAK_SANITIZE=ON -DCOAXLEAK_BENCH=OFF -DCOAXLEAK_WERROR=$(WERROR)

test-asan: deps-test $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The browser edition (CMake preset wasm): $(WEB_BUILD)/site holds index.html
# with coaxleak.js and coaxleak.wasm for hosting, and coaxleak.html, one file
# that opens from file:// with no server. em++'s optimiser runs on node and
# needs Debian's node modules.
WEB_BUILD ?= build-web
WEB_ENV   := NODE_PATH=/usr/share/nodejs
PORT      ?= 8000

$(WEB_BUILD)/build.ninja: | deps-web
	$(WEB_ENV) cmake --preset wasm -B $(WEB_BUILD) -DCOAXLEAK_NATIVE_BUILD=$(abspath $(BUILD)) \
	  -DCOAXLEAK_WERROR=$(WERROR)

web: deps-web $(WEB_BUILD)/build.ninja
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target web_site

# The site on http://127.0.0.1:$(PORT)/ until Ctrl-C.
serve: web
	@echo "serve: http://127.0.0.1:$(PORT)/ (the single file: $(WEB_BUILD)/site/coaxleak.html)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(PORT)

# The browser drivers, pinned in package-lock.json: playwright-core for
# Debian's chromium, puppeteer-core for firefox-esr, selenium-webdriver for
# WebKitGTK's WebDriver; none downloads a browser.
node_modules/.package-lock.json: package.json package-lock.json | deps-test
	npm ci --no-audit --no-fund

# The core's unit tests under node, the number-field differential against
# the native build and the page in headless chromium; the wasm edition is
# built once, here.
test-web: deps-test $(WEB_BUILD)/build.ninja node_modules/.package-lock.json
	$(call reconfigure_for,COAXLEAK_HAVE_GTEST)
	cmake --build $(BUILD) -j $(JOBS) --target coaxleak-cli numfield_diff figures_dump
	@grep -qx 'COAXLEAK_WEB_HAVE_GTEST:INTERNAL=ON' $(WEB_BUILD)/CMakeCache.txt || $(WEB_ENV) cmake -S . -B $(WEB_BUILD)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	ctest --test-dir $(WEB_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The page's speed in headless chromium: key to updated screen and plot,
# navigation to the first screen, the sizes (figures in docs/performance.md).
bench-web: web node_modules/.package-lock.json
	NODE_PATH=$(CURDIR)/node_modules node bench/web_bench.js $(WEB_BUILD)/site

# The Windows edition: one static, stripped $(WIN_BUILD)/coaxleak.exe,
# cross-compiled with mingw-w64 (the `windows` preset).
$(WIN_BUILD)/build.ninja: | deps-windows
	cmake --preset windows -B $(WIN_BUILD) -DCOAXLEAK_NATIVE_BUILD=$(abspath $(BUILD)) -DCOAXLEAK_WERROR=$(WERROR)

windows: deps-windows $(WIN_BUILD)/build.ninja
	cmake --build $(WIN_BUILD) -j $(JOBS) --target coaxleak coaxleak-cli

# The core's unit tests, the console backend and whole sessions, under wine;
# the figures against the native build's.
test-windows: deps-test $(BUILD)/build.ninja $(WIN_BUILD)/build.ninja
	$(call reconfigure_for,COAXLEAK_HAVE_GTEST)
	cmake --build $(BUILD) -j $(JOBS) --target figures_dump coaxleak-cli
	cmake --build $(WIN_BUILD) -j $(JOBS)
	ctest --test-dir $(WIN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Benchmarks: the model, a command-loop pass and number fields (Google
# Benchmark), then the real binary in a pseudo-terminal (bytes and latency per
# key), the overhead of nec --run over nec2c alone and, where the Windows build
# has been made (make windows or make test), its keys under wine beside this
# build's (bench-windows builds it first).
bench: deps-bench $(BUILD)/build.ninja
	$(call reconfigure_for,COAXLEAK_HAVE_BENCHMARK)
	cmake --build $(BUILD) -j $(JOBS)
	scripts/run-bench $(BUILD) --windows $(WIN_BUILD)

# A few iterations of every benchmark, so they cannot rot.
bench-smoke: deps-bench $(BUILD)/build.ninja
	$(call reconfigure_for,COAXLEAK_HAVE_BENCHMARK)
	cmake --build $(BUILD) -j $(JOBS)
	scripts/run-bench $(BUILD) --smoke --windows $(WIN_BUILD)

# The Windows build's every vary key under wine beside this build's, on the
# long-conductor case (figures in docs/windows.md).
bench-windows: deps-test $(BUILD)/build.ninja $(WIN_BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target keytime
	cmake --build $(WIN_BUILD) -j $(JOBS) --target keytime
	bench/windows_keys.py $(BUILD) $(WIN_BUILD)

# libFuzzer targets (clang), each run for FUZZ_SECONDS, side by side.
FUZZ_SECONDS ?= 60
$(FUZZ_BUILD)/build.ninja: | deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCOAXLEAK_FUZZ=ON -DCOAXLEAK_TESTS=OFF -DCOAXLEAK_BENCH=OFF -DCOAXLEAK_WERROR=$(WERROR)

# Only the fuzz targets and what they link are built.
fuzz-build: deps-fuzz $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The model against a full-wave solver: regenerates docs/validation.md.
validate: deps-validate build
	COAXLEAK_CLI=$(BUILD)/src/cli/coaxleak-cli scripts/validate-nec > docs/validation.md

# ---- The Raspberry Pi builds: arm64 and armhf ---------------------------------
# Both programs and the .deb cross-compiled with Debian's cross compilers for
# Raspberry Pi OS 64-bit (arm64) and 32-bit (armhf): the presets arm64 and
# armhf (cmake/aarch64-linux-gnu.cmake, cmake/arm-linux-gnueabihf.cmake).
# Their tests run under qemu-user; those it cannot judge carry the ctest
# label qemu_cannot_judge (tests/emulated.cmake) and are left out here.
ARM64_BUILD ?= build-arm64
ARMHF_BUILD ?= build-armhf
.PHONY: deps-pi pi test-arm64 test-armhf

deps-pi:
	@scripts/install-deps pi

# cross_configure(build dir, preset)
cross_configure = cmake --preset $(2) -B $(1) -DCOAXLEAK_NATIVE_BUILD=$(abspath $(BUILD)) -DCOAXLEAK_WERROR=$(WERROR)
$(ARM64_BUILD)/build.ninja:
	$(call cross_configure,$(ARM64_BUILD),arm64)
$(ARMHF_BUILD)/build.ninja:
	$(call cross_configure,$(ARMHF_BUILD),armhf)

# $(ARM64_BUILD)/coaxleak_VERSION_arm64.deb and $(ARMHF_BUILD)/coaxleak_VERSION_armhf.deb,
# and lintian's report on each.
pi: deps-pi $(ARM64_BUILD)/build.ninja $(ARMHF_BUILD)/build.ninja
	for b in $(ARM64_BUILD) $(ARMHF_BUILD); do \
	  rm -f $$b/coaxleak_*.deb && cmake --build $$b -j $(JOBS) --target package || exit 1; \
	  if command -v lintian >/dev/null; then lintian $$b/coaxleak_*.deb || exit 1; fi; \
	done
	@ls -l $(ARM64_BUILD)/coaxleak_*.deb $(ARMHF_BUILD)/coaxleak_*.deb

# The arm64 build's unit tests, the golden key scripts in tmux, its figures
# against the native build's and its package, under qemu-aarch64 (part of
# `make test`); test-armhf the same under qemu-arm. (The presets build with
# the native build's -O2 but no debug information: the packages are
# stripped, and the tests build a sixth faster on two cores.)
test-arm64: deps-test $(BUILD)/build.ninja $(ARM64_BUILD)/build.ninja
	$(call reconfigure_for,COAXLEAK_HAVE_GTEST)
	cmake --build $(BUILD) -j $(JOBS) --target figures_dump
	cmake --build $(ARM64_BUILD) -j $(JOBS)
	ctest --test-dir $(ARM64_BUILD) --output-on-failure --no-tests=error -j $(JOBS) -LE qemu_cannot_judge

test-armhf: deps-pi $(BUILD)/build.ninja $(ARMHF_BUILD)/build.ninja
	$(call reconfigure_for,COAXLEAK_HAVE_GTEST)
	cmake --build $(BUILD) -j $(JOBS) --target figures_dump
	cmake --build $(ARMHF_BUILD) -j $(JOBS)
	ctest --test-dir $(ARMHF_BUILD) --output-on-failure --no-tests=error -j $(JOBS) -LE qemu_cannot_judge

# ---- The release: every artefact in dist/ --------------------------------------
# The .deb for amd64, arm64 and armhf, the Windows zip (coaxleak.exe, and
# coaxleak-cli.exe where the Windows build has it, README.txt, LICENSE.txt),
# the single-file page, the hosted site as a tarball, the source of the last
# commit (git archive) and SHA256SUMS; each file written whole
# (scripts/make-dist). dist/ is not under version control.
DIST ?= dist
.PHONY: deps-dist dist

deps-dist:
	@scripts/install-deps dist

dist: deps-dist package pi windows web
	@if ninja -C $(WIN_BUILD) -t query coaxleak-cli >/dev/null 2>&1; then \
	  cmake --build $(WIN_BUILD) -j $(JOBS) --target coaxleak-cli; fi
	version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt); \
	scripts/make-dist --out $(DIST) --version "$$version" \
	  --deb $(BUILD)/coaxleak_$${version}_$$(dpkg --print-architecture).deb \
	  --deb $(ARM64_BUILD)/coaxleak_$${version}_arm64.deb \
	  --deb $(ARMHF_BUILD)/coaxleak_$${version}_armhf.deb \
	  --windows-exe $(WIN_BUILD)/coaxleak.exe \
	  $$(test -f $(WIN_BUILD)/coaxleak-cli.exe && ninja -C $(WIN_BUILD) -t query coaxleak-cli >/dev/null 2>&1 \
	     && echo --windows-cli $(WIN_BUILD)/coaxleak-cli.exe) \
	  --license LICENSE --windows-readme packaging/windows/README.txt \
	  --page $(WEB_BUILD)/site/coaxleak.html --site $(WEB_BUILD)/site

# clang-format on the C++ files changed since the last commit (FILES= to name others).
FILES ?= $(shell git diff --name-only --diff-filter=d HEAD -- '*.cpp' '*.h')
format:
	@$(if $(strip $(FILES)),clang-format -i $(FILES) && echo "formatted: $(FILES)",echo "format: no changed C++ files")

# Every C++ file of the tree in the style of .clang-format (`make format
# FILES="$$(git ls-files '*.cpp' '*.h')"` mends them all).
format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	@echo "format-check: every C++ file formatted"

# pyflakes over every Python script of the tree (tests, bench, scripts).
lint: deps-test
	@pyflakes3 $$(git ls-files '*.py') $$(git grep -lI '^#!/usr/bin/env python3' -- scripts)
	@echo "lint: the Python scripts are clean"

# clang-tidy over the program's sources, with the compile commands of the build.
tidy: build
	clang-tidy -p $(BUILD) --quiet $(shell git ls-files 'src/*.cpp')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WIN_BUILD) $(ARM64_BUILD) $(ARMHF_BUILD)
