# Games and an analysis session through the real xboard under Xvfb against
# fairymax. They run one at a time (a busy machine would cost the engines
# their clocks), and only where xboard can run; the sanitizer run leaves
# them out.
foreach(xboardMode match positions analysis)
  add_test(NAME shell.xboard-${xboardMode}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/shell/xboard_match.sh $<TARGET_FILE:tinhawk> ${xboardMode})
  set_tests_properties(shell.xboard-${xboardMode} PROPERTIES LABELS "xboard" RUN_SERIAL TRUE TIMEOUT 480)
endforeach()
