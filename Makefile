# Thin front door over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all build run test asan-test fuzz bench perft clean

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

# The fuzzer on the sanitizer build, as long as one likes: COUNT=0 runs
# until interrupted; without SEED the clock chooses one (and prints it).
SEED ?=
COUNT ?= 500
fuzz: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tinhawk
	python3 tools/fuzz --engine $(ASAN_BUILD)/tinhawk --count $(COUNT) $(if $(SEED),--seed $(SEED)) --out fuzz-failures

bench: build
	./$(BUILD)/tinhawk-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
