# Thin wrapper over CMake; everything real lives in CMakeLists.txt.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= 2
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60
BENCH_RUNS ?= 5
HARNESSES = resolve clean_name range query cookie disposition upload_headers

.PHONY: all deps configure build test sanitize test-windows package-windows package test-package run fuzz bench clean

all: build

deps:
	@if [ "$$(id -u)" = 0 ]; then scripts/install-deps; else sudo scripts/install-deps; fi

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) test-package
	$(MAKE) sanitize
	$(MAKE) test-windows

# The core's tests again under AddressSanitizer with UndefinedBehaviorSanitizer,
# and under ThreadSanitizer: the server shares its pass code, pool and delete
# flag with every connection thread. The page tests need no second run, nor
# do those that move gigabytes (ctest names ending in ".big").
sanitize:
	$(call sanitized_run,build-asan,address$(comma)undefined)
	$(call sanitized_run,build-tsan,thread)

comma := ,
define sanitized_run
	cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENVEL_GUI=OFF -DZENVEL_SANITIZE=$(2)
	cmake --build $(1) -j $(JOBS)
	ctest --test-dir $(1) --output-on-failure -j $(JOBS) -E '^browser|\.big$$'
endef

# The Windows program, its installer and the core's tests built with
# mingw-w64 and run under wine (cmake/mingw-w64.cmake, scripts/wine-run); the
# test prefix's wine server is stopped afterwards, whether the tests passed
# or not. No build type: unoptimised and without debug information it builds
# fastest, and the optimised code is tested natively.
WIN_BUILD_DIR = build-win
WIN_CONFIGURE = cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZENVEL_GUI=ON -S .
test-windows: deps
	$(WIN_CONFIGURE) -B $(WIN_BUILD_DIR) -DCMAKE_BUILD_TYPE=
	cmake --build $(WIN_BUILD_DIR) -j $(JOBS)
	status=0; xvfb-run -a ctest --test-dir $(WIN_BUILD_DIR) --output-on-failure -j $(JOBS) || status=$$?; \
	  WINEPREFIX="$(CURDIR)/$(WIN_BUILD_DIR)/wine-prefix" wineserver -k 2>/dev/null; exit $$status

# The Windows installer for people to install, from an optimised build of
# the program alone: $(WIN_RELEASE_DIR)/zenvel-<version>-setup.exe, made by
# NSIS (packaging/windows). The installer that test-windows checks is made
# the same way from its own build.
WIN_RELEASE_DIR = build-win-release
package-windows: deps
	$(WIN_CONFIGURE) -B $(WIN_RELEASE_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel -DZENVEL_TESTS=OFF
	cmake --build $(WIN_RELEASE_DIR) -j $(JOBS) --target package_windows
	@ls -l $(WIN_RELEASE_DIR)/src/zenvel/win/zenvel.exe $(WIN_RELEASE_DIR)/zenvel-*-setup.exe

# The desktop program's Debian package from the (Release) build:
# $(BUILD_DIR)/zenvel_<version>_amd64.deb, made by CPack (packaging/linux).
package: deps build
	rm -f $(BUILD_DIR)/zenvel_*.deb
	cd $(BUILD_DIR) && cpack -G DEB
	@ls -l $(BUILD_DIR)/zenvel_*.deb

# The package validated, installed with apt, started under Xvfb, reached on
# its share port and purged again (tests/package); apt needs root.
test-package: package
	@if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  $$SUDO tests/package/package_test.sh $(BUILD_DIR)/zenvel_*.deb

# The share server against nginx on 127.0.0.1, then the desktop program's
# start-up, idle and memory figures, then the Windows program's sizes, its
# DLLs and its start-up under wine; never part of `make test`. The desktop
# and Windows sections need root for their network namespaces.
bench:
	@if [ "$$(id -u)" = 0 ]; then scripts/install-deps --bench; else sudo scripts/install-deps --bench; fi
	$(MAKE) build
	bench/run-bench.sh $(BUILD_DIR)/tools/serve_pool $(BENCH_RUNS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zenvel_probe
	bench/desktop/run.sh $(BUILD_DIR)/bench/desktop/zenvel_probe
	$(MAKE) package-windows
	bench/windows/run.sh $(WIN_RELEASE_DIR) $(BENCH_RUNS)

# libFuzzer on each harness for FUZZ_SECONDS, starting from the checked-in
# seeds; new finds go to build-fuzz/corpus, never into the source tree.
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENVEL_GUI=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ -DZENVEL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) $(addprefix --target fuzz_,$(HARNESSES))
	set -e; for h in $(HARNESSES); do \
	  mkdir -p build-fuzz/corpus/$$h; \
	  build-fuzz/tests/fuzz/fuzz_$$h build-fuzz/corpus/$$h tests/fuzz/corpus/$$h \
	    -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=build-fuzz/; \
	done

# Opens the desktop program. Without a display (or in a build without the
# window) it says so in one line and serves the default pool folder headless
# on 127.0.0.1 with a fresh pass code, printing the key URL to open.
ZENVEL_EXE = $(BUILD_DIR)/src/zenvel/qt/zenvel
run: deps build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(ZENVEL_EXE) ]; then exec $(ZENVEL_EXE); fi; \
	echo "No display here: serving the default pool headless instead (type quit to stop)."; \
	exec $(BUILD_DIR)/tools/serve_pool

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz $(WIN_BUILD_DIR) $(WIN_RELEASE_DIR)
