// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments that answer a person at a terminal (or a testing framework's
// worker) instead of starting the engine: --help, --version and bench.
#pragma once

// Prints the usage text for --help or the version for --version, whichever
// comes first among the arguments, and returns true; returns false, having
// printed nothing, when neither is there. Every other argument is left to
// ReadHashSwitches and ReadModeSwitch.
bool PrintUsageOrVersion(int argc, char** argv);

// `tinhawk bench [DEPTH]` as the first argument: the full-strength bench,
// its lines and its total. Returns false, having done nothing, for any other
// command line; else sets the exit status.
bool RunBenchCommand(int argc, char** argv, int& status);
