// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI host: the engine's reports as UCI lines. Thinking becomes "info"
// lines; the root's end a last "info" line; of the messages, what a user
// may want to read (the settings file's complaints, the statistics, the
// engine's internal errors) becomes "info string", and the chatter that
// CECP users have always seen (the settings echo, the table report, the
// stop notes) is left out: a UCI GUI shows the options and the info lines.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/platform.h"
#include "uci/uci.h"

namespace uci {

namespace {

std::mutex outputMutex;
int64_t searchStartMs = 0;

// The share of the table in use, in thousandths, from its first thousand
// slots (a count of the whole table would cost a scan per line).
int HashFull() {
    if (transTable == nullptr) return 0;
    constexpr int sample = 1000;
    int filled = 0;
    for (int i = 0; i < sample; i++)
        if ((transTable[i].word[0] & 3) != EmptySlot) filled++;
    return filled;
}

void SettingsFileProblem(const char* what, const MessageData& data) {
    EmitFormat("info string %s: %s%s%s", data.text, data.detail, *data.detail ? " " : "", what);
}

class UciHostImpl final : public Host {
public:
    int64_t Milliseconds() override { return platform::Milliseconds(); }
    uint32_t CalendarSeconds() override { return platform::CalendarSeconds(); }
    bool InputWaiting() override { return StopLineWaiting(); }
    void* AllocateTable(std::size_t bytes) override { return platform::AllocateLarge(bytes); }
    void ReleaseTable(void* block) override { platform::ReleaseLarge(block); }
    bool ReadFile(const char* name, std::string& text) override { return ReadWholeFile(name, text); }

    // Every thinking line is shown; the post and chat switches are CECP's.
    void Thinking(const ThinkingReport& report) override {
        const int64_t elapsed = platform::Milliseconds() - searchStartMs;
        const uint64_t perSecond = report.nodesPerSecond   ? report.nodesPerSecond
                                   : elapsed > 0 ? report.nodes * 1000 / uint64_t(elapsed)
                                                 : 0;
        std::string line = "info depth " + std::to_string(report.depth);
        // The search keeps no selective depth; the nominal one stands in.
        const int selective = report.selectiveDepth > report.depth ? report.selectiveDepth : report.depth;
        line += " seldepth " + std::to_string(selective);
        if (report.multiPv > 0) line += " multipv " + std::to_string(report.multiPv);
        if (report.mateMoves != 0) line += " score mate " + std::to_string(report.mateMoves);
        else line += " score cp " + std::to_string(report.centipawns);
        if (report.bound == ScoreBound::Lower) line += " lowerbound";
        else if (report.bound == ScoreBound::Upper) line += " upperbound";
        line += " nodes " + std::to_string(report.nodes);
        line += " nps " + std::to_string(perSecond);
        line += " time " + std::to_string(elapsed);
        line += " hashfull " + std::to_string(report.tableUse >= 0 ? report.tableUse : HashFull());
        if (report.line != nullptr) {
            line += " pv";
            for (const PathMove* node = report.line; node != nullptr; node = node->next)
                line += " " + CoordinateText(node->move);
        } else if (report.plainLength > 0) {
            line += " pv";
            for (int i = 0; i < report.plainLength; i++) line += " " + PlainText(report.plainLine[i]);
        }
        Emit(line);
    }

    // The GUI learns of the end from "bestmove 0000"; this line gives the
    // score that goes with it, as other engines do.
    void SearchEnded(RootEnd end) override {
        Emit(end == RootEnd::Mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
    }

    void Message(MessageId id, const MessageData& data) override {
        const int64_t* n = data.number;
        switch (id) {
            // Left out: the file's progress and echo, the stop notes, the
            // layout line of the statistics.
            case MessageId::SettingsMissing:
            case MessageId::SettingsFound:
            case MessageId::SettingsDone:
            case MessageId::SettingEcho:
            case MessageId::StartPlyTooBig:
            case MessageId::ShortestMateFound:
            case MessageId::BestValueLoses:
            case MessageId::SumsSeparator:
                break;
            // The settings file.
            case MessageId::SettingOutOfRange:
                EmitFormat("info string %s: %s %s out of range %d..%d, using %d", data.text, data.detail, data.quoted,
                           int(n[0]), int(n[1]), int(n[2]));
                break;
            case MessageId::SettingKeyTooLong:
                EmitFormat("info string %s: key longer than %d characters, entry skipped", data.text, int(n[0]));
                break;
            case MessageId::SettingWithoutValue: SettingsFileProblem("has no value, entry skipped", data); break;
            case MessageId::SettingValueTooLong:
                EmitFormat("info string %s: value of %s longer than %d characters, entry skipped", data.text,
                           data.detail, int(n[0]));
                break;
            case MessageId::HashSizeUnsupported:
                Emit("info string use_hashsize names no supported table size; the default table is used");
                break;
            // The statistics of show_hash_stats.
            case MessageId::RemainingPositions:
                EmitFormat("info string %" PRId64 " positions remaining in the table", n[0]);
                break;
            case MessageId::NodeStatistics:
                EmitFormat("info string %" PRId64 " nodes (interior %" PRId64 ", leaves %" PRId64
                           ", quiescence %" PRId64 "), %" PRId64 " nodes per second",
                           n[0], n[1], n[2], n[3], n[4]);
                break;
            case MessageId::TableStatistics:
                EmitFormat("info string table: %" PRId64 " filled (%.2f%%), %" PRId64 " reads, %" PRId64
                           " hits (%.2f%%), %" PRId64 " writes, %" PRId64 " collisions, %" PRId64 " expected",
                           n[0], data.real[0], n[1], n[2], data.real[1], n[3], n[4], n[5]);
                break;
            case MessageId::MoveStatistics:
                EmitFormat("info string %" PRId64 " moves in %" PRId64 " generator calls (%.2f a call)", n[0], n[1],
                           data.real[0]);
                break;
            // Internal errors: never expected, always worth reporting.
            case MessageId::AmbiguousMove: EmitFormat("info string ambiguous move %s", data.text); break;
            case MessageId::GameTooLong:
                EmitFormat("info string game longer than %d plies, move %s refused", int(n[0]), data.text);
                break;
            case MessageId::PositionCheckFailed:
                EmitFormat("info string error: position check failed in %s: %s", data.text, data.detail);
                break;
            case MessageId::NoRoomForPiece:
                EmitFormat("info string error: no room for piece %u on square %u", unsigned(n[0]), unsigned(n[1]));
                break;
            case MessageId::WrongPieceTable:
            case MessageId::WrongPieceKeys:
                EmitFormat("info string error: no table for piece %u", unsigned(n[0]));
                break;
            case MessageId::PieceKeyNotUnique:
            case MessageId::EnPassantKeyNotUnique:
            case MessageId::MovedKeyNotUnique:
            case MessageId::CastlingKeyNotUnique: Emit("info string error: hash keys not unique"); break;
            case MessageId::TimesInCheck: EmitFormat("info string error: in check %d times", int(n[0])); break;
            case MessageId::AllocationFailed: Emit("info string error: out of memory, the engine ends"); break;
            case MessageId::UnfitTableMove:
                EmitFormat("info string error: table move %s does not fit the board", data.text);
                break;
            case MessageId::UnfitTableMoves:
                EmitFormat("info string error: %d table moves did not fit the board", int(n[0]));
                break;
            case MessageId::TableTooSmall:
                EmitFormat("info string error: the table needs at least %d index bits, the engine ends", int(n[0]));
                break;
        }
    }

    void TableMade(const TableReport&) override {}
    void TableReady() override {}
};

UciHostImpl uciHost;

}  // namespace

Host& UciHost() { return uciHost; }

void MarkSearchStart() { searchStartMs = platform::Milliseconds(); }

void Emit(const std::string& line) {
    const std::string whole = line + "\n";
    std::lock_guard<std::mutex> lock(outputMutex);
    fwrite(whole.data(), 1, whole.size(), stdout);
}

void EmitFormat(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    Emit(buffer);
}

}  // namespace uci
