/*
 * Flattens a tree of XML elements into tables of nodes, strings, matrices, colours, clips,
 * properties and motion keys that refer to each other by index. Compile empties the tables and
 * seeds the root, then CompileNode walks down the tree, reserving a block for all children of a
 * node before it descends into the first. The Add functions share equal entries and only ever
 * append, so an index stays valid once given out. The finished tables are copied to scene data,
 * and CompileScene also passes them through the binary form before returning them.
 */
#include "engine/scene/SceneBuilder.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/PropertyBinders.h"
#include "engine/scene/SceneResource.h"
#include "engine/core/StringUtils.h"
#include "engine/core/XmlNode.h"

namespace {

// Case matters: "True", "yes" and an empty text all count as false.
bool IsTrueText(const std::string& text) { return text == "1" || text == "true"; }

// A channel as it counts for sharing: times 255, truncated toward zero. NaN
// stays NaN and so never shares.
float ChannelKey(float channel) { return std::trunc(channel * 255.0f); }

} // namespace

int ParseShaderRequirement(const std::string& text) {
    if (text == "must_be")
        return cSceneNode::kShaderMustBe;
    if (text == "must_not_be")
        return cSceneNode::kShaderMustNotBe;
    return cSceneNode::kShaderAny;
}

int32_t cSceneBuilder::AddString(const std::string& text) {
    if (text.empty())
        return cSceneNode::kNone;
    // A linear search, so each new text costs a comparison with the whole table. The position
    // found is the index that nodes, clips, properties and keys store.
    for (size_t i = 0; i < m_strings.size(); ++i)
        if (m_strings[i] == text)
            return static_cast<int32_t>(i);
    m_strings.push_back(text);
    return static_cast<int32_t>(m_strings.size() - 1);
}

uint32_t cSceneBuilder::AddMatrix(const cMatrix& matrix) {
    // Compares bytes, not numbers: 0.0 and -0.0 give separate entries.
    for (size_t i = 0; i < m_matrices.size(); ++i)
        if (std::memcmp(m_matrices[i].Data(), matrix.Data(), 16 * sizeof(float)) == 0)
            return static_cast<uint32_t>(i);
    m_matrices.push_back(matrix);
    return static_cast<uint32_t>(m_matrices.size() - 1);
}

uint32_t cSceneBuilder::AddColour(const cSceneColour& colour) {
    for (size_t i = 0; i < m_colours.size(); ++i) {
        const cSceneColour& c = m_colours[i];
        // For example 0.5 gives 127.5 and 0.499 gives 127.245, both cut to 127, so they share;
        // 0.51 gives 130 and does not. The entry keeps the exact values of the colour added first.
        if (ChannelKey(c.a) == ChannelKey(colour.a) && ChannelKey(c.r) == ChannelKey(colour.r) &&
            ChannelKey(c.g) == ChannelKey(colour.g) && ChannelKey(c.b) == ChannelKey(colour.b))
            return static_cast<uint32_t>(i);
    }
    m_colours.push_back(colour);
    return static_cast<uint32_t>(m_colours.size() - 1);
}

void cSceneBuilder::ReadMotionKey(const cXmlNode& element, cSceneMotionKey& key) {
    std::string text;
    GetXmlAttribute(text, &element, "name", "");
    key.name = AddString(text);
    GetXmlAttribute(text, &element, "first", "");
    key.first = cXmlNode::ParseFloat(text);
    GetXmlAttribute(text, &element, "last", "");
    key.last = cXmlNode::ParseFloat(text);
    GetXmlAttribute(text, &element, "length", "");
    key.length = cXmlNode::ParseFloat(text);
    GetXmlAttribute(text, &element, "loop", "");
    // Without a "loop" attribute the text is empty, and the key does not loop.
    key.loop = IsTrueText(text) ? 1 : 0;
}

void cSceneBuilder::ReadNodeAttributes(const cXmlNode& element, cSceneNode& node) {
    // The run of properties is what is appended between here and the end of the loop. It stays
    // unbroken because a node's attributes are read in full before any child is compiled.
    node.firstProperty = static_cast<uint32_t>(m_properties.size());
    for (const cXmlNode* a = element.GetFirstAttribute(); a; a = a->GetNext()) {
        const std::string& key = a->m_name;
        const std::string& value = a->m_value;
        if (key == "name") {
            node.name = AddString(value);
        } else if (key == "shader_req") {
            node.shader = static_cast<uint32_t>(ParseShaderRequirement(value));
        } else if (key == "local") {
            // Twelve numbers: rows 1 to 4, columns 1 to 3. Whatever a short
            // text leaves out keeps the identity's value.
            float v[12];
            // Number i goes to row i / 3, column i % 3, so the tenth number (i = 9) lands at row
            // 3, column 0, counted from zero. The fourth column is never written.
            const int n = ScanFloats(value, v, 12);
            cMatrix m;
            for (int i = 0; i < n; ++i)
                m.At(i / 3, i % 3) = v[i];
            node.matrix = AddMatrix(m);
        } else if (key == "model") {
            node.model = AddString(value);
        } else if (key == "motion") {
            // Lowered before it is added, so motion names differing only in case share one string.
            node.motion = AddString(ToLower(value));
        } else if (key == "enable") {
            node.enabled = IsTrueText(value) ? 1 : 0;
        } else if (key == "visible") {
            node.visible = IsTrueText(value) ? 1 : 0;
        } else if (key == "color") {
            // Alpha comes first in the text, and channels left out stay 1: "0.5 1 0" gives alpha
            // 0.5, red 1, green 0, blue 1.
            float argb[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            ScanFloats(value, argb, 4);
            cSceneColour c;
            c.a = argb[0];
            c.r = argb[1];
            c.g = argb[2];
            c.b = argb[3];
            node.colour = AddColour(c);
        } else {
            // Any attribute not recognised above is kept as a name and value pair. An empty value
            // is stored as kNone.
            cSceneProperty p;
            p.name = AddString(key);
            p.value = AddString(value);
            m_properties.push_back(p);
        }
    }
    node.endProperty = static_cast<uint32_t>(m_properties.size());
}

// Works in two passes over the child elements. The first appends clips and keys and counts the
// nodes; the second fills the block of nodes reserved in between. With only the root in the table
// and three children, firstChild is 1 and endChild 4, and the first child's own children start at
// 4, so siblings stay next to each other.
void cSceneBuilder::CompileNode(const cXmlNode& element, uint32_t nodeIndex, int depth) {
    const uint32_t firstChild = static_cast<uint32_t>(m_nodes.size());
    m_nodes[nodeIndex].firstChild = firstChild;
    m_nodes[nodeIndex].firstClip = static_cast<uint32_t>(m_clips.size());
    m_nodes[nodeIndex].firstMotionKey = static_cast<uint32_t>(m_motionKeys.size());

    uint32_t childCount = 0;
    std::string text;
    for (const cXmlNode* e = element.GetFirstChild(); e; e = e->GetNext()) {
        if (e->m_name == "add_motion") {
            m_motionKeys.emplace_back();
            cSceneMotionKey key;
            ReadMotionKey(*e, key);
            m_motionKeys.back() = key;
        } else if (e->m_name == "animation") {
            cSceneClip clip;
            GetXmlAttribute(text, e, "name", "");
            clip.name = AddString(text);
            // The clip's length in seconds is read from the attribute named "speed", with 1 as the
            // default.
            GetXmlAttribute(text, e, "speed", "1.0");
            clip.seconds = cXmlNode::ParseFloat(text);
            m_clips.push_back(clip);
        } else {
            ++childCount;
        }
    }
    // Objects are built from the nodes recursively: a tree deeper than that
    // is cut here rather than refused when it is read back.
    if (childCount > 0 && depth + 1 > scene_format::kMaxDepth) {
        LOG_ERR("Scene: elements nested deeper than %d levels are left out", scene_format::kMaxDepth);
        // Only the child nodes are dropped; the clips and keys already gathered for this element
        // stay.
        childCount = 0;
    }

    // This reference is good only until the resize below, which may move the table, so every end
    // index is written before it.
    cSceneNode& node = m_nodes[nodeIndex];
    node.endClip = static_cast<uint32_t>(m_clips.size());
    node.endMotionKey = static_cast<uint32_t>(m_motionKeys.size());
    node.endChild = firstChild + childCount;
    m_nodes.resize(m_nodes.size() + childCount);
    if (childCount == 0)
        return;

    uint32_t k = 0;
    for (const cXmlNode* e = element.GetFirstChild(); e; e = e->GetNext()) {
        // This must skip the same tags the first pass did not count, or k would run beyond the
        // reserved block.
        if (e->m_name == "add_motion" || e->m_name == "animation")
            continue;
        const uint32_t index = firstChild + k++;
        cSceneNode child;
        child.type = AddString(e->m_name);
        child.matrix = AddMatrix(cMatrix());
        child.visible = 1;
        child.enabled = 1;
        child.model = cSceneNode::kNone;
        child.motion = cSceneNode::kNone;
        child.shader = cSceneNode::kShaderAny;
        // Colour 0 is the default colour, which Compile adds before any other.
        child.colour = 0;
        if (child.type == cSceneNode::kNone)
            child.type = AddString("object");
        // Runs after the defaults are set, so that attributes override them.
        ReadNodeAttributes(*e, child);
        // Stored before the descent: CompileNode writes the child's run indices straight into the
        // table, and a later copy would wipe them out.
        m_nodes[index] = child;
        CompileNode(*e, index, depth + 1);
    }
}

void cSceneBuilder::Compile(const cXmlNode& element, const std::string& rootName) {
    *this = cSceneBuilder();
    // The root gets its name from the caller and fixed defaults for the rest; the outermost
    // element's attributes are not read, only its children.
    cSceneNode root;
    m_nodes.push_back(root);
    m_nodes[0].name = AddString(rootName);
    m_nodes[0].type = AddString("object");
    m_nodes[0].model = cSceneNode::kNone;
    m_nodes[0].motion = cSceneNode::kNone;
    m_nodes[0].matrix = AddMatrix(cMatrix());
    // Has to be the first colour added, since CompileNode gives index 0 to nodes without a colour.
    m_nodes[0].colour = AddColour(cSceneColour());
    m_nodes[0].visible = 1;
    m_nodes[0].enabled = 1;
    m_nodes[0].shader = cSceneNode::kShaderAny;
    CompileNode(element, 0);
}

void cSceneBuilder::ToSceneData(cSceneData& out) const {
    out = cSceneData();
    // Added in table order and already free of duplicates and empty texts, so the string indices
    // held by the records keep their meaning.
    for (const std::string& s : m_strings)
        out.AddString(s);
    out.nodes = m_nodes;
    out.matrices = m_matrices;
    out.colours = m_colours;
    out.clips = m_clips;
    out.properties = m_properties;
    out.motionKeys = m_motionKeys;
    // The pointers are cleared in the copies only; the builder's own tables are untouched.
    for (cSceneNode& n : out.nodes)
        n.data = nullptr;
    for (cSceneMotionKey& k : out.motionKeys)
        k.data = nullptr;
}

void CompileSceneBinary(const cXmlNode& element, const std::string& rootName, std::vector<uint8_t>& out) {
    cSceneBuilder builder;
    builder.Compile(element, rootName);
    cSceneData data;
    builder.ToSceneData(data);
    scene_format::WriteSceneBinary(data, out);
}

std::unique_ptr<cSceneData> CompileScene(const cXmlNode& element, const std::string& rootName) {
    std::vector<uint8_t> bytes;
    CompileSceneBinary(element, rootName, bytes);
    auto data = std::make_unique<cSceneData>();
    std::string reason;
    if (!scene_format::ReadSceneBinary(bytes.data(), bytes.size(), *data, reason))
        LOG_ERR("Scene \"%s\": the compiled scene does not read back (%s)", rootName.c_str(), reason.c_str());
    // Linking works on the data just read back, not on the builder's tables, which are gone by
    // now.
    data->LinkRecords();
    return data;
}
