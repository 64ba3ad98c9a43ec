# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's checks. In the Linux build: every source file the
# Windows build compiles passes MinGW-w64's compiler, so that a change on
# Linux cannot break the Windows build unseen. In the Windows build: the
# exes under wine search, count and talk exactly as the Linux build does.
# Both carry the label `windows`.

if(NOT WIN32)
  find_program(TINHAWK_MINGW_CXX x86_64-w64-mingw32-g++-posix)
  if(TINHAWK_MINGW_CXX)
    add_test(NAME windows.compiles
             COMMAND ${CMAKE_COMMAND} -DCOMPILER=${TINHAWK_MINGW_CXX} -DSOURCE=${CMAKE_SOURCE_DIR}
                     -DWERROR=${TINHAWK_WERROR}
                     -P ${CMAKE_SOURCE_DIR}/tests/windows/compiles.cmake)
    set_tests_properties(windows.compiles PROPERTIES LABELS windows TIMEOUT 300)
  endif()
  return()
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "wine not found: the exes are built, but not tested")
  return()
endif()

# Every test has wine's prefix in the build folder and wine's own messages
# off (they would go to the engine's standard error, which must stay empty).
set(TINHAWK_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all)

# Wine's server and its system processes run from the first test to the
# last (tests/windows/wine.sh says why); the first start makes the prefix.
add_test(NAME windows.wine-start COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/wine.sh start)
add_test(NAME windows.wine-stop COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/wine.sh stop)
set_tests_properties(windows.wine-start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(windows.wine-stop PROPERTIES FIXTURES_CLEANUP wine)

# One file to unpack: the exes import nothing but Windows' own libraries.
add_test(NAME windows.no-dll-beside
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/imports.sh ${CMAKE_OBJDUMP}
                 $<TARGET_FILE:tinhawk> $<TARGET_FILE:tinhawk-perft> $<TARGET_FILE:tinhawk-bench>)
set_tests_properties(windows.no-dll-beside PROPERTIES LABELS windows)

# The bench signature of the Linux build (read in cmake/windows.cmake).
add_test(NAME windows.bench-signature
         COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DBENCH=$<TARGET_FILE:tinhawk-bench>
                 -DEXPECTED=${TINHAWK_BENCH_NODES} -P ${CMAKE_SOURCE_DIR}/tests/search/checkbench.cmake)

# The quick perft tier, as tests/board/suite.cmake runs it.
add_test(NAME windows.perft-quick
         COMMAND tinhawk-perft --epd ${CMAKE_SOURCE_DIR}/tests/data/perft.epd --max-nodes 20000
                 --expect-positions 27 --expect-depths 94)

# The shell's transcripts, the Linux build's cases, against tinhawk.exe:
# the same bytes but for the line ends, which the harness checks and turns
# into LF. Only the tests that start the engine (the others test the Linux
# build's code in their own process), in two halves that run side by side.
set(transcriptGroups protocol games)
set(transcriptSuites-protocol
    ShellTranscript ShellAnalyzeMode ShellSignals ShellRobustness HashSwitchesInTheBinary ModeSwitchInTheBinary
    ImpossibleSetUp KeySeed Refusal SettingsRange TakeBack UndoTranscript EditedSideToMove GameOnDemand)
set(transcriptSuites-games
    ShortGames GameEnds Resignation DrawOffers SettingsInAGame DepthLimits UnknownCommands GameRecord Analysis
    ThinkingLines Clocks StopRequest ForceMode)
set(engineEnvironment "TINHAWK_ENGINE=${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tinhawk>"
    TINHAWK_ENGINE_LINE_ENDS=crlf)
set(wineTests windows.bench-signature windows.perft-quick)
foreach(group ${transcriptGroups})
  set(filter "")
  foreach(suite ${transcriptSuites-${group}})
    # A parameterised suite's tests are named Instances/Suite.Test/Case.
    string(APPEND filter "${suite}.*:*/${suite}.*:")
  endforeach()
  add_test(NAME windows.transcripts-${group} COMMAND ${TINHAWK_HOST_BUILD}/shell-tests "--gtest_filter=${filter}")
  set_tests_properties(windows.transcripts-${group} PROPERTIES ENVIRONMENT "${engineEnvironment}" TIMEOUT 600 COST 100)
  list(APPEND wineTests windows.transcripts-${group})
endforeach()

# An analysis through pipes and in a console window, each stopped by "exit";
# the settings file of the zip and CR LF input, against the Linux build.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(sessions ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/sessions.py)
  add_test(NAME windows.analysis-pipe COMMAND ${sessions} pipe ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tinhawk>)
  add_test(NAME windows.analysis-console
           COMMAND ${sessions} console ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tinhawk>)
  add_test(NAME windows.settings-and-crlf
           COMMAND ${sessions} settings ${TINHAWK_PACKAGE_DIR}/tinhawk.ini ${TINHAWK_HOST_BUILD}/tinhawk
                   -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tinhawk>)
  # The zip, unpacked: its files, its logo loaded by Windows' LoadImage, and
  # its engine playing from its folder in both modes.
  add_test(NAME windows.package
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/check_zip.py ${CMAKE_CPACK_COMMAND}
                   ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${TINHAWK_BENCH_NODES} $<TARGET_FILE:tinhawk-loadlogo>
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(APPEND wineTests windows.analysis-pipe windows.analysis-console windows.settings-and-crlf windows.package)
else()
  message(WARNING "python3 not found: the analysis and settings sessions of the exe are not registered")
endif()

set_tests_properties(${wineTests} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
set_tests_properties(windows.wine-start windows.wine-stop windows.no-dll-beside ${wineTests} PROPERTIES LABELS windows)
set_property(TEST windows.wine-start windows.wine-stop ${wineTests}
  APPEND PROPERTY ENVIRONMENT ${TINHAWK_WINE_ENVIRONMENT})
