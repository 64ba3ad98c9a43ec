// SPDX-License-Identifier: GPL-3.0-or-later
// The host in force and the quiet host: a real clock, memory and files,
// and no word to anyone. Tools install it (it is also the default), and so
// does every test that does not capture what the engine says.
#include "host/host.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

class QuietHost final : public Host {
public:
    int64_t Milliseconds() override { return platform::Milliseconds(); }
    uint32_t CalendarSeconds() override { return platform::CalendarSeconds(); }
    bool InputWaiting() override { return false; }
    void* AllocateTable(std::size_t bytes) override { return platform::AllocateLarge(bytes); }
    void ReleaseTable(void* block) override { platform::ReleaseLarge(block); }
    bool ReadFile(const char* name, std::string& text) override { return ReadWholeFile(name, text); }
    void Thinking(const ThinkingReport&) override {}
    void SearchEnded(RootEnd) override {}
    void Message(MessageId, const MessageData&) override {}
    void TableMade(const TableReport&) override {}
    void TableReady() override {}
};

QuietHost quietHost;
Host* currentHost = &quietHost;

}  // namespace

Host& CurrentHost() { return *currentHost; }

Host* InstallHost(Host* host) {
    Host* before = currentHost;
    currentHost = host != nullptr ? host : &quietHost;
    return before;
}

void TellFatal(MessageId id, const MessageData& data) {
    Tell(id, data);
    throw FatalCondition{};
}

// Binary mode: the same bytes on every system (a line end is whitespace to
// every reader of the text).
bool ReadWholeFile(const char* name, std::string& text) {
    FILE* file = fopen(name, "rb");
    if (file == nullptr) return false;
    text.clear();
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    fclose(file);
    return true;
}
