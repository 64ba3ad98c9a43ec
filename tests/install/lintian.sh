#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker on the package: no error and no warning, with
# its default profile. Informational tags are printed (--info explains
# them) but do not fail; overrides, each with its reason, would be in the
# package itself.
#
#   lintian.sh build/tinhawk_VERSION_amd64.deb
set -u

deb=$1
command -v lintian > /dev/null || { echo "FAIL (lintian): lintian is not installed (apt-get install lintian)"; exit 1; }
# lintian refuses to run as root unless told it may.
output=$(lintian --allow-root --fail-on error,warning --info --display-info "$deb" 2>&1)
status=$?
echo "$output"
if [ $status -ne 0 ] || echo "$output" | grep -qE '^[EW]: '; then
    echo "FAIL (lintian): errors or warnings on $deb"
    exit 1
fi
echo "PASS (lintian): no error and no warning on $deb"
