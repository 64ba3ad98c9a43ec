# SPDX-License-Identifier: GPL-3.0-or-later
# Games through the real xboard under Xvfb with TinHawk speaking UCI behind
# Debian's adapters, against fairymax: polyglot from the start, from two
# set-up positions and with pondering relayed (go ponder, ponderhit, stop),
# uci2wb from the start. Labelled xboard like the CECP games, so quick-test
# and the sanitizer run leave them out.
foreach(uciMode polyglot polyglot-positions polyglot-ponder uci2wb)
  add_test(NAME uci.xboard-${uciMode}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/uci/uci_match.sh $<TARGET_FILE:tinhawk> ${uciMode})
  set_tests_properties(uci.xboard-${uciMode} PROPERTIES LABELS "xboard;uci" COST 1000 TIMEOUT 360)
endforeach()
