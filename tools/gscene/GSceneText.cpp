// The text form the gscene command builds from. One statement per line;
// "#" starts a comment; words are separated by blanks.
//
//   mesh NAME [FORMAT]      starts a mesh; FORMAT is "decl" (position and one
//                           texture set in a declaration) or a comma list of
//                           xyz, normal, diffuse, tex1, tex2 (default xyz,tex1)
//   color AARRGGBB          vertex colour of the following quads and boxes
//   part [TEXTURE ...]      starts a part drawn with these textures ("-" for
//                           a stage without one)
//   address U V [U V ...]   addressing of the part's stages: wrap or clamp
//   quad X0 Y0 X1 Y1 [Z] [uv U0 V0 U1 V1]
//   box X0 Y0 Z0 X1 Y1 Z1
//   keys T ...              the mesh's key times
//   clip NAME START END SECONDS [loop] [step]
//   frames DU DV COUNT PER_ROW    texture-frame animation
//   collision NAME polygon X Y Z X Y Z X Y Z ...
//   collision NAME triangles X Y Z ... [indices I ...]
//   collision NAME box X0 Y0 Z0 X1 Y1 Z1
//   motion NAME             starts a motion; its keys follow:
//   key T [move X Y Z] [turn X Y Z W] [scale X Y Z] [color R G B A]
//                           a channel may stop at some key, never start late
//   morph COMPONENT         a vertex-morph channel of the mesh (position,
//                           normal, diffuse or tex0 .. tex7); its key frames
//                           follow, one per key time:
//   frame V ...             one value per vertex: X Y Z, or U V for tex
//   node ID BONE [parent ID] [move X Y Z] [turn X Y Z W] [scale X Y Z]
//                           a skeleton joint and its rest pose; BONE is the
//                           index of the bone it drives or "-"; a parent
//                           comes before its children
//   bone NAME [offset M11 .. M44] [weights V W ...]
//                           a bone: its offset matrix (identity without
//                           one) and the vertices it moves with their weights
//   channel NODE_ID         a skin channel; its poses follow, one per key time:
//   pose [move X Y Z] [turn X Y Z W] [scale X Y Z]
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tools/gscene/GSceneBuilder.h"

namespace gscenefix {

namespace {

class cTextReader {
public:
    cTextReader(cGSceneBuilder& builder) : m_builder(builder) {}

    bool Run(const std::string& text, std::string* error);

private:
    bool Statement();
    bool Fail(const std::string& reason) {
        m_error = reason;
        return false;
    }
    bool Floats(size_t from, size_t count, float* out) {
        if (from + count > m_words.size())
            return Fail("\"" + m_words[0] + "\" needs " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i)
            if (!Number(m_words[from + i], out[i]))
                return false;
        return true;
    }
    bool Number(const std::string& word, float& out) {
        char* end = nullptr;
        out = std::strtof(word.c_str(), &end);
        if (word.empty() || *end != '\0')
            return Fail("\"" + word + "\" is not a number");
        return true;
    }
    bool Unsigned(const std::string& word, uint32_t& out, int base = 10) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word.c_str(), &end, base);
        if (word.empty() || *end != '\0' || word[0] == '-' || value > 0xFFFFFFFFul)
            return Fail("\"" + word + "\" is not an unsigned number");
        out = static_cast<uint32_t>(value);
        return true;
    }
    bool NeedMesh() { return m_inMesh ? true : Fail("\"" + m_words[0] + "\" outside a mesh"); }
    bool Format(const std::string& word, uint32_t& format);
    bool Collision();
    bool Key();
    // Reads "move", "turn", "scale" (and "color" when allowed) groups from
    // word `from` on into key k of the lists.
    bool Transforms(size_t from, size_t k, bool color, std::vector<cVector3>& moves,
                    std::vector<cQuaternion>& turns, std::vector<cVector3>& scales, std::vector<cVector4>* colors);
    bool Morph();
    bool Frame();
    bool Node();
    bool Bone();
    bool Pose();
    void EndMotion() {
        if (m_inMotion)
            m_builder.AddMotion(m_motion);
        m_inMotion = false;
    }
    void EndMorph() {
        if (m_inMorph)
            m_builder.AddMorphChannel(m_morphComponent, m_morphFrames);
        m_inMorph = false;
    }
    void EndChannel() {
        if (m_inChannel)
            m_skinChannels.push_back(m_channel);
        m_inChannel = false;
    }
    // Ends the open statements that take following lines; a new mesh (or
    // the end) also hands the mesh's skeleton over.
    void EndBlocks(const std::string& next);
    std::vector<SkinNode> Children(uint32_t parent, bool roots) const;

    struct TextNode {
        SkinNode node;
        bool hasParent = false;
        uint32_t parent = 0;
    };
    cGSceneBuilder& m_builder;
    std::vector<std::string> m_words;
    std::string m_error;
    bool m_inMesh = false;
    bool m_inMotion = false;
    bool m_hasPart = false;
    Motion m_motion;
    bool m_inMorph = false;
    uint32_t m_morphComponent = 0;
    std::vector<std::vector<cVector3>> m_morphFrames;
    bool m_inChannel = false;
    SkinChannel m_channel;
    std::vector<TextNode> m_nodes;
    std::vector<SkinBone> m_bones;
    std::vector<SkinChannel> m_skinChannels;
};

void cTextReader::EndBlocks(const std::string& next) {
    if (next != "key")
        EndMotion();
    if (next != "frame")
        EndMorph();
    if (next != "pose")
        EndChannel();
    if (next != "mesh" && !next.empty())
        return;
    if (!m_nodes.empty() || !m_bones.empty() || !m_skinChannels.empty())
        m_builder.SetSkin(Children(0, true), m_bones, m_skinChannels);
    m_nodes.clear();
    m_bones.clear();
    m_skinChannels.clear();
}

std::vector<SkinNode> cTextReader::Children(uint32_t parent, bool roots) const {
    std::vector<SkinNode> out;
    for (const TextNode& n : m_nodes)
        if (roots ? !n.hasParent : (n.hasParent && n.parent == parent)) {
            out.push_back(n.node);
            out.back().children = Children(n.node.id, false);
        }
    return out;
}

bool cTextReader::Run(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        m_words.clear();
        for (std::string w; words >> w;)
            m_words.push_back(w);
        if (m_words.empty())
            continue;
        if (!Statement()) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + m_error;
            return false;
        }
    }
    EndBlocks("");
    return true;
}

bool cTextReader::Format(const std::string& word, uint32_t& format) {
    if (word == "decl") {
        format = kFormatDeclXyzUv;
        return true;
    }
    format = 0;
    std::istringstream parts(word);
    for (std::string p; std::getline(parts, p, ',');) {
        if (p == "xyz")
            format |= GFXFVF_XYZ;
        else if (p == "normal")
            format |= GFXFVF_NORMAL;
        else if (p == "diffuse")
            format |= GFXFVF_DIFFUSE;
        else if (p == "tex1")
            format = (format & ~GFXFVF_TEXCOUNT_MASK) | GFXFVF_TEX1;
        else if (p == "tex2")
            format = (format & ~GFXFVF_TEXCOUNT_MASK) | GFXFVF_TEX2;
        else
            return Fail("unknown vertex component \"" + p + "\"");
    }
    if (!(format & GFXFVF_XYZ))
        return Fail("a vertex format needs xyz");
    return true;
}

bool cTextReader::Statement() {
    const std::string& what = m_words[0];
    EndBlocks(what);
    if (what == "mesh") {
        if (m_words.size() < 2 || m_words.size() > 3)
            return Fail("mesh NAME [FORMAT]");
        uint32_t format = kFormatXyzTex1;
        if (m_words.size() == 3 && !Format(m_words[2], format))
            return false;
        m_builder.BeginMesh(m_words[1], format);
        m_inMesh = true;
        m_hasPart = false;
        return true;
    }
    if (what == "color") {
        uint32_t argb = 0;
        if (m_words.size() != 2 || !Unsigned(m_words[1], argb, 16))
            return Fail("color AARRGGBB");
        m_builder.SetColor(argb);
        return true;
    }
    if (what == "part") {
        if (!NeedMesh())
            return false;
        std::vector<std::string> textures;
        for (size_t i = 1; i < m_words.size(); ++i)
            textures.push_back(m_words[i] == "-" ? std::string() : m_words[i]);
        m_builder.BeginPart(textures);
        m_hasPart = true;
        return true;
    }
    if (what == "address") {
        if (!NeedMesh())
            return false;
        if (!m_hasPart || m_words.size() < 3 || m_words.size() % 2 == 0)
            return Fail("address U V [U V ...] after a part");
        std::vector<cGSceneAddress> addressing;
        for (size_t i = 1; i + 1 < m_words.size(); i += 2) {
            cGSceneAddress a;
            for (int k = 0; k < 2; ++k) {
                const std::string& mode = m_words[i + k];
                if (mode != "wrap" && mode != "clamp")
                    return Fail("addressing is wrap or clamp, not \"" + mode + "\"");
                (k ? a.v : a.u) = mode == "clamp" ? kGSceneAddressClamp : GFXTADDRESS_WRAP;
            }
            addressing.push_back(a);
        }
        m_builder.SetPartAddressing(addressing);
        return true;
    }
    if (what == "quad") {
        if (!NeedMesh())
            return false;
        float v[9] = {0, 0, 0, 0, 0, 0, 0, 1, 1};
        size_t n = m_words.size();
        size_t uvAt = n;
        for (size_t i = 1; i < n; ++i)
            if (m_words[i] == "uv")
                uvAt = i;
        if ((uvAt != 5 && uvAt != 6 && uvAt != n) || (uvAt == n && n != 5 && n != 6) ||
            (uvAt != n && n != uvAt + 5))
            return Fail("quad X0 Y0 X1 Y1 [Z] [uv U0 V0 U1 V1]");
        if (!Floats(1, uvAt - 1, v) || (uvAt != n && !Floats(uvAt + 1, 4, v + 5)))
            return false;
        m_builder.AddQuad(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        return true;
    }
    if (what == "box") {
        float v[6];
        if (!NeedMesh())
            return false;
        if (m_words.size() != 7)
            return Fail("box X0 Y0 Z0 X1 Y1 Z1");
        if (!Floats(1, 6, v))
            return false;
        m_builder.AddBox({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
        return true;
    }
    if (what == "keys") {
        if (!NeedMesh())
            return false;
        std::vector<float> times(m_words.size() - 1);
        if (!times.empty() && !Floats(1, times.size(), times.data()))
            return false;
        m_builder.SetKeyTimes(times);
        return true;
    }
    if (what == "clip") {
        float v[3];
        if (!NeedMesh())
            return false;
        if (m_words.size() < 5 || !Floats(2, 3, v))
            return m_error.empty() ? Fail("clip NAME START END SECONDS [loop] [step]") : false;
        uint32_t flags = 0;
        for (size_t i = 5; i < m_words.size(); ++i) {
            if (m_words[i] == "loop")
                flags |= kGSceneClipLoop;
            else if (m_words[i] == "step")
                flags |= kGSceneClipStep;
            else
                return Fail("clip flags are loop and step, not \"" + m_words[i] + "\"");
        }
        m_builder.AddClip(m_words[1], v[0], v[1], v[2], flags);
        return true;
    }
    if (what == "frames") {
        float d[2];
        uint32_t count = 0, perRow = 0;
        if (!NeedMesh())
            return false;
        if (m_words.size() != 5)
            return Fail("frames DU DV COUNT PER_ROW");
        if (!Floats(1, 2, d) || !Unsigned(m_words[3], count) || !Unsigned(m_words[4], perRow))
            return false;
        m_builder.SetFrameGrid(d[0], d[1], count, perRow);
        return true;
    }
    if (what == "collision")
        return Collision();
    if (what == "motion") {
        if (m_words.size() != 2)
            return Fail("motion NAME");
        m_motion = Motion();
        m_motion.name = m_words[1];
        m_inMotion = true;
        return true;
    }
    if (what == "key")
        return Key();
    if (what == "morph")
        return Morph();
    if (what == "frame")
        return Frame();
    if (what == "node")
        return Node();
    if (what == "bone")
        return Bone();
    if (what == "channel") {
        uint32_t id = 0;
        if (!NeedMesh())
            return false;
        if (m_words.size() != 2 || !Unsigned(m_words[1], id))
            return m_error.empty() ? Fail("channel NODE_ID") : false;
        m_channel = SkinChannel();
        m_channel.nodeId = id;
        m_inChannel = true;
        return true;
    }
    if (what == "pose")
        return Pose();
    return Fail("unknown statement \"" + what + "\"");
}

bool cTextReader::Collision() {
    if (m_words.size() < 3)
        return Fail("collision NAME polygon|triangles|box ...");
    const std::string& name = m_words[1];
    const std::string& kind = m_words[2];
    if (kind == "box") {
        float v[6];
        if (m_words.size() != 9)
            return Fail("collision NAME box X0 Y0 Z0 X1 Y1 Z1");
        if (!Floats(3, 6, v))
            return false;
        m_builder.AddCollisionBox(name, {v[0], v[1], v[2]}, {v[3], v[4], v[5]});
        return true;
    }
    if (kind != "polygon" && kind != "triangles")
        return Fail("a collision is a polygon, triangles or a box");
    size_t end = m_words.size();
    std::vector<uint16_t> indices;
    for (size_t i = 3; i < m_words.size(); ++i)
        if (m_words[i] == "indices") {
            if (kind == "polygon")
                return Fail("a polygon takes no indices");
            end = i;
            for (size_t k = i + 1; k < m_words.size(); ++k) {
                uint32_t index = 0;
                if (!Unsigned(m_words[k], index))
                    return false;
                if (index > 0xFFFF)
                    return Fail("collision index " + m_words[k] + " does not fit 16 bits");
                indices.push_back(static_cast<uint16_t>(index));
            }
            break;
        }
    if ((end - 3) % 3 != 0 || end == 3)
        return Fail("collision corners are X Y Z triples");
    std::vector<cVector3> corners((end - 3) / 3);
    if (!Floats(3, end - 3, &corners[0].x))
        return false;
    m_builder.AddCollision(name, kind == "polygon" ? kGSceneCollisionPolygon : 0, corners, indices);
    return true;
}

bool cTextReader::Key() {
    if (!m_inMotion)
        return Fail("key outside a motion");
    float t = 0.0f;
    if (m_words.size() < 2 || !Number(m_words[1], t))
        return m_error.empty() ? Fail("key T [move X Y Z] [turn X Y Z W] [scale X Y Z] [color R G B A]") : false;
    const size_t k = m_motion.keyTimes.size();
    m_motion.keyTimes.push_back(t);
    return Transforms(2, k, true, m_motion.translations, m_motion.rotations, m_motion.scales, &m_motion.colors);
}

bool cTextReader::Transforms(size_t from, size_t k, bool color, std::vector<cVector3>& moves,
                             std::vector<cQuaternion>& turns, std::vector<cVector3>& scales,
                             std::vector<cVector4>* colors) {
    for (size_t i = from; i < m_words.size();) {
        const std::string& channel = m_words[i];
        const size_t n = channel == "turn" || channel == "color" ? 4 : 3;
        float v[4] = {};
        if (channel != "move" && channel != "turn" && channel != "scale" && (channel != "color" || !color))
            return Fail("unknown key channel \"" + channel + "\"");
        if (!Floats(i + 1, n, v))
            return false;
        auto put = [&](auto& list, auto value) {
            if (list.size() != k)
                return Fail("channel \"" + channel + "\" must be given from the first key on, once per key");
            list.push_back(value);
            return true;
        };
        bool ok = true;
        if (channel == "move")
            ok = put(moves, cVector3(v[0], v[1], v[2]));
        else if (channel == "scale")
            ok = put(scales, cVector3(v[0], v[1], v[2]));
        else if (channel == "turn")
            ok = put(turns, cQuaternion(v[0], v[1], v[2], v[3]));
        else
            ok = put(*colors, cVector4(v[0], v[1], v[2], v[3]));
        if (!ok)
            return false;
        i += n + 1;
    }
    return true;
}

bool cTextReader::Morph() {
    if (!NeedMesh())
        return false;
    static const char* const kNames[] = {"position", "normal", "diffuse", "tex0", "tex1", "tex2",
                                         "tex3",     "tex4",   "tex5",    "tex6", "tex7"};
    for (uint32_t c = 0; m_words.size() == 2 && c <= kGSceneMorphTexCoord7; ++c)
        if (m_words[1] == kNames[c]) {
            m_morphComponent = c;
            m_morphFrames.clear();
            m_inMorph = true;
            return true;
        }
    return Fail("morph position|normal|diffuse|tex0..tex7");
}

bool cTextReader::Frame() {
    if (!m_inMorph)
        return Fail("frame outside a morph channel");
    const size_t n = m_morphComponent >= kGSceneMorphTexCoord0 ? 2 : 3;
    if (m_words.size() < 2 || (m_words.size() - 1) % n != 0)
        return Fail("a frame holds " + std::to_string(n) + " numbers per vertex");
    std::vector<cVector3> values((m_words.size() - 1) / n);
    for (size_t v = 0; v < values.size(); ++v)
        if (!Floats(1 + v * n, n, &values[v].x))
            return false;
    m_morphFrames.push_back(values);
    return true;
}

bool cTextReader::Node() {
    if (!NeedMesh())
        return false;
    TextNode n;
    if (m_words.size() < 3 || !Unsigned(m_words[1], n.node.id) ||
        (m_words[2] != "-" && !Unsigned(m_words[2], n.node.bone)))
        return m_error.empty() ? Fail("node ID BONE|- [parent ID] [move X Y Z] [turn X Y Z W] [scale X Y Z]") : false;
    if (m_words[2] == "-")
        n.node.bone = 0xFFFFFFFFu;
    for (const TextNode& other : m_nodes)
        if (other.node.id == n.node.id)
            return Fail("node " + m_words[1] + " is given twice");
    size_t from = 3;
    if (m_words.size() > 4 && m_words[3] == "parent") {
        if (!Unsigned(m_words[4], n.parent))
            return false;
        bool known = false;
        for (const TextNode& other : m_nodes)
            known = known || other.node.id == n.parent;
        if (!known)
            return Fail("parent " + m_words[4] + " is not an earlier node");
        n.hasParent = true;
        from = 5;
    }
    std::vector<cVector3> moves, scales;
    std::vector<cQuaternion> turns;
    if (!Transforms(from, 0, false, moves, turns, scales, nullptr))
        return false;
    if (!moves.empty())
        n.node.translation = moves[0];
    if (!turns.empty())
        n.node.rotation = turns[0];
    if (!scales.empty())
        n.node.scale = scales[0];
    m_nodes.push_back(n);
    return true;
}

bool cTextReader::Bone() {
    if (!NeedMesh())
        return false;
    if (m_words.size() < 2)
        return Fail("bone NAME [offset M11 .. M44] [weights V W ...]");
    SkinBone bone;
    bone.name = m_words[1];
    size_t i = 2;
    if (i < m_words.size() && m_words[i] == "offset") {
        if (!Floats(i + 1, 16, bone.offset.Data()))
            return false;
        i += 17;
    }
    if (i < m_words.size()) {
        if (m_words[i] != "weights" || (m_words.size() - i - 1) % 2 != 0)
            return Fail("bone weights are \"weights\" then vertex and weight pairs");
        for (size_t k = i + 1; k < m_words.size(); k += 2) {
            cGSceneWeight w;
            if (!Unsigned(m_words[k], w.vertex) || !Number(m_words[k + 1], w.weight))
                return false;
            bone.weights.push_back(w);
        }
    }
    m_bones.push_back(bone);
    return true;
}

bool cTextReader::Pose() {
    if (!m_inChannel)
        return Fail("pose outside a skin channel");
    // Every pose line is one key time: a group it leaves out must be left
    // out of all of them.
    const size_t k = std::max({m_channel.translations.size(), m_channel.rotations.size(), m_channel.scales.size()});
    return Transforms(1, k, false, m_channel.translations, m_channel.rotations, m_channel.scales, nullptr);
}

} // namespace

bool BuildFromText(const std::string& text, cGSceneBuilder& builder, std::string* error) {
    cTextReader reader(builder);
    return reader.Run(text, error);
}

} // namespace gscenefix
