# SPDX-License-Identifier: GPL-3.0-or-later
# Fills in the prefix and the version of a page or plugin file.
# Usage: cmake -DIN=file -DOUT=file -DTINHAWK_PREFIX=dir -DTINHAWK_VERSION=v -P fill.cmake
configure_file(${IN} ${OUT} @ONLY)
