/*
 * Converts a scene's tables to and from their little-endian binary form, checks them, and holds
 * the result for lookups by path. Pack bytes pass through ReadBinary, ReadSceneBinary and
 * ValidateSceneData, while loose text is parsed and compiled; both routes end in SetData, which
 * replaces the held scene. FindNode reaches names through each node's data pointer, which the file
 * does not carry, so records must be linked before a scene is searched. The write and read
 * functions mirror each other byte for byte and must change together with kElementSize.
 */
#include "engine/scene/SceneResource.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/core/XmlDocument.h"

namespace scene_format {

namespace {

// Lowest byte first, whatever the byte order of the machine: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

void PutI32(std::vector<uint8_t>& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

// Stores the bit pattern unchanged, so a value reads back exactly; 1.0f is 0x3F800000 and is
// written as 00 00 80 3F. The memcpy avoids the undefined behaviour of reading a float through an
// integer pointer.
void PutF32(std::vector<uint8_t>& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

void PutZeros(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }

// Overwrites four bytes that must already exist, since nothing here grows the buffer.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

// Reads byte by byte, so p needs no alignment. Each byte is widened before its shift because
// shifting a promoted int by 24 could run into the sign bit.
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

float GetF32(const uint8_t* p) {
    uint32_t bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Must add exactly 72 bytes, the node size in kElementSize: 8 for the link, 32 for the four
// ranges, 16 for the signed indices, 12 for matrix, colour and shader, then 2 flags and 2 bytes of
// padding.
void WriteNode(std::vector<uint8_t>& out, const cSceneNode& n) {
    PutZeros(out, 8); // the run-time link to the scene data
    PutU32(out, n.firstChild);
    PutU32(out, n.endChild);
    PutU32(out, n.firstClip);
    PutU32(out, n.endClip);
    PutU32(out, n.firstProperty);
    PutU32(out, n.endProperty);
    PutU32(out, n.firstMotionKey);
    PutU32(out, n.endMotionKey);
    PutI32(out, n.name);
    PutI32(out, n.type);
    PutI32(out, n.model);
    PutI32(out, n.motion);
    PutU32(out, n.matrix);
    PutU32(out, n.colour);
    PutU32(out, n.shader);
    out.push_back(n.visible);
    out.push_back(n.enabled);
    PutZeros(out, 2);
}

// Takes the fields at the offsets WriteNode gives them and needs 72 readable bytes. The first 8
// are skipped, as a pointer from a file would mean nothing in this process.
cSceneNode ReadNode(const uint8_t* p) {
    cSceneNode n;
    n.firstChild = GetU32(p + 8);
    n.endChild = GetU32(p + 12);
    n.firstClip = GetU32(p + 16);
    n.endClip = GetU32(p + 20);
    n.firstProperty = GetU32(p + 24);
    n.endProperty = GetU32(p + 28);
    n.firstMotionKey = GetU32(p + 32);
    n.endMotionKey = GetU32(p + 36);
    n.name = GetI32(p + 40);
    n.type = GetI32(p + 44);
    n.model = GetI32(p + 48);
    n.motion = GetI32(p + 52);
    n.matrix = GetU32(p + 56);
    n.colour = GetU32(p + 60);
    n.shader = GetU32(p + 64);
    n.visible = p[68];
    n.enabled = p[69];
    return n;
}

// Adds 32 bytes: 8 zeros, the name and three floats in 16, the loop flag, and 7 bytes of padding.
// ReadMotionKey therefore finds the name at 8 and the flag at 24.
void WriteMotionKey(std::vector<uint8_t>& out, const cSceneMotionKey& k) {
    PutZeros(out, 8);
    PutI32(out, k.name);
    PutF32(out, k.first);
    PutF32(out, k.last);
    PutF32(out, k.length);
    out.push_back(k.loop);
    PutZeros(out, 7);
}

cSceneMotionKey ReadMotionKey(const uint8_t* p) {
    cSceneMotionKey k;
    k.name = GetI32(p + 8);
    k.first = GetF32(p + 12);
    k.last = GetF32(p + 16);
    k.length = GetF32(p + 20);
    k.loop = p[24];
    return k;
}

// Sets the reason and returns false, so that a check can report and leave in one statement.
bool Fail(std::string& reason, const std::string& text) {
    reason = text;
    return false;
}

// Ranges are half open, and an empty one may sit at the very end of its table. With a count of 5,
// 3 to 5 and 5 to 5 pass, while 4 to 6 and 4 to 3 fail.
bool RangeInside(uint32_t first, uint32_t end, size_t count) { return first <= end && end <= count; }

} // namespace

void WriteSceneBinary(const cSceneData& data, std::vector<uint8_t>& out) {
    // Drops whatever the buffer held and reserves the header, which can only be filled in once the
    // section positions are known.
    out.assign(kHeaderSize, 0);
    sSection sections[kSectionCount];
    // Call before appending a section's first element; the offset leaves out the header, so the
    // first section starts at 0.
    auto begin = [&](uint32_t s) { sections[s].offset = static_cast<uint32_t>(out.size() - kHeaderSize); };

    begin(kCharacters);
    out.insert(out.end(), data.characters.begin(), data.characters.end());
    sections[kCharacters].count = static_cast<uint32_t>(data.characters.size());

    // No padding goes between sections: after 10 characters this one starts at offset 10, so
    // readers cannot count on alignment.
    begin(kStringOffsets);
    for (uint32_t offset : data.stringOffsets)
        PutU32(out, offset);
    sections[kStringOffsets].count = static_cast<uint32_t>(data.stringOffsets.size());

    begin(kNodes);
    for (const cSceneNode& node : data.nodes)
        WriteNode(out, node);
    sections[kNodes].count = static_cast<uint32_t>(data.nodes.size());

    begin(kMatrices);
    for (const cMatrix& m : data.matrices)
        for (int i = 0; i < 16; ++i)
            PutF32(out, m.Data()[i]);
    sections[kMatrices].count = static_cast<uint32_t>(data.matrices.size());

    begin(kColours);
    for (const cSceneColour& c : data.colours) {
        PutF32(out, c.r);
        PutF32(out, c.g);
        PutF32(out, c.b);
        PutF32(out, c.a);
    }
    sections[kColours].count = static_cast<uint32_t>(data.colours.size());

    begin(kClips);
    for (const cSceneClip& clip : data.clips) {
        PutI32(out, clip.name);
        PutF32(out, clip.seconds);
    }
    sections[kClips].count = static_cast<uint32_t>(data.clips.size());

    begin(kProperties);
    for (const cSceneProperty& p : data.properties) {
        PutI32(out, p.name);
        PutI32(out, p.value);
    }
    sections[kProperties].count = static_cast<uint32_t>(data.properties.size());

    begin(kMotionKeys);
    for (const cSceneMotionKey& key : data.motionKeys)
        WriteMotionKey(out, key);
    sections[kMotionKeys].count = static_cast<uint32_t>(data.motionKeys.size());

    // Each pair takes 8 bytes, so section 2 has its offset at byte 16 and its count at byte 20.
    for (uint32_t s = 0; s < kSectionCount; ++s) {
        SetU32(out, s * 8, sections[s].offset);
        SetU32(out, s * 8 + 4, sections[s].count);
    }
}

bool ValidateSceneData(const cSceneData& data, std::string& reason) {
    const size_t characters = data.characters.size();
    // With a terminator as the last byte, a string that starts inside the table also ends inside
    // it.
    if (characters > 0 && data.characters.back() != '\0')
        return Fail(reason, "the string table does not end with a terminator");
    for (size_t i = 0; i < data.stringOffsets.size(); ++i)
        if (data.stringOffsets[i] >= characters)
            return Fail(reason, "string " + std::to_string(i) + " starts outside the string table");

    const size_t nodeCount = data.nodes.size();
    // Which node lists each node as a child: a node below two parents would
    // be built once per parent, and a chain of such sharing grows without
    // bound.
    std::vector<uint32_t> parent(nodeCount, UINT32_MAX);
    // Levels below the root, which is 0. One forward pass is enough because children come after
    // their parent, so a node's depth is settled before its own children are visited.
    std::vector<int> depth(nodeCount, 0);
    for (size_t i = 0; i < nodeCount; ++i) {
        const cSceneNode& n = data.nodes[i];
        const std::string at = "node " + std::to_string(i);
        if (!RangeInside(n.firstChild, n.endChild, nodeCount))
            return Fail(reason, at + ": children outside the node table");
        // Children must have higher indices than their parent, which rules out cycles and keeps
        // node 0 from being a child. An empty range may lie anywhere inside the table.
        if (n.firstChild < n.endChild && n.firstChild <= i)
            return Fail(reason, at + ": children before their parent");
        if (!RangeInside(n.firstClip, n.endClip, data.clips.size()))
            return Fail(reason, at + ": clips outside their table");
        if (!RangeInside(n.firstProperty, n.endProperty, data.properties.size()))
            return Fail(reason, at + ": properties outside their table");
        if (!RangeInside(n.firstMotionKey, n.endMotionKey, data.motionKeys.size()))
            return Fail(reason, at + ": motion keys outside their table");
        if (n.matrix >= data.matrices.size())
            return Fail(reason, at + ": matrix index outside its table");
        if (n.colour >= data.colours.size())
            return Fail(reason, at + ": colour index outside its table");
        // Any parent has a lower index, so by now node i has either been claimed or never will be.
        // Its own ranges and indices were still checked above.
        if (i > 0 && parent[i] == UINT32_MAX)
            continue; // unreachable from the root: never built, nothing to check below it
        for (uint32_t c = n.firstChild; c < n.endChild; ++c) {
            // If node 0 lists 1 to 3 and node 1 lists 2 to 4, node 2 is already claimed by node 0
            // when node 1 is visited, and the scene is refused.
            if (parent[c] != UINT32_MAX)
                return Fail(reason, "node " + std::to_string(c) + " is the child of two nodes");
            parent[c] = static_cast<uint32_t>(i);
            depth[c] = depth[i] + 1;
            // A depth of 256 still passes; 257 is refused.
            if (depth[c] > kMaxDepth)
                return Fail(reason, "nodes nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
    }
    return true;
}

bool ReadSceneBinary(const uint8_t* bytes, size_t size, cSceneData& out, std::string& reason) {
    // Cleared first and filled only at the end from a local copy, so a failure at any point leaves
    // the caller with an empty scene.
    out = cSceneData();
    if (size < kHeaderSize)
        return Fail(reason, "shorter than its header");
    const size_t body = size - kHeaderSize;
    const uint8_t* base = bytes + kHeaderSize;
    sSection sections[kSectionCount];
    for (uint32_t s = 0; s < kSectionCount; ++s) {
        sections[s].offset = GetU32(bytes + s * 8);
        sections[s].count = GetU32(bytes + s * 8 + 4);
        if (sections[s].count == 0)
            continue; // an empty section is never read, wherever it points
        // Multiplied in 64 bits: 0x08000000 motion keys of 32 bytes would wrap to 0 in 32 bits and
        // pass as an empty section.
        const uint64_t length = static_cast<uint64_t>(sections[s].count) * kElementSize[s];
        // The offset is compared first, so that the subtraction cannot wrap below zero.
        if (sections[s].offset > body || length > body - sections[s].offset)
            return Fail(reason, "section " + std::to_string(s) + " lies outside the file");
    }
    // Address of element i in section s. The loop above proved the bytes present for any i below
    // the section's count.
    auto at = [&](uint32_t s, uint32_t i) { return base + sections[s].offset + static_cast<size_t>(i) * kElementSize[s]; };

    cSceneData data;
    data.characters.assign(at(kCharacters, 0), at(kCharacters, 0) + sections[kCharacters].count);
    data.stringOffsets.resize(sections[kStringOffsets].count);
    for (uint32_t i = 0; i < sections[kStringOffsets].count; ++i)
        data.stringOffsets[i] = GetU32(at(kStringOffsets, i));
    data.nodes.resize(sections[kNodes].count);
    for (uint32_t i = 0; i < sections[kNodes].count; ++i)
        data.nodes[i] = ReadNode(at(kNodes, i));
    data.matrices.resize(sections[kMatrices].count);
    for (uint32_t i = 0; i < sections[kMatrices].count; ++i)
        for (int k = 0; k < 16; ++k)
            data.matrices[i].Data()[k] = GetF32(at(kMatrices, i) + 4 * k);
    data.colours.resize(sections[kColours].count);
    for (uint32_t i = 0; i < sections[kColours].count; ++i) {
        const uint8_t* p = at(kColours, i);
        data.colours[i] = {GetF32(p), GetF32(p + 4), GetF32(p + 8), GetF32(p + 12)};
    }
    data.clips.resize(sections[kClips].count);
    for (uint32_t i = 0; i < sections[kClips].count; ++i)
        data.clips[i] = {GetI32(at(kClips, i)), GetF32(at(kClips, i) + 4)};
    data.properties.resize(sections[kProperties].count);
    for (uint32_t i = 0; i < sections[kProperties].count; ++i)
        data.properties[i] = {GetI32(at(kProperties, i)), GetI32(at(kProperties, i) + 4)};
    data.motionKeys.resize(sections[kMotionKeys].count);
    for (uint32_t i = 0; i < sections[kMotionKeys].count; ++i)
        data.motionKeys[i] = ReadMotionKey(at(kMotionKeys, i));

    // Sections that lie inside the file can still hold bad indices, so the tables are checked
    // before they are handed out.
    if (!ValidateSceneData(data, reason))
        return false;
    out = std::move(data);
    return true;
}

} // namespace scene_format

// The resource.

cSceneResource::~cSceneResource() = default;

// Null is allowed and drops the scene. The old data is freed here, so node pointers obtained
// earlier must not be used afterwards.
void cSceneResource::SetData(std::unique_ptr<cSceneData> data) {
    if (data)
        data->LinkRecords();
    m_data = std::move(data);
}

std::unique_ptr<cSceneData> cSceneResource::ReadBinary(cStream& stream) {
    // From the current position on: a scene may follow other records.
    const uint32_t position = stream.GetPosition();
    const uint32_t size = stream.GetSize();
    // A position at or past the end gives an empty buffer instead of a wrapped, huge size.
    std::vector<uint8_t> bytes(size > position ? size - position : 0);
    uint32_t done = 0;
    // A read may deliver less than was asked for, so reading goes on until the buffer is full or
    // nothing more comes.
    while (done < bytes.size()) {
        const uint32_t n = stream.Read(bytes.data() + done, static_cast<uint32_t>(bytes.size()) - done);
        if (n == 0)
            break;
        done += n;
    }
    // Cut to the bytes that arrived, so a short read is judged by its real length and not padded
    // with zeros.
    bytes.resize(done);
    auto data = std::make_unique<cSceneData>();
    std::string reason;
    // On failure the data stays empty but not null, which lets Load look at its nodes without a
    // null check.
    if (!scene_format::ReadSceneBinary(bytes.data(), bytes.size(), *data, reason))
        LOG_ERR("Scene: a binary scene of %u bytes is damaged (%s); the scene is left empty",
                static_cast<unsigned>(bytes.size()), reason.c_str());
    data->LinkRecords();
    return data;
}

bool cSceneResource::Load() {
    cMemoryStream bytes;
    // A failed read also drops a scene loaded before, so no stale tables stay behind.
    if (!GetSource().ReadTo(bytes)) {
        m_data.reset();
        return false;
    }
    if (GetSource().GetPath().empty()) {
        SetData(ReadBinary(bytes));
        // A scene without nodes is logged, but the load still counts as a success; GetData then
        // gives empty tables, not null.
        if (m_data->nodes.empty())
            LOG_ERR("Scene \"%s\": no scene in the pack entry", GetName().c_str());
    } else {
        // A document that does not parse compiles as an empty scene text,
        // which still gives the root node (the reader logs why).
        cXmlDocument document;
        document.Load(bytes);
        LoadFromXml(document.GetRoot());
    }
    return true;
}

bool cSceneResource::Unload() {
    // A scene with neither a path nor a stream behind it is kept in memory, and the call still
    // returns true.
    if (!GetSource().GetPath().empty() || GetSource().GetStream())
        m_data.reset();
    return true;
}

void cSceneResource::Save(cStream& stream) {
    if (!m_data) {
        cResource::Save(stream);
        return;
    }
    std::vector<uint8_t> bytes;
    scene_format::WriteSceneBinary(*m_data, bytes);
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void cSceneResource::LoadFromXml(const cXmlNode& element) { SetData(CompileScene(element, GetName())); }

const cSceneNode* cSceneResource::GetRoot() const { return m_data ? m_data->GetRoot() : nullptr; }

// Matches one name per call and recurses with the rest: below a start node, "a/b/c" looks for a
// child "a", then searches that child for "b/c".
const cSceneNode* cSceneResource::FindNode(const std::string& path, const cSceneNode* start) const {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    if (!start) {
        const cSceneNode* root = GetRoot();
        if (!root || root->data->GetString(root->name) != head)
            return nullptr;
        return FindNode(slash == std::string::npos ? std::string() : path.substr(slash + 1), root);
    }
    const cSceneData* data = start->data;
    if (!data)
        return nullptr;
    // SetData does not validate, so the range is cut to the node table here before it is walked.
    const uint32_t end = std::min<uint32_t>(start->endChild, static_cast<uint32_t>(data->nodes.size()));
    for (uint32_t i = start->firstChild; i < end; ++i) {
        const cSceneNode& child = data->nodes[i];
        if (data->GetString(child.name) != head)
            continue;
        // The first child with a matching name decides. If two children are called "a" and only
        // the second has a "b", "a/b" gives null.
        return slash == std::string::npos ? &child : FindNode(path.substr(slash + 1), &child);
    }
    return nullptr;
}

void RegisterSceneResource() {
    cResourceManager::Instance()->RegisterType<cSceneResource>({cSceneResource::kExtension});
}
