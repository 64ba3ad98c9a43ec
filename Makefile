# SPDX-License-Identifier: GPL-3.0-or-later
# Thin front door over CMake: `make run` and `make test` work on a fresh clone.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# The installed and packaged engine: a Release build with Debian's hardening
# flags (position-independent, stack protector, fortified, full RELRO).
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)
ARGS ?=
# Extra CMake options for a new build directory (CI: -DTINHAWK_WERROR=ON).
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# A testing framework's worker (OpenBench and its kin) builds with
# `make EXE=NAME [CXX=COMPILER]` and then runs `NAME bench`.
EXE ?=
ifeq ($(origin CXX),command line)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all exe build engine hardened-engine run test quick-test asan-test tsan-test fuzz uci-fuzz bench speed perft uci-legality install uninstall \
	package windows windows-test windows-bench windows-package clean

all: $(if $(EXE),exe,build)

# The engine alone, copied to $(EXE).
exe: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk
	cp $(BUILD)/tinhawk $(EXE)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

# Everything: the engine, its tools, the manual page and logo, the test binaries.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The engine alone, and what an installation holds besides it.
engine: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk tinhawk-docs

run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk
	./$(BUILD)/tinhawk $(ARGS)

# The full suite, the games through xboard included.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# What a developer runs while working: unit tests, quick perft, transcripts,
# bench, installation; no xboard games and no deep perft.
quick-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'deep|xboard'

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTINHAWK_SANITIZE=ON $(CMAKE_FLAGS)

asan-test: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'deep|xboard'

# The searches with helper threads under ThreadSanitizer, in a build of
# their own (optimised: the sanitizer slows every memory access).
$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINHAWK_TSAN=ON $(CMAKE_FLAGS)

tsan-test: $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target full-threads-tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L threads

# The fuzzer on the sanitizer build, as long as one likes: COUNT=0 runs
# until interrupted; without SEED the clock chooses one (and prints it).
SEED ?=
COUNT ?= 500
fuzz: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tinhawk
	python3 tools/fuzz --engine $(ASAN_BUILD)/tinhawk --count $(COUNT) $(if $(SEED),--seed $(SEED)) --out fuzz-failures

# The UCI fuzzer on the sanitizer build (stockfish must be installed: it
# judges the moves); COUNT and SEED as for fuzz. FULL_SHARE is the share of
# sessions at full strength.
FULL_SHARE ?= 0.15
uci-fuzz: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tinhawk
	python3 tools/uci-fuzz --engine $(ASAN_BUILD)/tinhawk --count $(COUNT) $(if $(SEED),--seed $(SEED)) \
		--full-share $(FULL_SHARE) --out uci-fuzz-failures

# The bench's positions with their node counts, then the total and nodes/s.
bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk-bench
	./$(BUILD)/tinhawk-bench

# Side by side with hoichess, sjeng and stockfish (installs them if missing);
# wall-clock timings, so best on an idle machine. Not part of any test.
speed: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk tinhawk-bench tinhawk-perft
	tools/speed-compare.sh $(BUILD)

# UCI answers on random positions checked against stockfish's "go perft 1"
# (installs nothing: stockfish must be there). Not part of any test.
uci-legality: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk
	python3 tools/uci-legality --engine $(BUILD)/tinhawk --count $(COUNT) $(if $(SEED),--seed $(SEED))

# Both perft tiers: every count of tests/data/perft.epd.
perft: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk-perft
	cd $(BUILD) && ctest --output-on-failure -L 'perft|deep'

$(PACKAGE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DTINHAWK_HARDENED=ON $(CMAKE_FLAGS)

# What `make install` and `make package` install, built hardened.
hardened-engine: $(PACKAGE_BUILD)/CMakeCache.txt
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target tinhawk tinhawk-docs

install: hardened-engine
	DESTDIR="$(DESTDIR)" cmake --install $(PACKAGE_BUILD) --prefix "$(PREFIX)"

# Removes what the last `make install` put down (CMake keeps its list in the
# build folder, without DESTDIR: give the same DESTDIR again) and the
# documentation folder if that is left empty.
uninstall:
	@test -f $(PACKAGE_BUILD)/install_manifest.txt || { echo "nothing installed from $(PACKAGE_BUILD)"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(PACKAGE_BUILD)/install_manifest.txt | xargs -r -d '\n' rm -fv
	sed -n 's|^\(.*/share/doc/tinhawk\)/.*|$(DESTDIR)\1|p' $(PACKAGE_BUILD)/install_manifest.txt | sort -u | \
		xargs -r -d '\n' rmdir --ignore-fail-on-non-empty

# $(BUILD)/tinhawk_<version>_amd64.deb, installing to /usr; built in
# $(PACKAGE_BUILD), put where it has always been.
package: hardened-engine
	rm -f $(PACKAGE_BUILD)/tinhawk_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	mkdir -p $(BUILD)
	mv $(PACKAGE_BUILD)/tinhawk_*.deb $(BUILD)/

# The Windows build, cross-compiled with MinGW-w64 (g++-mingw-w64-x86-64):
# $(WINDOWS_BUILD)/tinhawk.exe, tinhawk-perft.exe and tinhawk-bench.exe.
# The Linux build beside it lends its logo to the zip and its shell tests
# to the checks of the exe.
$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTINHAWK_HOST_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS)

windows: $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The exes under wine (label windows): bench signature, quick perft, the
# shell's transcripts, analysis through pipes and in a console, settings.
windows-test: windows build
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) -L windows

# The bench of the exe under wine, beside the Linux build's.
windows-bench: windows
	WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine-prefix WINEDEBUG=-all wine $(WINDOWS_BUILD)/tinhawk-bench.exe

# $(WINDOWS_BUILD)/tinhawk-<version>-windows-x86_64.zip: the engine, its
# settings file, the logo and README-windows.txt.
windows-package: windows $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tinhawk-docs
	cd $(WINDOWS_BUILD) && cpack -G ZIP

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PACKAGE_BUILD)
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD)
