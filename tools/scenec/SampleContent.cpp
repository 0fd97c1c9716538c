#include "tools/scenec/SampleContent.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tools/common/ToolFiles.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/soundfix/SoundFixtures.h"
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

namespace {

// What a statement handler answers: "" when the line is taken, else why not.
using Statement = std::function<std::string(const std::string& what, std::istringstream& words)>;

// Hands every line with words to the handler ("#" starts a comment); the
// first refusal fails with its line number.
bool ForEachStatement(const std::string& text, std::string* error, const Statement& statement) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string what;
        if (!(words >> what))
            continue;
        const std::string reason = statement(what, words);
        if (!reason.empty())
            return Fail(error, "line " + std::to_string(number) + ": " + reason);
    }
    return true;
}

std::string Unknown(const std::string& what) { return "unknown statement \"" + what + "\""; }
std::string Bad(const std::string& what) { return "bad values for \"" + what + "\""; }

struct sFill {
    uint32_t x0, y0, x1, y1, argb;
};

bool ParseFill(std::istringstream& words, sFill& fill) {
    std::string colour;
    return (words >> fill.x0 >> fill.y0 >> fill.x1 >> fill.y1 >> colour) && ParseHex(colour, fill.argb) &&
           fill.x0 <= fill.x1 && fill.y0 <= fill.y1;
}

struct sTile {
    uint32_t width = 0, height = 0, square = 8, rimWidth = 0;
    uint32_t colour = 0xFFFFFFFF, other = 0xFF000000, rim = 0;
    std::vector<sFill> fills;

    std::string Read(const std::string& what, std::istringstream& words) {
        if (what == "fill") {
            sFill fill{};
            const bool ok = ParseFill(words, fill);
            fills.push_back(fill);
            return ok ? std::string() : Bad(what);
        }
        bool ok = true;
        std::string a, b;
        words >> a >> b;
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
            return Unknown(what);
        }
        return ok ? std::string() : Bad(what);
    }

    void Draw(cImage& out) const {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const bool edge = x < rimWidth || y < rimWidth || x + rimWidth >= width || y + rimWidth >= height;
                const bool odd = ((x / square) + (y / square)) % 2 == 1;
                Put(out, x, y, edge ? rim : (odd ? other : colour));
            }
        for (const sFill& f : fills)
            for (uint32_t y = f.y0; y < f.y1 && y < height; ++y)
                for (uint32_t x = f.x0; x < f.x1 && x < width; ++x)
                    Put(out, x, y, f.argb);
    }
};

// A sine at the pitch, fading in quickly (against a click at its start)
// and then out to silence over its length, as a WAVE file.
std::string FadingTone(double seconds, double hertz, double volume) {
    constexpr int kRate = 22050;
    std::vector<int16_t> samples = soundfix::Tone16(kRate, 1, seconds, hertz, 32000.0 * volume);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(samples.size());
        const double in = std::min(1.0, static_cast<double>(i) / (kRate * 0.002));
        samples[i] = static_cast<int16_t>(samples[i] * in * (1.0 - t) * (1.0 - t));
    }
    soundfix::WavLayout layout;
    layout.rate = kRate;
    return soundfix::MakeWav(layout, soundfix::Pcm16Bytes(samples));
}

} // namespace

bool TileFromText(const std::string& text, cImage& out, std::string* error) {
    sTile tile;
    auto read = [&tile](const std::string& what, std::istringstream& words) { return tile.Read(what, words); };
    if (!ForEachStatement(text, error, read))
        return false;
    if (tile.width == 0)
        return Fail(error, "no size given");
    out = cImage();
    if (!out.Allocate(tile.width, tile.height, kPixelA8R8G8B8))
        return Fail(error, "cannot make the image");
    tile.Draw(out);
    return true;
}

bool SoundsFromText(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                    std::string* error) {
    out.clear();
    return ForEachStatement(text, error, [&out](const std::string& what, std::istringstream& words) {
        if (what != "sound")
            return Unknown(what);
        std::string name;
        double seconds = 0, hertz = 0, volume = 0;
        if (!(words >> name >> seconds >> hertz >> volume) || !(seconds > 0 && seconds <= 10) ||
            !(hertz > 0 && hertz < 11025) || !(volume >= 0 && volume <= 1))
            return Bad(what);
        out.emplace_back(name, FadingTone(seconds, hertz, volume));
        return std::string();
    });
}

namespace {

bool WriteTexture(const std::string& sampleFolder, const std::string& folder, const std::string& name,
                  std::string* error) {
    std::string text, reason;
    if (!toolfiles::ReadWholeFile(sampleFolder + "/" + name + ".txt", text))
        return Fail(error, "cannot read " + sampleFolder + "/" + name + ".txt");
    cImage image;
    if (!TileFromText(text, image, &reason))
        return Fail(error, name + ".txt: " + reason);
    if (!toolfiles::WriteFileReplacing(folder + "/textures/" + name + ".png", texfix::WritePng(image, 0)))
        return Fail(error, "cannot write " + folder + "/textures/" + name + ".png");
    return true;
}

bool WriteSounds(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    std::string text, reason;
    if (!toolfiles::ReadWholeFile(sampleFolder + "/sounds.txt", text))
        return Fail(error, "cannot read " + sampleFolder + "/sounds.txt");
    std::vector<std::pair<std::string, std::string>> sounds;
    if (!SoundsFromText(text, sounds, &reason))
        return Fail(error, "sounds.txt: " + reason);
    for (const auto& [name, bytes] : sounds)
        if (!toolfiles::WriteFileReplacing(folder + "/sounds/" + name + ".wav", bytes))
            return Fail(error, "cannot write " + folder + "/sounds/" + name + ".wav");
    return true;
}

} // namespace

bool WriteSampleContent(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    std::string text, reason;
    if (!toolfiles::ReadWholeFile(sampleFolder + "/start.txt", text))
        return Fail(error, "cannot read " + sampleFolder + "/start.txt");
    gscenefix::cGSceneBuilder builder;
    if (!gscenefix::BuildFromText(text, builder, &reason))
        return Fail(error, "start.txt: " + reason);

    std::error_code ec;
    std::filesystem::create_directories(folder + "/models", ec);
    std::filesystem::create_directories(folder + "/textures", ec);
    std::filesystem::create_directories(folder + "/sounds", ec);
    if (!builder.WriteFile(folder + "/models/start.gscene", &reason))
        return Fail(error, "models/start.gscene: " + reason);
    return WriteTexture(sampleFolder, folder, "start_tile", error) &&
           WriteTexture(sampleFolder, folder, "start_button", error) && WriteSounds(sampleFolder, folder, error);
}

} // namespace samplecontent
