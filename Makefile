# Thin front door over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=
# Extra CMake options for a new build directory (CI: -DTINHAWK_WERROR=ON).
CMAKE_FLAGS ?=

.PHONY: all build run test asan-test bench perft clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tinhawk $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTINHAWK_SANITIZE=ON $(CMAKE_FLAGS)

asan-test: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'deep|xboard'

bench: build
	./$(BUILD)/tinhawk-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
