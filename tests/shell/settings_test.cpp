// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what each file prints, the values it leaves in force,
// and what the shell takes from them (the time term, the table size and the
// lock on "memory").
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "shell/shell.h"

namespace {

// One check made after a file has been read: the address of a live global, either a field of the
// settings record or one of the shell's own variables, and the value it must then hold. The
// address is taken when the table is built but read only at the check, so it shows whatever the
// latest read left there.
struct Expected {
    int32_t* target;
    int32_t value;
};

// One row of the table of files. The text members only borrow their characters, so they must point
// at string literals or at strings that outlive the table. The values list need not be complete: a
// field left out of it is not checked for that row.
struct SettingsCase {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* echo;     // between the "found" and "done" lines; the whole output without a file
    std::vector<Expected> values;
};

// Every value a settings file can reach, back at its start value: the
// record, and the shell's time term and table size.
void ResetAll() {
    // ResetSettings covers the record, while the three variables after it belong to the shell and
    // are put back by hand. Without that, a row that sets time_adjust 70 would leave timeAdjust at
    // 70, and a later row with time_adjust 0, which expects 60, would fail.
    ResetSettings();
    timeAdjust = 60;
    hashSizeBits = 0;
    memoryCommandAllowed = 1;
}

// Gives each test a private directory, a path for the settings file in it and globals at their
// start values. The globals are shared by the whole process, so they are reset on both sides of a
// test: before it for its own sake, after it for the tests that follow.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tinhawk-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "tinhawk.ini").string();
        // The test of a missing file writes nothing and relies on this: a file left behind in a
        // directory of the same name would otherwise be read.
        std::filesystem::remove(path);
    }
    // Removes the directory with the file in it, then undoes what the test loaded into the
    // globals, so that later tests in the same program do not start from its piece values or table
    // size.
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ResetAll();
    }

    // Replaces the whole file. Binary mode keeps the bytes as given, so the rows with CR LF and
    // those with LF mean the same on every platform. The stream closes as the function returns,
    // which flushes the text before Read opens the file.
    void Write(const std::string& content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    // Reads the file as a new game does (the shell then takes its share)
    // and returns everything printed meanwhile.
    std::string Read() {
        ::testing::internal::CaptureStdout();
        // The reader gets the path as the very string that the expected texts are built from,
        // since it prints the path back in its messages.
        ReadSettings(path.c_str());
        // Must follow the read, because it works from the record that the read has just filled.
        // The checks of timeAdjust rely on it: time_adjust 45 becomes a term of 45, while 0 leaves
        // the term at 60.
        ApplySettings();
        return ::testing::internal::GetCapturedStdout();
    }

    // Builds the full output for a file that exists: the opening line with the path, the given
    // body, and the closing line. An empty body stands for a file whose entries print nothing. The
    // comparison is exact, so the spaces after the dots and after "done." count.
    std::string Loaded(const std::string& body) const {
        return "\n" + path + " found. Loading values....   \n\n" + body + "\ndone. \n\n";
    }

    // The directory is kept apart from the path so that TearDown can remove it whole.
    std::filesystem::path dir;
    std::string path;
};

// The count must not be negative, since the cast would turn it into a huge size.
std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

// The first line has no '*', so it also shows that plain text before the entries is passed over.
// Values are chosen away from the start values, such as 150 against 140 for pawn_value and 0
// against 1 for Use_New, so that a key the reader missed would show up in the checks.
const std::string allKeys =
    "TinHawk settings: every key once, in the reader's order\n"
    "*use_bookthinker 1\n*use_resign 1\n"
    "*pawn_value 150\n*knight_value 410\n*bishop_value 420\n*rook_value 610\n"
    "*queen_value 1210\n*king_value 3210\n"
    "*Use_New 0\n*Use_Big1 1\n*Use_BigAll 1\n*Use_Deep 1\n*Use_Old 1\n"
    "*show_hash_stats 1\n*castling_incentive 90\n*use_draw_offer 1\n*use_hashsize 82\n"
    "*time_adjust 70\n*resign_count 4\n*resign_score 80\n"
    "*pawn_value_endgame 170\n*knight_value_endgame 450\n*bishop_value_endgame 470\n"
    "*rook_value_endgame 650\n*queen_value_endgame 1250\n*king_value_endgame 3250\n"
    "*use_insuf_draw 1\n*key_seed 77\n";

// The lines come in file order, each with an empty line before it. Use_New 0 has no line here,
// because a switch set to 0 is silent. The resign score is printed negated but stored tenfold: 80
// appears as -80 and is checked as a threshold of 800.
const char* const allKeysEcho =
    "\n[tinhawk] using bookthinker selected\n"
    "\n[tinhawk] using resign selected\n"
    "\n[tinhawk] pawn value   = 150\n"
    "\n[tinhawk] knight value = 410\n"
    "\n[tinhawk] bishop value = 420\n"
    "\n[tinhawk] rook value   = 610\n"
    "\n[tinhawk] queen value  = 1210\n"
    "\n[tinhawk] king value   = 3210\n"
    "\n[tinhawk] hashtable keep method = big1\n"
    "\n[tinhawk] hashtable keep method = bigall\n"
    "\n[tinhawk] hashtable keep method = deep\n"
    "\n[tinhawk] hashtable keep method = old\n"
    "\n[tinhawk] show hash stats       = yes\n"
    "\n[tinhawk] castle bonus = 90\n"
    "\n[tinhawk] using offer-drw selected\n"
    "\n[tinhawk] using hashsize 82mb selected\n"
    "\n[tinhawk] time adjust  = 70 (default)\n"
    "\n[tinhawk] resign count = 4\n"
    "\n[tinhawk] resign score = -80\n"
    "\n[tinhawk] end pawn val   = 170\n"
    "\n[tinhawk] end knight val = 450\n"
    "\n[tinhawk] end bishop val = 470\n"
    "\n[tinhawk] end rook val   = 650\n"
    "\n[tinhawk] end queen val  = 1250\n"
    "\n[tinhawk] end king val   = 3250\n"
    "\n[tinhawk] using insuf-drw selected\n"
    "\n[tinhawk] key seed = 77\n";

// The '*' does not count towards the length, so this key has 120 characters, one more than the
// reader can keep. The pawn_value line after it shows that reading picks up again at the next
// entry.
const std::string overlongKey = "*" + Repeat('k', 120) + " 5\n*pawn_value 99\n";
// At 119 characters the key still fits. It is then merely an unknown key, dropped with its value
// and without a message.
const std::string longestKey = "*" + Repeat('k', 119) + " 5\n*pawn_value 99\n";
// 4000 digits, one above the limit for a value.
const std::string overlongValue = "*knight_value " + Repeat('1', 4000) + "\n*pawn_value 99\n";
// 3998 zeros and a 7 make exactly 3999 characters. The only digit that matters is the last, so a
// value cut short by even one character would read as 0 instead of 7.
const std::string longestValue = "*knight_value " + Repeat('0', 3998) + "7\n";

// The order of entries matters in some rows. With use_resign 0 first, resign_score 50 is silent
// and the threshold stays 900; with use_resign 0 last, the score has already been taken and the
// threshold is 500. Clamping comes before scaling: resign_score 999999999 becomes 3276 and is
// stored as 32760.
const std::vector<SettingsCase>& Cases() {
    // Built on the first call, which comes from a running test, so the long strings above already
    // exist when their c_str() pointers are taken. Those strings are constant and last as long as
    // the program, which keeps the pointers valid.
    static const std::vector<SettingsCase> cases = {
        {"every key", allKeys.c_str(), allKeysEcho,
         {{&settings.use_bookthinker, 1}, {&settings.use_resign, 1}, {&settings.resignEnabled, 1}, {&settings.pawn_value, 150},
          {&settings.knight_value, 410}, {&settings.bishop_value, 420}, {&settings.rook_value, 610}, {&settings.queen_value, 1210},
          {&settings.king_value, 3210}, {&settings.Use_New, 0}, {&settings.Use_Big1, 1}, {&settings.Use_BigAll, 1}, {&settings.Use_Deep, 1},
          {&settings.Use_Old, 1}, {&settings.show_hash_stats, 1}, {&settings.castling_incentive, 90}, {&settings.use_draw_offer, 1},
          {&hashSizeBits, 22}, {&memoryCommandAllowed, 0}, {&settings.time_adjust, 70},
          {&timeAdjust, 70}, {&settings.resign_count, 4}, {&settings.resignThreshold, 800},
          {&settings.pawn_value_endgame, 170}, {&settings.knight_value_endgame, 450}, {&settings.bishop_value_endgame, 470},
          {&settings.rook_value_endgame, 650}, {&settings.queen_value_endgame, 1250}, {&settings.king_value_endgame, 3250},
          {&settings.use_insuf_draw, 1}, {&settings.key_seed, 77}}},
        {"defaults marked", "*time_adjust 45\n*resign_count 3\n*resign_score 900\n",
         "\n[tinhawk] time adjust  = 45\n"
         "\n[tinhawk] resign count = 3 (default)\n"
         "\n[tinhawk] resign score = -900 (default)\n",
         {{&settings.time_adjust, 45}, {&timeAdjust, 45}, {&settings.resign_count, 3},
          {&settings.resignThreshold, 9000}, {&settings.resignEnabled, 0}}},
        {"zero values", 
         "*pawn_value 0\n*Use_New 0\n*resign_count 0\n*resign_score 0\n*time_adjust 0\n"
         "*use_hashsize 0\n*use_resign 0\n*use_draw_offer 0\n*use_bookthinker 0\n",
         "",
         {{&settings.pawn_value, 0}, {&settings.Use_New, 0}, {&settings.resign_count, 0}, {&settings.resignThreshold, 900},
          {&settings.time_adjust, 0}, {&timeAdjust, 60}, {&hashSizeBits, 0},
          {&memoryCommandAllowed, 1}, {&settings.use_resign, 0}, {&settings.resignEnabled, 0},
          {&settings.use_draw_offer, 0}, {&settings.use_bookthinker, 0}}},
        {"repeated key, last wins", "*pawn_value 100\n*pawn_value 120\n",
         "\n[tinhawk] pawn value   = 100\n\n[tinhawk] pawn value   = 120\n",
         {{&settings.pawn_value, 120}}},
        {"use_resign 0 before the resign keys",
         "*use_resign 0\n*resign_count 5\n*resign_score 50\n", "",
         {{&settings.use_resign, 0}, {&settings.resignEnabled, 0}, {&settings.resign_count, 5}, {&settings.resignThreshold, 900}}},
        {"use_resign 0 after the resign keys",
         "*resign_count 5\n*resign_score 50\n*use_resign 0\n",
         "\n[tinhawk] resign count = 5\n\n[tinhawk] resign score = -50\n",
         {{&settings.use_resign, 0}, {&settings.resignEnabled, 0}, {&settings.resign_count, 5}, {&settings.resignThreshold, 500}}},
        {"unknown keys skipped with their values", "*pawn_val 5\n*Pawn_value 6\n*bishop_value 7\n",
         "\n[tinhawk] bishop value = 7\n", {{&settings.pawn_value, 140}, {&settings.bishop_value, 7}}},
        {"values read like strtol",
         "*knight_value abc\n*queen_value 12abc\n*castling_incentive -5\n*rook_value +7\n"
         "*bishop_value -x\n*king_value 0032\n",
         "\n[tinhawk] queen value  = 12\n\n[tinhawk] castle bonus = -5\n"
         "\n[tinhawk] rook value   = 7\n\n[tinhawk] king value   = 32\n",
         {{&settings.knight_value, 0}, {&settings.queen_value, 12}, {&settings.castling_incentive, -5}, {&settings.rook_value, 7},
          {&settings.bishop_value, 0}, {&settings.king_value, 32}}},
        // Each key keeps to a range in which its arithmetic is exact; the
        // ends of the ranges are taken silently, values beyond are clamped.
        {"range ends taken as they are",
         "*pawn_value 500\n*bishop_value 800\n*rook_value_endgame 1300\n*queen_value 1800\n"
         "*king_value 65535\n*castling_incentive -1000\n*resign_score 3276\n*time_adjust 1000\n"
         "*key_seed -2147483648\n",
         "\n[tinhawk] pawn value   = 500\n\n[tinhawk] bishop value = 800\n"
         "\n[tinhawk] end rook val   = 1300\n\n[tinhawk] queen value  = 1800\n"
         "\n[tinhawk] king value   = 65535\n\n[tinhawk] castle bonus = -1000\n"
         "\n[tinhawk] resign score = -3276\n\n[tinhawk] time adjust  = 1000\n"
         "\n[tinhawk] key seed = -2147483648\n",
         {{&settings.pawn_value, 500}, {&settings.bishop_value, 800}, {&settings.rook_value_endgame, 1300}, {&settings.queen_value, 1800},
          {&settings.king_value, 65535}, {&settings.castling_incentive, -1000}, {&settings.resignThreshold, 32760},
          {&timeAdjust, 1000}, {&settings.key_seed, INT32_MIN}}},
        {"out-of-range values clamp to the key's range",
         "*pawn_value 99999999999\n*king_value -99999999999\n*resign_score 999999999\n"
         "*bishop_value 801\n*castling_incentive -2147483648\n*time_adjust -5\n"
         "*queen_value_endgame 123456789012345678901234567890\n*key_seed 2147483648\n"
         "*use_resign -99999999999\n*pawn_value_endgame -0\n",
         "ERROR: @: pawn_value 99999999999 out of range 0..500, using 500\n"
         "\n[tinhawk] pawn value   = 500\n"
         "ERROR: @: king_value -99999999999 out of range 0..65535, using 0\n"
         "ERROR: @: resign_score 999999999 out of range 0..3276, using 3276\n"
         "\n[tinhawk] resign score = -3276\n"
         "ERROR: @: bishop_value 801 out of range 0..800, using 800\n"
         "\n[tinhawk] bishop value = 800\n"
         "ERROR: @: castling_incentive -2147483648 out of range -1000..1000, using -1000\n"
         "\n[tinhawk] castle bonus = -1000\n"
         "ERROR: @: time_adjust -5 out of range 0..1000, using 0\n"
         "ERROR: @: queen_value_endgame 123456789... out of range 0..1800, using 1800\n"
         "\n[tinhawk] end queen val  = 1800\n"
         "ERROR: @: key_seed 2147483648 out of range -2147483648..2147483647, using 2147483647\n"
         "\n[tinhawk] key seed = 2147483647\n"
         "ERROR: @: use_resign -99999999999 out of range -2147483648..2147483647, using -2147483648\n"
         "\n[tinhawk] using resign selected\n",
         {{&settings.pawn_value, 500}, {&settings.king_value, 0}, {&settings.resignThreshold, 32760}, {&settings.bishop_value, 800},
          {&settings.castling_incentive, -1000}, {&settings.time_adjust, 0}, {&timeAdjust, 60},
          {&settings.queen_value_endgame, 1800}, {&settings.key_seed, INT32_MAX}, {&settings.use_resign, INT32_MIN},
          {&settings.resignEnabled, 1}, {&settings.pawn_value_endgame, 0}}},
        {"entry across lines, comments and CRLF",
         "; comment line\r\n*pawn_value\r\n\r\n   150\r\n\t*knight_value\t410 trailing words\r\n",
         "\n[tinhawk] pawn value   = 150\n\n[tinhawk] knight value = 410\n",
         {{&settings.pawn_value, 150}, {&settings.knight_value, 410}}},
        {"no star, no entry", "pawn_value 150\nknight_value 410\n", "",
         {{&settings.pawn_value, 140}, {&settings.knight_value, 400}}},
        {"star at the end of the file", "*pawn_value 150\n*", "\n[tinhawk] pawn value   = 150\n",
         {{&settings.pawn_value, 150}}},
        {"key without a value", "*pawn_value 150\n*knight_value   \n", 
         "\n[tinhawk] pawn value   = 150\n", {{&settings.pawn_value, 150}, {&settings.knight_value, 400}}},
        {"supported hash size", "*use_hashsize 22\n",
         "\n[tinhawk] using hashsize 22mb selected\n",
         {{&hashSizeBits, 20}, {&memoryCommandAllowed, 0}}},
        {"unsupported hash size", "*use_hashsize 10\n",
         "\n[tinhawk] using hashsize 10mb selected\n"
         "[tinhawk] hash size selected not supported\n"
         "[tinhawk] using default 32mb hash size\n",
         {{&hashSizeBits, 0}, {&memoryCommandAllowed, 1}}},
        {"longest key accepted", longestKey.c_str(), "\n[tinhawk] pawn value   = 99\n",
         {{&settings.pawn_value, 99}}},
        {"longest value accepted", longestValue.c_str(), "\n[tinhawk] knight value = 7\n",
         {{&settings.knight_value, 7}}},
    };
    return cases;
}

TEST_F(SettingsFile, EchoAndValuesOfEachFile) {
    for (const SettingsCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not once per row, so each row needs its own reset.
        // Otherwise a row that expects an untouched pawn_value of 140 would see the value of the
        // row before it.
        ResetAll();
        Write(c.content);
        // '@' in an expected echo stands for the file's path.
        std::string echo = c.echo;
        // The search goes on behind the inserted path, not at its start. A temporary directory
        // with an '@' in its name would otherwise be expanded again and again without end.
        for (size_t at = echo.find('@'); at != std::string::npos; at = echo.find('@', at + path.size()))
            echo.replace(at, 1, path);
        // This call does the reading as well as the comparison, so it has to come before the
        // checks of the values.
        EXPECT_EQ(Read(), Loaded(echo));
        for (const Expected& e : c.values) EXPECT_EQ(*e.target, e.value);
    }
}

TEST_F(SettingsFile, MissingFileChangesNothing) {
    // Compared directly, not through Loaded, because without a file neither the "found" line nor
    // the "done" line is printed.
    EXPECT_EQ(Read(), "\nNo " + path + " file found - setting internal default values.\n\n");
    EXPECT_EQ(settings.pawn_value, 140);
    EXPECT_EQ(settings.knight_value, 400);
    EXPECT_EQ(settings.bishop_value, 400);
    EXPECT_EQ(settings.rook_value_endgame, 640);
    EXPECT_EQ(settings.queen_value, 1200);
    EXPECT_EQ(settings.king_value, 3200);
    // This flag is separate from use_resign: it stays 0 until a file switches resignation on.
    EXPECT_EQ(settings.resignEnabled, 0);
    EXPECT_EQ(settings.use_draw_offer, 0);
    EXPECT_EQ(settings.Use_New, 1);
    // 0 means that no adjustment was given, not a term of zero; the shell then keeps its own
    // value.
    EXPECT_EQ(settings.time_adjust, 0);
}

// Settings are not reset between games: a later file that gives a switch
// 0, or no longer names a key, leaves the earlier value. use_resign stores
// its 0, and that stored value turns resignation off again in the game.
TEST_F(SettingsFile, EarlierGameValuesSurvive) {
    // There is deliberately no ResetAll between the two files, since the values that survive are
    // the point of the test. The output of this first read is dropped.
    Write("*use_draw_offer 1\n*use_resign 1\n*pawn_value 150\n*use_insuf_draw 1\n");
    Read();
    Write("*use_draw_offer 0\n*use_resign 0\n*use_insuf_draw 0\n");
    // The body is empty because all three switches in the second file are 0, and a 0 prints
    // nothing.
    EXPECT_EQ(Read(), Loaded(""));
    EXPECT_EQ(settings.use_draw_offer, 1);
    EXPECT_EQ(settings.use_insuf_draw, 1);
    // The two resign fields part here: the flag keeps the 1 from the first file, while use_resign
    // takes the 0 from the second. Code that asks whether to resign must therefore look at both.
    EXPECT_EQ(settings.resignEnabled, 1);
    EXPECT_EQ(settings.use_resign, 0);
    EXPECT_EQ(settings.pawn_value, 150);
}

// Overlong words cannot be stored; the entry goes, the rest of the file stays.
TEST_F(SettingsFile, OverlongWordsSkipTheEntryOnly) {
    Write(overlongKey);
    // The message gives the limit but not the key, unlike the one for an overlong value below,
    // which names its key.
    EXPECT_EQ(Read(), Loaded("ERROR: " + path + ": key longer than 119 characters, entry skipped\n"
                             "\n[tinhawk] pawn value   = 99\n"));
    EXPECT_EQ(settings.pawn_value, 99);

    // The first half left pawn_value at 99, which the second half expects too, so without this
    // reset the last check could pass on the old value.
    ResetAll();
    Write(overlongValue);
    EXPECT_EQ(Read(), Loaded("ERROR: " + path +
                             ": value of knight_value longer than 3999 characters, entry skipped\n"
                             "\n[tinhawk] pawn value   = 99\n"));
    // The start value shows that the overlong number was dropped whole, not cut to 3999 digits and
    // clamped to the top of the range.
    EXPECT_EQ(settings.knight_value, 400);
    EXPECT_EQ(settings.pawn_value, 99);
}

// A value left out must not swallow the next entry: a value word that
// starts with '*' is refused and opens the next entry itself.
TEST_F(SettingsFile, MissingValueStartsTheNextEntry) {
    // The same gap in three layouts: the next entry on a new line, on the same line, and with its
    // '*' separated from its key by a line end. The last one shows that a lone '*' opens an entry
    // whose key may follow later.
    const char* files[] = {
        "*pawn_value\n*knight_value 300\n",
        "*pawn_value *knight_value 300\n",
        "*pawn_value *\nknight_value 300\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // Each file must set knight_value to 300 by itself; without the reset the second and third
        // would find it there already.
        ResetAll();
        Write(file);
        // All three layouts give the same message and the same echo. The message depends on a '*'
        // being met: in the table above, a key whose value is missing at the end of the file is
        // skipped silently.
        EXPECT_EQ(Read(), Loaded("ERROR: " + path + ": no value for pawn_value before the next '*', entry skipped\n"
                                 "\n[tinhawk] knight value = 300\n"));
        EXPECT_EQ(settings.pawn_value, 140);
        EXPECT_EQ(settings.knight_value, 300);
    }
}

// The sizes a command-line switch or use_hashsize may name, and their index
// bits (22 MB is the larger table, 32 MB the smaller one).
TEST(TableSize, SwitchAndSettingTable) {
    // Each pair is a size in megabytes and the index bits expected for it. A result of 0 means the
    // size is not supported, so near misses such as 84 beside 82 are refused, not rounded. The
    // bits do not always grow with the size, so they cannot be worked out from it by a simple
    // rule.
    const int cases[][2] = {
        {3, 16}, {6, 17}, {12, 18}, {22, 20}, {32, 19}, {82, 22}, {164, 23},
        {0, 0},  {10, 0}, {17, 0},  {84, 0},  {-3, 0},
    };
    // The size is added to the message because a failure would otherwise show only the bits.
    for (const auto& c : cases) EXPECT_EQ(HashSwitchBits(c[0]), c[1]) << c[0];
}

}  // namespace
