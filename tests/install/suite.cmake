# SPDX-License-Identifier: GPL-3.0-or-later
# The installation: the files `make install` puts down and the engine
# they install, the manual page and its agreement with the README, and a
# game through xboard with the engine the installed plugin file names
# (labelled xboard like the other GUI runs).
add_test(NAME install.files
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/installed_engine.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} files)
add_test(NAME install.xboard-game
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/installed_engine.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} xboard)
set_tests_properties(install.files PROPERTIES LABELS "install" TIMEOUT 120)
set_tests_properties(install.xboard-game PROPERTIES LABELS "install;xboard" COST 1000 TIMEOUT 240)

add_test(NAME install.manual-page
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/manual_page.sh ${TINHAWK_DOC_DIR}/tinhawk.6
                 ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/tinhawk.ini)
set_tests_properties(install.manual-page PROPERTIES LABELS "install" SKIP_RETURN_CODE 77 TIMEOUT 60)

# Every source file carries the licence's SPDX line (tools/add-spdx.sh
# adds it where it is missing).
add_test(NAME licence.spdx COMMAND bash ${CMAKE_SOURCE_DIR}/tools/add-spdx.sh --check ${CMAKE_SOURCE_DIR})
set_tests_properties(licence.spdx PROPERTIES LABELS "licence" TIMEOUT 60)
