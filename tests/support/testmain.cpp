// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "shell/shell.h"

// The engine's reports are worded as the GUI reads them, so that a test can
// compare what the engine says byte for byte with what it always has.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    InstallHost(&CecpHost());
    return RUN_ALL_TESTS();
}
