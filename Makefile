# kobrix: the two commands a sysop needs.
#   make demo   installs what is missing, builds, runs kobrix on the bundled demo board
#   make test   installs what is missing, builds, runs every test
#   make install  builds, installs kobrix and its manual pages under $(DESTDIR)$(PREFIX)
#   make fuzz   builds the fuzz targets (clang) and runs each for FUZZ_SECONDS
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build test demo bench install clean fuzz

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
# Then the micro-benchmarks of the inner steps (bench/micro_bench.cc).
BENCH_SIZES ?= 20000 200000 $(if $(BENCH_LARGE),1000000)
bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target kobrix make_board micro_bench
	bash bench/run.sh build-release $(BENCH_SIZES)
	build-release/micro_bench

# Fuzzing with libFuzzer, ASan and UBSan; FUZZ_TARGETS="qsort config" runs only those.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: deps
	JOBS=$(JOBS) bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1 $(DESTDIR)$(PREFIX)/share/man/man5
	install -m 755 $(BUILD)/kobrix $(DESTDIR)$(PREFIX)/bin/kobrix
	install -m 644 docs/kobrix.1 $(DESTDIR)$(PREFIX)/share/man/man1/kobrix.1
	install -m 644 docs/kobrix.cfg.5 $(DESTDIR)$(PREFIX)/share/man/man5/kobrix.cfg.5

clean:
	rm -rf $(BUILD)
