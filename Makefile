# Thin front door over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all build run test quick-test asan-test bench perft clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

# Everything: the engine, its tools, the test binaries.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk
	./$(BUILD)/tinhawk $(ARGS)

# The full suite, the games through xboard included.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# What a developer runs while working: unit tests, quick perft, transcripts,
# bench; no xboard games and no deep perft.
quick-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'deep|xboard'

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTINHAWK_SANITIZE=ON

asan-test: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'deep|xboard'

bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk-bench
	./$(BUILD)/tinhawk-bench

# Both perft tiers: every count of tests/data/perft.epd.
perft: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk-perft
	cd $(BUILD) && ctest --output-on-failure -L 'perft|deep'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
