# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as Debian's chess engines do it: the engine under games/,
# plugin files and a logo where xboard looks for engines, the manual page in
# section 6 and an example settings file; and the Debian package of it.
#
# The plugin files and the manual page name installed paths. They are filled
# in with the prefix of the installation itself (not the one of the
# configuration), so `cmake --install --prefix`, `make install PREFIX=` and
# the package all get the paths they install to.

set(TINHAWK_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${TINHAWK_DOC_DIR})

add_executable(tinhawk-mklogo tools/mklogo.cpp)
add_executable(tinhawk-mkman tools/mkman.cpp)

# The logo as xboard reads it, and as a bitmap for WinBoard, which the
# Windows build's zip takes from here (WinBoard's /autoLogo loads logo.bmp
# from the engine's folder).
add_custom_command(
  OUTPUT ${TINHAWK_DOC_DIR}/tinhawk.png ${TINHAWK_DOC_DIR}/logo.bmp
  COMMAND tinhawk-mklogo ${TINHAWK_DOC_DIR}/tinhawk.png ${TINHAWK_DOC_DIR}/logo.bmp
  DEPENDS tinhawk-mklogo
  COMMENT "Drawing the logo")

# The page with the README's tables in it; the prefix and the version are
# still placeholders.
add_custom_command(
  OUTPUT ${TINHAWK_DOC_DIR}/tinhawk.6.in
  COMMAND tinhawk-mkman ${CMAKE_SOURCE_DIR}/doc/tinhawk.6.in ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/doc/tinhawk.ini ${TINHAWK_DOC_DIR}/tinhawk.6.in
  DEPENDS tinhawk-mkman ${CMAKE_SOURCE_DIR}/doc/tinhawk.6.in ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/doc/tinhawk.ini
  COMMENT "Building the manual page")

# The page of the build tree, for `man -l build/doc/tinhawk.6` and the
# tests, names the configured prefix.
add_custom_command(
  OUTPUT ${TINHAWK_DOC_DIR}/tinhawk.6
  COMMAND ${CMAKE_COMMAND} -DTINHAWK_PREFIX=${CMAKE_INSTALL_PREFIX} -DTINHAWK_VERSION=${PROJECT_VERSION}
          -DIN=${TINHAWK_DOC_DIR}/tinhawk.6.in -DOUT=${TINHAWK_DOC_DIR}/tinhawk.6
          -P ${CMAKE_SOURCE_DIR}/cmake/fill.cmake
  DEPENDS ${TINHAWK_DOC_DIR}/tinhawk.6.in ${CMAKE_SOURCE_DIR}/cmake/fill.cmake)
add_custom_target(tinhawk-docs ALL DEPENDS ${TINHAWK_DOC_DIR}/tinhawk.png ${TINHAWK_DOC_DIR}/logo.bmp
                  ${TINHAWK_DOC_DIR}/tinhawk.6)

# Install-time copies with the prefix being installed to. They go to a
# folder of their own, so an installation never rewrites what the tests of
# the build tree read. The manual page and the changelog are installed
# compressed as Debian has them (gzip -9n: no name, no time stamp, so the
# same source gives the same bytes).
find_program(TINHAWK_GZIP gzip REQUIRED)
set(TINHAWK_INSTALL_DIR ${CMAKE_BINARY_DIR}/install-files)
install(CODE "
  foreach(file tinhawk.eng tinhawk-full-strength.eng tinhawk.6)
    if(file MATCHES \"[.]eng$\")
      set(in \"${CMAKE_SOURCE_DIR}/doc/\${file}.in\")
    else()
      set(in \"${TINHAWK_DOC_DIR}/tinhawk.6.in\")
    endif()
    set(TINHAWK_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(TINHAWK_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"\${in}\" \"${TINHAWK_INSTALL_DIR}/\${file}\" @ONLY)
  endforeach()
  foreach(file tinhawk.6 changelog)
    if(file STREQUAL \"changelog\")
      set(in \"${TINHAWK_DOC_DIR}/changelog\")
    else()
      set(in \"${TINHAWK_INSTALL_DIR}/\${file}\")
    endif()
    execute_process(COMMAND \"${TINHAWK_GZIP}\" -9n -c \"\${in}\"
                    OUTPUT_FILE \"${TINHAWK_INSTALL_DIR}/\${file}.gz\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"gzip failed on \${in}\")
    endif()
  endforeach()")

# The Debian changelog of the package (a native one: its version has no
# Debian revision). Its entry names the version and the maintainer; the
# date is the configuration's, or SOURCE_DATE_EPOCH's where that is set.
set(TINHAWK_MAINTAINER "TinHawk developers <tinhawk@example.org>" CACHE STRING
    "Maintainer of the Debian package, as \"name <address>\"")
file(STRINGS ${CMAKE_SOURCE_DIR}/src/play/play.h engineVersionLine REGEX "engineVersion = \"")
string(REGEX REPLACE ".*engineVersion = \"([^\"]*)\".*" "\\1" TINHAWK_ENGINE_VERSION "${engineVersionLine}")
string(TIMESTAMP TINHAWK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/doc/changelog.in ${TINHAWK_DOC_DIR}/changelog @ONLY)

install(TARGETS tinhawk RUNTIME DESTINATION games)
# A stripped installation (the package's, `cmake --install --strip`) also
# drops the compilers' notes, as Debian's dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/tinhawk\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"strip failed on games/tinhawk\")
    endif()
  endif()")
# Two plugin files, two entries in xboard's list of engines: the classic
# mode, and the full-strength mode of the same binary (--full-strength).
# xboard adds an engine only when its command is not yet part of the list's
# text, so the second command writes the binary's path with a doubled slash:
# "PREFIX/games/tinhawk" must not be found inside it, or whichever file the
# scan met second would be skipped.
install(FILES ${TINHAWK_INSTALL_DIR}/tinhawk.eng ${TINHAWK_INSTALL_DIR}/tinhawk-full-strength.eng
        DESTINATION share/games/plugins/xboard)
install(FILES ${TINHAWK_DOC_DIR}/tinhawk.png DESTINATION share/games/plugins/logos)
install(FILES ${TINHAWK_INSTALL_DIR}/tinhawk.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/doc/tinhawk.ini ${CMAKE_SOURCE_DIR}/doc/copyright
              ${TINHAWK_INSTALL_DIR}/changelog.gz
        DESTINATION share/doc/tinhawk)

# Installing needs the engine, the page and the logo, not the test
# binaries: neither the install target nor the package builds all of them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# `make package`: build/tinhawk_<version>_amd64.deb, installing to /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tinhawk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TinHawk developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION [[
TinHawk plays standard chess through a chess GUI such as xboard, which
talks to it with the Chess Engine Communication Protocol (version 2).
It searches with iterative-deepening principal-variation search and a
transposition table, evaluates material and piece-square tables, and
reads its settings from tinhawk.ini.

The package installs the engine in /usr/games and two plugin files that
make xboard list it among its engines, once in its classic mode and once
at full strength.]])
# The install rules run with the package's prefix and the staging folder
# as DESTDIR, so the plugin files and the manual page name /usr, not the
# folder the package is staged in.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TINHAWK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the binary links (libc6, libstdc++6,
# libgcc-s1) with their minimum versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xboard")
include(CPack)
