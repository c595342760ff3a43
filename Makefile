# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test clean

deps:
	scripts/install-deps

configure: deps
	cmake --preset dev

build: configure
	cmake --build --preset dev -j $(JOBS)

run: build
	$(BUILD_DIR)/app/velkaro

test: build
	ctest --preset dev -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-asan
