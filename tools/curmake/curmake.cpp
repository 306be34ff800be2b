// curmake: writes a cursor file (32-bit picture with its mask) and, when asked, a PNG of the
// same picture, from a text picture:
//
//   # a comment
//   hotspot <x> <y>
//   colour <character> <AARRGGBB in hex>
//   picture
//   <one line of characters per row, all rows of the same length>
//   end
//
// usage: curmake <picture.txt> <out.cur> [out.png]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/image_encoders.h"

namespace {

// Parses a text picture, then serialises the same pixels into a cursor and, if a third path is
// given, a PNG. Parse checks size, hotspot and colours and fills a TextPicture; CursorFile builds
// the whole cursor in memory; main writes it before starting on the PNG. The two outputs need
// different row and byte orders, so each reorders the shared argb values itself. Put16 and Put32
// append the low byte first, which makes the order of calls in CursorFile the byte layout of the
// file.
void Put16(std::vector<uint8_t>& f, uint32_t v)
{
    f.push_back(static_cast<uint8_t>(v));
    f.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& f, uint32_t v)
{
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Parse appends to argb, so it needs a fresh object. Pixel (x, y) is argb[y * width + x], with
// alpha in the top byte.
struct TextPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t hotX = 0;
    uint32_t hotY = 0;
    std::vector<uint32_t> argb; // rows top-down
};

bool Parse(const std::string& path, TextPicture& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::map<char, uint32_t> colours;
    std::vector<std::string> rows;
    bool inPicture = false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without this, "end" in a file with CRLF line ends would not match, and each row would be
        // one character too wide.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Rows are taken before the comment and blank-line tests, so '#' can serve as a pixel
        // character.
        if (inPicture) {
            if (line == "end") {
                inPicture = false;
                continue;
            }
            rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "hotspot") {
            words >> out.hotX >> out.hotY;
        } else if (word == "colour") {
            std::string key, value;
            words >> key >> value;
            if (key.size() != 1 || value.size() != 8) {
                error = "line " + std::to_string(number) + ": colour <character> <AARRGGBB>";
                return false;
            }
            // A repeated character takes the later colour. Pixels are looked up only after the
            // whole file is read, so colour lines may also follow the picture.
            colours[key[0]] = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
        } else if (word == "picture") {
            inPicture = true;
        } else {
            error = "line " + std::to_string(number) + ": unknown word " + word;
            return false;
        }
        if (!words && !words.eof()) {
            error = "line " + std::to_string(number) + ": bad numbers";
            return false;
        }
    }
    if (rows.empty() || rows[0].empty()) {
        error = "no picture";
        return false;
    }
    out.width = static_cast<uint32_t>(rows[0].size());
    out.height = static_cast<uint32_t>(rows.size());
    // CursorFile stores width and height in one byte each.
    if (out.width > 255 || out.height > 255) {
        error = "pictures are at most 255 x 255";
        return false;
    }
    if (out.hotX >= out.width || out.hotY >= out.height) {
        error = "hotspot outside the picture";
        return false;
    }
    for (const std::string& row : rows) {
        if (row.size() != out.width) {
            error = "rows of different lengths";
            return false;
        }
        for (char c : row) {
            auto it = colours.find(c);
            if (it == colours.end()) {
                error = std::string("no colour for '") + c + "'";
                return false;
            }
            out.argb.push_back(it->second);
        }
    }
    return true;
}

std::vector<uint8_t> CursorFile(const TextPicture& p)
{
    // Mask rows hold one bit per pixel, padded to 32 bits: a width of 32 gives 4 bytes, 33 gives
    // 8.
    const uint32_t maskStride = ((p.width + 31) / 32) * 4;
    // Bitmap header, pixels and mask together: 32 x 32 gives 40 + 4096 + 128 = 4264.
    const uint32_t pictureSize = 40 + p.width * p.height * 4 + maskStride * p.height;
    std::vector<uint8_t> f;
    Put16(f, 0);
    // Type 2 marks a cursor; the next field is the number of images.
    Put16(f, 2);
    Put16(f, 1);
    f.push_back(static_cast<uint8_t>(p.width));
    f.push_back(static_cast<uint8_t>(p.height));
    f.push_back(0);
    f.push_back(0);
    // In a cursor's directory entry these two fields hold the hotspot; an icon has planes and bit
    // depth here.
    Put16(f, p.hotX);
    Put16(f, p.hotY);
    Put32(f, pictureSize);
    Put32(f, 6 + 16);
    Put32(f, 40);
    Put32(f, p.width);
    // The height is doubled because it counts the colour rows and the mask rows together.
    Put32(f, p.height * 2);
    Put16(f, 1);
    Put16(f, 32);
    for (int i = 0; i < 6; ++i) Put32(f, 0);
    for (uint32_t row = 0; row < p.height; ++row) {
        // Bitmap rows run bottom-up, so the last row of argb goes first; the mask below must use
        // the same order.
        const uint32_t y = p.height - 1 - row;
        for (uint32_t x = 0; x < p.width; ++x) Put32(f, p.argb[y * p.width + x]);
    }
    for (uint32_t row = 0; row < p.height; ++row) {
        const uint32_t y = p.height - 1 - row;
        std::vector<uint8_t> line(maskStride, 0);
        for (uint32_t x = 0; x < p.width; ++x) {
            // A set bit leaves the screen showing, so only fully transparent pixels get one. The
            // leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
            if ((p.argb[y * p.width + x] >> 24) == 0) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        f.insert(f.end(), line.begin(), line.end());
    }
    return f;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: curmake <picture.txt> <out.cur> [out.png]\n");
        return 2;
    }
    TextPicture picture;
    std::string error;
    if (!Parse(argv[1], picture, error)) {
        std::fprintf(stderr, "curmake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteFile(argv[2], CursorFile(picture))) {
        std::fprintf(stderr, "curmake: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4) {
        std::vector<uint8_t> rgba;
        rgba.reserve(picture.argb.size() * 4);
        // The encoder is given bytes in R, G, B, A order: 0x80FF2010 becomes FF 20 10 80.
        for (uint32_t c : picture.argb) {
            rgba.push_back(static_cast<uint8_t>(c >> 16));
            rgba.push_back(static_cast<uint8_t>(c >> 8));
            rgba.push_back(static_cast<uint8_t>(c));
            rgba.push_back(static_cast<uint8_t>(c >> 24));
        }
        std::vector<uint8_t> png;
        if (!gfx::EncodePng(rgba.data(), picture.width, picture.height, true, png, error) ||
            !WriteFile(argv[3], png)) {
            std::fprintf(stderr, "curmake: cannot write %s: %s\n", argv[3], error.c_str());
            return 1;
        }
    }
    return 0;
}
