// SPDX-License-Identifier: GPL-3.0-or-later
// A conversation with the real engine binary that a test drives line by
// line, as a UCI GUI does: lines are sent when the test says so, and every
// line the engine prints is kept with the time it arrived, so that a test
// can wait for an answer and measure how long it took.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "../shell/transcript.h"

namespace uci_session {

struct Line {
    std::string text;
    long long atMs;  // since the session began
};

class Session {
public:
    // The arguments follow the binary on its command line.
    explicit Session(const std::string& settings = "", const std::vector<std::string>& args = {}) {
        signal(SIGPIPE, SIG_IGN);
        if (!settings.empty()) dir_.Write("tinhawk.ini", settings);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        std::vector<char*> argv{const_cast<char*>(TINHAWK_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            if (chdir(dir_.Path().c_str()) != 0) _exit(126);
            execv(TINHAWK_BINARY, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toEngine_ = in[1];
        fromEngine_ = out[0];
        start_ = transcript::NowMs();
    }
    ~Session() {
        if (toEngine_ >= 0) close(toEngine_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fromEngine_ >= 0) close(fromEngine_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    long long Now() const { return transcript::NowMs() - start_; }

    // Sends the text (a line end is added) and returns the time it was sent.
    long long Send(const std::string& line) {
        const std::string text = line + "\n";
        size_t put = 0;
        while (put < text.size()) {
            const ssize_t n = write(toEngine_, text.data() + put, text.size() - put);
            if (n <= 0) break;
            put += size_t(n);
        }
        return Now();
    }

    // Waits for the first line from index `from` on that starts with the
    // prefix; returns its index, or -1 after timeoutMs or at the end of
    // the output.
    int WaitFor(const std::string& prefix, int timeoutMs, size_t from = 0) {
        const long long until = Now() + timeoutMs;
        for (;;) {
            for (size_t i = from; i < lines_.size(); i++)
                if (lines_[i].text.compare(0, prefix.size(), prefix) == 0) return int(i);
            from = lines_.size();
            if (closed_ || Now() >= until) return -1;
            Read(int(until - Now()));
        }
    }

    // Reads until the engine closes its output (it ended); returns the exit
    // status, or -1 after timeoutMs.
    int WaitForExit(int timeoutMs) {
        const long long until = Now() + timeoutMs;
        while (!closed_ && Now() < until) Read(int(until - Now()));
        if (!closed_) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Reads what has arrived within the next few milliseconds.
    void Drain(int ms) {
        const long long until = Now() + ms;
        while (!closed_ && Now() < until) Read(int(until - Now()));
    }

    const std::vector<Line>& Lines() const { return lines_; }
    size_t Count() const { return lines_.size(); }

private:
    void Read(int timeoutMs) {
        pollfd fd{fromEngine_, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs > 0 ? (timeoutMs < 20 ? timeoutMs : 20) : 0) <= 0) return;
        char buffer[4096];
        const ssize_t got = read(fromEngine_, buffer, sizeof buffer);
        if (got <= 0) {
            closed_ = true;
            return;
        }
        const long long at = Now();
        partial_.append(buffer, size_t(got));
        size_t end;
        while ((end = partial_.find('\n')) != std::string::npos) {
            lines_.push_back({partial_.substr(0, end), at});
            partial_.erase(0, end + 1);
        }
    }

    transcript::TempDir dir_;
    pid_t pid_ = -1;
    int toEngine_ = -1, fromEngine_ = -1;
    long long start_ = 0;
    bool closed_ = false, exited_ = false;
    std::string partial_;
    std::vector<Line> lines_;
};

}  // namespace uci_session
