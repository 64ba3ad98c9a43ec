#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers' boundary, read from the source text: the core (board, the
# classic engine and the full-strength one) speaks no protocol and touches no operating system (that is the
# host's and the platform file's), and every folder includes only the
# folders below it. Prints each offence and exits 1 on any.
set -u
src=${1:?usage: boundary.sh SRC_DIR}
status=0
offence() { echo "$1"; status=1; }

# 1. Printing, reading input, ending the process and system calls.
while IFS= read -r hit; do
    offence "core calls outside the engine: $hit"
done < <(grep -nE '\b(printf|puts|fputs|fprintf|snprintf|fopen|fgets|getchar|stdin|stdout|poll|gettimeofday|time|signal|exit|_exit|abort_if|system)\s*\(|\bstd(in|out|err)\b' \
         "$src"/board/*.{h,cpp} "$src"/classic/*.{h,cpp} "$src"/full/*.{h,cpp} "$src"/contract/*.{h,cpp} 2>/dev/null | grep -vE '^[^:]+:[0-9]+:\s*//')

# 2. System and C input/output headers (the sanitizer's only where a
#    sanitizer build asks for it).
while IFS= read -r hit; do
    offence "core includes a system header: $hit"
done < <(grep -nE '#include\s*<(cstdio|stdio\.h|ctime|time\.h|csignal|signal\.h|unistd\.h|poll\.h|fcntl\.h|io\.h|windows\.h|sys/[^>]*)>' \
         "$src"/board/*.{h,cpp} "$src"/classic/*.{h,cpp} "$src"/full/*.{h,cpp} "$src"/contract/*.{h,cpp} 2>/dev/null)
for file in "$src"/board/*.{h,cpp} "$src"/classic/*.{h,cpp} "$src"/full/*.{h,cpp} "$src"/contract/*.{h,cpp}; do
    [ -f "$file" ] || continue
    if grep -q '#include\s*<sanitizer/' "$file" && ! grep -q '__SANITIZE_ADDRESS__' "$file"; then
        offence "core includes the sanitizer's header unconditionally: $file"
    fi
done

# 3. Only the platform files name a system: no other file includes a
#    system header of its own.
while IFS= read -r hit; do
    offence "a system header outside the platform files: $hit"
done < <(grep -rnE '#include\s*<(unistd\.h|poll\.h|fcntl\.h|io\.h|windows\.h|sys/[^>]*)>' "$src" --include='*.h' --include='*.cpp' \
         | grep -v "^$src/platform/")

# 4. Includes point down: each folder may include itself and the folders
#    listed after it.
allowed() {
    case "$1" in
        host) echo "host platform contract" ;;
        platform) echo "platform" ;;
        contract) echo "contract" ;;
        board) echo "board host contract" ;;
        classic) echo "classic board host contract" ;;
        full) echo "full host contract" ;;
        *) echo "" ;;  # front ends may include every layer below them
    esac
}
for dir in host platform contract board classic full; do
    permitted=$(allowed "$dir")
    while IFS= read -r line; do
        target=$(sed -nE 's/.*#include\s*"([a-z]+)\/.*/\1/p' <<<"${line#*:*:}")
        [ -n "$target" ] || continue
        case " $permitted " in
            *" $target "*) ;;
            *) offence "$dir includes a layer above it or beside it: $line" ;;
        esac
    done < <(grep -nE '#include\s*"[a-z]+/' "$src/$dir"/*.{h,cpp} 2>/dev/null)
done

[ $status -eq 0 ] && echo "boundary holds"
exit $status
