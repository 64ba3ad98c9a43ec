// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the engine's logo for the GUIs' engine lists: a hawk's head beside
// the name, 100 x 50 pixels like the other logos xboard shows. xboard reads
// it as a PNG, written with stored (uncompressed) deflate blocks so that no
// zlib is needed; WinBoard loads only Windows bitmaps, so the same pixels
// are also written as a 24-bit BMP.
//
//   tinhawk-mklogo FILE...   each FILE a PNG or a BMP by its extension
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int width = 100;
constexpr int height = 50;
constexpr int samples = 4;  // per axis: the edges are smoothed 4 x 4

struct Colour {
    double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    double d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
    double d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
    double d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A 5 x 7 font with just the letters of the name.
struct Glyph {
    char letter;
    const char* rows[7];
};

const Glyph font[] = {
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
};

// Text drawn at a scale of 2: each font cell is a 2 x 2 square.
bool InText(double x, double y, const std::string& text, double left, double top) {
    int column = int(std::floor((x - left) / 2)), row = int(std::floor((y - top) / 2));
    if (row < 0 || row >= 7 || column < 0) return false;
    size_t letter = size_t(column / 6);
    if (letter >= text.size() || column % 6 == 5) return false;
    for (const Glyph& glyph : font) {
        if (glyph.letter == text[letter]) return glyph.rows[row][column % 6] == '#';
    }
    return false;
}

Colour Sample(double x, double y) {
    const Colour sky = Mix({0.78, 0.88, 0.98}, {0.98, 0.98, 1.0}, y / height);
    const Colour feathers = {0.42, 0.26, 0.13};
    const Colour throat = {0.93, 0.87, 0.74};
    const Colour beak = {0.98, 0.76, 0.16};
    const Colour beakTip = {0.20, 0.20, 0.22};
    const Colour eye = {1.0, 0.84, 0.0};
    const Colour ink = {0.10, 0.12, 0.30};

    if (InText(x, y, "Tin", 52, 7) || InText(x, y, "Hawk", 50, 28)) return ink;
    // The eye over the head, the hooked beak over the throat.
    if (InEllipse(x, y, 30, 20, 1.8, 1.8)) return {0, 0, 0};
    if (InEllipse(x, y, 30, 20, 4.0, 4.0)) return eye;
    if (InTriangle(x, y, 39, 22, 45, 24, 41, 33)) return beakTip;
    if (InTriangle(x, y, 33, 16, 33, 30, 45, 24)) return beak;
    // A dark stripe behind the eye, the pale throat, the head and neck.
    if (InTriangle(x, y, 8, 22, 27, 19, 27, 25)) return feathers;
    if (InEllipse(x, y, 25, 34, 11, 8)) return throat;
    if (InEllipse(x, y, 22, 24, 16, 15) || InTriangle(x, y, 8, 30, 26, 36, 6, 50)) return Mix(feathers, {0.62, 0.42, 0.22}, y / height);
    return sky;
}

// The image as rows from the top, three bytes (red, green, blue) a pixel.
std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            Colour sum = {0, 0, 0};
            for (int sy = 0; sy < samples; sy++) {
                for (int sx = 0; sx < samples; sx++) {
                    Colour c = Sample(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            const double n = samples * samples;
            for (double channel : {sum.r / n, sum.g / n, sum.b / n}) rows.push_back(uint8_t(std::lround(channel * 255)));
        }
    }
    return rows;
}

uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(png, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, Crc(body.data(), body.size()));
}

// A zlib stream of stored blocks: no compression, only the framing.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t offset = 0;
    do {
        size_t size = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
        bool last = offset + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(size));
        out.push_back(uint8_t(size >> 8));
        out.push_back(uint8_t(~size));
        out.push_back(uint8_t(~size >> 8));
        out.insert(out.end(), raw.begin() + long(offset), raw.begin() + long(offset + size));
        offset += size;
    } while (offset < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

std::vector<uint8_t> Png(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    // Each row behind its filter type, None.
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; y++) {
        rows.push_back(0);
        const auto row = pixels.begin() + long(y) * width * 3;
        rows.insert(rows.end(), row, row + width * 3);
    }
    Chunk(png, "IDAT", Zlib(rows));
    Chunk(png, "IEND", {});
    return png;
}

// A Windows bitmap as LoadImage reads it: the file header, the 40-byte
// BITMAPINFOHEADER, then the rows from the bottom up in blue, green, red,
// each padded to a multiple of four bytes.
std::vector<uint8_t> Bmp(const std::vector<uint8_t>& pixels) {
    constexpr uint32_t headers = 14 + 40;
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * height;
    std::vector<uint8_t> bmp = {'B', 'M'};
    PutLittle(bmp, headers + imageBytes, 4);
    PutLittle(bmp, 0, 4);  // reserved
    PutLittle(bmp, headers, 4);
    PutLittle(bmp, 40, 4);
    PutLittle(bmp, width, 4);
    PutLittle(bmp, height, 4);  // positive: bottom-up
    PutLittle(bmp, 1, 2);       // planes
    PutLittle(bmp, 24, 2);      // bits a pixel
    PutLittle(bmp, 0, 4);       // BI_RGB, no compression
    PutLittle(bmp, imageBytes, 4);
    PutLittle(bmp, 2835, 4);  // 72 dots an inch, in dots a metre
    PutLittle(bmp, 2835, 4);
    PutLittle(bmp, 0, 4);  // no palette
    PutLittle(bmp, 0, 4);
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            const uint8_t* rgb = &pixels[(size_t(y) * width + size_t(x)) * 3];
            bmp.insert(bmp.end(), {rgb[2], rgb[1], rgb[0]});
        }
        bmp.resize(bmp.size() + rowBytes - width * 3, 0);
    }
    return bmp;
}

bool EndsWith(const char* text, const char* end) {
    const size_t length = strlen(text), endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printf("usage: tinhawk-mklogo FILE...   (each FILE.png or FILE.bmp)\n");
        return 2;
    }
    const std::vector<uint8_t> pixels = Pixels();
    for (int i = 1; i < argc; i++) {
        std::vector<uint8_t> image;
        if (EndsWith(argv[i], ".png")) {
            image = Png(pixels);
        } else if (EndsWith(argv[i], ".bmp")) {
            image = Bmp(pixels);
        } else {
            printf("tinhawk-mklogo: %s is neither .png nor .bmp\n", argv[i]);
            return 2;
        }
        FILE* file = fopen(argv[i], "wb");
        if (file == nullptr || fwrite(image.data(), 1, image.size(), file) != image.size() || fclose(file) != 0) {
            printf("tinhawk-mklogo: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
