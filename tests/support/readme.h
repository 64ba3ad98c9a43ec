// SPDX-License-Identifier: GPL-3.0-or-later
// The README's tables for the tests that hold the code and the README to
// each other: a table is found by the headers of its columns, as the
// manual page's builder (tools/mkman.cpp) finds it, and each row is read
// into a map from header to cell, code marks removed.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace readme {

using Row = std::map<std::string, std::string>;

inline std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "| a | `b` |" as {"a", "b"}.
inline std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string inner = Trim(line);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|') inner.pop_back();
    std::string cell;
    for (char c : inner + "|") {
        if (c == '|') {
            cells.push_back(Trim(cell));
            cell.clear();
        } else if (c != '`') {
            cell += c;
        }
    }
    return cells;
}

inline std::string Path() { return std::string(TINHAWK_TEST_DATA) + "/../../README.md"; }

// The rows of the first table whose header has every one of `columns`;
// empty when the README has none.
inline std::vector<Row> Table(const std::vector<std::string>& columns) {
    std::ifstream file(Path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (Trim(lines[i]).rfind('|', 0) != 0 || Trim(lines[i + 1]).rfind("|-", 0) != 0) continue;
        std::vector<std::string> header = Cells(lines[i]);
        bool found = true;
        for (const std::string& column : columns) {
            bool has = false;
            for (const std::string& name : header) has = has || name == column;
            found = found && has;
        }
        if (!found) continue;
        std::vector<Row> rows;
        for (size_t j = i + 2; j < lines.size() && Trim(lines[j]).rfind('|', 0) == 0; j++) {
            std::vector<std::string> cells = Cells(lines[j]);
            Row row;
            for (size_t k = 0; k < header.size() && k < cells.size(); k++) row[header[k]] = cells[k];
            rows.push_back(row);
        }
        return rows;
    }
    return {};
}

}  // namespace readme
