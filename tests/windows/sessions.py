#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Sessions with the Windows build under wine that the transcripts cannot hold.

  sessions.py pipe ENGINE...      an analysis through pipes, as WinBoard runs it:
                                  "exit" while it searches answers at once
  sessions.py console ENGINE...   the same in a console window (wine makes one
                                  for a terminal), typed line by line
  sessions.py settings INI LINUX_ENGINE -- ENGINE...
                                  in a working folder holding the zip's
                                  tinhawk.ini (CR LF lines) and given CR LF
                                  input, the exe prints what the Linux build
                                  prints with the same file and input in LF,
                                  byte for byte apart from the thinking times

ENGINE is the command that starts tinhawk.exe ("wine .../tinhawk.exe").
"""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# An analysis of the initial position goes on for hours; an engine that
# does not see the line waiting would never answer "ping" within this.
ANSWER_SECONDS = 10
KEY_SEED = "*key_seed 4711"
THINKING = re.compile(rb"\n *[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ")
ESCAPE = re.compile(rb"\x1b\[([0-9;?]*)([A-Za-z])")


def console_text(raw):
    """What the console shows: a step to the right is a blank, other escapes go."""
    def replace(match):
        if match.group(2) == b"C":
            return b" " * int(match.group(1) or b"1")
        return b""
    return ESCAPE.sub(replace, raw).replace(b"\r", b"")


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


class Session:
    """The engine's output as it arrives, read with a deadline."""

    def __init__(self, read_fd, clean=lambda text: text):
        self.fd = read_fd
        self.raw = b""
        self.clean = clean

    def text(self):
        return self.clean(self.raw)

    def wait_for(self, pattern, seconds):
        deadline = time.monotonic() + seconds
        while not re.search(pattern, self.text()):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:  # the terminal of an ended process
                    chunk = b""
                if not chunk:
                    return bool(re.search(pattern, self.text()))
                self.raw += chunk
        return True


def analysis(session, send, line_end):
    """Analysis, then "exit" and "ping" while it runs; returns the seconds to the answer."""
    for line in ("xboard", "new", "post", "analyze"):
        send(line + line_end)
    if not session.wait_for(THINKING, 60):
        fail("no thinking line from the analysis:\n" + session.text().decode(errors="replace"))
    # Past the first iterations, well into the search.
    time.sleep(1.5)
    start = time.monotonic()
    send("exit" + line_end)
    send("ping 7" + line_end)
    if not session.wait_for(rb"pong 7", ANSWER_SECONDS):
        fail(f"no answer within {ANSWER_SECONDS} s of exit:\n" + session.text().decode(errors="replace")[-2000:])
    seconds = time.monotonic() - start
    send("quit" + line_end)
    return seconds


def pipe_session(engine):
    with tempfile.TemporaryDirectory(prefix="tinhawk-win-") as folder:
        process = subprocess.Popen(engine, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)

        def send(text):
            process.stdin.write(text.encode())
            process.stdin.flush()

        session = Session(process.stdout.fileno())
        seconds = analysis(session, send, "\n")
        process.stdin.close()
        try:
            status = process.wait(30)
        except subprocess.TimeoutExpired:
            process.kill()
            fail("the engine did not end after quit")
        errors = process.stderr.read()
        if status != 0 or errors:
            fail(f"exit status {status}, standard error {errors!r}")
        print(f"pipe: answered {seconds:.2f} s after exit")


def console_session(engine):
    with tempfile.TemporaryDirectory(prefix="tinhawk-win-") as folder:
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(folder)
            os.execvp(engine[0], engine)
        # The console draws with escape sequences; the text is what is left.
        session = Session(fd, clean=console_text)
        # Typing starts at the first prompt: by then the console has the
        # terminal, and Enter reaches it as a key.
        if not session.wait_for(rb"\n> ", 60):
            fail("no prompt in the console:\n" + session.text().decode(errors="replace"))
        # Keys typed one line at a time, Enter as a terminal sends it.
        seconds = analysis(session, lambda text: os.write(fd, text.encode()), "\r")
        deadline = time.monotonic() + 30
        while True:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                fail("the engine did not end after quit in the console")
            session.wait_for(rb"\Z.", 0.2)  # keep the terminal drained
        os.close(fd)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            fail(f"the engine ended with status {status} in the console")
        print(f"console: answered {seconds:.2f} s after exit")


CONVERSATION = ["xboard", "protover 2", "new", "sd 3", "go", "force", "told all well", "ping 1", "quit"]


def without_thinking_times(text):
    return re.sub(rb"(\n *[0-9]+ -?[0-9]+ )[0-9]+( [0-9]+ )", rb"\1T\2", text)


def run_in(folder, command, settings, input_text):
    with open(os.path.join(folder, "tinhawk.ini"), "wb") as ini:
        ini.write(settings)
    run = subprocess.run(command, cwd=folder, input=input_text, capture_output=True, timeout=120)
    if run.returncode != 0 or run.stderr:
        fail(f"{command}: exit status {run.returncode}, standard error {run.stderr!r}")
    return run.stdout


def settings_session(ini, linux_engine, engine):
    with open(ini, "rb") as ini_file:
        packaged = ini_file.read()
    if b"\r\n" not in packaged or re.search(rb"[^\r]\n", packaged):
        fail(f"{ini} does not end every line in CR LF")
    lf_settings = packaged.replace(b"\r\n", b"\n") + (KEY_SEED + "\n").encode()
    crlf_settings = packaged + (KEY_SEED + "\r\n").encode()
    with tempfile.TemporaryDirectory(prefix="tinhawk-win-") as folder:
        expected = run_in(folder, [linux_engine], lf_settings, "".join(l + "\n" for l in CONVERSATION).encode())
        got = run_in(folder, engine, crlf_settings, "".join(l + "\r\n" for l in CONVERSATION).encode())
    if re.search(rb"[^\r]\n", got):
        fail("a line of the exe's output ends without CR")
    expected = without_thinking_times(expected)
    got = without_thinking_times(got.replace(b"\r\n", b"\n"))
    if b"tinhawk.ini found" not in expected or b"move " not in expected:
        fail("the Linux build did not read the file and move:\n" + expected.decode(errors="replace"))
    if got != expected:
        import difflib
        diff = difflib.unified_diff(expected.decode(errors="replace").splitlines(),
                                    got.decode(errors="replace").splitlines(), "linux", "exe", lineterm="")
        fail("the outputs differ:\n" + "\n".join(diff))
    print(f"settings: {len(got)} bytes, the same as the Linux build's")


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    mode = sys.argv[1]
    if mode == "pipe":
        pipe_session(sys.argv[2:])
    elif mode == "console":
        console_session(sys.argv[2:])
    elif mode == "settings" and len(sys.argv) > 5 and sys.argv[4] == "--":
        settings_session(sys.argv[2], os.path.abspath(sys.argv[3]), sys.argv[5:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main()
