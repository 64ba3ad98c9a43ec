#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page renders without a warning, and it says what the README
# says: every key of the README's settings table with its default and no
# other key, every row of the switches table, and the README's example
# settings file is the one installed.
#
#   manual_page.sh PAGE README EXAMPLE_INI
#
# The README's columns are found by their headers ("key", "default",
# "switch"), so columns may be added or moved. Exits 77 (skipped) where
# neither man nor groff is installed.
set -u

page=$1
readme=$2
example=$3

work=$(mktemp -d /tmp/tinhawk-manual-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Rendered once as a reader sees it, with every warning groff has, and once
# without line breaks for the comparisons below.
if command -v man > /dev/null; then
    render() { LC_ALL=C.UTF-8 MANWIDTH=$1 man --warnings=all -l "$page"; }
elif command -v groff > /dev/null; then
    render() { LC_ALL=C.UTF-8 groff -t -man -Tutf8 -ww -rLL="$1"n "$page"; }
else
    echo "neither man nor groff is installed: skipped"
    exit 77
fi
render 80 > "$work/page.txt" 2> "$work/warnings" || fail "the page does not render"
[ -s "$work/warnings" ] && fail "warnings while rendering: $(cat "$work/warnings")"
[ "$(wc -l < "$work/page.txt")" -gt 100 ] || fail "the rendered page is nearly empty"
render 1000 2> /dev/null | sed 's/.\x08//g' | tr -s ' \t\n' '   ' > "$work/flat.txt"

# The rows of the README table whose header has the named columns, one row
# a line, the named cells separated by "|", code marks and padding removed.
readme_table() {
    awk -v names="$1" '
        function cells(line, out,   n, i) {
            n = split(line, out, "|")
            for (i = 1; i <= n; i++) { gsub(/`/, "", out[i]); gsub(/^ +| +$/, "", out[i]) }
            return n
        }
        /^\|/ && !inTable {
            n = cells($0, header); found = 1
            wanted = split(names, name, ",")
            for (w = 1; w <= wanted; w++) {
                column[w] = 0
                for (i = 1; i <= n; i++) if (header[i] == name[w]) column[w] = i
                if (!column[w]) found = 0
            }
            inTable = 1; skip = 1; next
        }
        /^\|/ && inTable {
            if (skip) { skip = 0; next }
            if (!found) next
            cells($0, row); text = ""
            for (w = 1; w <= wanted; w++) text = text (w > 1 ? "|" : "") row[column[w]]
            print text; next
        }
        { inTable = 0 }
    ' "$readme"
}

readme_table "key,default" > "$work/settings"
[ "$(wc -l < "$work/settings")" -ge 20 ] || fail "the README's settings table was not found (key and default columns)"
while IFS='|' read -r key default; do
    grep -qF " $key Default: $default" "$work/flat.txt" || fail "the page lacks '$key' with default '$default'"
done < "$work/settings"
grep -oE '[A-Za-z0-9_]+ Default:' "$work/flat.txt" | cut -d' ' -f1 | sort > "$work/page-keys"
cut -d'|' -f1 "$work/settings" | sort > "$work/readme-keys"
diff "$work/readme-keys" "$work/page-keys" > "$work/keys.diff" || fail "the keys differ (< README, > page): $(cat "$work/keys.diff")"

readme_table "switch,table index bits,table size" > "$work/switches"
[ "$(wc -l < "$work/switches")" -ge 7 ] || fail "the README's switches table was not found"
while IFS='|' read -r switch bits size; do
    grep -qF " $switch $bits $size " "$work/flat.txt" || fail "the page lacks the switch row '$switch $bits $size'"
done < "$work/switches"

# The example settings file appears in the README as one of its code blocks.
awk -v out="$work/readme" '
    /^```/ { if (inBlock) { print block > (out ".block" ++count); inBlock = 0 } else { inBlock = 1; block = "" } next }
    inBlock { block = block $0 "\n" }
' "$readme"
found=0
for block in "$work"/readme.block*; do
    head -c -1 "$block" | cmp -s - "$example" && found=1
done
[ $found -eq 1 ] || fail "$example is not the README's example settings file"

echo "PASS: $(wc -l < "$work/settings") keys, $(wc -l < "$work/switches") switches"
