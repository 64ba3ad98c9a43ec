# SPDX-License-Identifier: GPL-3.0-or-later
# Perft over tests/data/perft.epd. The quick tier runs in every build (the
# sanitizer build included) and stays within a few seconds there; the deep
# tier checks every count of the file and is registered in Release builds only.
add_test(NAME board.perft-quick
         COMMAND tinhawk-perft --epd ${CMAKE_SOURCE_DIR}/tests/data/perft.epd --max-nodes 20000
                 --expect-positions 27 --expect-depths 94)
set_tests_properties(board.perft-quick PROPERTIES LABELS "perft")

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME board.perft-deep
           COMMAND tinhawk-perft --epd ${CMAKE_SOURCE_DIR}/tests/data/perft.epd --bulk
                   --expect-positions 27 --expect-depths 164)
  # Its cost starts it early in a parallel run, beside the xboard games.
  set_tests_properties(board.perft-deep PROPERTIES LABELS "deep" COST 500 TIMEOUT 600)
endif()
