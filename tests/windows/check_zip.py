#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The zip as a WinBoard user gets it: made by `cpack -G ZIP` of the Windows
build (into a folder of its own, so the one `make windows-package` left is not
touched), unpacked, its logo loaded as WinBoard loads it, and its engine run
from the unpacked folder under wine, in both modes.

  check_zip.py CPACK WINDOWS_BUILD VERSION BENCH_NODES LOGO_LOADER ENGINE_WRAPPER...

LOGO_LOADER is the exe that loads a bitmap with LoadImage (tinhawk-loadlogo),
ENGINE_WRAPPER what runs an exe ("wine").
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    if len(sys.argv) < 7:
        fail(__doc__)
    cpack, build, version, bench_nodes, logo_loader = sys.argv[1:6]
    wrapper = sys.argv[6:]
    top = f"tinhawk-{version}-windows-x86_64"
    with tempfile.TemporaryDirectory(prefix="tinhawk-zip-") as work:
        made = subprocess.run([cpack, "-G", "ZIP", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work],
                              capture_output=True, text=True)
        archive = os.path.join(work, top + ".zip")
        if made.returncode != 0 or not os.path.isfile(archive):
            fail(f"cpack made no {top}.zip:\n{made.stdout}{made.stderr}")

        # Every file, in one folder, and nothing else.
        expected = {f"{top}/{name}" for name in ("tinhawk.exe", "tinhawk-bench.exe", "tinhawk-perft.exe",
                                                 "tinhawk.ini", "logo.bmp", "README-windows.txt")}
        with zipfile.ZipFile(archive) as package:
            names = {name for name in package.namelist() if not name.endswith("/")}
            if names != expected:
                fail(f"the zip holds {sorted(names)}, expected {sorted(expected)}")
            package.extractall(work)
        folder = os.path.join(work, top)

        def read(name):
            with open(os.path.join(folder, name), "rb") as file:
                return file.read()

        for text in ("tinhawk.ini", "README-windows.txt"):
            if re.search(rb"(^|[^\r])\n", read(text)):
                fail(f"{text} has a line that does not end in CR LF")
        readme = read("README-windows.txt").decode()
        for needed in (f"TinHawk {version}", "/fcp", "/fd", "tinhawk.ini", "-hash-82", "tinhawk.exe --full-strength",
                       "logo.bmp", "/autoLogo", bench_nodes, "@"):
            if (needed == "@") == (needed in readme):
                fail(f"README-windows.txt: {'an unfilled @' if needed == '@' else 'no ' + needed}")

        # The logo: a 24-bit bitmap of 100 x 50 pixels by its headers, and
        # loaded by Windows' own LoadImage, as WinBoard loads it.
        logo = read("logo.bmp")
        width, height, planes, bits, compression = struct.unpack("<iiHHI", logo[18:34])
        if logo[:2] != b"BM" or struct.unpack("<I", logo[2:6])[0] != len(logo) or (width, height, bits) != (100, 50, 24) \
                or compression != 0:
            fail(f"logo.bmp is no uncompressed 24-bit 100 x 50 bitmap: {logo[:34]!r}")
        loaded = subprocess.run(wrapper + [logo_loader, os.path.join(folder, "logo.bmp")], capture_output=True,
                                timeout=120)
        if loaded.returncode != 0 or loaded.stdout.replace(b"\r\n", b"\n") != b"100 x 50, 24 bits a pixel\n":
            fail(f"Windows does not load logo.bmp as the bitmap: status {loaded.returncode}, {loaded.stdout!r}")

        # The unpacked engine, started in its folder, reads the settings
        # file there and plays; with --full-strength, as the README's second
        # WinBoard entry starts it, in full strength.
        for switches in ([], ["--full-strength"]):
            run = subprocess.run(wrapper + [os.path.join(folder, "tinhawk.exe")] + switches, cwd=folder,
                                 input=b"xboard\r\nnew\r\nsd 2\r\ngo\r\nping 1\r\nquit\r\n", capture_output=True,
                                 timeout=120)
            out = run.stdout.replace(b"\r\n", b"\n")
            for needed in (b"tinhawk.ini found", b"[tinhawk] using hashsize 82mb selected", b"\nmove ", b"\npong 1\n"):
                if needed not in out:
                    fail(f"the unpacked engine {switches} printed no {needed!r}:\n{out.decode(errors='replace')}")
            if (b"\n[tinhawk] full strength = 1\n" in out) != bool(switches):
                fail(f"the unpacked engine {switches} played in the wrong mode:\n{out.decode(errors='replace')}")
            if run.returncode != 0 or run.stderr:
                fail(f"the unpacked engine {switches}: exit status {run.returncode}, standard error {run.stderr!r}")
        perft = subprocess.run(wrapper + [os.path.join(folder, "tinhawk-perft.exe"), "startpos", "3"], cwd=folder,
                               capture_output=True, timeout=120)
        if not perft.stdout.endswith(b"nodes 8902\r\n"):
            fail(f"the unpacked perft: {perft.stdout!r}")
        print(f"{top}.zip: {len(names)} files, {os.path.getsize(archive)} bytes; Windows loads the logo; "
              "the unpacked engine plays in both modes")


if __name__ == "__main__":
    main()
