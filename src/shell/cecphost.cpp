// SPDX-License-Identifier: GPL-3.0-or-later
// The CECP host: the engine's reports in the protocol's words, its clock,
// input check and memory from the platform. Every text here is one the
// GUI or its user has always seen from this engine, byte for byte.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "shell/shell.h"

namespace {

// A continuation row starts under the first move column: the four numbers
// of a thinking line take about this width.
const char* const continuationRow = "\n                     ";
// Eight spaces, the width that "%-8s" gives a move in PrintLine, so a padded column lines up with
// a filled one.
const char* const emptyColumn = "        ";
constexpr int movesPerRow = 6;

// The echo of each settings key; a value of noMark means the text ends in
// its own line end, any other value is the one that earns " (default)".
constexpr int64_t noMark = INT64_MIN;
// PrintEcho hands every format one int. A text without "%d" ignores it, since printf allows
// surplus arguments, so keys with and without a value share one table.
struct Echo {
    const char* key;
    const char* format;  // the value as its only argument
    int64_t markedDefault;
};
// PrintEcho searches by exact, case-sensitive key. An entry with a default must leave out the
// final line end, because PrintEcho adds it after the possible mark; an entry with noMark must
// bring its own.
const Echo echoes[] = {
    {"use_bookthinker", "\n[tinhawk] using bookthinker selected\n", noMark},
    {"use_resign", "\n[tinhawk] using resign selected\n", noMark},
    {"pawn_value", "\n[tinhawk] pawn value   = %d\n", noMark},
    {"knight_value", "\n[tinhawk] knight value = %d\n", noMark},
    {"bishop_value", "\n[tinhawk] bishop value = %d\n", noMark},
    {"rook_value", "\n[tinhawk] rook value   = %d\n", noMark},
    {"queen_value", "\n[tinhawk] queen value  = %d\n", noMark},
    {"king_value", "\n[tinhawk] king value   = %d\n", noMark},
    {"Use_New", "\n[tinhawk] hashtable keep method = new\n", noMark},
    {"Use_Big1", "\n[tinhawk] hashtable keep method = big1\n", noMark},
    {"Use_BigAll", "\n[tinhawk] hashtable keep method = bigall\n", noMark},
    {"Use_Deep", "\n[tinhawk] hashtable keep method = deep\n", noMark},
    {"Use_Old", "\n[tinhawk] hashtable keep method = old\n", noMark},
    {"show_hash_stats", "\n[tinhawk] show hash stats       = yes\n", noMark},
    {"castling_incentive", "\n[tinhawk] castle bonus = %d\n", noMark},
    {"use_draw_offer", "\n[tinhawk] using offer-drw selected\n", noMark},
    {"use_hashsize", "\n[tinhawk] using hashsize %dmb selected\n", noMark},
    {"time_adjust", "\n[tinhawk] time adjust  = %d", 70},
    {"resign_count", "\n[tinhawk] resign count = %d", 3},
    {"resign_score", "\n[tinhawk] resign score = -%d", 900},
    {"pawn_value_endgame", "\n[tinhawk] end pawn val   = %d\n", noMark},
    {"knight_value_endgame", "\n[tinhawk] end knight val = %d\n", noMark},
    {"bishop_value_endgame", "\n[tinhawk] end bishop val = %d\n", noMark},
    {"rook_value_endgame", "\n[tinhawk] end rook val   = %d\n", noMark},
    {"queen_value_endgame", "\n[tinhawk] end queen val  = %d\n", noMark},
    {"king_value_endgame", "\n[tinhawk] end king val   = %d\n", noMark},
    {"use_insuf_draw", "\n[tinhawk] using insuf-drw selected\n", noMark},
    {"key_seed", "\n[tinhawk] key seed = %d\n", noMark},
    {"full_strength", "\n[tinhawk] full strength = %d\n", noMark},
    {"strength_elo", "\n[tinhawk] strength level = %d Elo\n", noMark},
};

const char* OnOff(int flag) { return flag ? "true" : "false"; }

// A key that is not in the table prints nothing. The number is narrowed to int for "%d", while the
// test against the default uses the value as it was delivered.
void PrintEcho(const MessageData& data) {
    for (const Echo& echo : echoes) {
        if (strcmp(echo.key, data.detail) != 0) continue;
        printf(echo.format, int(data.number[0]));
        // With resign_score at 900 the row reads "-900 (default)": the minus sign belongs to the
        // text, so the default is stored as positive 900. At 800 only the line end follows.
        if (echo.markedDefault != noMark) printf(data.number[0] == echo.markedDefault ? " (default)\n" : "\n");
        return;
    }
}

// The order is depth, value, centiseconds, nodes, moves, each number followed by a space. The line
// end comes last, so the mate remark stays on the same row as the end of the moves.
void PrintPlainLine(const ThinkingReport& report, bool mateFound) {
    printf("%2d ", report.depth);
    if (report.centipawnUnits) {
        // xboard shows 100000 + N as a mate in N, -100000 - N as mated in N.
        const int shown = report.mateMoves > 0   ? 100000 + report.mateMoves
                          : report.mateMoves < 0 ? -100000 + report.mateMoves
                                                 : report.centipawns;
        printf("%d ", shown);
    } else {
        // Without centipawn units the score goes out as the search reports it, with no mate
        // translation.
        printf("%d ", report.score);
    }
    printf("%d ", report.centiseconds);
    printf("%" PRIu64 " ", report.nodes);
    // PrintLine fills its last row up to six columns, so a mate remark after it starts at the same
    // place whatever the number of moves.
    PrintLine(report.line);
    if (mateFound) printf(" (%s)", "--> Shortest mate found!");
    printf("\n");
}

// The prefix is repeated before each of the four numbers, but there is no line end until after the
// moves. Unlike the plain line, a mate gets no 100000 code here: the centipawns or the raw score
// are shown as they are.
void PrintChatLine(const ThinkingReport& report) {
    printf("tellics whisper kibitz %2d ", report.depth);
    printf("tellics whisper kibitz %d ", report.centipawnUnits ? report.centipawns : report.score);
    printf("tellics whisper kibitz %d ", report.centiseconds);
    printf("tellics whisper kibitz %" PRIu64 " ", report.nodes);
    PrintLine(report.line);
    printf("\n");
}

// A line of plain moves (the full-strength engine's) as PathMove nodes, so
// that it prints in the same columns and notation as every other line: each
// node's text is made in its own position, played on the game's board and
// taken back. Null when the line is empty or a move does not fit.
PathMove* PathFromPlain(const PlainMove* moves, int length) {
    PathMove* first = nullptr;
    // tail points at the link to be filled next, first the head and later the last node's next, so
    // appending needs no special case for the first node.
    PathMove** tail = &first;
    int played = 0;
    for (int i = 0; i < length; i++) {
        Move move{};
        // A misfit ends the line but keeps the nodes built so far: if the third move fails, two
        // are returned. Null results only when the very first move fails or length is zero.
        if (!BoardFromPlain(moves[i], move)) break;
        PathMove* node = NewPathMove();
        // This has to come before MakeMove, because the node describes the move in the position it
        // is played from.
        SetPathMove(node, move);
        *tail = node;
        tail = &node->next;
        MakeMove(move);
        // Counts the moves really made, not length, so that the loop below takes back exactly
        // these after an early break and leaves the game's board as it was.
        played++;
    }
    while (played-- > 0) UnmakeMove();
    // The nodes now belong to the caller, which must hand them to FreePath.
    return first;
}

// While the settings file is read only to answer protover, its echoes
// and complaints wait for the first game, where it is read again aloud.
bool settingsQuiet = false;

// Only these ids are held back by settingsQuiet. Others, HashSizeUnsupported among them, are
// printed even during the quiet reading, so a new settings message has to be added here to be
// silenced.
bool IsSettingsMessage(MessageId id) {
    switch (id) {
        case MessageId::SettingsMissing:
        case MessageId::SettingsFound:
        case MessageId::SettingsDone:
        case MessageId::SettingOutOfRange:
        case MessageId::SettingKeyTooLong:
        case MessageId::SettingWithoutValue:
        case MessageId::SettingValueTooLong:
        case MessageId::SettingEcho: return true;
        default: return false;
    }
}

// The object holds no data of its own: what it prints depends on the report, the mode globals and
// settingsQuiet.
class CecpHostImpl final : public Host {
public:
    int64_t Milliseconds() override { return platform::Milliseconds(); }
    uint32_t CalendarSeconds() override { return platform::CalendarSeconds(); }
    // What the command loop has read ahead counts as waiting too.
    bool InputWaiting() override { return LineWaiting() != 0; }
    void* AllocateTable(std::size_t bytes) override { return platform::AllocateLarge(bytes); }
    // Takes only blocks that came from AllocateTable: both use the platform's large-block pair,
    // which must not be mixed with malloc and free.
    void ReleaseTable(void* block) override { platform::ReleaseLarge(block); }
    bool ReadFile(const char* name, std::string& text) override { return ReadWholeFile(name, text); }

    // The first matching rule decides: a mate found in an edited position,
    // then the server relay, then the plain "post" output.
    void Thinking(const ThinkingReport& report) override {
        if (report.request == nullptr) {
            // A search without a classic request shows as the protocol
            // state says now.
            if (!icsMode && !postMode) return;
            // The report is const and carries plain moves, while the print functions read PathMove
            // nodes, so a copy gets the converted line and the original stays untouched.
            ThinkingReport copy = report;
            PathMove* line = PathFromPlain(report.plainLine, report.plainLength);
            copy.line = line;
            if (icsMode) PrintChatLine(copy);
            else PrintPlainLine(copy, false);
            // Frees only the nodes built above for this one report. The line of a classic report,
            // further down, is printed but not freed here.
            FreePath(line);
            return;
        }
        // From here on the flags stored in the request count, not the current icsMode and
        // postMode.
        const SearchRequest& shown = *report.request;
        // Tested before ics, so a shortest mate is never relayed as chat: it is printed as a plain
        // line if post is set, and otherwise not at all.
        if (report.shortestMate) {
            if (shown.post) PrintPlainLine(report, true);
        } else if (shown.ics) {
            PrintChatLine(report);
        } else if (shown.post) {
            PrintPlainLine(report, false);
        }
    }

    // Every end other than Mated is announced as stalemate, so this must not be called for a
    // search that simply found a move.
    void SearchEnded(RootEnd end) override {
        if (end == RootEnd::Mated) {
            printf("[Tinhawk] Mate\n");
            printf("opponent mates\n");
        } else {
            printf("[Tinhawk] Stalemate\n");
            printf("game is a draw\n");
        }
    }

    // The meaning of text, detail, number and real depends on the id. The numbers are 64 bits
    // wide, so each is either cast to the type its format expects or printed with PRId64; a
    // mismatch would be undefined behaviour. An id without a case prints nothing.
    void Message(MessageId id, const MessageData& data) override {
        if (settingsQuiet && IsSettingsMessage(id)) return;
        const int64_t* n = data.number;
        switch (id) {
            case MessageId::AmbiguousMove: printf("Error (ambiguous move): %s\n", data.text); break;
            case MessageId::GameTooLong:
                printf("ERROR: game longer than %d plies, move %s refused\n", int(n[0]), data.text);
                break;
            case MessageId::PositionCheckFailed:
                // The process aborts next: the line must be out before.
                printf("ERROR: position check failed in %s: %s\n", data.text, data.detail);
                fflush(stdout);
                break;
            case MessageId::NoRoomForPiece:
                printf("ERROR: no room for piece %u on square %u\n", unsigned(n[0]), unsigned(n[1]));
                break;
            case MessageId::WrongPieceTable: printf("ERROR: wrong piece %u in GetEvalTable\n", unsigned(n[0])); break;
            case MessageId::WrongPieceKeys: printf("ERROR: wrong piece %u in GetHashTable\n", unsigned(n[0])); break;
            case MessageId::PieceKeyNotUnique:
                printf("ERROR: %s[ %s ][ %s ] not unique\n", data.text, n[0] == WHITE ? "White" : "Black", data.detail);
                break;
            case MessageId::EnPassantKeyNotUnique:
                // The number holds a character code, not a count, and is printed as that
                // character.
                printf("ERROR: enPassantHashTable[ %c ] not unique\n", char(n[0]));
                break;
            case MessageId::MovedKeyNotUnique: printf("ERROR: movedHash not unique\n"); break;
            case MessageId::CastlingKeyNotUnique:
                printf("ERROR: castlingHashTable[ %s ][ %d ] not unique\n", n[0] == WHITE ? "White" : "Black",
                       int(n[1]));
                break;
            case MessageId::SumsSeparator: printf("\n"); break;
            case MessageId::TimesInCheck: printf("Error (times in check): %d\n", int(n[0])); break;
            case MessageId::AllocationFailed: printf("ERROR: malloc van ptr mislukt\n"); break;
            case MessageId::SettingsMissing:
                printf("\nNo %s file found - setting internal default values.\n\n", data.text);
                break;
            case MessageId::SettingsFound: printf("\n%s found. Loading values....   \n\n", data.text); break;
            case MessageId::SettingsDone: printf("\ndone. \n\n"); break;
            case MessageId::SettingOutOfRange:
                // The first two numbers are the permitted range, the third is the value used in
                // place of the refused one, which is quoted as text.
                printf("ERROR: %s: %s %s out of range %d..%d, using %d\n", data.text, data.detail, data.quoted,
                       int(n[0]), int(n[1]), int(n[2]));
                break;
            case MessageId::SettingKeyTooLong:
                printf("ERROR: %s: key longer than %d characters, entry skipped\n", data.text, int(n[0]));
                break;
            case MessageId::SettingWithoutValue:
                printf("ERROR: %s: no value for %s before the next '*', entry skipped\n", data.text, data.detail);
                break;
            case MessageId::SettingValueTooLong:
                printf("ERROR: %s: value of %s longer than %d characters, entry skipped\n", data.text, data.detail,
                       int(n[0]));
                break;
            case MessageId::SettingEcho: PrintEcho(data); break;
            case MessageId::HashSizeUnsupported:
                printf("[tinhawk] hash size selected not supported\n");
                printf("[tinhawk] using default 32mb hash size\n");
                break;
            case MessageId::StartPlyTooBig: printf("Warning: startPly too big!\n"); break;
            case MessageId::ShortestMateFound: printf("--> Shortest mate found, stop searching\n"); break;
            case MessageId::BestValueLoses: printf("--> Best value loses, stop searching\n"); break;
            case MessageId::UnfitTableMove:
                printf("ERROR: Illegal move: %s\n", data.text);
                // The second line appears only when the number is 2 or more; at 1 the first line
                // stands alone.
                if (n[0] > 1) printf("ERROR: Error (Illegal move): %s\n", data.text);
                break;
            case MessageId::UnfitTableMoves: printf("ERROR: Error (illegal moves): %d\n", int(n[0])); break;
            case MessageId::TableTooSmall: printf("\nERROR: nrTtBits must be at least %d.\n", int(n[0])); break;
            case MessageId::RemainingPositions:
                printf("[%" PRId64 " positions remaining in transposition table]\n", n[0]);
                break;
            case MessageId::NodeStatistics:
                printf("%" PRId64 " nodes (int:%" PRId64 ", leaf:%" PRId64 ", quies:%" PRId64 "), %" PRId64 " n/s\n",
                       n[0], n[1], n[2], n[3], n[4]);
                break;
            case MessageId::TableStatistics:
                // The counts and the two percentages come from separate arrays, so the arguments
                // alternate between n and data.real and must keep the order of the format.
                printf("%" PRId64 " filled (%5.2f%%), %" PRId64 " reads, %" PRId64 " hits (%5.2f%%) %" PRId64
                       " writes\n",
                       n[0], data.real[0], n[1], n[2], data.real[1], n[3]);
                printf("%" PRId64 " collisions, %" PRId64 " expected\n", n[4], n[5]);
                break;
            case MessageId::MoveStatistics:
                printf("%" PRId64 " moves in %" PRId64 " times (%5.2f)\n", n[0], n[1], data.real[0]);
                break;
        }
    }

    // The last row is left without a line end, which TableReady supplies. TableMade therefore
    // comes first, and anything printed between the two lands on that row.
    void TableMade(const TableReport& report) override {
        printf("Choosing default transpo %d\n", report.transpo);
        printf("Choosing default ref %d\n", report.ref);
        printf("Choosing default nrTtBits %d\n", report.sizeBits);
        printf("Choosing default twoLevelTable %d\n", report.twoLevelTable);
        printf("Choosing default ttValue %d\n", report.ttValue);
        printf("Choosing default ttMove %d\n", report.ttMove);
        printf("Choosing default timeStamp %d\n", report.timeStamp);
        printf("Choosing default useFlag %d\n", report.useFlag);
        printf("\nSettings\n");
        printf("--------\n");
        printf("Refutation table   : %s\n", OnOff(report.ref));
        printf("Transposition table: %s\n", OnOff(report.transpo));
        if (report.transpo) {
            // The limit is the last age still kept, so the first age cleared is one more: a limit
            // of 3 prints 4 ply.
            printf("\nClearing entries with age %d ply\n", report.ageLimit + 1);
            printf("Keepmethod   : %s\n", report.keepMethod);
            printf("TwoLevelTable: %s\n", OnOff(report.twoLevelTable));
            printf("UseTtValue   : %s\n", OnOff(report.ttValue));
            printf("UseTtMove    : %s\n", OnOff(report.ttMove));
            printf("useFlag      : %s\n", OnOff(report.useFlag));
            printf("timeStamp    : %s\n", OnOff(report.timeStamp));
        }
        printf("Initializing transposition table (%" PRIu64 " entries * %d)", report.entries, report.entryBytes);
        // The product is formed in 64 bits, so a large table does not overflow an int: 268435456
        // entries of 16 bytes give 4294967296.
        printf(" --> %" PRIu64 " bytes", report.entries * uint64_t(report.entryBytes));
    }

    void TableReady() override { printf("\n"); }
};

// The single host object. CecpHost hands out a reference to it, so callers share it and must not
// delete it.
CecpHostImpl cecpHost;

}  // namespace

Host& CecpHost() { return cecpHost; }

// Only the printing is suppressed; the settings are read as usual. The flag is cleared afterwards,
// so the next reading is heard.
void ReadSettingsQuietly() {
    settingsQuiet = true;
    ReadGameSettings();
    settingsQuiet = false;
}

// Prints no line end, which is left to the caller. A null line prints nothing at all: m stays 0
// and the padding below comes to 0 columns.
void PrintLine(const PathMove* line) {
    int m = 0;
    for (const PathMove* node = line; node != nullptr; node = node->next, m++) {
        // The row is broken before the seventh or thirteenth move, not after the sixth or twelfth,
        // so a line of exactly six moves is not followed by an empty row.
        if (m > 0 && m % movesPerRow == 0) printf("%s", continuationRow);
        char text[8];
        PathText(node, text);
        // The buffer leaves room for seven characters and the terminator, so a column of eight
        // always ends in at least one space.
        printf("%-8s", text);
    }
    // Eight moves leave two in the last row, so four columns are added. The outer remainder turns
    // 6 into 0 when the last row is already full.
    for (int pad = (movesPerRow - m % movesPerRow) % movesPerRow; pad > 0; pad--) printf("%s", emptyColumn);
}
