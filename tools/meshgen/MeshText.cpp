// The text form of a mesh set. One statement per line; "#" starts a
// comment; lengths are world units in ground space (X right, Y away from
// the viewer, H up); COLOUR is a name given by "colour".
//
//   colour NAME AARRGGBB         a palette colour
//   sun X Y H                    the direction toward the sun
//   model NAME                   starts a model (a mesh of the scene)
//   footprint X0 Y0 X1 Y1        the ground rectangle its bounds keep to
//   offset X Y H                 moves the shapes that follow
//   box X0 Y0 H0 X1 Y1 H1 COLOUR
//   gable X0 Y0 X1 Y1 H RISE ROOF WALL [x|y]   ridge along x (default) or y
//   hip X0 Y0 X1 Y1 H RISE COLOUR
//   cylinder X Y R H0 H1 SIDES COLOUR [flat]
//   cone X Y R H0 H1 SIDES COLOUR [flat]
//   ball X Y H RX RY RH SIDES COLOUR [flat]
//   panel front|back|left|right|top A0 B0 A1 B1 AT COLOUR
//                                front/back: X A0..A1, H B0..B1 on Y = AT;
//                                left/right: Y A0..A1, H B0..B1 on X = AT;
//                                top: X A0..A1, Y B0..B1 on H = AT
//   copy NAME                    the shapes of an earlier model, moved by
//                                the current offset
// Round shapes are smooth unless "flat" follows.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/meshgen/MeshSet.h"

namespace meshgen {

namespace {

class cReader {
public:
    explicit cReader(cMeshSet& set) : m_set(set) {}

    std::string Statement(const std::vector<std::string>& words);
    void FinishModel() {
        if (m_model)
            m_model->model.Finish();
        m_model = nullptr;
    }

private:
    bool Floats(const std::vector<std::string>& words, size_t from, size_t count, float* out) const {
        if (words.size() < from + count)
            return false;
        for (size_t i = 0; i < count; ++i) {
            char* end = nullptr;
            out[i] = std::strtof(words[from + i].c_str(), &end);
            if (words[from + i].empty() || *end != '\0' || !std::isfinite(out[i]) || std::fabs(out[i]) > 1e5f)
                return false;
        }
        return true;
    }
    bool Colour(const std::vector<std::string>& words, size_t at, uint32_t& out) const {
        return at < words.size() && m_set.FindColour(words[at], out);
    }
    bool Sides(const std::string& word, int& out) const {
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0' || value < 3 || value > 64)
            return false;
        out = static_cast<int>(value);
        return true;
    }
    // Whether the words end at `count`, or one more word there says "flat".
    static bool Smooth(const std::vector<std::string>& words, size_t count, bool& smooth) {
        smooth = words.size() == count;
        return words.size() == count || (words.size() == count + 1 && words[count] == "flat");
    }
    std::string Shape(const std::vector<std::string>& words);
    std::string Round(const std::vector<std::string>& words);
    std::string Panel(const std::vector<std::string>& words);

    cMeshSet& m_set;
    sModelEntry* m_model = nullptr;
};

std::string Bad(const std::vector<std::string>& words) { return "bad values for \"" + words[0] + "\""; }

std::string cReader::Statement(const std::vector<std::string>& words) {
    const std::string& what = words[0];
    if (what == "colour") {
        uint32_t argb = 0;
        char* end = nullptr;
        if (words.size() != 3 || words[2].size() != 8)
            return Bad(words);
        argb = static_cast<uint32_t>(std::strtoul(words[2].c_str(), &end, 16));
        if (*end != '\0')
            return Bad(words);
        m_set.AddColour(words[1], argb);
        return std::string();
    }
    if (what == "sun") {
        float v[3];
        if (words.size() != 4 || !Floats(words, 1, 3, v) || (v[0] == 0 && v[1] == 0 && v[2] == 0))
            return Bad(words);
        m_set.SetSun(cVector3(v[0], v[1], v[2]));
        return std::string();
    }
    if (what == "model") {
        if (words.size() != 2)
            return Bad(words);
        if (m_set.FindModel(words[1]))
            return "model \"" + words[1] + "\" is given twice";
        FinishModel();
        m_model = &m_set.AddModel(words[1]);
        return std::string();
    }
    if (!m_model)
        return "\"" + what + "\" outside a model";
    if (what == "footprint") {
        if (words.size() != 5 || !Floats(words, 1, 4, m_model->footprint))
            return Bad(words);
        m_model->hasFootprint = true;
        return std::string();
    }
    if (what == "offset") {
        float v[3];
        if (words.size() != 4 || !Floats(words, 1, 3, v))
            return Bad(words);
        m_model->model.SetOffset(cVector3(v[0], v[1], v[2]));
        return std::string();
    }
    if (what == "copy") {
        // The earlier model is finished: its triangles come with normals,
        // which a move leaves as they are.
        const sModelEntry* from = words.size() == 2 ? m_set.FindModel(words[1]) : nullptr;
        if (!from || from == m_model)
            return words.size() == 2 ? "no earlier model \"" + words[1] + "\"" : Bad(words);
        m_model->model.AddTriangles(from->model.GetTriangles());
        return std::string();
    }
    if (what == "cylinder" || what == "cone" || what == "ball")
        return Round(words);
    if (what == "panel")
        return Panel(words);
    return Shape(words);
}

std::string cReader::Shape(const std::vector<std::string>& words) {
    const std::string& what = words[0];
    float v[7];
    uint32_t colour = 0, other = 0;
    if (what == "box") {
        if (words.size() != 8 || !Floats(words, 1, 6, v) || !Colour(words, 7, colour))
            return Bad(words);
        m_model->model.AddBox(cVector3(std::min(v[0], v[3]), std::min(v[1], v[4]), std::min(v[2], v[5])),
                              cVector3(std::max(v[0], v[3]), std::max(v[1], v[4]), std::max(v[2], v[5])), colour);
        return std::string();
    }
    if (what == "gable") {
        if ((words.size() != 9 && words.size() != 10) || !Floats(words, 1, 6, v) || !Colour(words, 7, colour) ||
            !Colour(words, 8, other))
            return Bad(words);
        const bool alongY = words.size() == 10 && words[9] == "y";
        if (words.size() == 10 && words[9] != "x" && words[9] != "y")
            return Bad(words);
        m_model->model.AddGableRoof(v[0], v[1], v[2], v[3], v[4], v[5], alongY, colour, other);
        return std::string();
    }
    if (what == "hip") {
        if (words.size() != 8 || !Floats(words, 1, 6, v) || !Colour(words, 7, colour))
            return Bad(words);
        m_model->model.AddHipRoof(v[0], v[1], v[2], v[3], v[4], v[5], colour);
        return std::string();
    }
    return "unknown statement \"" + what + "\"";
}

std::string cReader::Round(const std::vector<std::string>& words) {
    const std::string& what = words[0];
    float v[6];
    uint32_t colour = 0;
    int sides = 0;
    bool smooth = true;
    if (what == "ball") {
        if (!Smooth(words, 9, smooth) || !Floats(words, 1, 6, v) || !Sides(words[7], sides) ||
            !Colour(words, 8, colour))
            return Bad(words);
        m_model->model.AddBall(cVector3(v[0], v[1], v[2]), cVector3(v[3], v[4], v[5]), sides, colour, smooth);
        return std::string();
    }
    if (!Smooth(words, 8, smooth) || !Floats(words, 1, 5, v) || !Sides(words[6], sides) || !Colour(words, 7, colour))
        return Bad(words);
    if (what == "cylinder")
        m_model->model.AddCylinder(v[0], v[1], v[2], v[3], v[4], sides, colour, smooth);
    else
        m_model->model.AddCone(v[0], v[1], v[2], v[3], v[4], sides, colour, smooth);
    return std::string();
}

std::string cReader::Panel(const std::vector<std::string>& words) {
    static const std::pair<const char*, eFacing> kFacings[] = {{"front", eFacing::kFront},
                                                               {"back", eFacing::kBack},
                                                               {"left", eFacing::kLeft},
                                                               {"right", eFacing::kRight},
                                                               {"top", eFacing::kTop}};
    float v[5];
    uint32_t colour = 0;
    if (words.size() != 8 || !Floats(words, 2, 5, v) || !Colour(words, 7, colour))
        return Bad(words);
    for (const auto& [name, facing] : kFacings)
        if (words[1] == name) {
            m_model->model.AddPanel(facing, std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                                    std::max(v[1], v[3]), v[4], colour);
            return std::string();
        }
    return Bad(words);
}

} // namespace

bool ReadMeshText(const std::string& text, cMeshSet& set, std::string* error) {
    cReader reader(set);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line.substr(0, line.find('#')));
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        const std::string reason = reader.Statement(words);
        if (!reason.empty()) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    reader.FinishModel();
    return true;
}

} // namespace meshgen
