// SPDX-License-Identifier: GPL-3.0-or-later
// The two arguments that answer a person at a terminal instead of starting
// the engine: --help and --version.
#pragma once

// Prints the usage text for --help or the version for --version, whichever
// comes first among the arguments, and returns true; returns false, having
// printed nothing, when neither is there. Every other argument is left to
// ReadHashSwitches and ReadModeSwitch.
bool PrintUsageOrVersion(int argc, char** argv);
