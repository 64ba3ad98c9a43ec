# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the bench and compares its node count with the stored signature.
# Usage: cmake [-DEMULATOR=program] -DBENCH=path [-DBENCH_ARGS=--full] -DEXPECTED=N -P checkbench.cmake
# (the emulator runs a bench built for another system: wine for the exe).
execute_process(COMMAND ${EMULATOR} ${BENCH} ${BENCH_ARGS} OUTPUT_VARIABLE output RESULT_VARIABLE status)
# Windows ends its lines in CR LF.
string(REPLACE "\r\n" "\n" output "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bench failed (${status}):\n${output}")
endif()
# The engine's own `bench` ends with the line testing frameworks read.
if(NOT output MATCHES "Nodes searched: ([0-9]+)  nodes/s: ([0-9]+)\n(([0-9]+) nodes ([0-9]+) nps\n)?$")
  message(FATAL_ERROR "no signature line in the bench output:\n${output}")
endif()
set(nodes ${CMAKE_MATCH_1})
if(CMAKE_MATCH_3 AND NOT (CMAKE_MATCH_4 EQUAL nodes AND CMAKE_MATCH_5 EQUAL CMAKE_MATCH_2))
  message(FATAL_ERROR "the last line does not repeat the total:\n${output}")
endif()
if(NOT nodes EQUAL EXPECTED)
  message(FATAL_ERROR "bench signature ${nodes}, expected ${EXPECTED}:\n${output}")
endif()
message(STATUS "bench signature ${nodes}")
