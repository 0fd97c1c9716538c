// The interface's look, checked on the content itself: every text of every
// interface scene reads on the surface it stands on (WCAG contrast: 4.5:1
// for body text, 3:1 for the large title font) in each look of a button
// but the disabled one; every model and click box a scene names exists;
// every picture quad shows a drawn part of its texture; every check box
// shows each of its eight looks whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/core/XmlNode.h"
#include "engine/image/PngReader.h"
#include "engine/scene/GameCheckbox.h"
#include "tests/support/TestSupport.h"
#include "tools/scenec/Drawing.h"
#include "tools/scenec/SampleContent.h"

namespace {

struct sStyleQuad {
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

// A mesh of a description in tools/scenec/sample, as far as its look goes.
struct sStyleMesh {
    std::string texture; // empty for layout boxes
    uint32_t vertexArgb = 0xFFFFFFFF;
    std::vector<sStyleQuad> quads;
};

struct sStyleDescription {
    std::map<std::string, sStyleMesh> meshes;
    std::set<std::string> collisions;
};

std::map<std::string, sStyleDescription> ReadStyleDescriptions(const std::string& folder) {
    std::map<std::string, sStyleDescription> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt")
            continue;
        sStyleDescription description;
        std::istringstream lines(test::ReadFile(entry.path().string()));
        sStyleMesh* mesh = nullptr;
        uint32_t colour = 0xFFFFFFFF;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string what, name;
            words >> what;
            if (what == "mesh" && (words >> name)) {
                mesh = &description.meshes[name];
                colour = 0xFFFFFFFF;
            } else if (what == "collision" && (words >> name)) {
                description.collisions.insert(name);
            } else if (mesh && what == "color") {
                words >> std::hex >> colour;
            } else if (mesh && what == "part") {
                words >> mesh->texture;
            } else if (mesh && what == "quad") {
                std::vector<std::string> v{std::istream_iterator<std::string>(words), {}};
                sStyleQuad q{0, 0, 0, 0, 0, 0, 1, 1};
                q.x0 = std::stof(v.at(0));
                q.y0 = std::stof(v.at(1));
                q.x1 = std::stof(v.at(2));
                q.y1 = std::stof(v.at(3));
                const auto uv = std::find(v.begin(), v.end(), "uv");
                if (uv != v.end() && v.end() - uv == 5) {
                    q.u0 = std::stof(uv[1]);
                    q.v0 = std::stof(uv[2]);
                    q.u1 = std::stof(uv[3]);
                    q.v1 = std::stof(uv[4]);
                }
                mesh->vertexArgb = colour;
                mesh->quads.push_back(q);
            }
        }
        if (!description.meshes.empty())
            out[entry.path().stem().string()] = description;
    }
    return out;
}

// Row vectors: three rows of rotation and scale, then the translation.
struct sStyleMatrix {
    float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    static sStyleMatrix Parse(const std::string& text) {
        sStyleMatrix r;
        std::istringstream words(text);
        for (int i = 0; i < 12 && (words >> r.m[i / 3][i % 3]); ++i) {
        }
        return r;
    }
    sStyleMatrix Then(const sStyleMatrix& parent) const {
        sStyleMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] = (i == 3 ? parent.m[3][j] : 0.0f);
                for (int k = 0; k < 3; ++k)
                    r.m[i][j] += m[i][k] * parent.m[k][j];
            }
        return r;
    }
    void Apply(float x, float y, float& ox, float& oy) const {
        ox = x * m[0][0] + y * m[1][0] + m[3][0];
        oy = x * m[0][1] + y * m[1][1] + m[3][1];
    }
};

struct sStyleRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

sStyleRect Bounds(const sStyleQuad& q, const sStyleMatrix& world) {
    sStyleRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (float x : {q.x0, q.x1})
            for (float y : {q.y0, q.y1}) {
                float wx = 0, wy = 0;
                world.Apply(x, y, wx, wy);
                r = {std::min(r.x0, wx), std::min(r.y0, wy), std::max(r.x1, wx), std::max(r.y1, wy)};
            }
    return r;
}

// An "a r g b" colour of a scene, as 0xAARRGGBB.
uint32_t SceneArgb(const std::string& text) {
    float v[4] = {1, 1, 1, 1};
    std::istringstream words(text);
    for (float& f : v)
        words >> f;
    uint32_t argb = 0;
    for (float f : v)
        argb = (argb << 8) | static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
    return argb;
}

uint32_t Multiply(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
        out |= ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) + 127) / 255) << shift;
    return out;
}

// One quad of a drawn mesh: frames are rings of quads, so a text stands
// on a quad, not on its mesh's bounds.
struct sStyleSurface {
    std::string name;
    const sStyleMesh* mesh;
    size_t quad;
    uint32_t tint;
    sStyleRect rect;
    int sort;
};

struct sStyleText {
    std::string name;
    uint32_t colour;
    sStyleRect rect;
    int sort;
    bool large;
    float Cx() const { return (rect.x0 + rect.x1) / 2; }
    float Cy() const { return (rect.y0 + rect.y1) / 2; }
};

class InterfaceStyleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new test::TempDir();
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(Sample(), s_dir->Path(), &error)) << error;
        s_descriptions = new std::map<std::string, sStyleDescription>(ReadStyleDescriptions(Sample()));
    }
    static void TearDownTestSuite() {
        delete s_descriptions;
        s_descriptions = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string Sample() { return test::SourceDir() + "/tools/scenec/sample"; }

    static std::vector<std::string> Scenes() {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() + "/data/ui"))
            if (entry.path().extension() == ".rscene")
                out.push_back(entry.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static bool LoadScene(const std::string& path, cXmlDocument& document) {
        const std::string bytes = test::ReadFile(path);
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return document.Load(stream);
    }

    // Every element of a scene, the root first.
    static std::vector<const cXmlNode*> Elements(const cXmlDocument& document) {
        std::vector<const cXmlNode*> out, pending{&document.GetRoot()};
        while (!pending.empty()) {
            const cXmlNode* e = pending.back();
            pending.pop_back();
            out.push_back(e);
            for (const cXmlNode* c = e->GetFirstChild(); c; c = c->GetNext())
                pending.push_back(c);
        }
        return out;
    }

    const sStyleMesh* FindMesh(const std::string& model) const {
        const size_t dot = model.find('.');
        const auto file = s_descriptions->find(model.substr(0, dot));
        if (dot == std::string::npos || file == s_descriptions->end())
            return nullptr;
        const auto mesh = file->second.meshes.find(model.substr(dot + 1));
        return mesh == file->second.meshes.end() ? nullptr : &mesh->second;
    }

    const cImage& Texture(const std::string& name) {
        cImage& image = m_textures[name];
        if (image.IsEmpty()) {
            const std::string png = test::ReadFile(*s_dir / ("textures/" + name + ".png"));
            EXPECT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(png.data()), png.size()), image))
                << name;
        }
        return image;
    }

    // The pixels a quad shows of its texture, as a pixel box; uv beyond
    // 0..1 (a wrapped tile) shows all of it. With `part`, only what lies
    // under that part of the quad's screen rectangle `rect`.
    static void PixelBox(const cImage& image, const sStyleQuad& q, uint32_t& x0, uint32_t& y0, uint32_t& x1,
                         uint32_t& y1, const sStyleRect* rect = nullptr, const sStyleRect* part = nullptr) {
        float u0 = std::min(q.u0, q.u1), u1 = std::max(q.u0, q.u1);
        float v0 = std::min(q.v0, q.v1), v1 = std::max(q.v0, q.v1);
        if (rect && part && rect->x1 > rect->x0 && rect->y1 > rect->y0 && u1 <= 1.001f && v1 <= 1.001f) {
            // Screen y runs up, texture rows down.
            const auto at = [](float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); };
            const float w = rect->x1 - rect->x0, h = rect->y1 - rect->y0;
            const float pu0 = at(q.u0, q.u1, (part->x0 - rect->x0) / w), pu1 = at(q.u0, q.u1, (part->x1 - rect->x0) / w);
            const float pv0 = at(q.v0, q.v1, (rect->y1 - part->y1) / h), pv1 = at(q.v0, q.v1, (rect->y1 - part->y0) / h);
            u0 = std::min(pu0, pu1);
            u1 = std::max(pu0, pu1);
            v0 = std::min(pv0, pv1);
            v1 = std::max(pv0, pv1);
        }
        const bool wrapped = u0 < 0 || v0 < 0 || u1 > 1.001f || v1 > 1.001f;
        x0 = wrapped ? 0 : static_cast<uint32_t>(u0 * image.width);
        y0 = wrapped ? 0 : static_cast<uint32_t>(v0 * image.height);
        x1 = wrapped ? image.width : std::max(x0 + 1, static_cast<uint32_t>(u1 * image.width + 0.5f));
        y1 = wrapped ? image.height : std::max(y0 + 1, static_cast<uint32_t>(v1 * image.height + 0.5f));
    }

    // The lowest contrast of the text colour against the part of each look
    // of the surface under the text (the look's outline and rounded corners
    // left out, and the text box's margins, where no letter stands).
    double WorstContrast(const sStyleSurface& surface, const sStyleText& text, std::string& where) {
        const cImage& image = Texture(surface.mesh->texture);
        if (image.IsEmpty())
            return 0;
        const sStyleQuad& quad = surface.mesh->quads[surface.quad];
        uint32_t qx0, qy0, qx1, qy1, x0, y0, x1, y1;
        PixelBox(image, quad, qx0, qy0, qx1, qy1);
        PixelBox(image, quad, x0, y0, x1, y1, &surface.rect, &text.rect);
        const uint32_t insetX = (x1 - x0) / 5, insetY = (y1 - y0) / 5;
        x0 = std::max(x0 + insetX, qx0 + (qx1 - qx0) / 10);
        x1 = std::min(x1 - insetX, qx1 - (qx1 - qx0) / 10);
        y0 = std::max(y0 + insetY, qy0 + (qy1 - qy0) / 10);
        y1 = std::min(y1 - insetY, qy1 - (qy1 - qy0) / 10);
        // The four-look button atlases: a label reads on the normal, the
        // pointed-at and the pressed face (the cells right of and below).
        std::vector<std::pair<uint32_t, uint32_t>> looks{{0, 0}};
        if (surface.mesh->texture == "dialog_button" || surface.mesh->texture == "start_button" ||
            surface.mesh->texture == "panel_tab")
            looks = {{0, 0}, {image.width / 2, 0}, {0, image.height / 2}};
        double worst = 1e9;
        for (const auto& [dx, dy] : looks)
            for (uint32_t y = y0 + dy; y < y1 + dy; ++y)
                for (uint32_t x = x0 + dx; x < x1 + dx; ++x) {
                    const uint32_t pixel = image.ArgbAt(x, y);
                    if ((pixel >> 24) < 128)
                        continue;
                    const uint32_t shown = Multiply(Multiply(pixel, surface.mesh->vertexArgb), surface.tint);
                    const double ratio = samplecontent::ContrastRatio(shown, text.colour);
                    if (ratio < worst) {
                        worst = ratio;
                        std::ostringstream at;
                        at << surface.mesh->texture << " pixel " << x << "," << y << " shown as " << std::hex << shown;
                        where = at.str();
                    }
                }
        return worst;
    }

    void Walk(const cXmlNode& element, const sStyleMatrix& parent, std::vector<sStyleSurface>& surfaces,
              std::vector<sStyleText>& texts) {
        for (const cXmlNode* e = element.GetFirstChild(); e; e = e->GetNext()) {
            std::string local, model, colour, sort, name, font, alignment;
            GetXmlAttribute(local, e, "local", "");
            GetXmlAttribute(model, e, "model", "");
            GetXmlAttribute(colour, e, "color", "1 1 1 1");
            GetXmlAttribute(sort, e, "sort", "0");
            GetXmlAttribute(name, e, "name", "");
            GetXmlAttribute(font, e, "font_id", "0");
            GetXmlAttribute(alignment, e, "alignment", "cc");
            const sStyleMatrix world = sStyleMatrix::Parse(local).Then(parent);
            const sStyleMesh* mesh = model.empty() ? nullptr : FindMesh(model);
            if (mesh && !mesh->quads.empty()) {
                const uint32_t tint = SceneArgb(colour);
                const bool opaque = (Multiply(tint, mesh->vertexArgb) >> 24) >= 0xE0;
                if (e->m_name == "text") {
                    // A text set to one side starts (or ends) there; what is
                    // known to stand under its letters is that side's first
                    // few of them.
                    sStyleRect rect = Bounds(mesh->quads.front(), world);
                    if (alignment[0] == 'l')
                        rect.x1 = std::min(rect.x1, rect.x0 + 60);
                    else if (alignment[0] == 'r')
                        rect.x0 = std::max(rect.x0, rect.x1 - 60);
                    texts.push_back({name, tint, rect, std::stoi(sort), font == "2"});
                } else if (!mesh->texture.empty() && opaque && model.rfind("pictures.", 0) != 0) {
                    // Icons and marks are too small to hold a text; what is
                    // as big as a small button is a surface.
                    for (size_t i = 0; i < mesh->quads.size(); ++i) {
                        const sStyleRect rect = Bounds(mesh->quads[i], world);
                        if ((rect.x1 - rect.x0) * (rect.y1 - rect.y0) >= 1000)
                            surfaces.push_back({name, mesh, i, tint, rect, std::stoi(sort)});
                    }
                }
            }
            Walk(*e, world, surfaces, texts);
        }
    }

    static inline test::TempDir* s_dir = nullptr;
    static inline std::map<std::string, sStyleDescription>* s_descriptions = nullptr;
    std::map<std::string, cImage> m_textures;
};

} // namespace

TEST_F(InterfaceStyleTest, EveryTextReadsOnTheSurfaceBehindIt) {
    std::map<std::string, int> checked;
    for (const std::string& path : Scenes()) {
        const std::string scene = std::filesystem::path(path).stem().string();
        SCOPED_TRACE(scene);
        cXmlDocument document;
        ASSERT_TRUE(LoadScene(path, document));
        std::vector<sStyleSurface> surfaces;
        std::vector<sStyleText> texts;
        Walk(document.GetRoot(), sStyleMatrix(), surfaces, texts);
        for (const sStyleText& text : texts) {
            // The surface drawn last below the text where its middle is.
            const sStyleSurface* behind = nullptr;
            for (const sStyleSurface& s : surfaces)
                if (s.sort <= text.sort && s.rect.Contains(text.Cx(), text.Cy()) && (!behind || s.sort >= behind->sort))
                    behind = &s;
            if (!behind)
                continue;
            std::string where;
            const double ratio = WorstContrast(*behind, text, where);
            const double least = text.large ? 3.0 : 4.5;
            EXPECT_GE(ratio, least) << "text \"" << text.name << "\" on \"" << behind->name << "\" at " << where;
            ++checked[scene];
        }
    }
    // The screens a player reads most must be among those checked, so a
    // change of layout cannot quietly take them out of the test.
    for (const char* scene : {"mainmenu", "options", "in_game_options", "mb_ok", "mb_yn", "window_goals",
                              "window_result", "interface", "research_lab", "card_round", "ispy_round",
                              "window_awards", "hotel_popup_1", "quest_bubble", "letter", "start"}) {
        EXPECT_GT(checked[scene], 0) << scene << " has no text found on a surface";
    }
}

TEST_F(InterfaceStyleTest, EveryModelAndClickBoxAScenesNamesExists) {
    for (const std::string& path : Scenes()) {
        SCOPED_TRACE(std::filesystem::path(path).filename().string());
        cXmlDocument document;
        ASSERT_TRUE(LoadScene(path, document));
        for (const cXmlNode* e : Elements(document)) {
            for (const char* key : {"model", "collision"}) {
                std::string value;
                GetXmlAttribute(value, e, key, "");
                const size_t dot = value.find('.');
                const auto file = s_descriptions->find(value.substr(0, dot));
                // Models of other tools' scenes (buildings, walkers) are not described here.
                if (value.empty() || dot == std::string::npos || file == s_descriptions->end())
                    continue;
                const std::string part = value.substr(dot + 1);
                const bool found = std::string(key) == "model" ? file->second.meshes.count(part) > 0
                                                               : file->second.collisions.count(part) > 0;
                EXPECT_TRUE(found) << key << " \"" << value << "\" of \"" << e->m_name << "\"";
            }
        }
    }
}

// A window's dark "border" lies behind its "frame" and must show all round
// it: a border narrower than its frame leaves the fill's ends bare.
TEST_F(InterfaceStyleTest, EveryBorderEnclosesTheFrameBesideIt) {
    int checked = 0;
    for (const std::string& path : Scenes()) {
        SCOPED_TRACE(std::filesystem::path(path).filename().string());
        cXmlDocument document;
        ASSERT_TRUE(LoadScene(path, document));
        for (const cXmlNode* parent : Elements(document)) {
            const cXmlNode* border = nullptr;
            const cXmlNode* frame = nullptr;
            for (const cXmlNode* c = parent->GetFirstChild(); c; c = c->GetNext()) {
                std::string name;
                GetXmlAttribute(name, c, "name", "");
                if (name == "border")
                    border = c;
                else if (name == "frame")
                    frame = c;
            }
            std::string visible;
            if (border)
                GetXmlAttribute(visible, border, "visible", "1");
            if (!border || !frame || visible == "0")
                continue;
            // The box a child's mesh covers in its parent's space.
            const auto place = [this](const cXmlNode* e, sStyleRect& out) {
                std::string model, local;
                GetXmlAttribute(model, e, "model", "");
                GetXmlAttribute(local, e, "local", "");
                const sStyleMesh* mesh = FindMesh(model);
                if (!mesh || mesh->quads.empty())
                    return false;
                out = {1e9f, 1e9f, -1e9f, -1e9f};
                for (const sStyleQuad& q : mesh->quads) {
                    const sStyleRect r = Bounds(q, sStyleMatrix::Parse(local));
                    out = {std::min(out.x0, r.x0), std::min(out.y0, r.y0), std::max(out.x1, r.x1),
                           std::max(out.y1, r.y1)};
                }
                return true;
            };
            sStyleRect b, f;
            if (!place(border, b) || !place(frame, f))
                continue;
            ++checked;
            EXPECT_TRUE(b.x0 <= f.x0 && b.y0 <= f.y0 && b.x1 >= f.x1 && b.y1 >= f.y1)
                << "border " << b.x0 << "," << b.y0 << " to " << b.x1 << "," << b.y1 << " around frame " << f.x0 << ","
                << f.y0 << " to " << f.x1 << "," << f.y1;
        }
    }
    EXPECT_GT(checked, 10);
}

TEST_F(InterfaceStyleTest, EveryPictureQuadShowsADrawnPartOfItsTexture) {
    const auto pictures = s_descriptions->find("pictures");
    ASSERT_NE(pictures, s_descriptions->end());
    ASSERT_FALSE(pictures->second.meshes.empty());
    for (const auto& [name, mesh] : pictures->second.meshes) {
        SCOPED_TRACE(name);
        const cImage& image = Texture(mesh.texture);
        ASSERT_FALSE(image.IsEmpty());
        for (const sStyleQuad& q : mesh.quads) {
            EXPECT_TRUE(q.u0 >= 0 && q.u1 <= 1 && q.v0 >= 0 && q.v1 <= 1 && q.u0 < q.u1 && q.v0 < q.v1);
            uint32_t x0, y0, x1, y1;
            PixelBox(image, q, x0, y0, x1, y1);
            uint32_t drawn = 0;
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = x0; x < x1; ++x)
                    drawn += (image.ArgbAt(x, y) >> 24) >= 128 ? 1 : 0;
            // An icon covers a good part of its cell; a quad between cells or
            // off the drawing shows next to nothing.
            EXPECT_GE(drawn * 8, (x1 - x0) * (y1 - y0)) << drawn << " drawn pixels";
        }
    }
}

// A check box's or radio button's model shows one cell of its texture, and
// the control moves the texture by a cell for each of its eight looks: each
// look must show a whole drawn cell of the atlas, and every look must show
// another picture than the rest, so that the player sees checked from
// unchecked and the pointer's effect.
TEST_F(InterfaceStyleTest, EveryCheckBoxShowsEachOfItsEightLooksWhole) {
    int boxes = 0;
    for (const std::string& path : Scenes()) {
        cXmlDocument document;
        ASSERT_TRUE(LoadScene(path, document));
        for (const cXmlNode* e : Elements(document)) {
            if (e->m_name != "checkbox" && e->m_name != "radio")
                continue;
            std::string model, name;
            GetXmlAttribute(model, e, "model", "");
            GetXmlAttribute(name, e, "name", "");
            SCOPED_TRACE(std::filesystem::path(path).filename().string() + " " + name + " " + model);
            ++boxes;
            const sStyleMesh* mesh = FindMesh(model);
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->quads.size(), 1u);
            const cImage& image = Texture(mesh->texture);
            ASSERT_FALSE(image.IsEmpty());
            std::vector<std::vector<uint32_t>> looks;
            for (const bool checked : {false, true})
                for (int look = 0; look < cGameCheckControl::kLookCount; ++look) {
                    SCOPED_TRACE(std::string(checked ? "checked" : "unchecked") + " look " + std::to_string(look));
                    float du = 0.0f, dv = 0.0f;
                    cGameCheckControl::GetLookOffset(checked, look, du, dv);
                    sStyleQuad q = mesh->quads[0];
                    q.u0 += du;
                    q.u1 += du;
                    q.v0 += dv;
                    q.v1 += dv;
                    ASSERT_TRUE(std::min(q.u0, q.u1) >= -0.001f && std::max(q.u0, q.u1) <= 1.001f &&
                                std::min(q.v0, q.v1) >= -0.001f && std::max(q.v0, q.v1) <= 1.001f)
                        << "the look's cell lies off the texture: u " << q.u0 << ".." << q.u1 << ", v " << q.v0
                        << ".." << q.v1;
                    uint32_t x0, y0, x1, y1;
                    PixelBox(image, q, x0, y0, x1, y1);
                    std::vector<uint32_t> pixels;
                    uint32_t drawn = 0;
                    for (uint32_t y = y0; y < y1; ++y)
                        for (uint32_t x = x0; x < x1; ++x) {
                            pixels.push_back(image.ArgbAt(x, y));
                            drawn += (pixels.back() >> 24) >= 128 ? 1 : 0;
                        }
                    EXPECT_GE(drawn * 2, pixels.size()) << drawn << " drawn pixels";
                    looks.push_back(std::move(pixels));
                }
            for (size_t a = 0; a < looks.size(); ++a)
                for (size_t b = a + 1; b < looks.size(); ++b) {
                    ASSERT_EQ(looks[a].size(), looks[b].size());
                    size_t differ = 0;
                    for (size_t i = 0; i < looks[a].size(); ++i)
                        differ += looks[a][i] != looks[b][i] ? 1 : 0;
                    EXPECT_GE(differ * 50, looks[a].size()) << "looks " << a << " and " << b << " show one picture";
                }
        }
    }
    EXPECT_GT(boxes, 0);
}
