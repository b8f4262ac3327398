# Thin wrapper over CMake; everything real lives in CMakeLists.txt.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run clean

all: build

deps:
	@if [ "$$(id -u)" = 0 ]; then scripts/install-deps; else sudo scripts/install-deps; fi

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Until the desktop program exists, this serves the default pool folder with
# a fresh pass code on 127.0.0.1 and prints the key URL to open.
run: deps build
	$(BUILD_DIR)/tests/tools/serve_pool

clean:
	rm -rf $(BUILD_DIR)
