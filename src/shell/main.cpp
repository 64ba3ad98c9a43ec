// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: console set-up, the host, the switches, the banner,
// the command loop and the leak counters.
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/usage.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
    // 1. The engine plays Black until told otherwise, and reports in CECP.
    SetEngineSide(BLACK);
    InstallHost(&CecpHost());
    // 2. No buffering either way: every line must reach the GUI at once, and
    //    with input read byte by byte the analysis can see pending lines on
    //    the descriptor without any of them hiding in a stdio buffer.
    platform::UnbufferedStandardStreams();
    // --help, --version and bench answer and end before anything else is
    // printed.
    if (PrintUsageOrVersion(argc, argv)) return 0;
    int benchStatus = 0;
    if (RunBenchCommand(argc, argv, benchStatus)) return benchStatus;
    // 3. Interrupts are ignored.
    platform::IgnoreInterrupts();
    // 4. Table size and mode from the command line.
    ReadHashSwitches(argc, argv);
    ReadModeSwitch(argc, argv);
    // 5. Banner and notice, ending with the first prompt.
    PrintBanner();
    PrintNotice();
    // 6. The loop returns at the end of input, a resignation or a draw claim.
    //    Memory running out ends the engine at once (it has said so).
    try {
        CommandLoop();
    } catch (const FatalCondition&) {
        return 0;
    }
    // 7. A UCI GUI: its front end runs to the end of the process.
    if (uciRequested) RunUci();
    PrintAllocationCounts();
    return 0;
}
