# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Seconds per fuzz target: a bounded smoke run for CI, a longer one by hand.
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := number_text alignment calculation log_csv log_open track_gpx track_nmea track_csv

# Seeds and length of the long random sessions of `make soak`.
SOAK_SEEDS ?= 1 2 3 4
SOAK_STEPS ?= 5000

.PHONY: deps deps-program deps-test configure build build-app run test test-ordinary-user lint cross-test windows-test-core test-sanitize fuzz-build fuzz-smoke fuzz soak bench package package-check windows-deps windows windows-test windows-source windows-installer windows-check clean

# Each target installs what it needs and no more: `make run` on a fresh
# machine does not wait for the cross compilers.
deps:
	scripts/install-deps all
deps-program:
	scripts/install-deps program
deps-test:
	scripts/install-deps test

configure: deps-program
	cmake --preset dev

build: configure
	cmake --build --preset dev -j $(JOBS)

# The program alone: its tests are built by `make test`.
build-app: configure
	cmake --build --preset dev -j $(JOBS) --target velkaro

run: build-app
	$(BUILD_DIR)/app/velkaro

test: deps-test build
	ctest --preset dev -j $(JOBS)

# The program's own sources, checked by clang-tidy (.clang-tidy): the window
# layer through its unity source (Qt's headers parsed once), the rest file by
# file; every C++ file, checked against .clang-format. Any finding fails.
TIDY_SOURCES = $(shell git ls-files 'core/src/*.cpp' 'files/src/*.cpp' 'log/src/*.cpp' 'track/src/*.cpp' 'cli/*.cpp' 'app/*.cpp' | grep -v '_windows\.cpp$$') \
  build-lint/ui/CMakeFiles/velkaro_ui.dir/Unity/unity_0_cxx.cxx
lint: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	cmake --preset lint >/dev/null
	run-clang-tidy -p build-lint -j $(JOBS) -quiet $(TIDY_SOURCES)

# The file tests as an ordinary user: permissions are what they are about.
test-ordinary-user: build
	tests/files/run-as-ordinary-user.sh $(BUILD_DIR)

# The windowless libraries and their tests built for arm64 and armhf with
# Debian's cross compilers, run under qemu-user.
cross-test: deps
	$(foreach a,arm64 armhf,cmake --preset cross-$(a) && cmake --build --preset cross-$(a) -j $(JOBS) && \
	  ctest --preset cross-$(a) -j $(JOBS) &&) true

# The windowless libraries and their tests built for Windows x86-64 with
# MinGW-w64 and run under Wine, each test executable whole as one ctest
# entry. GMP and MPFR come from scripts/build-windows-deps core: built once
# into a prefix outside the work tree, then reused.
windows-test-core:
	scripts/install-deps windows
	prefix=$$(scripts/build-windows-deps core | tail -n 1) && \
	  VELKARO_WINDOWS_PREFIX=$$prefix cmake --preset windows-core && \
	  cmake --build --preset windows-core -j $(JOBS) && \
	  ctest --preset windows-core -j $(JOBS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Each target starts from its committed seeds plus what earlier runs found;
# the targets run side by side.
fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SMOKE_SECONDS) $(FUZZ_TARGETS)

fuzz: fuzz-build
	fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Long random sessions on the real main window, one per seed.
soak: build
	$(foreach s,$(SOAK_SEEDS),VELKARO_SESSION_SEED=$(s) VELKARO_SESSION_STEPS=$(SOAK_STEPS) \
	  $(BUILD_DIR)/tests/ui/random_session_test -silent &&) true
	$(foreach a,arm64 armhf,cmake --preset cross-$(a) && cmake --build --preset cross-$(a) -j $(JOBS) && \
	  build-$(a)/tests/core/core_tests --gtest_filter='*seed2_200000*' &&) true

# The commands', the test log's and the track reader's costs, then start-up against a bare Qt window: wall time,
# peak memory, instructions.
bench: deps build
	cmake --build --preset dev -j $(JOBS) --target core_bench log_bench track_bench bare_qt_window velkaro_first_paint startup_probe
	$(BUILD_DIR)/bench/core_bench
	$(BUILD_DIR)/bench/log_bench
	$(BUILD_DIR)/bench/track_bench
	cmake --build --preset dev -j $(JOBS) --target chart_bench log_window_bench track_window_bench
	$(BUILD_DIR)/bench/chart_bench
	$(BUILD_DIR)/bench/log_window_bench
	$(BUILD_DIR)/bench/track_window_bench
	bench/run-startup-bench.sh $(BUILD_DIR)

# A Debian package of the program, in build/.
# The debug symbols of the packaged (stripped) program go beside it, found by
# gdb through the build id: copy to /usr/lib/debug/.build-id/ab/cdef....debug.
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	objcopy --only-keep-debug $(BUILD_DIR)/app/velkaro $(BUILD_DIR)/velkaro.debug

package-check: package
	tests/package/check-package.sh $(BUILD_DIR)

# Windows x86-64, cross built with MinGW-w64 against libraries built from
# Debian's sources by scripts/build-windows-deps (in a prefix outside the work
# tree, reused until its recipe changes), run under Wine. README, Platforms.
windows-deps:
	scripts/install-deps windows

# velkaro.exe with its DLLs and plugins beside it, in build-windows/velkaro/.
WINDOWS_CONFIGURE = prefix=$$(scripts/build-windows-deps all) && \
  VELKARO_WINDOWS_PREFIX=$$prefix cmake --preset windows >/dev/null
windows: windows-deps
	$(WINDOWS_CONFIGURE) && cmake --build --preset windows -j $(JOBS) --target velkaro_windows_bundle

# The window tests under Wine, on Qt's offscreen platform, one at a time:
# side by side, one Wine process waited on another (screen_texts_test took
# 7 s alone and 82 s beside the log window's test, and on a busy machine
# both ran past their time).
windows-test: windows-deps
	$(WINDOWS_CONFIGURE) && cmake --build --preset windows -j $(JOBS) --target window_tests
	ctest --preset windows -j 1 -L window -LE slow

# build-windows/velkaro-<version>-windows-sources.tar.xz: the exact Debian
# source packages the Windows libraries are built from, the scripts that
# build them and how to rebuild them; published beside the installer.
WINDOWS_VERSION = $(shell sed -n 's/^project.Velkaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
windows-source: windows-deps
	packaging/windows/make-source-bundle $(WINDOWS_VERSION) build-windows/velkaro-$(WINDOWS_VERSION)-windows-sources.tar.xz

# build-windows/velkaro-<version>-setup.exe, -windows-x64.zip, the source
# bundle and SHA256SUMS of the three.
windows-installer: windows
	cmake --build --preset windows --target velkaro_windows_installer

# Before resolving a change to ui/, app/, data/ or the build (CONTRIBUTING):
# the window tests under Wine, then the installer installed silently, the
# installed program started from its Start menu entry, its test log used, and
# uninstalled. WINDOWS_CHECK_SCREENSHOTS="main.png test-log.png" keeps what
# the screen showed of the main window and of the test log.
windows-check: windows-test windows-installer
	tests/windows/check-installer.sh build-windows $(WINDOWS_CHECK_SCREENSHOTS)

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz build-arm64 build-armhf build-lint build-windows build-windows-core
