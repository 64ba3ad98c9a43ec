# SPDX-License-Identifier: GPL-3.0-or-later
# The bench signature: the total node count of tinhawk-bench at its default
# depth. It is the same in every build type and on every run; a change of it
# is a change of the search's behaviour and is named in its commit message.
set(TINHAWK_BENCH_NODES 2660276)
if(TARGET tinhawk-bench)
  add_test(NAME bench-signature
    COMMAND ${CMAKE_COMMAND}
      -DBENCH=$<TARGET_FILE:tinhawk-bench>
      -DEXPECTED=${TINHAWK_BENCH_NODES}
      -P ${CMAKE_SOURCE_DIR}/tests/search/checkbench.cmake)
  set_tests_properties(bench-signature PROPERTIES LABELS bench COST 100 TIMEOUT 600)
endif()
