# kobrix: the two commands a sysop needs.
#   make demo     installs what is missing, builds, runs kobrix on the bundled demo board
#   make test     installs what is missing, builds, runs every test
#   make install  builds kobrix alone (no test libraries needed) and installs it and its
#                 manual pages under $(DESTDIR)$(PREFIX)
# For its developers (CI runs them all, see .ci/run):
#   make sanitize  the whole suite built with clang, AddressSanitizer and
#                  UndefinedBehaviorSanitizer in $(SANITIZE_BUILD), the fuzz targets too
#   make fuzz      runs each fuzz target for FUZZ_SECONDS (built in $(SANITIZE_BUILD))
#   make tsan      the whole suite built with ThreadSanitizer (g++) in $(TSAN_BUILD)
#   make soak      the kill loop at SOAK_POINTS moments (default 400; make test runs 36)
#   make power-loss  power cuts on a loop-mounted ext4 during and after a night (root)
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build test demo bench install clean fuzz sanitize tsan soak power-loss

all: build

deps:
	@bash scripts/install-deps.sh

# $(call configure,DIR,NEW,ALWAYS): a new build directory is made with Ninja, BUILD_TYPE
# and the options NEW; an existing one keeps the generator (Ninja, Unix Makefiles, ...)
# and the settings it was made with. Both get the options ALWAYS, and BUILD_TYPE when it
# is given on the command line.
given_type = $(if $(filter command line,$(origin BUILD_TYPE)),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE))
configure = if [ -f $(1)/CMakeCache.txt ]; then \
	  cmake -S . -B $(1) $(given_type) $(3) >/dev/null; \
	else \
	  cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(2) $(3); \
	fi

build: deps
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	@$(call configure,$(BUILD),,-DKOBRIX_BUILD_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

demo: deps
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target kobrix
	@bash examples/run-demo.sh $(BUILD)

# Power cuts: a board on a loop-mounted ext4 shut down without a log flush after a night
# and during one, then mounted again; the next night must lose nothing. Needs root and a
# loop device (skips with a message where it cannot run); about a minute.
power-loss: deps
	@$(call configure,$(BUILD),,-DKOBRIX_BUILD_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS) --target kobrix make_board
	bash tests/soak/power_loss.sh $(BUILD)

# Benchmarks on synthetic boards (Release build); BENCH_LARGE=1 adds 1,000,000 files.
# Then the micro-benchmarks of the inner steps (bench/micro_bench.cc).
BENCH_SIZES ?= 20000 200000 $(if $(BENCH_LARGE),1000000)
bench: deps
	@$(call configure,build-release,,-DCMAKE_BUILD_TYPE=Release)
	cmake --build build-release -j $(JOBS) --target kobrix make_board micro_bench
	bash bench/run.sh build-release $(BENCH_SIZES)
	build-release/micro_bench

# One build with clang, AddressSanitizer and UndefinedBehaviorSanitizer for the whole
# suite and the fuzz targets; any report fails the test that caused it.
sanitize: deps
	@$(call configure,$(SANITIZE_BUILD),-DCMAKE_CXX_COMPILER=clang++ -DKOBRIX_FUZZ=ON)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Fuzzing with libFuzzer, ASan and UBSan, JOBS targets at a time;
# FUZZ_TARGETS="qsort config" runs only those.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: deps
	JOBS=$(JOBS) bash fuzz/run.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The whole suite under ThreadSanitizer; any report fails the test that caused it.
# The test binary already runs when it is built (to list its tests).
tsan: deps
	@$(call configure,$(TSAN_BUILD),-DCMAKE_CXX_COMPILER=g++ -DKOBRIX_TSAN=ON)
	bash scripts/tsan-run.sh cmake --build $(TSAN_BUILD) -j $(JOBS)
	bash scripts/tsan-run.sh \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

install:
	@bash scripts/install-deps.sh --build-only
	@$(call configure,$(BUILD),-DKOBRIX_BUILD_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target kobrix
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1 $(DESTDIR)$(PREFIX)/share/man/man5
	install -m 755 $(BUILD)/kobrix $(DESTDIR)$(PREFIX)/bin/kobrix
	install -m 644 docs/kobrix.1 $(DESTDIR)$(PREFIX)/share/man/man1/kobrix.1
	install -m 644 docs/kobrix.cfg.5 $(DESTDIR)$(PREFIX)/share/man/man5/kobrix.cfg.5

clean:
	rm -rf $(BUILD)

# The kill loop, long: the real binary killed outright at SOAK_POINTS moments
# spread over a night (strace), each followed by a run that must leave the
# board as clean runs leave it. make test runs the short loop (36 moments).
SOAK_POINTS ?= 400
soak: deps
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target kobrix
	bash tests/kill/kill_loop.sh $(BUILD)/kobrix $(SOAK_POINTS)
