// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's one door to the world: the board, the evaluation and the
// search print nothing, read no input and call no operating system. What
// they need from outside (the clock, whether input waits, memory for the
// table, the settings file) and what they have to tell (thinking, the end
// of the game at the root, messages) goes through the host that the front
// end installs before it sets up a game. A front end words the reports in
// its protocol; tools and tests install a quiet or a capturing host.
//
// Calls through the host happen per iteration, per message or every few
// thousand nodes, never per node, so the search pays nothing for the seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "contract/contract.h"

struct PathMove;
struct SearchRequest;

// Everything the core has to say besides thinking and the root's end. Each
// message carries its figures in a MessageData; the comment names the
// fields it fills.
enum class MessageId : uint8_t {
    // The board.
    AmbiguousMove,         // text: the move word that matches no legal move
    GameTooLong,           // number[0]: ply limit; text: the refused move word
    PositionCheckFailed,   // text: the routine; detail: what failed
    NoRoomForPiece,        // number[0]: piece code; number[1]: square
    WrongPieceTable,       // number[0]: piece code (piece-square table lookup)
    WrongPieceKeys,        // number[0]: piece code (key table lookup)
    PieceKeyNotUnique,     // text: table name; detail: square name; number[0]: 1 White, 0 Black
    EnPassantKeyNotUnique, // number[0]: file letter
    MovedKeyNotUnique,
    CastlingKeyNotUnique,  // number[0]: 1 White, 0 Black; number[1]: 0 short, 1 long
    SumsSeparator,         // between the two colours' from-scratch piece-square sums
    TimesInCheck,          // number[0]: the number of checkers
    AllocationFailed,      // a move list, a line node or the table: the engine ends
    // The settings file.
    SettingsMissing,       // text: file name
    SettingsFound,         // text: file name
    SettingsDone,
    SettingOutOfRange,     // text: file; detail: key; quoted: the digits; number[0..2]: minimum, maximum, used
    SettingKeyTooLong,     // text: file; number[0]: longest key
    SettingWithoutValue,   // text: file; detail: key
    SettingValueTooLong,   // text: file; detail: key; number[0]: longest value
    SettingEcho,           // detail: key; number[0]: value as taken
    HashSizeUnsupported,   // a use_hashsize value that names no table size
    // The search.
    StartPlyTooBig,
    ShortestMateFound,     // the search stops on the shortest mate it can find
    BestValueLoses,        // the search stops: every move loses
    UnfitTableMove,        // text: the move; number[0]: lines to give (1 at the root, 2 below)
    UnfitTableMoves,       // number[0]: how many in this search
    TableTooSmall,         // number[0]: the fewest index bits: the engine ends
    RemainingPositions,    // number[0]: filled slots before the search
    NodeStatistics,        // number[0..4]: nodes, interior, leaves, quiescence, nodes per second
    TableStatistics,       // number[0..5]: filled, reads, hits, writes, collisions, expected; real[0..1]: filled %, hit %
    MoveStatistics,        // number[0..1]: moves, generator calls; real[0]: moves per call
};

struct MessageData {
    const char* text = "";
    const char* detail = "";
    const char* quoted = "";
    int64_t number[6] = {};
    double real[2] = {};
};

// The table's size and switches, given when a new table is made, before its
// block is allocated; TableReady follows once it is.
struct TableReport {
    int transpo, ref, twoLevelTable, ttValue, ttMove, timeStamp, useFlag;
    int sizeBits;             // size exponent of the block
    int ageLimit;             // entries older than this many plies are stale
    const char* keepMethod;   // "New", "Old", "Deep", "Big1" or "BigAll"
    uint64_t entries;
    int entryBytes;
};

// The kind of a thinking line's score.
enum class ScoreBound : uint8_t { Exact, Lower, Upper };

// One thinking line: after every iteration and whenever the best move or
// its score changes.
struct ThinkingReport {
    const SearchRequest* request;  // how the thinking is to be shown
    int depth;
    int score;           // in the search's own units (the classic search's: pawn_value units)
    int centipawns;      // the score with a pawn worth 100
    int mateMoves;       // mate in N moves (> 0), mated in N (< 0), or 0
    ScoreBound bound;    // a fail-high or fail-low line gives a bound
    bool shortestMate;   // an analysis of an edited position found the shortest mate
    bool centipawnUnits; // the line is to show centipawns and mates as the protocol's 100000 + N
    int centiseconds;    // since the search began
    uint64_t nodes;
    int selectiveDepth;  // deepest ply reached, 0 when the search does not keep it
    int tableUse = -1;   // thousandths of the table in use by this search, -1 when the search does not say
    const PathMove* line;
    // An engine that keeps no PathMove lines (the full-strength one) gives
    // its line as plain moves instead, with line null; request is null then
    // too, and the front end shows the line as its own settings say.
    const PlainMove* plainLine = nullptr;
    int plainLength = 0;
    int multiPv = 0;     // the line's rank among several (1 = best), 0 when the search shows one line
    uint64_t nodesPerSecond = 0;  // over every thread, 0 when the search does not say
};

// A search's root has no legal move: the side to move is mated, or stalemated.
enum class RootEnd : uint8_t { Mated, Stalemate };

// A condition the engine cannot go on from (memory exhausted): the core
// reports it and throws this; the front end ends the process.
struct FatalCondition {};

class Host {
public:
    virtual ~Host() = default;
    // Wall clock in whole milliseconds; only differences matter.
    virtual int64_t Milliseconds() = 0;
    // Seconds of the calendar, for keys drawn anew in every game.
    virtual uint32_t CalendarSeconds() = 0;
    // A line of input (or its end) waits to be read; nothing is read.
    virtual bool InputWaiting() = 0;
    // A block for the table, aligned to a large page; null when there is none.
    virtual void* AllocateTable(std::size_t bytes) = 0;
    virtual void ReleaseTable(void* block) = 0;
    // The whole text of a file; false when it cannot be opened.
    virtual bool ReadFile(const char* name, std::string& text) = 0;

    virtual void Thinking(const ThinkingReport& report) = 0;
    virtual void SearchEnded(RootEnd end) = 0;
    virtual void Message(MessageId id, const MessageData& data) = 0;
    virtual void TableMade(const TableReport& report) = 0;
    virtual void TableReady() = 0;
};

// The host the core reports to; a quiet one until a front end installs its own.
Host& CurrentHost();
// Installs a host (null: the quiet one again) and returns the one before.
Host* InstallHost(Host* host);

// Shorthands for the core.
inline void Tell(MessageId id, const MessageData& data = MessageData{}) { CurrentHost().Message(id, data); }
// A message whose only figure is number[0].
inline void Tell(MessageId id, int64_t number) {
    MessageData data;
    data.number[0] = number;
    Tell(id, data);
}
[[noreturn]] void TellFatal(MessageId id, const MessageData& data = MessageData{});

// The whole text of a file by the C library (a host's ReadFile can use it).
bool ReadWholeFile(const char* name, std::string& text);
