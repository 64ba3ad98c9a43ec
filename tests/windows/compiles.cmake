# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles every source file of the engine that the Windows build compiles
# with MinGW-w64's compiler, for the syntax and the warnings only: a change
# made and tested on Linux that would break the Windows build shows here
# without a full cross build. All files in one run of the compiler.
#
#   cmake -DCOMPILER=g++ -DSOURCE=dir [-DWERROR=ON] -P compiles.cmake
file(GLOB_RECURSE sources ${SOURCE}/src/*.cpp)
list(FILTER sources EXCLUDE REGEX ".*/src/platform/posix\\.cpp$")
list(LENGTH sources count)
set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Wshadow -I${SOURCE}/src)
if(WERROR)
  list(APPEND flags -Werror)
endif()
execute_process(COMMAND ${COMPILER} ${flags} ${sources} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMPILER} rejects the Windows build's sources:\n${output}")
endif()
message(STATUS "${count} files compile with ${COMPILER}")
