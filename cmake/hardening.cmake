# SPDX-License-Identifier: GPL-3.0-or-later
# The hardened build of the installed and packaged engine: the flags Debian
# builds its packages with, as dpkg-buildflags gives them for the profile
# hardening=+all (stack protector, _FORTIFY_SOURCE, format checks, full
# RELRO with immediate binding), and position-independent code, which
# Debian's compiler makes by default and which is asked for here in so many
# words so that the build does not depend on that default.
#
# The engine reads what a GUI relays, perhaps from an Internet Chess
# Server, and is installed for every user of the machine: what these flags
# cost (README, Performance) buys address randomisation and checked buffers.
#
# dpkg-buildflags' optimisation and debug flags are left out: the build
# type decides those (Release: -O3 and link-time optimisation, as in the
# development build, so that the two differ in the hardening alone).
find_program(TINHAWK_DPKG_BUILDFLAGS dpkg-buildflags)
if(TINHAWK_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source folder: its -ffile-prefix-map maps the folder it is
    # run in to ".", so no build machine's path ends up in the binary.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TINHAWK_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g[0-9]*)$")
    set(TINHAWK_HARDENING_${kind} ${flags})
  endforeach()
else()
  # The same protections where dpkg is not installed.
  set(TINHAWK_HARDENING_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(TINHAWK_HARDENING_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(TINHAWK_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
# Stack clash protection and control-flow protection (-fcf-protection:
# indirect branches land only on marked targets) are features of
# hardening=+all in newer dpkg ("stackclash", "branch"); Debian 12's dpkg
# 1.21 has neither, and hardening-check looks for both, so they are added
# where the compiler has them and dpkg did not give them.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "TINHAWK_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported} AND NOT flag IN_LIST TINHAWK_HARDENING_CXXFLAGS)
    list(APPEND TINHAWK_HARDENING_CXXFLAGS ${flag})
  endif()
endforeach()
add_compile_options(${TINHAWK_HARDENING_CPPFLAGS} ${TINHAWK_HARDENING_CXXFLAGS} -fPIE)
add_link_options(${TINHAWK_HARDENING_LDFLAGS} -pie)
list(JOIN TINHAWK_HARDENING_CXXFLAGS " " compileFlags)
list(JOIN TINHAWK_HARDENING_LDFLAGS " " linkFlags)
message(STATUS "Hardened build: ${TINHAWK_HARDENING_CPPFLAGS} ${compileFlags} -fPIE; linked with ${linkFlags} -pie")
