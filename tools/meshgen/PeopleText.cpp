// The description the people meshes are built from. One statement a line;
// "#" starts a comment.
//
//   look NAME [skirt] PART AARRGGBB ...   colours of a look by part: skin
//                                         hair top legs shoes hat bag body
//                                         glass stripe lamp blade water tool
//   walker NAME LOOK      NAME_up, _left, _right, _down: a walk cycle (clip
//                         "move", once, 1 s) facing the way each sprite
//                         shows; NAME_stand: looking about (clip "move", 2 s)
//   suitcase NAME LOOK    seen from overhead with a suitcase (clip "move", looped)
//   swimmer NAME LOOK     in the water, waving (clip "working", looped)
//   buoy NAME LOOK        a lifebuoy to put round a swimmer
//   worker NAME LOOK      standing, facing the player, with hard hat and
//                         spade; still; its right edge at the origin, so
//                         that a row of copies laid from their origins
//                         starts at the row's left end
//   car NAME LOOK         seen from overhead, going +y
//   helicopter NAME LOOK  seen from overhead, nose to -x; its rotor NAME_rotor
//                         turns in the clips "safe" (2 s) and "up" (1 s)
#include <sstream>

#include "tools/meshgen/PeopleMeshes.h"

namespace peoplegen {

namespace {

constexpr int kWalkKeys = 7;
constexpr float kWalkSwing = 0.45f; // radians: a stride of about 20 units a second at 1 s a cycle
constexpr int kRotorKeys = 17;

std::vector<float> EvenKeys(size_t count, float last) {
    std::vector<float> keys(count);
    for (size_t k = 0; k < count; ++k)
        keys[k] = last * static_cast<float>(k) / static_cast<float>(count - 1);
    return keys;
}

bool ParseColour(const std::string& word, uint32_t& out) {
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    return true;
}

struct Sprite {
    const char* suffix;
    float facingX, facingY;
};

// The walker's sprites by the way it goes: "up" shows while it goes down
// the screen (toward -y), so that figure faces the player; "down" shows its back.
constexpr Sprite kSprites[] = {{"_up", 0.0f, -1.0f}, {"_left", -1.0f, 0.0f}, {"_right", 1.0f, 0.0f}, {"_down", 0.0f, 1.0f}};

bool AddWalker(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& texture,
               const std::string& name, const Look& look) {
    const Rig rig;
    const std::vector<Block> blocks = WalkerBlocks(look, rig);
    const std::vector<Pose> walk = WalkCycle(kWalkKeys, kWalkSwing, rig);
    const std::vector<float> keys = EvenKeys(walk.size(), 1.0f);
    for (const Sprite& s : kSprites)
        if (!AddAnimatedMesh(builder, palette, name + s.suffix, texture, blocks, walk, rig,
                             {View::Standing, s.facingX, s.facingY}, keys, {{"move", 0.0f, 1.0f, 1.0f, 0}}))
            return false;
    const std::vector<Pose> idle = IdleCycle(kWalkKeys);
    return AddAnimatedMesh(builder, palette, name + "_stand", texture, blocks, idle, rig, {View::Standing, 0.0f, -1.0f},
                           keys, {{"move", 0.0f, 1.0f, 2.0f, 0}});
}

class cReader {
public:
    cReader(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& texture)
        : m_builder(builder), m_palette(palette), m_texture(texture) {}

    std::string Statement(std::istringstream& words, const std::string& what) {
        std::string name, lookName;
        if (!(words >> name))
            return "\"" + what + "\" needs a name";
        if (what == "look")
            return ReadLook(words, name);
        if (!(words >> lookName))
            return "\"" + what + "\" needs a look";
        const auto it = m_looks.find(lookName);
        if (it == m_looks.end())
            return "no look \"" + lookName + "\"";
        const Look& look = it->second;
        const Rig rig;
        const std::string& t = m_texture;
        bool placed = true;
        if (what == "walker") {
            placed = AddWalker(m_builder, m_palette, t, name, look);
        } else if (what == "suitcase") {
            const std::vector<Pose> walk = WalkCycle(kWalkKeys, kWalkSwing * 0.8f, rig);
            placed = AddAnimatedMesh(m_builder, m_palette, name, t, SuitcaseBlocks(look, rig), walk, rig, {View::Overhead},
                                     EvenKeys(walk.size(), 1.0f), {{"move", 0.0f, 1.0f, 0.5f, 1}});
        } else if (what == "swimmer") {
            const Rig swimmer = SwimmerRig();
            const std::vector<Pose> wave = WaveCycle(kWalkKeys);
            placed = AddAnimatedMesh(m_builder, m_palette, name, t, SwimmerBlocks(look), wave, swimmer,
                                     {View::Standing, 0.0f, -1.0f}, EvenKeys(wave.size(), 1.0f),
                                     {{"working", 0.0f, 1.0f, 1.2f, 1}});
        } else if (what == "buoy") {
            placed = AddStillMesh(m_builder, m_palette, name, t, BuoyBlocks(look), rig, {View::Standing, 0.0f, -1.0f});
        } else if (what == "worker") {
            const std::vector<Block> blocks = WorkerBlocks(look, rig);
            ViewSpec view{View::Standing, 0.0f, -1.0f};
            view.shiftX = -RightEdge(blocks, rig, view);
            placed = AddStillMesh(m_builder, m_palette, name, t, blocks, rig, view);
        } else if (what == "car") {
            placed = AddStillMesh(m_builder, m_palette, name, t, CarBlocks(look), rig, {View::Overhead});
        } else if (what == "helicopter") {
            const std::vector<Pose> spin = RotorSpin(kRotorKeys);
            const float last = static_cast<float>(kRotorKeys - 1);
            placed = AddStillMesh(m_builder, m_palette, name, t, HelicopterBlocks(look), rig, {View::Overhead}) &&
                     AddAnimatedMesh(m_builder, m_palette, name + "_rotor", t, RotorBlocks(look), spin, rig,
                                     {View::Overhead}, EvenKeys(spin.size(), last),
                                     {{"safe", 0.0f, last, 2.0f, 0}, {"up", 0.0f, last * 0.5f, 1.0f, 0}});
        } else {
            return "unknown statement \"" + what + "\"";
        }
        if (!placed)
            return "more colours than the palette holds";
        return std::string();
    }

private:
    std::string ReadLook(std::istringstream& words, const std::string& name) {
        Look look;
        for (std::string part; words >> part;) {
            if (part == "skirt") {
                look.skirt = true;
                continue;
            }
            std::string value;
            uint32_t colour = 0;
            if (!(words >> value) || !ParseColour(value, colour))
                return "\"" + part + "\" needs a colour AARRGGBB";
            look.colours[part] = colour;
        }
        m_looks[name] = look;
        return std::string();
    }

    gscenefix::cGSceneBuilder& m_builder;
    cPalette& m_palette;
    std::string m_texture;
    std::map<std::string, Look> m_looks;
};

} // namespace

bool BuildPeople(const std::string& text, gscenefix::cGSceneBuilder& builder, cPalette& palette,
                 const std::string& texture, std::string* error) {
    cReader reader(builder, palette, texture);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string what;
        if (!(words >> what))
            continue;
        const std::string reason = reader.Statement(words, what);
        if (!reason.empty()) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

} // namespace peoplegen
