# kobrix: the two commands a sysop needs.
#   make demo   installs what is missing, builds, runs kobrix on the bundled demo board
#   make test   installs what is missing, builds, runs every test
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps build test demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@bash examples/run-demo.sh $(BUILD)

# Benchmarks on synthetic boards (Release build); BENCH_LARGE=1 adds 1,000,000 files.
BENCH_SIZES ?= 20000 200000 $(if $(BENCH_LARGE),1000000)
bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target kobrix make_board
	bash bench/run.sh build-release $(BENCH_SIZES)

clean:
	rm -rf $(BUILD)
