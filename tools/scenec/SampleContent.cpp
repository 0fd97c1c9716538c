#include "tools/scenec/SampleContent.h"

#include <filesystem>
#include <sstream>

#include "tools/common/ToolFiles.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/texfix/TextureFixtures.h"

namespace samplecontent {

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

bool ParseHex(const std::string& word, uint32_t& out) {
    if (word.size() != 8)
        return false;
    try {
        size_t used = 0;
        out = static_cast<uint32_t>(std::stoul(word, &used, 16));
        return used == 8;
    } catch (...) {
        return false;
    }
}

void Put(cImage& image, uint32_t x, uint32_t y, uint32_t argb) {
    for (int i = 0; i < 4; ++i)
        image.Row(y)[x * 4 + i] = static_cast<uint8_t>(argb >> (8 * i));
}

} // namespace

bool TileFromText(const std::string& text, cImage& out, std::string* error) {
    uint32_t width = 0, height = 0, square = 8, rimWidth = 0;
    uint32_t colour = 0xFFFFFFFF, other = 0xFF000000, rim = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string what, a, b;
        if (!(words >> what))
            continue;
        words >> a >> b;
        const std::string at = "line " + std::to_string(number) + ": ";
        bool ok = true;
        if (what == "size") {
            ok = (std::istringstream(a) >> width) && (std::istringstream(b) >> height) && width > 0 && height > 0 &&
                 width <= 4096 && height <= 4096;
        } else if (what == "square") {
            ok = (std::istringstream(a) >> square) && square > 0;
        } else if (what == "colour") {
            ok = ParseHex(a, colour);
        } else if (what == "other") {
            ok = ParseHex(a, other);
        } else if (what == "rim") {
            ok = (std::istringstream(a) >> rimWidth) && ParseHex(b, rim);
        } else {
            return Fail(error, at + "unknown statement \"" + what + "\"");
        }
        if (!ok)
            return Fail(error, at + "bad values for \"" + what + "\"");
    }
    if (width == 0)
        return Fail(error, "no size given");
    out = cImage();
    if (!out.Allocate(width, height, kPixelA8R8G8B8))
        return Fail(error, "cannot make the image");
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool edge = x < rimWidth || y < rimWidth || x + rimWidth >= width || y + rimWidth >= height;
            const bool odd = ((x / square) + (y / square)) % 2 == 1;
            Put(out, x, y, edge ? rim : (odd ? other : colour));
        }
    return true;
}

bool WriteSampleContent(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    std::string text, reason;
    if (!toolfiles::ReadWholeFile(sampleFolder + "/start.txt", text))
        return Fail(error, "cannot read " + sampleFolder + "/start.txt");
    gscenefix::cGSceneBuilder builder;
    if (!gscenefix::BuildFromText(text, builder, &reason))
        return Fail(error, "start.txt: " + reason);

    if (!toolfiles::ReadWholeFile(sampleFolder + "/start_tile.txt", text))
        return Fail(error, "cannot read " + sampleFolder + "/start_tile.txt");
    cImage tile;
    if (!TileFromText(text, tile, &reason))
        return Fail(error, "start_tile.txt: " + reason);

    std::error_code ec;
    std::filesystem::create_directories(folder + "/models", ec);
    std::filesystem::create_directories(folder + "/textures", ec);
    if (!builder.WriteFile(folder + "/models/start.gscene", &reason))
        return Fail(error, "models/start.gscene: " + reason);
    if (!toolfiles::WriteFileReplacing(folder + "/textures/start_tile.png", texfix::WritePng(tile, 0)))
        return Fail(error, "cannot write " + folder + "/textures/start_tile.png");
    return true;
}

} // namespace samplecontent
