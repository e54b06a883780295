# SPDX-License-Identifier: GPL-3.0-or-later
# make run   build and start Tavikly (in a private X session when there is no DISPLAY)
# make test  build and run every test inside a private desktop session
# make bench build and run the benchmarks (they print timings; they are not tests)
# make build-cost  what the last build cost: job-seconds by kind, the costliest targets
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench build-cost clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	scripts/run-app $(BUILD_DIR)/Tavikly/tavikly

test: build
	scripts/test-session ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS) --timeout 300

bench: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)
	scripts/test-session cmake --build $(BUILD_DIR) --target run-benchmarks

build-cost:
	@scripts/build-cost $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
