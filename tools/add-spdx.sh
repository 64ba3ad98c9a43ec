#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Marks every source file of the project with the licence's SPDX line,
#   // SPDX-License-Identifier: GPL-3.0-or-later     (C++: the first line)
#   # SPDX-License-Identifier: GPL-3.0-or-later      (scripts, CMake, make:
#                                                     the first line, or the
#                                                     second after a #! line)
# and leaves files that have it alone, so it can run any number of times.
# With --check it changes nothing, lists the files without the line and
# fails if there are any (the CTest entry licence.spdx).
#
#   tools/add-spdx.sh [--check] [SOURCE_FOLDER]
#
# The files: C++ sources and headers under src/, tools/ and tests/; shell,
# Python and awk scripts and CMake files there and under cmake/ and .ci/
# (a script is a file with a #! line or one of those endings); the top
# CMakeLists.txt and Makefile. Data (tests/data, doc/) is not code and has
# no line.
set -euo pipefail

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
root=${1:-$(dirname "$0")/..}
cd "$root"

line='SPDX-License-Identifier: GPL-3.0-or-later'

# One file a line, with the comment marker its language uses.
sources() {
    find src tools tests -type f \( -name '*.cpp' -o -name '*.h' \) -printf '//\t%p\n'
    find src tools tests cmake .ci -type f ! -path 'tests/data/*' ! -name '*.cpp' ! -name '*.h' -print |
        while read -r file; do
            case "$file" in
            *.sh | *.awk | *.cmake | *.py) printf '#\t%s\n' "$file" ;;
            *) [ "$(head -c 2 "$file")" = '#!' ] && printf '#\t%s\n' "$file" ;;
            esac
        done
    for file in CMakeLists.txt Makefile; do
        [ -f "$file" ] && printf '#\t%s\n' "$file"
    done
    return 0
}

missing=0
while IFS=$'\t' read -r marker file; do
    # Present: on the first line, or on the second after a #! line.
    if head -n 2 "$file" | grep -qxF "$marker $line"; then
        continue
    fi
    if [ $check -eq 1 ]; then
        echo "no SPDX line: $file"
        missing=$((missing + 1))
        continue
    fi
    if [ ! -s "$file" ]; then
        printf '%s %s\n' "$marker" "$line" > "$file"
    elif [ "$marker" = '#' ] && [ "$(head -c 2 "$file")" = '#!' ]; then
        sed -i "1a $marker $line" "$file"
    else
        sed -i "1i $marker $line" "$file"
    fi
    echo "added: $file"
done < <(sources | sort -t$'\t' -k2)

if [ $check -eq 1 ]; then
    if [ $missing -gt 0 ]; then
        echo "FAIL: $missing files without '$line'; tools/add-spdx.sh adds it"
        exit 1
    fi
    echo "PASS: every source file has '$line'"
fi
