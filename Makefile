# make run   - install what is missing, build the program and its database tool only, make the
#              delivered database if missing, start
# make test  - install what is missing, build, run every test (offscreen)
# make bench - install what is missing, build, run the benchmarks on generated data
# make bench-large - the same for the large-shop jobs, each printed beside its bound, on a shop
#              generated once under $TMPDIR (default /tmp) and reused. Sizes from the environment:
#              SHOP_BENCH_YEARS=5 SHOP_BENCH_COUNTERS=10 SHOP_BENCH_BILLS_PER_COUNTER=110 (a day)
#              SHOP_BENCH_RECEIPTS_PER_MONTH=626 SHOP_BENCH_GOODS=50000 SHOP_BENCH_LIST_GOODS=200000,
#              SHOP_BENCH_ITERATIONS=3 runs of each job (see bench/LargeShop.h)
# make stress - build, run the crash and concurrency harness in its long form
BUILD ?= build
BIN := $(BUILD)/bin
JOBS ?= $(shell nproc)

.PHONY: deps configure build program run test bench bench-large stress clean

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
		cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the program needs: the first window comes without compiling the
# tests and the benchmarks.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target jxc mkdb

run: program
	@$(BIN)/mkdb --if-missing $(BIN)/data/tarvex.mdb
	@$(BIN)/jxc

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure --timeout 300

bench: build
	@cd $(BUILD) && ./bin/shop_bench

bench-large: build
	@cd $(BUILD) && SHOP_BENCH_LARGE=1 ./bin/shop_bench

clean:
	rm -rf $(BUILD)

# The long form of the crash and concurrency harness: 1,000 kills, 4 writers x 250 bills.
stress: build
	@cd $(BUILD) && SHOP_STRESS_KILLS=1000 SHOP_STRESS_BILLS=250 QT_QPA_PLATFORM=offscreen \
		./bin/unit_tests --gtest_filter='CrashHarness.*:WritersHarness.*'
