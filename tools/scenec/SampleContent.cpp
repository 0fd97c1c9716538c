/*
 * Turns text descriptions into a game's sample content: mesh scenes, PNG textures, WAVE sounds and
 * a particle system. Small line-based languages for tiles, character pictures and sounds share one
 * statement reader, while other descriptions go to readers from the included headers.
 * MakeSampleContent runs the writers one after another into a folder and stops at the first
 * failure. WriteSampleContent wraps it in a cache kept for the life of the process, keyed by the
 * state of the description files and guarded by one mutex, and writes its output from the cached
 * bytes. WriteSampleContentListing records what was made, so that another process can load those
 * files instead of making them, and it needs WriteSampleContent to have succeeded first in its own
 * process.
 */
#include "tools/scenec/SampleContent.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "tools/common/ToolFiles.h"
#include "tools/scenec/Drawing.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/meshgen/MeshSet.h"
#include "tools/psys/PsysText.h"
#include "tools/soundfix/SoundFixtures.h"
#include "tools/scenec/TexturePainter.h"
#include "tools/texfix/TextureFixtures.h"

namespace samplecontent {

namespace {

// Returns false in every case, so a caller can write "return Fail(...)" or put it last in an "||"
// chain. A null error is allowed and drops the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// Takes a colour of exactly eight characters, AARRGGBB, so a six-digit RRGGBB is refused instead
// of being read with an alpha of 0.
bool ParseHex(const std::string& word, uint32_t& out) {
    if (word.size() != 8)
        return false;
    try {
        // stoul stops quietly at the first character that is no hex digit: "12345G78" gives used
        // == 5, and comparing it with 8 refuses the word. A word with no digits at the start makes
        // stoul throw, which the catch turns into false.
        size_t used = 0;
        out = static_cast<uint32_t>(std::stoul(word, &used, 16));
        return used == 8;
    } catch (...) {
        return false;
    }
}

// Stores the colour lowest byte first, so 0xAARRGGBB lies in the row as BB GG RR AA. It replaces
// the pixel, alpha included, without blending. There is no bounds check here: callers must keep x
// and y inside the picture.
void Put(cImage& image, uint32_t x, uint32_t y, uint32_t argb) {
    for (int i = 0; i < 4; ++i)
        image.Row(y)[x * 4 + i] = static_cast<uint8_t>(argb >> (8 * i));
}

} // namespace

namespace {

// One line of a description: its statement, its first two values and, for
// statements that take more, all of its values.
struct sStatement {
    // The values a and b stay empty when the line is too short. The number and colour parsers
    // refuse an empty word, so a missing value ends as bad values without a check of its own.
    std::string what, a, b;
    // The rest of the line after the statement's word, with its leading blank and without the
    // comment. Readers put it through a stream again, which skips the blank.
    std::string values;
};

// Answers "" when the statement is taken, else what is wrong with it.
using StatementReader = std::function<std::string(const sStatement&)>;

// Hands every statement to read; "#" starts a comment. A reason the
// reader gives fails the description with the line's number.
bool ReadStatements(const std::string& text, const StatementReader& read, std::string* error) {
    // Blank and comment-only lines are skipped but still counted, so the number in a reason
    // matches what an editor shows. Reading ends at the first bad statement, and what the reader
    // stored before it stays stored, so callers must not use half-read results.
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a "#", find gives npos and substr keeps the whole line. The cut comes before any
        // word is read, so "#" can never be a value, not even a picture's colour character.
        std::istringstream words(line.substr(0, line.find('#')));
        sStatement statement;
        if (!(words >> statement.what))
            continue;
        std::getline(words, statement.values);
        std::istringstream(statement.values) >> statement.a >> statement.b;
        const std::string reason = read(statement);
        if (!reason.empty())
            return Fail(error, "line " + std::to_string(number) + ": " + reason);
    }
    return true;
}

std::string BadValues(const sStatement& s) { return "bad values for \"" + s.what + "\""; }
std::string Unknown(const sStatement& s) { return "unknown statement \"" + s.what + "\""; }

// Both sides must be 1 to 4096. The ceiling bounds the memory a description can ask for: 4096 x
// 4096 pixels of four bytes are 64 MiB.
bool ReadSize(const sStatement& s, uint32_t& width, uint32_t& height) {
    return (std::istringstream(s.a) >> width) && (std::istringstream(s.b) >> height) && width > 0 && height > 0 &&
           width <= 4096 && height <= 4096;
}

// ReadSize refuses zero, so a width of 0 here means that the description had no size statement.
// The size is only needed once reading is over, so that statement may stand on any line. The old
// contents of out are dropped before the new image is allocated.
bool AllocatePicture(uint32_t width, uint32_t height, cImage& out, std::string* error) {
    if (width == 0)
        return Fail(error, "no size given");
    out = cImage();
    return out.Allocate(width, height, kPixelA8R8G8B8) || Fail(error, "cannot make the image");
}

// A rectangle in pixels whose x1 and y1 lie just outside it: 0 0 4 4 covers sixteen pixels, and
// equal corners cover none.
struct sFill {
    uint32_t x0, y0, x1, y1, argb;
};

// Refuses reversed corners but does not compare them with the picture's size, which may not have
// been read yet. Draw does the clipping.
bool ReadFill(const sStatement& s, sFill& fill) {
    std::istringstream words(s.values);
    std::string colour;
    return (words >> fill.x0 >> fill.y0 >> fill.x1 >> fill.y1 >> colour) && ParseHex(colour, fill.argb) &&
           fill.x0 <= fill.x1 && fill.y0 <= fill.y1;
}

// Collects a tile's statements in Read and paints them in Draw, so the order of lines matters only
// among the fills and where a repeated setting replaces an earlier one. The defaults give a white
// and black chequer of 8-pixel squares without a rim; only the size has to be given.
struct sTile {
    uint32_t width = 0, height = 0, square = 8, rimWidth = 0;
    uint32_t colour = 0xFFFFFFFF, other = 0xFF000000, rim = 0;
    std::vector<sFill> fills;

    std::string Read(const sStatement& s) {
        bool ok = true;
        if (s.what == "size") {
            ok = ReadSize(s, width, height);
        } else if (s.what == "square") {
            // Draw divides by square, so zero has to be refused here.
            ok = (std::istringstream(s.a) >> square) && square > 0;
        } else if (s.what == "colour") {
            ok = ParseHex(s.a, colour);
        } else if (s.what == "other") {
            ok = ParseHex(s.a, other);
        } else if (s.what == "rim") {
            ok = (std::istringstream(s.a) >> rimWidth) && ParseHex(s.b, rim);
        } else if (s.what == "fill") {
            // The fill is appended before it is parsed, so a bad line leaves an incomplete entry
            // behind. The same line makes the whole description fail, so TileFromText never draws
            // that entry.
            ok = ReadFill(s, fills.emplace_back());
        } else {
            return Unknown(s);
        }
        return ok ? std::string() : BadValues(s);
    }

    // The image must already be allocated at width x height, as TileFromText does, because the
    // loops run over this object's size and do not ask the image for its own.
    void Draw(cImage& out) const {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // With a width of 32 and a rim of 2, the columns 0, 1, 30 and 31 are rim. The
                // additions cannot overflow: they are reached only when rimWidth is at most x and
                // y, which are both below 4096.
                const bool edge = x < rimWidth || y < rimWidth || x + rimWidth >= width || y + rimWidth >= height;
                // Squares alternate by the parity of their column plus row. With squares of 8,
                // pixel (8, 0) is in column 1, row 0, sum 1, and takes the other colour; pixel (8,
                // 8) has sum 2 and takes the first.
                const bool odd = ((x / square) + (y / square)) % 2 == 1;
                Put(out, x, y, edge ? rim : (odd ? other : colour));
            }
        // Fills come last and in the order of their lines, so they cover the chequer and the rim,
        // and a later fill covers an earlier one. The second test in each loop clips a fill that
        // reaches beyond the tile.
        for (const sFill& f : fills)
            for (uint32_t y = f.y0; y < f.y1 && y < height; ++y)
                for (uint32_t x = f.x0; x < f.x1 && x < width; ++x)
                    Put(out, x, y, f.argb);
    }
};

// A sine at the pitch, fading in quickly (against a click at its start)
// and then out to silence over its length, as a WAVE file.
constexpr int kSoundRate = 22050;

// Builds the plain tone first and then scales each sample in place. The peak of 32000 at full
// volume stays under the 16-bit limit of 32767, and both fade factors are at most 1, so the cast
// back cannot overflow.
std::vector<int16_t> FadingSamples(double seconds, double hertz, double volume) {
    std::vector<int16_t> samples = soundfix::Tone16(kSoundRate, 1, seconds, hertz, 32000.0 * volume);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(samples.size());
        // The rise takes 2 ms, which is 22050 * 0.002 = 44.1 samples, so full strength is reached
        // at sample 45. The fall is the square of the time left: halfway through the note a
        // quarter of the volume remains.
        const double in = std::min(1.0, static_cast<double>(i) / (kSoundRate * 0.002));
        samples[i] = static_cast<int16_t>(samples[i] * in * (1.0 - t) * (1.0 - t));
    }
    return samples;
}

// The layout's rate has to be the one the samples were generated at, or pitch and length would
// change on playback. Its other fields keep their defaults.
std::string WavOf(const std::vector<int16_t>& samples) {
    soundfix::WavLayout layout;
    layout.rate = kSoundRate;
    return soundfix::MakeWav(layout, soundfix::Pcm16Bytes(samples));
}

std::string FadingTone(double seconds, double hertz, double volume) {
    return WavOf(FadingSamples(seconds, hertz, volume));
}

// A short loop for music: each pitch one fading note of the same length,
// one after the other; a pitch of 0 is a rest.
std::string Tune(double noteSeconds, double volume, const std::vector<double>& pitches) {
    // The fraction of a sample is cut off: a note of 0.25 seconds is 5512.5 samples and becomes
    // 5512.
    const size_t noteSamples = static_cast<size_t>(noteSeconds * kSoundRate);
    std::vector<int16_t> samples;
    samples.reserve(noteSamples * pitches.size());
    for (double hertz : pitches) {
        if (hertz > 0) {
            std::vector<int16_t> note = FadingSamples(noteSeconds, hertz, volume);
            // Brings the note to the same sample count as a rest, however the tone generator
            // rounds the length, so the beat does not drift over a long tune.
            note.resize(noteSamples);
            samples.insert(samples.end(), note.begin(), note.end());
        } else {
            samples.insert(samples.end(), noteSamples, 0);
        }
    }
    return WavOf(samples);
}

// Answers in the way of a StatementReader, with "" for success. The tune is appended to out only
// after all of its values have passed.
std::string ReadTune(const std::string& values, std::vector<std::pair<std::string, std::string>>& out) {
    std::istringstream words(values);
    std::string name;
    double noteSeconds = 0, volume = 0;
    // The ranges are written as a negated "inside" test, so a value that is not a number would
    // fail them too.
    if (!(words >> name >> noteSeconds >> volume) || !(noteSeconds >= 0.05 && noteSeconds <= 2) ||
        !(volume >= 0 && volume <= 1))
        return "a tune is NAME NOTE_SECONDS VOLUME HERTZ ...";
    std::vector<double> pitches;
    for (double hertz = 0; words >> hertz;) {
        // 11025 Hz is half of kSoundRate, the highest frequency that samples at that rate can
        // carry. Changing the rate means changing this limit and the one for single sounds.
        if (!(hertz >= 0 && hertz < 11025))
            return "a tune's pitch is 0 (a rest) or below 11025 Hz";
        pitches.push_back(hertz);
    }
    // The loop above ends at the end of the line or at a word that is no number, and only the
    // first sets eof, so "440 x" is refused instead of being cut short. The length limit counts
    // rests: at 0.5 seconds a note, 120 pitches are 60 seconds and pass, while 121 do not.
    if (!words.eof() || pitches.empty() || noteSeconds * static_cast<double>(pitches.size()) > 60)
        return "a tune has 1 to 60 seconds of notes";
    out.emplace_back(name, Tune(noteSeconds, volume, pitches));
    return std::string();
}

} // namespace

// The picture is allocated only when every statement was taken, so a bad line leaves out as it
// was.
bool TileFromText(const std::string& text, cImage& out, std::string* error) {
    sTile tile;
    if (!ReadStatements(text, [&tile](const sStatement& s) { return tile.Read(s); }, error) ||
        !AllocatePicture(tile.width, tile.height, out, error))
        return false;
    tile.Draw(out);
    return true;
}

// Reads colours and rows first and paints afterwards. Rows may be fewer or shorter than the size;
// the pixels they do not reach stay as the allocation left them. A row ends at its first blank, so
// a blank cannot stand for a pixel.
bool PictureFromText(const std::string& text, cImage& out, std::string* error) {
    uint32_t width = 0, height = 0;
    std::map<char, uint32_t> colours;
    std::vector<std::string> rows;
    const bool read = ReadStatements(
        text,
        [&](const sStatement& s) -> std::string {
            if (s.what == "size")
                return ReadSize(s, width, height) ? std::string() : BadValues(s);
            if (s.what == "colour") {
                uint32_t argb = 0;
                // The key is a single byte, so a character that takes several bytes in UTF-8 is
                // refused.
                if (s.a.size() != 1 || !ParseHex(s.b, argb))
                    return BadValues(s);
                colours[s.a[0]] = argb;
                return std::string();
            }
            if (s.what != "row")
                return Unknown(s);
            // A character needs its colour statement on an earlier line than the row that uses it.
            // Painting looks colours up after all lines are read, though, so giving a character a
            // second colour later changes the rows above as well.
            for (char c : s.a)
                if (!colours.count(c))
                    return "no colour for \"" + std::string(1, c) + "\"";
            rows.push_back(s.a);
            return std::string();
        },
        error);
    if (!read)
        return false;
    // Without a size the height is still 0 and any row would be one too many. The test on width
    // leaves that case to AllocatePicture, whose reason names the real cause.
    if (width != 0 && rows.size() > height)
        return Fail(error, "more rows than the picture is high");
    if (!AllocatePicture(width, height, out, error))
        return false;
    for (uint32_t y = 0; y < rows.size(); ++y) {
        // Checked here and not while reading, because the size may come after the rows. It must
        // come before the pixels of the row, since Put does not check its bounds.
        if (rows[y].size() > width)
            return Fail(error, "row " + std::to_string(y + 1) + " is wider than the picture");
        for (uint32_t x = 0; x < rows[y].size(); ++x)
            Put(out, x, y, colours[rows[y][x]]);
    }
    return true;
}

// Fills out with pairs of a sound's name and its complete WAVE file, in the order of the lines.
// After a failure out still holds the sounds from before the bad line, so it is to be used only
// when the answer is true.
bool SoundsFromText(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                    std::string* error) {
    out.clear();
    return ReadStatements(
        text,
        [&out](const sStatement& s) {
            if (s.what == "tune")
                return ReadTune(s.values, out);
            if (s.what != "sound")
                return Unknown(s);
            std::istringstream words(s.values);
            std::string name;
            double seconds = 0, hertz = 0, volume = 0;
            // A single sound must have a pitch above 0, unlike a tune's note, where 0 makes a
            // rest.
            if (!(words >> name >> seconds >> hertz >> volume) || !(seconds > 0 && seconds <= 10) ||
                !(hertz > 0 && hertz < 11025) || !(volume >= 0 && volume <= 1))
                return BadValues(s);
            out.emplace_back(name, FadingTone(seconds, hertz, volume));
            return std::string();
        },
        error);
}

namespace {

using PictureReader = bool (*)(const std::string& text, cImage& out, std::string* error);

// Each name stands for NAME.txt in the sample folder and for textures/NAME.png in the output. A
// name added here without its description makes the whole content fail.
const char* const kPaintedPictures[] = {"grass",        "sand",        "snow",         "shore",      "lake",
                                        "road",         "grid",        "map_sea",      "map_island0", "map_island1",
                                        "level_button", "backdrop",    "emblem_publisher", "emblem_studio",
                                        "loading_art",  "cloud",       "ispy_scene"};

// Like the other writers below, it reads NAME.txt, converts it in memory and writes the result
// last, so a bad description leaves no output of its own. The reason from the builder gets the
// file's name in front, for example "start.txt: " and then the reason.
bool WriteMeshScene(const std::string& sampleFolder, const std::string& folder, const std::string& name,
                    std::string* error) {
    std::string text, reason;
    const std::string description = name + ".txt";
    if (!toolfiles::ReadWholeFile(sampleFolder + "/" + description, text))
        return Fail(error, "cannot read " + sampleFolder + "/" + description);
    gscenefix::cGSceneBuilder builder;
    if (!gscenefix::BuildFromText(text, builder, &reason))
        return Fail(error, description + ": " + reason);
    const std::string output = "models/" + name + ".gscene";
    if (!builder.WriteFile(folder + "/" + output, &reason))
        return Fail(error, output + ": " + reason);
    return true;
}

// The reader decides which language the description is in, so the same text given with another
// reader fails or means something else. MakeSampleContent has to pair each name with the right
// one.
bool WritePicture(const std::string& sampleFolder, const std::string& folder, const std::string& name,
                  PictureReader read, std::string* error) {
    std::string text, reason;
    const std::string description = name + ".txt";
    if (!toolfiles::ReadWholeFile(sampleFolder + "/" + description, text))
        return Fail(error, "cannot read " + sampleFolder + "/" + description);
    cImage picture;
    if (!read(text, picture, &reason))
        return Fail(error, description + ": " + reason);
    const std::string output = folder + "/textures/" + name + ".png";
    if (!toolfiles::WriteFileReplacing(output, texfix::WriteContentPng(picture)))
        return Fail(error, "cannot write " + output);
    return true;
}

// One description makes many files, each named by the sound's own name. All of them are built
// before the first is written, so a bad line in sounds.txt writes no sound at all.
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

bool WriteParticleSystem(const std::string& sampleFolder, const std::string& folder, const std::string& name,
                         std::string* error) {
    std::string text, bytes, reason;
    const std::string description = name + ".txt";
    if (!toolfiles::ReadWholeFile(sampleFolder + "/" + description, text))
        return Fail(error, "cannot read " + sampleFolder + "/" + description);
    if (!psysfix::WriteFromText(text, bytes, &reason))
        return Fail(error, description + ": " + reason);
    const std::string output = folder + "/effects/" + name + ".psys";
    if (!toolfiles::WriteFileReplacing(output, bytes))
        return Fail(error, "cannot write " + output);
    return true;
}

// A set of solid models: its mesh scene and its palette texture, both
// named after the description.
bool WriteSolidModels(const std::string& sampleFolder, const std::string& folder, const std::string& name,
                      std::string* error) {
    std::string text, reason;
    const std::string description = name + ".txt";
    if (!toolfiles::ReadWholeFile(sampleFolder + "/" + description, text))
        return Fail(error, "cannot read " + sampleFolder + "/" + description);
    meshgen::cMeshSet set;
    if (!meshgen::ReadMeshText(text, set, &reason))
        return Fail(error, description + ": " + reason);
    cImage palette;
    // The palette is made before anything is written, so a set without colours fails with neither
    // the scene nor the texture on disk.
    if (!set.MakePalette(palette))
        return Fail(error, description + ": no colours");
    gscenefix::cGSceneBuilder builder;
    set.AddMeshes(builder, name);
    const std::string output = "models/" + name + ".gscene";
    if (!builder.WriteFile(folder + "/" + output, &reason))
        return Fail(error, output + ": " + reason);
    if (!toolfiles::WriteFileReplacing(folder + "/textures/" + name + ".png", texfix::WriteContentPng(palette)))
        return Fail(error, "cannot write " + folder + "/textures/" + name + ".png");
    return true;
}

// The painted pictures: the levels' ground, water and road pieces, build
// mode's cells, the levels map, the menus' backdrop, the logos and the
// loading screen.
bool WritePaintings(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    for (const char* picture : kPaintedPictures)
        if (!WritePicture(sampleFolder, folder, picture, &PaintFromText, error))
            return false;
    return true;
}

// The research tree's and the lab's quads and the research pictures.
bool WriteResearchContent(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    static const char* const kPictures[] = {"upg_blank",         "upg_hotel_button_0",   "upg_income_button_0",
                                            "upg_raiting_button_0", "upg_hotel_button_1", "upg_raiting_button_1",
                                            "upg_income_button_1",  "upg_raiting_button_2", "upg_bonus_1"};
    for (const char* picture : kPictures)
        if (!WritePicture(sampleFolder, folder, picture, &DrawingFromText, error))
            return false;
    return WriteMeshScene(sampleFolder, folder, "research", error);
}

// The icons, card faces and portraits, and the quads that show them.
bool WriteInterfacePictures(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    for (const char* picture : {"icons", "faces", "bonus"})
        if (!WritePicture(sampleFolder, folder, picture, &DrawingFromText, error))
            return false;
    return WriteMeshScene(sampleFolder, folder, "pictures", error);
}

bool MakeSampleContent(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    // Errors from creating the folders are not looked at here; a folder that could not be made
    // shows up as the first file in it that cannot be written.
    std::error_code ec;
    std::filesystem::create_directories(folder + "/models", ec);
    std::filesystem::create_directories(folder + "/textures", ec);
    std::filesystem::create_directories(folder + "/sounds", ec);
    std::filesystem::create_directories(folder + "/effects", ec);
    // The "&&" chain stops at the first step that fails, and error then holds that step's reason.
    // Each step reads its own descriptions and none reads what another wrote, so the order only
    // decides which failure is reported first.
    return WriteMeshScene(sampleFolder, folder, "start", error) && WriteMeshScene(sampleFolder, folder, "options", error) &&
           WritePicture(sampleFolder, folder, "start_tile", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "start_button", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "checkbox", &DrawingFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "cursor", error) &&
           WriteMeshScene(sampleFolder, folder, "demolish_cursor", error) &&
           WritePicture(sampleFolder, folder, "cursor_arrow", &PictureFromText, error) &&
           WriteParticleSystem(sampleFolder, folder, "sparkle", error) &&
           WritePicture(sampleFolder, folder, "sparkle_dot", &PictureFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "dialogs", error) &&
           WritePicture(sampleFolder, folder, "dialog_tile", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "dialog_button", &DrawingFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "logos", error) &&
           WriteMeshScene(sampleFolder, folder, "minigames", error) &&
           WriteMeshScene(sampleFolder, folder, "location1_models", error) &&
           WriteMeshScene(sampleFolder, folder, "location2_models", error) &&
           WriteMeshScene(sampleFolder, folder, "location5_models", error) &&
           WriteMeshScene(sampleFolder, folder, "location3_models", error) &&
           WriteMeshScene(sampleFolder, folder, "location4_models", error) &&
           WriteMeshScene(sampleFolder, folder, "location6_models", error) &&
           WriteMeshScene(sampleFolder, folder, "earning_models", error) &&
           WritePicture(sampleFolder, folder, "rock", &TileFromText, error) &&
           WritePicture(sampleFolder, folder, "forest", &PaintFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "grounds", error) &&
           WritePicture(sampleFolder, folder, "guide_arrow", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "eagle", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "flakes", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "route", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "tech_house", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "fountain", &DrawingFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "quest_models", error) &&
           WritePicture(sampleFolder, folder, "lot", &TileFromText, error) &&
           WritePicture(sampleFolder, folder, "office", &TileFromText, error) &&
           WritePicture(sampleFolder, folder, "lodge", &TileFromText, error) &&
           WritePicture(sampleFolder, folder, "bench", &TileFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "panel", error) &&
           WritePicture(sampleFolder, folder, "panel_tab", &DrawingFromText, error) &&
           WritePicture(sampleFolder, folder, "tab_open", &DrawingFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "level_windows", error) &&
           WritePicture(sampleFolder, folder, "plain", &TileFromText, error) &&
           WriteMeshScene(sampleFolder, folder, "map", error) &&
           WritePaintings(sampleFolder, folder, error) && WriteResearchContent(sampleFolder, folder, error) &&
           WriteInterfacePictures(sampleFolder, folder, error) && WriteSounds(sampleFolder, folder, error) &&
           WriteSolidModels(sampleFolder, folder, "buildings", error) && WriteSolidModels(sampleFolder, folder, "props", error);
}

using tFiles = std::vector<std::pair<std::string, std::string>>;

// Every file under root with its path below it, in a stable order; false
// when one cannot be read.
bool ReadTree(const std::filesystem::path& root, tFiles& files, bool withBytes) {
    // Appends to files pairs of a path and either the file's bytes or, without withBytes, a
    // "SIZE:TIME" mark. The mark lets a change be noticed without reading the contents: a file of
    // 120 bytes gives "120:" and its time count.
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string bytes;
        if (withBytes) {
            if (!toolfiles::ReadWholeFile(it->path().string(), bytes))
                return false;
        } else {
            bytes = std::to_string(it->file_size(ec)) + ":" +
                    std::to_string(it->last_write_time(ec).time_since_epoch().count());
        }
        // Paths are relative with forward slashes, so the made files can be written below any
        // other folder.
        files.emplace_back(std::filesystem::relative(it->path(), root, ec).generic_string(), std::move(bytes));
    }
    // Directory iteration has no promised order. Without the sort, the same tree could give lists
    // that compare as different, and the cache and the listing would miss.
    std::sort(files.begin(), files.end());
    return !ec;
}

// What a process made, by the state of the descriptions it was made from.
std::mutex madeMutex;
// Maps a descriptions state to the made files as pairs of path and bytes. Any edit, added file or
// removed file gives a new key. Entries are never removed, so older states stay in memory until
// the process ends. Access needs madeMutex.
std::map<tFiles, tFiles> madeContent;

// The names, sizes and times of the description files, and the folder.
tFiles DescriptionsState(const std::string& sampleFolder) {
    tFiles descriptions;
    ReadTree(sampleFolder, descriptions, false);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(sampleFolder, ec);
    // The folder goes in under the empty name, which no file has, and after the sort, so it is
    // always last. The canonical path makes different spellings of one folder give the same key;
    // if it cannot be had, the absolute path stands in.
    descriptions.emplace_back("", (ec ? std::filesystem::absolute(sampleFolder) : folder).string());
    return descriptions;
}

// A listing's lines: "folder<TAB>PATH" (where the made files are), then
// "description<TAB>NAME<TAB>STATE" for each description and the source
// folder, then "file<TAB>NAME" for each made file.
bool ReadListedContent(const std::string& listing, const tFiles& descriptions, tFiles& files) {
    // Answers false for anything that does not fit, and the caller then makes the content itself,
    // so a stale or damaged listing costs time but does not stop the work.
    std::string text;
    if (!toolfiles::ReadWholeFile(listing, text))
        return false;
    std::istringstream lines(text);
    std::string line, folder;
    tFiles listed;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        const std::string kind = line.substr(0, tab), rest = line.substr(tab + 1);
        if (kind == "folder") {
            folder = rest;
        } else if (kind == "description") {
            // The state is all that follows the second tab. For the source folder the name is
            // empty: the rest then begins with a tab, second is 0, and the pair is "" with the
            // path.
            const size_t second = rest.find('\t');
            if (second == std::string::npos)
                return false;
            listed.emplace_back(rest.substr(0, second), rest.substr(second + 1));
        } else if (kind == "file") {
            names.push_back(rest);
        } else {
            return false;
        }
    }
    // The comparison includes the order, which holds because the listing is written from the same
    // sorted list. A single description with another size or time rejects the whole listing.
    if (folder.empty() || names.empty() || listed != descriptions)
        return false;
    files.clear();
    // The bytes are read from the folder only now, so a made file that has gone since the listing
    // was written also gives false.
    for (const std::string& name : names) {
        std::string bytes;
        if (!toolfiles::ReadWholeFile((std::filesystem::path(folder) / name).string(), bytes))
            return false;
        files.emplace_back(name, std::move(bytes));
    }
    return true;
}

} // namespace

// Finds content only if the descriptions have not changed since WriteSampleContent ran in this
// process. The folder must be one that the content was written to; it is recorded without being
// checked.
bool WriteSampleContentListing(const std::string& sampleFolder, const std::string& folder, const std::string& listing,
                               std::string* error) {
    const tFiles descriptions = DescriptionsState(sampleFolder);
    const std::lock_guard lock(madeMutex);
    const auto it = madeContent.find(descriptions);
    if (it == madeContent.end())
        return Fail(error, "no content was made from " + sampleFolder);
    std::error_code ec;
    // Made absolute because the process that reads the listing may run in another working
    // directory.
    std::string text = "folder\t" + std::filesystem::absolute(folder, ec).string() + "\n";
    for (const auto& [name, state] : descriptions)
        text += "description\t" + name + "\t" + state + "\n";
    for (const auto& file : it->second)
        text += "file\t" + file.first + "\n";
    if (!toolfiles::WriteFileReplacing(listing, text))
        return Fail(error, "cannot write " + listing);
    return true;
}

// The lock is held from the lookup to the last copy. A second thread that asks meanwhile waits and
// then finds the content instead of making it again, and the iterator into the map stays valid
// while its files are written.
bool WriteSampleContent(const std::string& sampleFolder, const std::string& folder, std::string* error) {
    // Making the content takes seconds (the models' faces are weighed by
    // sampling them) and test fixtures ask for it case after case, so a
    // process makes it once for each state of its descriptions and writes
    // copies after that. A test run's build has made it already: the
    // listing kMadeContentVariable names gives it while the descriptions
    // are as they were then.
    const std::lock_guard lock(madeMutex);
    tFiles descriptions = DescriptionsState(sampleFolder);
    auto it = madeContent.find(descriptions);
    if (it == madeContent.end()) {
        tFiles listed;
        // An unset or empty variable, or a listing that does not match, falls through to making
        // the content. The "&&" keeps descriptions from being moved away unless the listing was
        // accepted, because the code below still needs them as the key.
        if (const char* listing = std::getenv(kMadeContentVariable);
            listing && *listing && ReadListedContent(listing, descriptions, listed))
            it = madeContent.emplace(std::move(descriptions), std::move(listed)).first;
    }
    if (it == madeContent.end()) {
        // The process id keeps processes running side by side apart, and the count keeps apart the
        // runs within one process. The lock also guards the count.
        static int runs = 0;
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
            ("pellorin-sample-content-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
        std::error_code ec;
        // Clears what an earlier process with the same id may have left, since ReadTree would take
        // any stray file there as part of the content.
        std::filesystem::remove_all(scratch, ec);
        tFiles files;
        const bool ok = MakeSampleContent(sampleFolder, scratch.string(), error) && ReadTree(scratch, files, true);
        // The scratch folder goes whether or not the making worked; by now the bytes are in
        // memory. After a failure nothing is put in the map, so the next call tries again.
        std::filesystem::remove_all(scratch, ec);
        if (!ok)
            return error && !error->empty() ? false : Fail(error, "cannot read back the content made in " + scratch.string());
        it = madeContent.emplace(std::move(descriptions), std::move(files)).first;
    }
    // The call that made the content writes its output here too, from the same bytes as later
    // calls, so first and repeated calls give the same files. Files in the folder that are not
    // part of the content are left alone.
    for (const auto& [path, bytes] : it->second) {
        const std::filesystem::path output = std::filesystem::path(folder) / path;
        std::error_code ec;
        std::filesystem::create_directories(output.parent_path(), ec);
        if (!toolfiles::WriteFileReplacing(output.string(), bytes))
            return Fail(error, "cannot write " + output.string());
    }
    return true;
}

} // namespace samplecontent
