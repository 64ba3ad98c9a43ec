# SPDX-License-Identifier: GPL-3.0-or-later
# Games and an analysis session through the real xboard under Xvfb against
# fairymax, only where xboard can run; the sanitizer run leaves them out.
# They run beside the other tests: the engines play on short clocks that
# TinHawk's hard stop keeps even on a busy machine. Their cost puts them
# first in a parallel run, so the unit tests fill the other slots instead
# of the games waiting for them at the end.
foreach(xboardMode match positions analysis fixed-time)
  add_test(NAME shell.xboard-${xboardMode}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/shell/xboard_match.sh $<TARGET_FILE:tinhawk> ${xboardMode})
  set_tests_properties(shell.xboard-${xboardMode} PROPERTIES LABELS "xboard" COST 1000 TIMEOUT 360)
endforeach()

# The games' verdict when an engine dies: named, and never TinHawk's result.
add_test(NAME shell.xboard-lost-engine
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/lost_engine.sh $<TARGET_FILE:tinhawk>)
set_tests_properties(shell.xboard-lost-engine PROPERTIES LABELS "xboard" TIMEOUT 240)
