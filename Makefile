# The two entry points on a fresh Debian 12 machine:
#   make run   installs what is missing, builds and starts Decibrix
#   make test  installs what is missing, builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps screenshots bench package clean

run: deps build
	./$(BUILD)/decibrix

deps:
	./scripts/install-deps.sh run

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test:
	./scripts/install-deps.sh test
	./scripts/test.sh

screenshots: deps build
	./scripts/screenshot.sh $(BUILD)/decibrix docs

bench:
	./scripts/install-deps.sh test
	./scripts/bench.sh

package: deps build
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) build-asan build-fuzz
