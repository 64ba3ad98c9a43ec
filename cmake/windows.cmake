# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build: the engine and its tools as exes, the zip a WinBoard
# user unpacks, and the tests of the exes under wine (tests/windows).
#
# Two things come from the Linux build beside this one, which the Makefile
# builds first: the logo, drawn as a bitmap by its tinhawk-mklogo (a
# program of the build machine), and its shell tests, which run the
# transcripts against tinhawk.exe.
set(TINHAWK_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "The Linux build whose logo the zip takes and whose shell tests check the exe")

# The bench signature of the Linux build (tests/search/suite.cmake), which
# the exe's bench prints too: the tests check it, README-windows.txt names it.
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/search/suite.cmake benchLine REGEX "set\\(TINHAWK_BENCH_NODES [0-9]+\\)")
string(REGEX REPLACE ".*TINHAWK_BENCH_NODES ([0-9]+).*" "\\1" TINHAWK_BENCH_NODES "${benchLine}")

# The text files of the zip end their lines in CR LF, as Windows editors
# expect (the engine reads its settings file either way).
set(TINHAWK_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_SOURCE_DIR}/doc/tinhawk.ini ${TINHAWK_PACKAGE_DIR}/tinhawk.ini @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/doc/README-windows.txt.in ${TINHAWK_PACKAGE_DIR}/README-windows.txt @ONLY
               NEWLINE_STYLE CRLF)

# `make windows-package`: tinhawk-<version>-windows-x86_64.zip, everything
# in one folder of that name, the engine beside its settings file and its
# logo, and the bench and perft, with which a user checks the engine on his
# computer. The logo is a bitmap named logo.bmp: WinBoard loads no other
# format, and with /autoLogo it looks for that name in the engine's folder.
install(TARGETS tinhawk tinhawk-bench tinhawk-perft RUNTIME DESTINATION .)
install(FILES ${TINHAWK_PACKAGE_DIR}/tinhawk.ini ${TINHAWK_PACKAGE_DIR}/README-windows.txt
              ${TINHAWK_HOST_BUILD}/doc/logo.bmp
        DESTINATION .)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tinhawk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Varden)
set(CPACK_PACKAGE_FILE_NAME tinhawk-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)

# A test program, not in the zip: loads a bitmap as WinBoard does.
add_executable(tinhawk-loadlogo tests/windows/loadlogo/loadlogo.cpp)
target_link_libraries(tinhawk-loadlogo PRIVATE user32 gdi32)

enable_testing()
include(${CMAKE_SOURCE_DIR}/tests/windows/suite.cmake)
