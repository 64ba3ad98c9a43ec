// SPDX-License-Identifier: GPL-3.0-or-later
// The source text of src/full/weights.cpp, both ways: the tuner writes the
// record of the full-strength evaluation's weights in the layout of the
// hand-written file, and reads such a file back as numbers. The members of
// full::Weights are listed here once more, by name and shape; a member
// added to the record and not here stops the build (the offsets below must
// tile the record).
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "full/weights.h"

namespace weightsfile {

using Numbers = std::array<int, full::weightCount>;

enum class Shape {
    pairs,        // an array of pairs
    pair,         // one pair
    ints,         // an array of plain ints
    pieceSquare,  // six tables of 64 pairs
};

struct Field {
    const char* name;
    int offset;       // in ints from the start of the record
    int count;        // pairs (pairs, pair, pieceSquare) or ints
    Shape shape;
    bool sameComment; // a pair listed under the comment of the pair before it
};

#define TINHAWK_FIELD(member, count, shape, same) \
    Field { #member, int(offsetof(full::Weights, member) / sizeof(int)), count, Shape::shape, same }

inline constexpr Field fields[] = {
    TINHAWK_FIELD(material, 6, pairs, false),
    TINHAWK_FIELD(pieceSquare, 6 * 64, pieceSquare, false),
    TINHAWK_FIELD(knightMobility, 9, pairs, false),
    TINHAWK_FIELD(bishopMobility, 14, pairs, false),
    TINHAWK_FIELD(rookMobility, 15, pairs, false),
    TINHAWK_FIELD(queenMobility, 28, pairs, false),
    TINHAWK_FIELD(passed, 8, pairs, false),
    TINHAWK_FIELD(passedFreePath, 1, pair, false),
    TINHAWK_FIELD(passedOwnKing, 1, pair, true),
    TINHAWK_FIELD(passedEnemyKing, 1, pair, true),
    TINHAWK_FIELD(connected, 8, pairs, false),
    TINHAWK_FIELD(isolated, 1, pair, false),
    TINHAWK_FIELD(doubled, 1, pair, true),
    TINHAWK_FIELD(backward, 1, pair, true),
    TINHAWK_FIELD(bishopPair, 1, pair, false),
    TINHAWK_FIELD(rookOpenFile, 1, pair, true),
    TINHAWK_FIELD(rookSemiOpenFile, 1, pair, true),
    TINHAWK_FIELD(rookSeventh, 1, pair, true),
    TINHAWK_FIELD(kingShelter, 8, pairs, false),
    TINHAWK_FIELD(kingOpenFile, 1, pair, false),
    TINHAWK_FIELD(kingAttackWeight, 6, ints, false),
    TINHAWK_FIELD(kingAttackScale, 8, ints, false),
    TINHAWK_FIELD(threatByPawn, 6, pairs, false),
    TINHAWK_FIELD(threatByMinor, 6, pairs, false),
    TINHAWK_FIELD(threatByRook, 6, pairs, false),
    TINHAWK_FIELD(hanging, 1, pair, false),
    TINHAWK_FIELD(threatByPawnPush, 1, pair, true),
    TINHAWK_FIELD(safeCheck, 6, pairs, false),
    TINHAWK_FIELD(knightOutpost, 1, pair, false),
    TINHAWK_FIELD(bishopOutpost, 1, pair, true),
    TINHAWK_FIELD(passedRookBehind, 1, pair, false),
    TINHAWK_FIELD(passedSafePath, 1, pair, true),
    TINHAWK_FIELD(passedUnstoppable, 1, pair, true),
    TINHAWK_FIELD(pawnStorm, 8, pairs, false),
    TINHAWK_FIELD(bishopPawns, 1, pair, false),
    TINHAWK_FIELD(tempo, 1, pair, false),
};

#undef TINHAWK_FIELD

constexpr int FieldInts(const Field& field) { return field.shape == Shape::ints ? field.count : 2 * field.count; }

constexpr bool FieldsTileTheRecord() {
    int next = 0;
    for (const Field& field : fields) {
        if (field.offset != next) return false;
        next += FieldInts(field);
    }
    return next == full::weightCount;
}
static_assert(FieldsTileTheRecord(), "every member of full::Weights, in order, once");

inline const Field* FindField(const std::string& name) {
    for (const Field& field : fields)
        if (name == field.name) return &field;
    return nullptr;
}

// The field an offset lies in.
inline const Field& FieldAt(int offset) {
    for (const Field& field : fields)
        if (offset >= field.offset && offset < field.offset + FieldInts(field)) return field;
    return fields[0];
}

inline Numbers FromWeights(const full::Weights& weights) {
    static_assert(sizeof(full::Weights) == sizeof(Numbers));
    Numbers numbers;
    std::memcpy(numbers.data(), &weights, sizeof weights);
    return numbers;
}

inline full::Weights ToWeights(const Numbers& numbers) {
    full::Weights weights;
    std::memcpy(&weights, numbers.data(), sizeof weights);
    return weights;
}

namespace detail {

inline std::string PairText(const Numbers& n, int at) {
    return "{" + std::to_string(n[at]) + ", " + std::to_string(n[at + 1]) + "}";
}

// Pairs eight to a line, each line ending in a comma.
inline void PairLines(std::string& out, const Numbers& n, int at, int count, const std::string& indent) {
    for (int i = 0; i < count; i += 8) {
        out += indent;
        for (int j = i; j < count && j < i + 8; j++) {
            if (j > i) out += ' ';
            out += PairText(n, at + 2 * j) + ",";
        }
        out += '\n';
    }
}

}  // namespace detail

// The whole source file: the SPDX line, the comment lines given (each
// written after "// "), then the record.
inline std::string WeightsSource(const Numbers& n, const std::vector<std::string>& comment) {
    std::string out = "// SPDX-License-Identifier: GPL-3.0-or-later\n";
    for (const std::string& line : comment) out += line.empty() ? "//\n" : "// " + line + "\n";
    out += "#include \"full/weights.h\"\n\nnamespace full {\n\nconst Weights weights = {\n";
    static const char* const pieceNames[6] = {"pawn", "knight", "bishop", "rook", "queen", "king"};
    const int fieldCount = int(sizeof fields / sizeof fields[0]);
    for (int f = 0; f < fieldCount; f++) {
        const Field& field = fields[f];
        if (!field.sameComment) {
            std::string names = field.name;
            for (int g = f + 1; g < fieldCount && fields[g].sameComment; g++) names += std::string(", ") + fields[g].name;
            out += "    // " + names + "\n";
        }
        switch (field.shape) {
            case Shape::pair:
                out += "    " + detail::PairText(n, field.offset) + ",\n";
                break;
            case Shape::ints: {
                out += "    {";
                for (int i = 0; i < field.count; i++) {
                    if (i) out += ", ";
                    out += std::to_string(n[field.offset + i]);
                }
                out += "},\n";
                break;
            }
            case Shape::pairs:
                if (field.count <= 8) {
                    out += "    {";
                    for (int i = 0; i < field.count; i++) {
                        if (i) out += ", ";
                        out += detail::PairText(n, field.offset + 2 * i);
                    }
                    out += "},\n";
                } else {
                    out += "    {\n";
                    detail::PairLines(out, n, field.offset, field.count, "        ");
                    out += "    },\n";
                }
                break;
            case Shape::pieceSquare:
                out += "    {\n";
                for (int kind = 0; kind < 6; kind++) {
                    out += std::string("        // ") + pieceNames[kind] + "\n        {\n";
                    detail::PairLines(out, n, field.offset + 128 * kind, 64, "            ");
                    out += "        },\n";
                }
                out += "    },\n";
                break;
        }
    }
    out += "};\n\n}  // namespace full\n";
    return out;
}

// Reads the numbers of the record from such a source text: every integer
// between "const Weights weights = {" and the record's end, comments left
// out. False unless there are exactly weightCount of them.
inline bool ParseWeightsSource(const std::string& text, Numbers& n) {
    const std::string opening = "const Weights weights = {";
    std::size_t at = text.find(opening);
    if (at == std::string::npos) return false;
    at += opening.size();
    int depth = 1, count = 0;
    while (at < text.size() && depth > 0) {
        const char c = text[at];
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            at = text.find('\n', at);
            if (at == std::string::npos) return false;
            continue;
        }
        if (c == '{') depth++;
        if (c == '}') depth--;
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            char* end = nullptr;
            const long value = std::strtol(text.c_str() + at, &end, 10);
            if (end == text.c_str() + at) return false;  // a lone minus
            if (count >= full::weightCount) return false;
            n[count++] = int(value);
            at = std::size_t(end - text.c_str());
            continue;
        }
        at++;
    }
    return depth == 0 && count == full::weightCount;
}

}  // namespace weightsfile
