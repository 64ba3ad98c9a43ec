// SPDX-License-Identifier: GPL-3.0-or-later
// The boundary at run time: the core says everything through the host it is
// given, and nothing past it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_setup.h"
#include "shell/shell.h"

namespace {

// Keeps what the core reports.
class RecordingHost final : public Host {
public:
    std::vector<ThinkingReport> thoughts;
    std::vector<MessageId> messages;
    std::vector<RootEnd> ends;
    int tables = 0;
    bool input = false;

    int64_t Milliseconds() override { return CecpHost().Milliseconds(); }
    uint32_t CalendarSeconds() override { return 1; }
    bool InputWaiting() override { return input; }
    void* AllocateTable(std::size_t bytes) override { return CecpHost().AllocateTable(bytes); }
    void ReleaseTable(void* block) override { CecpHost().ReleaseTable(block); }
    bool ReadFile(const char*, std::string&) override { return false; }
    void Thinking(const ThinkingReport& report) override { thoughts.push_back(report); }
    void SearchEnded(RootEnd end) override { ends.push_back(end); }
    void Message(MessageId id, const MessageData&) override { messages.push_back(id); }
    void TableMade(const TableReport&) override { tables++; }
    void TableReady() override {}
};

class HostTest : public testing::Test {
protected:
    RecordingHost recorder;
    Host* before = nullptr;
    void SetUp() override { before = InstallHost(&recorder); }
    void TearDown() override { InstallHost(before); }
};

// A whole game's worth of work with the recording host: standard output
// stays empty, and every report arrives at the host instead.
TEST_F(HostTest, TheCorePrintsNothingOfItsOwn) {
    testing::internal::CaptureStdout();
    ResetEngineState();
    ReadSettings("no-such-settings-file.ini");
    SetUpGame("r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 7, 14);
    SetForceMode(0);
    SetEngineSide(sideToMove);
    SearchRequest request = searchtest::Request(4);
    request.post = 1;
    const SearchResult result = Think(request);
    char word[8] = "a1a8";
    ParseMove(word);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");

    // The settings file, the sums' separator, the table, the mate and the
    // refused move all reached the host.
    EXPECT_EQ(recorder.tables, 1);
    auto said = [&](MessageId id) {
        for (MessageId m : recorder.messages)
            if (m == id) return true;
        return false;
    };
    EXPECT_TRUE(said(MessageId::SettingsMissing));
    EXPECT_TRUE(said(MessageId::SumsSeparator));
    EXPECT_TRUE(said(MessageId::ShortestMateFound));
    EXPECT_TRUE(said(MessageId::AmbiguousMove));

    // Qxf7 mates in one: the thinking says so in moves and as a score, and
    // the last line starts with the move played.
    ASSERT_FALSE(recorder.thoughts.empty());
    const ThinkingReport& last = recorder.thoughts.back();
    EXPECT_EQ(last.mateMoves, 1);
    EXPECT_EQ(last.score, mateScore - 1);
    EXPECT_EQ(last.bound, ScoreBound::Exact);
    ASSERT_NE(last.line, nullptr);
    EXPECT_TRUE(SameMove(last.line->move, result.move));
    char text[6];
    CoordinateText(result.move, text);
    EXPECT_STREQ(text, "h5f7");
}

// Mated and stalemated roots reach the host as the root's end, with no move.
TEST_F(HostTest, TheRootsEndGoesToTheHost) {
    struct Case {
        const char* fen;
        RootEnd end;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RootEnd::Mated},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", RootEnd::Stalemate},
    };
    for (const Case& c : cases) {
        recorder.ends.clear();
        testing::internal::CaptureStdout();
        ResetEngineState();
        SetUpGame(c.fen, 7, 14);
        const SearchResult result = Think(searchtest::Request(3));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(recorder.ends.size(), 1u) << c.fen;
        EXPECT_EQ(recorder.ends[0], c.end) << c.fen;
        EXPECT_EQ(result.move.from, 0) << c.fen;
    }
}

// Analysis stops on waiting input, and the input is asked of the host.
TEST_F(HostTest, WaitingInputComesFromTheHost) {
    ResetEngineState();
    SetUpGame(nullptr, 7, 14);
    SearchRequest request = searchtest::Request(30);
    request.analyze = 1;
    recorder.input = true;
    const SearchResult result = Think(request);
    EXPECT_TRUE(result.stopped);
    EXPECT_NE(result.move.from, 0);  // iteration 1 always runs
    ASSERT_FALSE(recorder.thoughts.empty());
    EXPECT_EQ(recorder.thoughts.back().depth, 1);
}

}  // namespace
