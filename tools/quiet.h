// The engine's own output (the set-up's report, thinking lines) kept off
// standard output while a tool works, so that only the tool's lines remain.
#pragma once

#include <unistd.h>

#include <cstdio>

class QuietOutput {
public:
    QuietOutput() {
        fflush(stdout);
        saved = dup(1);
        FILE* sink = fopen("/dev/null", "w");
        if (sink) {
            dup2(fileno(sink), 1);
            fclose(sink);
        }
    }
    ~QuietOutput() {
        fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved = -1;
};
