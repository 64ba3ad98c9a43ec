// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the manual page from its template and from the README, which
// holds the tables of the command-line switches and of the settings keys:
// the page takes them from there, so both always say the same. The columns
// are found by their headers, so a column added to the README's tables shows
// up in the page without a change here.
//
//   tinhawk-mkman TEMPLATE README EXAMPLE_INI OUTPUT
//
// Lines of the template that consist of one marker are replaced:
//   @SWITCHES_TABLE@   the README table whose first column is "switch"
//   @SETTINGS_TABLE@   the README table with the columns "key" and "default"
//   @EXAMPLE_INI@      the example settings file, verbatim
//   @README words@     the README paragraph that begins with these words
//                      (the prose the page shares with the README, so that
//                      the two cannot drift apart; a paragraph that is no
//                      longer found stops the build)
// Every other line is copied unchanged.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

struct Table {
    Row header;
    std::vector<Row> rows;
};

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The cells of "| a | b |"; "\|" is a bar inside a cell.
Row Cells(const std::string& line) {
    std::string inner = Trim(line);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|' && (inner.size() < 2 || inner[inner.size() - 2] != '\\')) inner.pop_back();
    Row cells;
    std::string cell;
    for (size_t i = 0; i < inner.size(); i++) {
        if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '|') {
            cell += '|';
            i++;
        } else if (inner[i] == '|') {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += inner[i];
        }
    }
    cells.push_back(Trim(cell));
    return cells;
}

std::vector<Table> ReadTables(const std::vector<std::string>& lines) {
    std::vector<Table> tables;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (Trim(lines[i]).rfind('|', 0) != 0 || Trim(lines[i + 1]).rfind("|-", 0) != 0) continue;
        Table table{Cells(lines[i]), {}};
        for (i += 2; i < lines.size() && Trim(lines[i]).rfind('|', 0) == 0; i++) table.rows.push_back(Cells(lines[i]));
        tables.push_back(table);
    }
    return tables;
}

int Column(const Table& table, const std::string& name) {
    for (size_t i = 0; i < table.header.size(); i++) {
        if (table.header[i] == name) return int(i);
    }
    return -1;
}

// Characters beyond ASCII by their groff names, others by code point.
std::string Special(unsigned codePoint) {
    switch (codePoint) {
        case 0x00D7: return "\\(mu";
        case 0x2013: return "\\(en";
        case 0x2014: return "\\(em";
        case 0x2018: return "\\(oq";
        case 0x2019: return "\\(cq";
        case 0x201C: return "\\(lq";
        case 0x201D: return "\\(rq";
        case 0x2264: return "\\(<=";
        case 0x2265: return "\\(>=";
        case 0x2192: return "\\(->";
        case 0x00B1: return "\\(+-";
    }
    char name[16];
    snprintf(name, sizeof name, "\\[u%04X]", codePoint);
    return name;
}

// Text for roff. Inside code the hyphens are minus signs, so that a switch
// or a number copied from the page is what the engine reads.
std::string Escape(const std::string& text, bool code) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && code) {
            out += "\\-";
        } else if (c >= 0x80) {
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            unsigned codePoint = c & (0x3F >> extra);
            for (int k = 0; k < extra && i + 1 < text.size(); k++) codePoint = (codePoint << 6) | ((unsigned char)text[++i] & 0x3F);
            out += Special(codePoint);
        } else {
            out += char(c);
        }
    }
    return out;
}

// A line of text: `code` in bold, the rest as it is. A line that would
// start with a control character is guarded.
std::string Inline(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('`', i);
        size_t close = open == std::string::npos ? open : text.find('`', open + 1);
        if (close == std::string::npos) {
            out += Escape(text.substr(i), false);
            break;
        }
        out += Escape(text.substr(i, open - i), false);
        out.append("\\fB").append(Escape(text.substr(open + 1, close - open - 1), true)).append("\\fR");
        i = close + 1;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string Plain(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '`') out += c;
    }
    return out;
}

// A cell as a sentence of its own.
std::string Sentence(const std::string& text) {
    return !text.empty() && std::string(".!?").find(text.back()) != std::string::npos ? text : text + ".";
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// The switches as a tbl table, header in bold, cells separated by tabs (an
// at sign would clash with the placeholders the prefix is filled in by).
std::string SwitchesTable(const Table& table) {
    std::string format, bold;
    for (size_t i = 0; i < table.header.size(); i++) {
        bold += i ? " lb" : "lb";
        format += i ? " l" : "l";
    }
    // Kept on one page (its rows and some room): tbl warns, and lintian with
    // it, when the page ends inside a table.
    std::string out = ".ne " + std::to_string(table.rows.size() + 4) + "\n.TS\n" + bold + "\n" + format + ".\n";
    for (const Row& row : {table.header}) {
        for (size_t i = 0; i < row.size(); i++) out.append(i ? "\t" : "").append(Inline(row[i]));
        out += "\n_\n";
    }
    for (const Row& row : table.rows) {
        for (size_t i = 0; i < row.size(); i++) out.append(i ? "\t" : "").append(Inline(row[i]));
        out += "\n";
    }
    return out + ".TE\n";
}

// One tagged paragraph per key: the default first, then any further
// columns by their headers, then the effect.
std::string SettingsList(const Table& table) {
    int key = Column(table, "key"), fallback = Column(table, "default"), effect = Column(table, "effect");
    std::string out;
    for (const Row& row : table.rows) {
        out.append(".TP\n.B ").append(Escape(Plain(row[size_t(key)]), true)).append("\n");
        std::string text = std::string("Default: ").append(Sentence(row[size_t(fallback)]));
        for (size_t i = 0; i < row.size() && i < table.header.size(); i++) {
            if (int(i) == key || int(i) == fallback || int(i) == effect || row[i].empty()) continue;
            text.append(" ").append(Capitalised(table.header[i])).append(": ").append(Sentence(row[i]));
        }
        out += Inline(text) + "\n";
        if (effect >= 0 && size_t(effect) < row.size()) out += Inline(Sentence(Capitalised(row[size_t(effect)]))) + "\n";
    }
    return out;
}

// A file shown as it is, one output line per line, in a no-fill block.
std::string Verbatim(const std::vector<std::string>& lines) {
    std::string out = ".RS\n.nf\n";
    for (const std::string& line : lines) {
        std::string text = Escape(line, true);
        if (!text.empty() && (text[0] == '.' || text[0] == '\'')) text.insert(0, "\\&");
        out += text + "\n";
    }
    return out + ".fi\n.RE\n";
}

// A link "[text](target)" as its text.
std::string Unlinked(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        size_t middle = line[i] == '[' ? line.find("](", i) : std::string::npos;
        size_t end = middle == std::string::npos ? middle : line.find(')', middle);
        if (end == std::string::npos) {
            out += line[i];
            continue;
        }
        out += line.substr(i + 1, middle - i - 1);
        i = end;
    }
    return out;
}

// The prose paragraph of the README whose first line begins with `words`,
// line by line as roff text; empty when there is none. Code blocks, tables,
// headings and lists are not prose.
std::string Paragraph(const std::vector<std::string>& readme, const std::string& words) {
    bool inCode = false;
    for (size_t i = 0; i < readme.size(); i++) {
        if (readme[i].rfind("```", 0) == 0) inCode = !inCode;
        bool starts = i == 0 || Trim(readme[i - 1]).empty();
        if (inCode || !starts || readme[i].rfind(words, 0) != 0) continue;
        std::string out;
        for (size_t j = i; j < readme.size() && !Trim(readme[j]).empty(); j++) out += Inline(Unlinked(readme[j])) + "\n";
        return out;
    }
    return "";
}

bool ReadLines(const char* path, std::vector<std::string>& lines) {
    std::ifstream file(path);
    if (!file) return false;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        printf("usage: tinhawk-mkman TEMPLATE README EXAMPLE_INI OUTPUT\n");
        return 2;
    }
    std::vector<std::string> page, readme, example;
    for (auto [path, lines] : {std::pair{argv[1], &page}, {argv[2], &readme}, {argv[3], &example}}) {
        if (!ReadLines(path, *lines)) {
            printf("tinhawk-mkman: cannot read %s\n", path);
            return 1;
        }
    }

    const Table* switches = nullptr;
    const Table* settings = nullptr;
    std::vector<Table> tables = ReadTables(readme);
    for (const Table& table : tables) {
        if (!table.header.empty() && table.header[0] == "switch") switches = &table;
        if (Column(table, "key") >= 0 && Column(table, "default") >= 0) settings = &table;
    }
    if (switches == nullptr || settings == nullptr) {
        printf("tinhawk-mkman: %s has no table of %s\n", argv[2], switches == nullptr ? "switches" : "settings keys");
        return 1;
    }

    std::ostringstream out;
    int markers = 0;
    for (const std::string& line : page) {
        if (line.size() > 9 && line.rfind("@README ", 0) == 0 && line.back() == '@') {
            std::string words = line.substr(8, line.size() - 9);
            std::string text = Paragraph(readme, words);
            if (text.empty()) {
                printf("tinhawk-mkman: %s has no paragraph that begins \"%s\"\n", argv[2], words.c_str());
                return 1;
            }
            out << text;
        } else if (line == "@SWITCHES_TABLE@") {
            out << SwitchesTable(*switches);
            markers++;
        } else if (line == "@SETTINGS_TABLE@") {
            out << SettingsList(*settings);
            markers++;
        } else if (line == "@EXAMPLE_INI@") {
            out << Verbatim(example);
            markers++;
        } else {
            out << line << "\n";
        }
    }
    if (markers != 3) {
        printf("tinhawk-mkman: %s holds %d of the 3 markers\n", argv[1], markers);
        return 1;
    }
    std::ofstream file(argv[4]);
    file << out.str();
    if (!file.flush()) {
        printf("tinhawk-mkman: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
