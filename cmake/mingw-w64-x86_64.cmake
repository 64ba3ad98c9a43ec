# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the variant
# with POSIX threads, whose C++ runtime has std::thread and friends):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# The programs it builds run on Linux under wine, which the tests of this
# build use as their emulator (see tests/windows/suite.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TINHAWK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TINHAWK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINHAWK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TINHAWK_MINGW_PREFIX}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TINHAWK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to unpack and run: the C and C++ runtimes and winpthread linked
# in, no DLL beside the exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests of this build run the exes under wine; CTest puts it in front
# of every test command that names one of the build's programs.
find_program(TINHAWK_WINE NAMES wine wine64)
if(TINHAWK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TINHAWK_WINE})
endif()
