// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the engine binary as a GUI would: a fresh working directory (so only
// the settings file a test writes is read), lines on standard input, and
// everything it prints on standard output and standard error collected.
// A run that outlives its timeout is killed and reported, so a hang fails
// the test instead of blocking the suite.
//
// The engine is the binary of this build unless the environment names
// another command: TINHAWK_ENGINE holds its words separated by blanks (the
// Windows build under wine: "wine /path/tinhawk.exe"), and
// TINHAWK_ENGINE_LINE_ENDS=crlf says that it ends its lines in CR LF, which
// the harness turns into LF after checking that every line has one; so the
// same cases hold for every build of the engine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace transcript {

// What the engine prints on starting, up to its first prompt.
const std::string banner =
    "\nTinHawk chess engine v1.19wb ZU\n"
    "------------------------------\n"
    "\nReleased 16 December 2026, (c) 2026 Varden\n"
    "WinBoard protocol support by Varden [16 December 2026]\n"
    "\n--------\n"
    "\nThis version of TinHawk is Winboard only!.\n"
    "\nIt must be loaded into a Winboard compatible\n"
    "\nchess gui interface.\n\n"
    "Type 'quit' or 'exit' to terminate\n\n"
    "\n> ";

// What it prints when its input ends: the allocation counters.
const std::string counters = "Allocated move lists: 0\nAllocated path moves: 0\n";

// A working directory of its own, removed with its files.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tinhawk-shell-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << content;
    }

private:
    std::string path_;
};

// Input written after a pause, for conversations that depend on timing
// (analysis is stopped by input arriving while it searches). The pauses
// count from the engine's first output at the earliest: the start of the
// process (long under wine) takes nothing from them.
struct Step {
    int delayMs;
    std::string text;
};

struct Result {
    std::string out;
    std::string err;
    int exitStatus = -1;  // exit code; -1 when killed by a signal
    int signal = 0;       // the signal that ended the process, if one did
    bool timedOut = false;
};

struct Options {
    std::vector<std::string> args;
    std::string workDir;       // empty: a fresh temporary directory
    int timeoutMs = 60000;
};

// The words of the engine's command line, without the test's arguments.
inline std::vector<std::string> EngineCommand() {
    const char* command = std::getenv("TINHAWK_ENGINE");
    if (command == nullptr || command[0] == '\0') return {TINHAWK_BINARY};
    std::vector<std::string> words;
    std::string word;
    for (const char* c = command;; c++) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == '\0') break;
        } else {
            word += *c;
        }
    }
    return words;
}

// Output of an engine that ends its lines in CR LF, as one that ends them
// in LF would print it. A line end without its CR, or a CR elsewhere, stays
// visible as a marker, so that a comparison shows where it is.
inline std::string WithoutCarriageReturns(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r') plain += "<CR>";
        else if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) plain += "<LF without CR>\n";
        else plain += text[i];
    }
    return plain;
}

inline bool EngineEndsLinesInCrLf() {
    const char* lineEnds = std::getenv("TINHAWK_ENGINE_LINE_ENDS");
    return lineEnds != nullptr && std::strcmp(lineEnds, "crlf") == 0;
}

// The process of the engine, started in the working directory with the
// test's arguments on the given descriptors (-1: the test's own); in the
// parent, its id.
inline pid_t StartEngine(const std::string& workDir, const std::vector<std::string>& args, int input, int output,
                         int error, const std::vector<int>& toClose) {
    const std::vector<std::string> command = EngineCommand();
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (input >= 0) dup2(input, 0);
    if (output >= 0) dup2(output, 1);
    if (error >= 0) dup2(error, 2);
    for (int fd : toClose) close(fd);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

inline long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline Result RunStepsOnce(const std::vector<Step>& steps, const Options& options) {
    // Writing to an engine that has already quit must not kill the test.
    signal(SIGPIPE, SIG_IGN);
    Result result;
    TempDir ownDir;
    const std::string workDir = options.workDir.empty() ? ownDir.Path() : options.workDir;

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
    pid_t pid = StartEngine(workDir, options.args, in[0], out[1], err[1], {in[0], in[1], out[0], out[1], err[0], err[1]});
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    const long long start = NowMs();
    long long stepStart = start;
    size_t step = 0, written = 0;
    int writeFd = in[1];
    bool outOpen = true, errOpen = true;
    if (steps.empty()) {
        close(writeFd);
        writeFd = -1;
    }
    while (outOpen || errOpen) {
        long long now = NowMs();
        if (now - start > options.timeoutMs) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        if (outOpen) { fds[n] = {out[0], POLLIN, 0}; outIndex = n++; }
        if (errOpen) { fds[n] = {err[0], POLLIN, 0}; errIndex = n++; }
        bool stepReady = writeFd >= 0 && (steps[step].delayMs == 0 || (!result.out.empty() &&
                                                                        now - stepStart >= steps[step].delayMs));
        if (stepReady) { fds[n] = {writeFd, POLLOUT, 0}; inIndex = n++; }
        poll(fds, n, 20);

        char buffer[4096];
        if (outIndex >= 0 && fds[outIndex].revents != 0) {
            ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got > 0) {
                if (result.out.empty()) stepStart = std::max(stepStart, NowMs());
                result.out.append(buffer, size_t(got));
            } else {
                outOpen = false;
            }
        }
        if (errIndex >= 0 && fds[errIndex].revents != 0) {
            ssize_t got = read(err[0], buffer, sizeof buffer);
            if (got > 0) result.err.append(buffer, size_t(got));
            else errOpen = false;
        }
        if (inIndex >= 0 && fds[inIndex].revents != 0) {
            const std::string& text = steps[step].text;
            ssize_t put = text.size() > written ? write(writeFd, text.data() + written, text.size() - written) : 0;
            if (put < 0 && errno != EAGAIN) {
                // The engine has gone; nothing more can be said to it.
                close(writeFd);
                writeFd = -1;
            } else if (put >= 0) {
                written += size_t(put);
            }
            if (writeFd >= 0 && written >= text.size()) {
                step++;
                written = 0;
                stepStart = NowMs();
                if (step == steps.size()) {
                    close(writeFd);
                    writeFd = -1;
                }
            }
        }
    }
    if (writeFd >= 0) close(writeFd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (EngineEndsLinesInCrLf()) result.out = WithoutCarriageReturns(result.out);
    return result;
}

// Under an emulator (a TINHAWK_ENGINE of more than one word: wine), a fault
// of the Windows engine ends the process with an exit code, as on Windows,
// and never before the banner: the engine prints it before it reads a
// word. Two ends come from the emulator alone, rarely, and have been seen
// in CI: its loader killed by a Unix signal after the engine had printed
// all it had to, and a failing exit with nothing printed at all (the
// engine never started). Such a run says nothing about the engine and is
// run once more, noted on the test's own standard error. A native engine
// ended by a signal has crashed, and that stands.
inline bool EmulatorFailed(const Result& result) {
    if (result.timedOut || EngineCommand().size() <= 1) return false;
    return result.signal != 0 || (result.exitStatus != 0 && result.out.empty() && result.err.empty());
}

inline Result RunSteps(const std::vector<Step>& steps, const Options& options = {}) {
    Result result = RunStepsOnce(steps, options);
    if (EmulatorFailed(result)) {
        if (result.signal != 0)
            std::fprintf(stderr, "note: the emulator ended with signal %d; the conversation is run again\n",
                         result.signal);
        else
            std::fprintf(stderr, "note: the emulator ended with exit status %d before the engine printed "
                         "anything; the conversation is run again\n", result.exitStatus);
        result = RunStepsOnce(steps, options);
    }
    return result;
}

inline Result Run(const std::string& input, const Options& options = {}) {
    return RunSteps({{0, input}}, options);
}

// A run in a working directory holding the given settings file.
inline Result RunWithSettings(const std::string& settings, const std::string& input, Options options = {}) {
    TempDir dir;
    dir.Write("tinhawk.ini", settings);
    options.workDir = dir.Path();
    return Run(input, options);
}

// The text between the first `from` and the next `to` after it, or a note
// naming the marker that is missing.
inline std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    size_t begin = text.find(from);
    if (begin == std::string::npos) return "<no " + from + ">";
    begin += from.size();
    size_t end = text.find(to, begin);
    if (end == std::string::npos) return "<no " + to + ">";
    return text.substr(begin, end - begin);
}

// Lines of the output that begin with the prefix, without their line ends.
inline std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (text.compare(begin, prefix.size(), prefix) == 0) lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// The output with the clock readings masked: the thinking times and the node
// rate, which differ from run to run where everything else repeats.
inline std::string WithoutClockReadings(const std::string& text) {
    static const std::regex thinkingTime("(^|\n)([ 0-9][0-9] -?[0-9]+ )[0-9]+ ");
    static const std::regex nodeRate(", [0-9]+ n/s\n");
    std::string masked = std::regex_replace(text, thinkingTime, "$1$2<time> ");
    return std::regex_replace(masked, nodeRate, ", <rate> n/s\n");
}

inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
    return count;
}

}  // namespace transcript
