# SPDX-License-Identifier: GPL-3.0-or-later
# The full-strength engine's bench signature: the node count of
# tinhawk-bench --full at its default depth with one thread, kept like the
# classic one's.
set(TINHAWK_FULL_BENCH_NODES 412538)
if(TARGET tinhawk-bench)
  add_test(NAME full.bench-signature
    COMMAND ${CMAKE_COMMAND}
      -DBENCH=$<TARGET_FILE:tinhawk-bench>
      -DBENCH_ARGS=--full
      -DEXPECTED=${TINHAWK_FULL_BENCH_NODES}
      -P ${CMAKE_SOURCE_DIR}/tests/search/checkbench.cmake)
  set_tests_properties(full.bench-signature PROPERTIES LABELS "full;bench" COST 100 TIMEOUT 600)
endif()
# The same bench as the engine's own command, as testing frameworks run it.
add_test(NAME full.engine-bench
  COMMAND ${CMAKE_COMMAND}
    -DBENCH=$<TARGET_FILE:tinhawk>
    -DBENCH_ARGS=bench
    -DEXPECTED=${TINHAWK_FULL_BENCH_NODES}
    -P ${CMAKE_SOURCE_DIR}/tests/search/checkbench.cmake)
set_tests_properties(full.engine-bench PROPERTIES LABELS "full;bench" COST 100 TIMEOUT 600)

# Games and an analysis session through the real xboard against fairymax in
# full strength: every move legal and the first move of its last thinking
# line, nothing lost on time, "st" kept; and games with pondering (xboard's
# -ponder), ponder hits and misses both seen, no move while pondering.
foreach(xboardMode match fixed-time analysis ponder)
  add_test(NAME full.xboard-${xboardMode}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/shell/xboard_match.sh $<TARGET_FILE:tinhawk> ${xboardMode}
                   ${CMAKE_SOURCE_DIR}/tests/full/full_strength.ini)
  set_tests_properties(full.xboard-${xboardMode} PROPERTIES LABELS "xboard;full" COST 1000 TIMEOUT 360)
endforeach()

# Perft over tests/data/perft.epd on the full-strength engine's bitboard
# position, in the classic tiers: the quick one everywhere, every count of
# the file in Release builds only.
add_test(NAME full.perft-quick
         COMMAND tinhawk-perft --full --epd ${CMAKE_SOURCE_DIR}/tests/data/perft.epd --max-nodes 20000
                 --expect-positions 27 --expect-depths 94)
set_tests_properties(full.perft-quick PROPERTIES LABELS "perft;full")

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME full.perft-deep
           COMMAND tinhawk-perft --full --epd ${CMAKE_SOURCE_DIR}/tests/data/perft.epd --bulk
                   --expect-positions 27 --expect-depths 164)
  set_tests_properties(full.perft-deep PROPERTIES LABELS "deep" COST 300 TIMEOUT 600)
endif()

# The bitboard position's deep tests (position_test.cpp): the suite's every
# count by the staged generation, and random positions against stockfish's
# perft. They skip themselves in the ordinary run of the test binary.
if(TARGET full-tests AND CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME full.position-deep COMMAND full-tests --gtest_filter=FullPositionDeep.*)
  set_tests_properties(full.position-deep PROPERTIES LABELS "deep" ENVIRONMENT TINHAWK_DEEP=1 COST 300 TIMEOUT 600)
endif()

# The searches with helper threads: a binary of their own (label threads),
# so that the thread sanitizer's build (make tsan-test) builds and runs them
# alone.
file(GLOB THREAD_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/full/threads/*.cpp)
if(THREAD_TEST_SOURCES AND GTest_FOUND)
  add_executable(full-threads-tests ${THREAD_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/testmain.cpp)
  target_include_directories(full-threads-tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/full)
  target_link_libraries(full-threads-tests PRIVATE tinhawk-core GTest::gtest)
  target_compile_options(full-threads-tests PRIVATE $<$<CONFIG:Release>:-Og>)
  gtest_discover_tests(full-threads-tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "threads;full")
endif()

# The self-play harness as a user runs it: games that must end by each rule
# and adjudication, a clock kept without losses, nonsense refused; and the
# same games on every run and at any concurrency on node limits.
if(TARGET tinhawk-selfplay)
  foreach(selfplayCheck endings determinism)
    add_test(NAME full.selfplay-${selfplayCheck}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/full/selfplay_cli.sh $<TARGET_FILE:tinhawk-selfplay>
                     ${CMAKE_SOURCE_DIR}/tests/data ${selfplayCheck})
    set_tests_properties(full.selfplay-${selfplayCheck} PROPERTIES LABELS "full;selfplay" TIMEOUT 300)
  endforeach()
endif()
