# Thin front door over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all build run test asan-test bench speed perft clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tinhawk $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTINHAWK_SANITIZE=ON

asan-test: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'deep|xboard'

# The bench's positions with their node counts, then the total and nodes/s.
bench: build
	./$(BUILD)/tinhawk-bench

# Side by side with hoichess, sjeng and stockfish (installs them if missing);
# wall-clock timings, so best on an idle machine. Not part of `make test`.
speed: build
	tools/speed-compare.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
