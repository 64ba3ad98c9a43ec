#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One file to unpack and run: each exe imports only libraries that every
# Windows has (the C runtime msvcrt.dll among them), none of MinGW-w64's own
# (libstdc++, libgcc, libwinpthread), which a user would have to put beside it.
#
#   imports.sh OBJDUMP EXE...
set -u
objdump=$1
shift
status=0
for exe in "$@"; do
    imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    if [ -z "$imports" ]; then
        echo "FAIL: no import table read from $exe"
        status=1
        continue
    fi
    while read -r dll; do
        case "${dll,,}" in
        kernel32.dll | advapi32.dll | msvcrt.dll | user32.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
        *)
            echo "FAIL: $(basename "$exe") needs $dll beside it"
            status=1
            ;;
        esac
    done <<< "$imports"
    echo "$(basename "$exe"): $(echo $imports)"
done
exit $status
