/*
 * Loads a binary scene from memory into typed tables, verifies that its cross-references hold, and
 * writes it back to a stream. Read takes the header's offset and count pairs, copies two regions
 * of tables, then slices off the vertex and index data that follow them. It finishes by running
 * the checker, which also fills in the derived vertex layout of the buffers. Write lays the same
 * parts out in the same order. The two layout functions at the end tell both reading and checking
 * how large a vertex is and where its components lie.
 */
#include "engine/mesh/GSceneFile.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gfx/GfxFormat.h"
#include "engine/core/Stream.h"

static_assert(std::endian::native == std::endian::little, "gscene tables are copied as little-endian records");

namespace {

// The typed array of a table, as raw bytes.
struct TableBytes {
    // Points into a vector owned elsewhere, so that vector must stay alive and unchanged until the
    // bytes have been written.
    const void* data;
    uint64_t bytes;
};

template <class T>
void Resize(std::vector<T>& v, uint32_t count) {
    // Deducing T here lets one generic lambda size vectors of different record types; the caller
    // then overwrites the blank records.
    v.assign(count, T());
}

template <class T>
TableBytes BytesOf(const std::vector<T>& v) {
    // The length comes from sizeof(T), while Write advances its offsets by kGSceneElementSize; the
    // two must agree for each table or the written offsets drift from the data.
    return {v.data(), uint64_t(v.size()) * sizeof(T)};
}

// Runs f(table, vector) for tables 0 to 22 in table order.
template <class Tables, class F>
void ForEachTable(Tables& t, F&& f) {
    // The order is part of the file layout: Write places tables in the order of these calls, and
    // Read takes the end of the last non-empty one as the start of the next region. A const Tables
    // hands f const vectors.
    f(kGSceneStringPool, t.stringPool);
    f(kGSceneStringTable, t.stringTable);
    f(kGSceneTextureNames, t.textureNames);
    f(kGSceneMeshes, t.meshes);
    f(kGSceneMotions, t.motions);
    f(kGSceneCollisions, t.collisions);
    f(kGSceneCollisionIndices, t.collisionIndices);
    f(kGSceneKeyTimes, t.keyTimes);
    f(kGSceneParts, t.parts);
    f(kGSceneAddressing, t.addressing);
    f(kGSceneFloat2s, t.float2s);
    f(kGSceneFloat3s, t.float3s);
    f(kGSceneFloat4s, t.float4s);
    f(kGSceneClips, t.clips);
    f(kGSceneFrameGrids, t.frameGrids);
    f(kGSceneMorphs, t.morphs);
    f(kGSceneSkins, t.skins);
    f(kGSceneMorphKeys, t.morphKeys);
    f(kGSceneMorphChannels, t.morphChannels);
    f(kGSceneSkinChannels, t.skinChannels);
    f(kGSceneNodes, t.nodes);
    f(kGSceneBones, t.bones);
    f(kGSceneWeights, t.weights);
}

// Copies the four bytes because p need not be aligned for a 32-bit load.
uint32_t ReadWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool IsTerminator(const GfxVertexElement& e) { return e.stream == 0xFF && e.type == GFXDECLTYPE_UNUSED; }

// Checks of a file against itself. The first failure is kept as the error.
class cChecker {
public:
    cChecker(cGSceneFile& file) : m_file(file), m_t(file.tables) {}

    bool Run();
    const std::string& Error() const { return m_error; }

    // Returns false so that a check can report and leave in one statement. The format is argument
    // 2 in the attribute because the hidden this pointer is argument 1. Text beyond 255 characters
    // is cut off.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (m_error.empty()) {
            char text[256];
            va_list args;
            va_start(args, format);
            std::vsnprintf(text, sizeof(text), format, args);
            va_end(args);
            m_error = text;
        }
        return false;
    }

private:
    // Ranges are half open, so end may equal count. In a table of 5 entries, 3..5 and the empty
    // 5..5 pass, while 4..6 and 3..2 fail. The owner is the index of the record holding the range
    // and serves only the message.
    bool Range(const cGSceneRange& r, uint32_t count, const char* what, uint32_t owner, const char* target) {
        if (r.first <= r.end && r.end <= count)
            return true;
        return Fail("%s %u: range %u..%u outside %s (%u entries)", what, owner, r.first, r.end, target, count);
    }
    // A name is an index into the string table, not an offset into the pool; CheckStrings verifies
    // the offsets behind it.
    bool Name(uint32_t name, const char* what, uint32_t owner) {
        if (name < m_t.stringTable.size())
            return true;
        return Fail("%s %u: name %u outside the string table (%zu entries)", what, owner, name,
                    m_t.stringTable.size());
    }

    bool CheckStrings();
    bool CheckVertexBuffers();
    bool CheckParts();
    bool CheckMesh(uint32_t index);
    bool CheckIndexValues(const std::vector<uint16_t>& indices, uint64_t first, uint64_t count,
                          uint32_t vertexCount, uint32_t mesh, const char* what);
    bool CheckMorph(uint32_t index, const cGSceneMeshRecord& mesh, const cGSceneVertexData& vb);
    bool CheckSkin(uint32_t index, const cGSceneMeshRecord& mesh, const cGSceneVertexData& vb);
    bool CheckMotions();
    bool CheckCollisions();
    bool CheckAnimationTables();

    // Not const, because CheckVertexBuffers stores each buffer's elements and vertex size in the
    // file while checking it.
    cGSceneFile& m_file;
    const cGSceneTables& m_t;
    std::string m_error;
};

// The mesh pass must come last. It follows ranges in parts, skins, bones and nodes without testing
// them again, and it uses the vertex elements that CheckVertexBuffers fills in.
bool cChecker::Run() {
    if (!CheckStrings() || !CheckVertexBuffers() || !CheckParts() || !CheckMotions() || !CheckCollisions() ||
        !CheckAnimationTables())
        return false;
    for (uint32_t i = 0; i < m_t.meshes.size(); ++i)
        if (!CheckMesh(i))
            return false;
    return true;
}

bool cChecker::CheckStrings() {
    const size_t pool = m_t.stringPool.size();
    for (uint32_t i = 0; i < m_t.stringTable.size(); ++i) {
        const uint32_t offset = m_t.stringTable[i];
        // The offset is tested first so that pool - offset cannot wrap. In a five-byte pool
        // holding "ab", a zero and "cd", offset 1 finds its terminator at byte 2, but offset 3 has
        // none left and fails.
        if (offset >= pool || !std::memchr(m_t.stringPool.data() + offset, 0, pool - offset))
            return Fail("string %u: offset %u holds no terminated string in the pool (%zu bytes)", i, offset, pool);
    }
    for (uint32_t i = 0; i < m_t.textureNames.size(); ++i)
        if (!Name(m_t.textureNames[i], "texture name", i))
            return false;
    return true;
}

// Besides checking, this gives each buffer its own slice of the declaration table and its vertex
// size, which the morph and skin checks read later.
bool cChecker::CheckVertexBuffers() {
    const uint32_t declCount = static_cast<uint32_t>(m_file.declaration.size());
    for (uint32_t i = 0; i < m_file.vertexBuffers.size(); ++i) {
        cGSceneVertexData& vb = m_file.vertexBuffers[i];
        const cGSceneVertexBuffer& r = vb.record;
        // Must precede the slice below, whose iterators would otherwise leave the declaration
        // table.
        if (!(r.firstElement <= r.endElement && r.endElement <= declCount))
            return Fail("vertex buffer %u: elements %u..%u outside the declaration table (%u entries)", i,
                        r.firstElement, r.endElement, declCount);
        vb.elements.assign(m_file.declaration.begin() + r.firstElement, m_file.declaration.begin() + r.endElement);
        if (r.format == kGSceneDeclarationFormat) {
            if (vb.elements.empty() || !IsTerminator(vb.elements.back()))
                return Fail("vertex buffer %u: declaration does not end with its terminator", i);
            // Stops before the closing terminator. Only the two types that GSceneVertexSize adds
            // up are accepted; another type would take up room in the vertex but count as zero
            // bytes.
            for (size_t e = 0; e + 1 < vb.elements.size(); ++e) {
                const GfxVertexElement& el = vb.elements[e];
                if (IsTerminator(el) || el.stream != 0 ||
                    (el.type != GFXDECLTYPE_FLOAT2 && el.type != GFXDECLTYPE_FLOAT3))
                    return Fail("vertex buffer %u: element %zu is not a stream-0 FLOAT2 or FLOAT3", i, e);
            }
        }
        vb.vertexSize = GSceneVertexSize(r.format, vb.elements.data(), static_cast<uint32_t>(vb.elements.size()));
        // Also catches a declaration made of nothing but its terminator, whose size adds up to
        // zero.
        if (vb.vertexSize == 0)
            return Fail("vertex buffer %u: format 0x%X has no vertex size", i, r.format);
        // The vertex size is the sum of the elements, so they must follow each
        // other in order for the layout to match it.
        if (r.format == kGSceneDeclarationFormat) {
            // For FLOAT3, FLOAT3, FLOAT2 the offsets must be 0, 12 and 24, which matches a vertex
            // size of 32; a gap or overlap fails at the first element out of place.
            uint32_t at = 0;
            for (size_t e = 0; e + 1 < vb.elements.size(); ++e) {
                const GfxVertexElement& el = vb.elements[e];
                if (el.offset != at)
                    return Fail("vertex buffer %u: element %zu at byte %u, not at byte %u", i, e, el.offset, at);
                at += GfxDeclTypeSize(el.type);
            }
        }
        // Multiplied in 64 bits so that a large vertex count cannot wrap round to a matching size.
        if (uint64_t(r.vertexCount) * vb.vertexSize != vb.bytes.size())
            return Fail("vertex buffer %u: %zu bytes for %u vertices of %u bytes", i, vb.bytes.size(), r.vertexCount,
                        vb.vertexSize);
    }
    return true;
}

// Only the table ranges are checked here. A part's index span depends on the index buffer of the
// mesh that uses it, so CheckMesh checks that.
bool cChecker::CheckParts() {
    for (uint32_t i = 0; i < m_t.parts.size(); ++i) {
        const cGScenePart& p = m_t.parts[i];
        if (!Range(p.addressing, m_t.GetCount(kGSceneAddressing), "part", i, "table 9") ||
            !Range(p.textures, m_t.GetCount(kGSceneTextureNames), "part", i, "table 2"))
            return false;
    }
    return true;
}

// Index values count from the mesh's own first vertex, not from the start of the vertex buffer: a
// mesh owning vertices 100..150 may use the values 0 to 49.
bool cChecker::CheckIndexValues(const std::vector<uint16_t>& indices, uint64_t first, uint64_t count,
                                uint32_t vertexCount, uint32_t mesh, const char* what) {
    // Both terms are 64-bit and come from 32-bit fields, so the sum cannot wrap.
    if (first + count > indices.size())
        return Fail("mesh %u: %s indices %llu..%llu outside its index buffer (%zu indices)", mesh, what,
                    (unsigned long long)first, (unsigned long long)(first + count), indices.size());
    for (uint64_t k = first; k < first + count; ++k)
        if (indices[k] >= vertexCount)
            return Fail("mesh %u: %s index %u at %llu is not below its %u vertices", mesh, what, indices[k],
                        (unsigned long long)k, vertexCount);
    return true;
}

bool cChecker::CheckMesh(uint32_t index) {
    const cGSceneMeshRecord& m = m_t.meshes[index];
    if (!Name(m.name, "mesh", index) || !Range(m.parts, m_t.GetCount(kGSceneParts), "mesh", index, "table 8") ||
        !Range(m.clips, m_t.GetCount(kGSceneClips), "mesh", index, "table 13") ||
        !Range(m.keyTimes, m_t.GetCount(kGSceneKeyTimes), "mesh", index, "table 7"))
        return false;

    // These two kinds have their vertex layout examined below, so they need a valid vertex buffer
    // even when the mesh has no parts and no vertices. Frame grids do not.
    const bool animated = m.animKind == kGSceneAnimMorph || m.animKind == kGSceneAnimSkin;
    const bool needsVertices = !m.parts.IsEmpty() || !m.vertices.IsEmpty() || animated;
    const bool needsIndices = !m.parts.IsEmpty() || !m.indices.IsEmpty();
    const cGSceneVertexData* vb = nullptr;
    // The buffer number is tested only when something uses it; a mesh without vertices, parts or
    // morph or skin animation may carry any number.
    if (needsVertices) {
        if (m.vertexBuffer >= m_file.vertexBuffers.size())
            return Fail("mesh %u: vertex buffer %u of %zu", index, m.vertexBuffer, m_file.vertexBuffers.size());
        vb = &m_file.vertexBuffers[m.vertexBuffer];
        if (!Range(m.vertices, vb->record.vertexCount, "mesh", index, "its vertex buffer"))
            return false;
    }
    const uint32_t vertexCount = m.vertices.Size();
    if (needsIndices) {
        if (m.indexBuffer >= m_file.indexBuffers.size())
            return Fail("mesh %u: index buffer %u of %zu", index, m.indexBuffer, m_file.indexBuffers.size());
        const std::vector<uint16_t>& ib = m_file.indexBuffers[m.indexBuffer];
        // The mesh's own index range is read as triangles, three indices each; the parts have
        // separate spans in the same buffer.
        if (m.indices.Size() % 3 != 0)
            return Fail("mesh %u: %u picking indices make no whole triangles", index, m.indices.Size());
        if (!Range(m.indices, static_cast<uint32_t>(ib.size()), "mesh", index, "its index buffer") ||
            !CheckIndexValues(ib, m.indices.first, m.indices.Size(), vertexCount, index, "picking"))
            return false;
        // Safe bounds for this loop come from the parts range tested at the top of the method.
        for (uint32_t p = m.parts.first; p < m.parts.end; ++p) {
            const cGScenePart& part = m_t.parts[p];
            // Widened before multiplying: 0x55555556 triangles times 3 would wrap to 2 in 32 bits
            // and pass as a tiny span.
            if (!CheckIndexValues(ib, part.firstIndex, uint64_t(part.triangleCount) * 3, vertexCount, index, "part"))
                return false;
        }
    }
    // Dereferencing vb is valid for morph and skin meshes because the animated flag made the block
    // above set it.
    switch (m.animKind) {
    case kGSceneAnimMorph:
        return CheckMorph(index, m, *vb);
    case kGSceneAnimFrames:
        if (m.animRecord >= m_t.frameGrids.size())
            return Fail("mesh %u: frame grid %u of %zu", index, m.animRecord, m_t.frameGrids.size());
        if (m_t.frameGrids[m.animRecord].framesPerRow == 0)
            return Fail("mesh %u: frame grid %u has no frames per row", index, m.animRecord);
        return true;
    case kGSceneAnimSkin:
        return CheckSkin(index, m, *vb);
    default:
        return true;
    }
}

bool cChecker::CheckMorph(uint32_t index, const cGSceneMeshRecord& m, const cGSceneVertexData& vb) {
    if (m.animRecord >= m_t.morphs.size())
        return Fail("mesh %u: morph %u of %zu", index, m.animRecord, m_t.morphs.size());
    // A morph record is itself just a range of channels in table 18.
    const cGSceneRange& channels = m_t.morphs[m.animRecord];
    if (!Range(channels, m_t.GetCount(kGSceneMorphChannels), "morph", m.animRecord, "table 18"))
        return false;
    const uint32_t keyCount = m.keyTimes.Size();
    const uint32_t vertexCount = m.vertices.Size();
    for (uint32_t c = channels.first; c < channels.end; ++c) {
        const cGSceneMorphChannel& ch = m_t.morphChannels[c];
        if (ch.component > kGSceneMorphTexCoord7)
            return Fail("morph channel %u: unknown component %u", c, ch.component);
        if (!Range(ch.keys, m_t.GetCount(kGSceneMorphKeys), "morph channel", c, "table 17"))
            return false;
        // There must be at least one key frame for each of the mesh's key times; surplus frames
        // are accepted. With 5 key times a channel of 4 frames fails and one of 6 passes.
        if (ch.keys.Size() < keyCount)
            return Fail("morph channel %u: %u key frames for %u key times of mesh %u", c, ch.keys.Size(), keyCount,
                        index);
        if (ch.component == kGSceneMorphDiffuse)
            continue; // carried, never applied
        // A negative offset means that the layout lacks the component or stores it in an
        // unsuitable type, so there would be nowhere to put the morphed values.
        if (GSceneComponentOffset(vb.record.format, vb.elements.data(), static_cast<uint32_t>(vb.elements.size()),
                                  ch.component) < 0)
            return Fail("morph channel %u: mesh %u's vertices hold no component %u", c, index, ch.component);
        // Relies on position and normal having the lowest component numbers. Diffuse has been
        // skipped by now, so what remains is texture coordinates, whose values are pairs from
        // table 10.
        const bool threeFloats = ch.component <= kGSceneMorphNormal;
        const uint32_t valueCount = threeFloats ? m_t.GetCount(kGSceneFloat3s) : m_t.GetCount(kGSceneFloat2s);
        const char* valueTable = threeFloats ? "table 11" : "table 10";
        uint32_t length = 0;
        for (uint32_t k = ch.keys.first; k < ch.keys.end; ++k) {
            const cGSceneRange& values = m_t.morphKeys[k];
            if (!Range(values, valueCount, "morph key", k, valueTable))
                return false;
            // The first key frame sets the length the others must share. It may be smaller than
            // the vertex count: for 50 vertices, frames of 40, 40 and 40 values pass, while 40, 40
            // and 38 fail at the third.
            if (k == ch.keys.first)
                length = values.Size();
            if (values.Size() != length || length > vertexCount)
                return Fail("morph key %u: %u values where the channel's frames hold %u for %u vertices", k,
                            values.Size(), length, vertexCount);
        }
    }
    return true;
}

bool cChecker::CheckSkin(uint32_t index, const cGSceneMeshRecord& m, const cGSceneVertexData& vb) {
    if (m.animRecord >= m_t.skins.size())
        return Fail("mesh %u: skin %u of %zu", index, m.animRecord, m_t.skins.size());
    // The skinned controller moves the first three floats of every vertex.
    if (GSceneComponentOffset(vb.record.format, vb.elements.data(), static_cast<uint32_t>(vb.elements.size()),
                              kGSceneMorphPosition) != 0)
        return Fail("mesh %u: skinned vertices do not start with a position", index);
    const cGSceneSkin& skin = m_t.skins[m.animRecord];
    const uint32_t vertexCount = m.vertices.Size();
    const uint32_t keyCount = m.keyTimes.Size();
    // The bone, weight, channel and node ranges followed from here on were verified for whole
    // tables by CheckAnimationTables, so they are indexed directly.
    for (uint32_t b = skin.bones.first; b < skin.bones.end; ++b) {
        const cGSceneBone& bone = m_t.bones[b];
        // Weights name vertices relative to the mesh's own range, so a skin shared by several
        // meshes has to fit each of them and is checked once for each.
        for (uint32_t w = bone.weights.first; w < bone.weights.end; ++w)
            if (m_t.weights[w].vertex >= vertexCount)
                return Fail("bone %u: weight %u names vertex %u of mesh %u's %u", b, w, m_t.weights[w].vertex, index,
                            vertexCount);
    }
    for (uint32_t c = skin.channels.first; c < skin.channels.end; ++c) {
        const cGSceneSkinChannel& ch = m_t.skinChannels[c];
        // A channel may leave out a track altogether, but a track that is present needs a key for
        // each key time.
        for (const cGSceneRange* r : {&ch.scales, &ch.rotations, &ch.translations})
            if (!r->IsEmpty() && r->Size() < keyCount)
                return Fail("skin channel %u: %u keys for %u key times of mesh %u", c, r->Size(), keyCount, index);
    }
    // The controller builds one joint per node it reaches from the roots, so
    // the nodes must form a forest: a node reached twice (shared or cyclic)
    // would repeat or never end.
    std::vector<uint8_t> seen(m_t.nodes.size(), 0);
    // An explicit stack replaces recursion, so a deep node chain cannot exhaust the call stack.
    // The walk ends because a node is marked when first met and a second visit fails.
    std::vector<cGSceneRange> pending{skin.roots};
    while (!pending.empty()) {
        // Taken by value because the pop, and any push below, would leave a reference into the
        // vector dangling.
        cGSceneRange r = pending.back();
        pending.pop_back();
        for (uint32_t n = r.first; n < r.end; ++n) {
            // If root 0 has child 1 and node 1 lists node 0 as its child, the walk marks 0, then
            // 1, then meets 0 again and stops here.
            if (seen[n])
                return Fail("skin %u: node %u is reached twice", m.animRecord, n);
            seen[n] = 1;
            if (!m_t.nodes[n].children.IsEmpty())
                pending.push_back(m_t.nodes[n].children);
        }
    }
    return true;
}

// Covers the tables in full, including records no mesh refers to, so that CheckSkin can follow any
// of these ranges without testing it first.
bool cChecker::CheckAnimationTables() {
    for (uint32_t i = 0; i < m_t.clips.size(); ++i)
        if (!Name(m_t.clips[i].name, "clip", i))
            return false;
    for (uint32_t i = 0; i < m_t.skins.size(); ++i) {
        const cGSceneSkin& s = m_t.skins[i];
        if (!Range(s.bones, m_t.GetCount(kGSceneBones), "skin", i, "table 21") ||
            !Range(s.roots, m_t.GetCount(kGSceneNodes), "skin", i, "table 20") ||
            !Range(s.channels, m_t.GetCount(kGSceneSkinChannels), "skin", i, "table 19"))
            return false;
    }
    for (uint32_t i = 0; i < m_t.skinChannels.size(); ++i) {
        const cGSceneSkinChannel& c = m_t.skinChannels[i];
        // Scales and translations are slices of the same float3 table; rotations come from the
        // float4 table.
        if (!Range(c.scales, m_t.GetCount(kGSceneFloat3s), "skin channel", i, "table 11") ||
            !Range(c.rotations, m_t.GetCount(kGSceneFloat4s), "skin channel", i, "table 12") ||
            !Range(c.translations, m_t.GetCount(kGSceneFloat3s), "skin channel", i, "table 11"))
            return false;
    }
    for (uint32_t i = 0; i < m_t.nodes.size(); ++i)
        if (!Range(m_t.nodes[i].children, m_t.GetCount(kGSceneNodes), "node", i, "table 20"))
            return false;
    for (uint32_t i = 0; i < m_t.bones.size(); ++i)
        if (!Name(m_t.bones[i].name, "bone", i) ||
            !Range(m_t.bones[i].weights, m_t.GetCount(kGSceneWeights), "bone", i, "table 22"))
            return false;
    return true;
}

// A motion's tracks are slices of shared tables: translations and scales of the float3 table,
// rotations and colors of the float4 table.
bool cChecker::CheckMotions() {
    for (uint32_t i = 0; i < m_t.motions.size(); ++i) {
        const cGSceneMotion& mo = m_t.motions[i];
        if (!Name(mo.name, "motion", i) || !Range(mo.keyTimes, m_t.GetCount(kGSceneKeyTimes), "motion", i, "table 7") ||
            !Range(mo.translations, m_t.GetCount(kGSceneFloat3s), "motion", i, "table 11") ||
            !Range(mo.rotations, m_t.GetCount(kGSceneFloat4s), "motion", i, "table 12") ||
            !Range(mo.scales, m_t.GetCount(kGSceneFloat3s), "motion", i, "table 11") ||
            !Range(mo.colors, m_t.GetCount(kGSceneFloat4s), "motion", i, "table 12"))
            return false;
    }
    return true;
}

// A polygon needs at least three vertices. For other kinds the index count must be a multiple of
// three or, without indices, the vertex count: 4 vertices with 6 indices pass, 4 vertices alone
// fail.
bool cChecker::CheckCollisions() {
    for (uint32_t i = 0; i < m_t.collisions.size(); ++i) {
        const cGSceneCollision& c = m_t.collisions[i];
        if (!Name(c.name, "collision", i) ||
            !Range(c.vertices, m_t.GetCount(kGSceneFloat3s), "collision", i, "table 11") ||
            !Range(c.indices, m_t.GetCount(kGSceneCollisionIndices), "collision", i, "table 6"))
            return false;
        // Pickers read whole triangles, and a polygon's plane from its first three corners.
        if (c.kind == kGSceneCollisionPolygon ? c.vertices.Size() < 3
                                              : (c.indices.IsEmpty() ? c.vertices.Size() : c.indices.Size()) % 3 != 0)
            return Fail("collision %u: %u vertices and %u indices make no %s", i, c.vertices.Size(), c.indices.Size(),
                        c.kind == kGSceneCollisionPolygon ? "polygon" : "whole triangles");
        // Collision indices are relative to the record's own vertex range, so one that owns float3
        // entries 200..204 uses the values 0 to 3.
        for (uint32_t k = c.indices.first; k < c.indices.end; ++k)
            if (m_t.collisionIndices[k] >= c.vertices.Size())
                return Fail("collision %u: index %u at %u is not below its %u vertices", i, m_t.collisionIndices[k], k,
                            c.vertices.Size());
    }
    return true;
}

} // namespace

// An unknown name gives an empty string, not null. Otherwise the pointer leads into stringPool, so
// it goes stale when the pool is changed or cleared; that the string ends inside the pool is
// established by CheckStrings.
const char* cGSceneTables::GetString(uint32_t name) const {
    if (name >= stringTable.size() || stringTable[name] >= stringPool.size())
        return "";
    return stringPool.data() + stringTable[name];
}

// The vectors differ in type and cannot be indexed by number, so this walks them all and keeps the
// size of the matching one. A number that ForEachTable does not visit, such as
// kGSceneVertexBuffers, gives 0.
uint32_t cGSceneTables::GetCount(uint32_t table) const {
    uint32_t count = 0;
    ForEachTable(*this, [&](uint32_t t, const auto& v) {
        if (t == table)
            count = static_cast<uint32_t>(v.size());
    });
    return count;
}

// Assigning a fresh object returns each member to its initial value, so new members need no extra
// line here.
void cGSceneTables::Clear() { *this = cGSceneTables(); }

void cGSceneFile::Clear() { *this = cGSceneFile(); }

// Loads everything or nothing: the old content is dropped at the start, and a failure clears
// whatever was read so far. The data is copied, so the caller may release it afterwards; error may
// be null.
bool cGSceneFile::Read(const uint8_t* data, uint32_t size, std::string* error) {
    Clear();
    auto fail = [&](const std::string& text) {
        Clear();
        if (error)
            *error = text;
        return false;
    };
    // Covers the header reads below, which do no bounds checks of their own.
    if (!data || size < kGSceneHeaderSize)
        return fail("shorter than the " + std::to_string(kGSceneHeaderSize) + "-byte header");

    uint32_t offsets[kGSceneTableCount];
    uint32_t counts[kGSceneTableCount];
    headerWord = ReadWord(data);
    // After the first word come pairs of offset and count, 8 bytes per table: table 3 has its
    // offset at byte 28 and its count at byte 32.
    for (uint32_t i = 0; i < kGSceneTableCount; ++i) {
        offsets[i] = ReadWord(data + 4 + 8 * i);
        counts[i] = ReadWord(data + 8 + 8 * i);
    }
    // Kept as they are so that Write can put the same words back.
    reserved[0] = ReadWord(data + 212);
    reserved[1] = ReadWord(data + 216);

    // Each table is sought from its region's base; the next region (and the
    // vertex data after the last) starts where the last table read ended.
    uint64_t position = kGSceneHeaderSize;
    // ForEachTable cannot be stopped halfway, so the first error is stored here and the remaining
    // readTable calls return at once.
    std::string failure;
    auto readTable = [&](uint32_t table, uint64_t base, auto& v) {
        if (!failure.empty() || counts[table] == 0)
            return;
        // The sum is 64-bit, so a large offset cannot wrap back into the file.
        const uint64_t start = base + offsets[table];
        const uint64_t bytes = uint64_t(counts[table]) * kGSceneElementSize[table];
        // Once start is known not to exceed size, the subtraction cannot go below zero. In a
        // 1000-byte file, 8 bytes at 996 fail because only 4 remain.
        if (start > size || bytes > size - start) {
            failure = "table " + std::to_string(table) + " (" + std::to_string(counts[table]) + " entries at " +
                      std::to_string(start) + ") lies outside the " + std::to_string(size) + "-byte file";
            return;
        }
        // The vector must reach its full size first, since the copy writes straight into its
        // records; this needs kGSceneElementSize to equal the record size in memory.
        Resize(v, counts[table]);
        std::memcpy(v.data(), data + start, bytes);
        // An empty table returned earlier, so its offset has no influence on where the next region
        // starts.
        position = start + bytes;
    };

    // Saved before reading because readTable moves position, while all offsets of a region count
    // from the same base.
    const uint64_t firstBase = position;
    ForEachTable(tables, [&](uint32_t table, auto& v) { readTable(table, firstBase, v); });
    // By now position is the end of the last non-empty table of the first region.
    const uint64_t secondBase = position;
    std::vector<cGSceneVertexBuffer> vertexRecords;
    std::vector<uint32_t> indexCounts;
    readTable(kGSceneVertexBuffers, secondBase, vertexRecords);
    readTable(kGSceneIndexBuffers, secondBase, indexCounts);
    readTable(kGSceneDeclaration, secondBase, declaration);
    if (!failure.empty())
        return fail(failure);

    // Vertex sizes come from the declaration slices, which the checker
    // validates; buffers are read only once their sizes are known.
    vertexBuffers.resize(vertexRecords.size());
    for (size_t i = 0; i < vertexRecords.size(); ++i)
        vertexBuffers[i].record = vertexRecords[i];
    for (size_t i = 0; i < vertexBuffers.size(); ++i) {
        cGSceneVertexData& vb = vertexBuffers[i];
        const cGSceneVertexBuffer& r = vb.record;
        // The checker tests this too, but the size calculation on the next line already walks the
        // slice.
        if (!(r.firstElement <= r.endElement && r.endElement <= declaration.size()))
            return fail("vertex buffer " + std::to_string(i) + ": elements outside the declaration table");
        vb.vertexSize = GSceneVertexSize(r.format, declaration.data() + r.firstElement, r.endElement - r.firstElement);
        // A format without a size yields zero bytes here and is turned down later by
        // CheckVertexBuffers.
        const uint64_t bytes = uint64_t(r.vertexCount) * vb.vertexSize;
        // Position has not passed size at any step so far, so size - position cannot wrap.
        if (bytes > size - position)
            return fail("vertex buffer " + std::to_string(i) + " (" + std::to_string(bytes) +
                        " bytes) runs past the end of the file");
        vb.bytes.assign(data + position, data + position + bytes);
        position += bytes;
    }
    indexBuffers.resize(indexCounts.size());
    for (size_t i = 0; i < indexCounts.size(); ++i) {
        // Indices are 16-bit, hence two bytes each.
        const uint64_t bytes = uint64_t(indexCounts[i]) * 2;
        if (bytes > size - position)
            return fail("index buffer " + std::to_string(i) + " (" + std::to_string(bytes) +
                        " bytes) runs past the end of the file");
        indexBuffers[i].resize(indexCounts[i]);
        // An empty vector may return a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (bytes)
            std::memcpy(indexBuffers[i].data(), data + position, bytes);
        position += bytes;
    }
    // Comes last because the checks compare tables with buffers; it also fills in the elements of
    // each vertex buffer.
    if (!Check(&failure))
        return fail(failure);
    return true;
}

// Not const, since the checker stores vertex elements and sizes in this object. On failure the
// content stays as it is; clearing it is left to Read.
bool cGSceneFile::Check(std::string* error) {
    cChecker checker(*this);
    if (checker.Run())
        return true;
    if (error)
        *error = checker.Error();
    return false;
}

// Writes header, tables, vertex data and index data in that order, without running the checks. It
// stops at the first failed write, so the stream may then hold part of a file.
bool cGSceneFile::Write(cStream& stream) const {
    uint8_t header[kGSceneHeaderSize] = {};
    auto put = [&](uint32_t at, uint32_t value) { std::memcpy(header + at, &value, 4); };
    put(0, headerWord);
    put(212, reserved[0]);
    put(216, reserved[1]);

    // These two tables exist only in the file and are rebuilt here. They must outlive the order
    // list, which keeps pointers into them.
    std::vector<cGSceneVertexBuffer> vertexRecords;
    std::vector<uint32_t> indexCounts;
    for (const cGSceneVertexData& vb : vertexBuffers)
        vertexRecords.push_back(vb.record);
    // Index counts are taken from the buffers themselves, whereas a vertex count is written as its
    // record states it.
    for (const auto& ib : indexBuffers)
        indexCounts.push_back(static_cast<uint32_t>(ib.size()));

    // Empty tables get the offset where they would start, so a written file
    // reads back into the same bytes.
    std::vector<TableBytes> order;
    // Offsets count from the start of the region: if the first two tables take 10 and 12 bytes,
    // the first three offsets are 0, 10 and 22.
    uint64_t relative = 0;
    auto place = [&](uint32_t table, const auto& v) {
        put(4 + 8 * table, static_cast<uint32_t>(relative));
        put(8 + 8 * table, static_cast<uint32_t>(v.size()));
        order.push_back(BytesOf(v));
        relative += uint64_t(v.size()) * kGSceneElementSize[table];
    };
    ForEachTable(tables, place);
    // The second region counts from its own base, which is where the first region ends; Read
    // derives the same base from the last table it read.
    relative = 0;
    place(kGSceneVertexBuffers, vertexRecords);
    place(kGSceneIndexBuffers, indexCounts);
    place(kGSceneDeclaration, declaration);

    // Zero bytes succeed without touching the stream. A block too large for a 32-bit length is
    // refused instead of being cut short by the cast, and a partial write counts as failure.
    auto write = [&](const void* p, uint64_t bytes) {
        return bytes == 0 || (bytes <= 0xFFFFFFFFu && stream.Write(p, static_cast<uint32_t>(bytes)) == bytes);
    };
    if (!write(header, sizeof(header)))
        return false;
    for (const TableBytes& tb : order)
        if (!write(tb.data, tb.bytes))
            return false;
    for (const cGSceneVertexData& vb : vertexBuffers)
        if (!write(vb.bytes.data(), vb.bytes.size()))
            return false;
    for (const auto& ib : indexBuffers)
        if (!write(ib.data(), uint64_t(ib.size()) * 2))
            return false;
    return true;
}

// For a declaration the size is the sum of its FLOAT2 and FLOAT3 elements, so FLOAT3, FLOAT3,
// FLOAT2 and a terminator give 12 + 12 + 8 = 32. Any other format is handled as an FVF code, and
// elements is not read.
uint32_t GSceneVertexSize(uint32_t format, const GfxVertexElement* elements, uint32_t elementCount) {
    if (format != kGSceneDeclarationFormat)
        return GfxGetFVFVertexSize(format);
    uint32_t size = 0;
    for (uint32_t i = 0; i < elementCount; ++i) {
        if (elements[i].type == GFXDECLTYPE_FLOAT2)
            size += 8;
        else if (elements[i].type == GFXDECLTYPE_FLOAT3)
            size += 12;
    }
    return size;
}

// Returns the byte offset of a component within a vertex, or -1 when the layout lacks it or holds
// it in a type that does not fit. Offset 0 is a valid answer, so callers must test for a negative
// value.
int GSceneComponentOffset(uint32_t format, const GfxVertexElement* elements, uint32_t elementCount,
                          uint32_t component) {
    if (component > kGSceneMorphTexCoord7)
        return -1;
    if (format == kGSceneDeclarationFormat) {
        uint8_t usage = GFXDECLUSAGE_TEXCOORD;
        uint8_t usageIndex = 0;
        if (component == kGSceneMorphPosition)
            usage = GFXDECLUSAGE_POSITION;
        else if (component == kGSceneMorphNormal)
            usage = GFXDECLUSAGE_NORMAL;
        else if (component == kGSceneMorphDiffuse)
            usage = GFXDECLUSAGE_COLOR;
        else
            usageIndex = static_cast<uint8_t>(component - kGSceneMorphTexCoord0);
        // The first element with the wanted usage and index decides the result; a wrong type there
        // gives -1 without looking further.
        for (uint32_t i = 0; i < elementCount; ++i) {
            const GfxVertexElement& e = elements[i];
            if (IsTerminator(e))
                break;
            if (e.stream != 0 || e.usage != usage || e.usageIndex != usageIndex)
                continue;
            // Diffuse needs a packed color, position and normal need three floats, and texture
            // coordinates need at least two.
            const bool fits = component == kGSceneMorphDiffuse
                                  ? e.type == GFXDECLTYPE_D3DCOLOR
                                  : (component <= kGSceneMorphNormal ? e.type == GFXDECLTYPE_FLOAT3
                                                                     : (e.type == GFXDECLTYPE_FLOAT2 ||
                                                                        e.type == GFXDECLTYPE_FLOAT3));
            return fits ? e.offset : -1;
        }
        return -1;
    }

    // An FVF code stores no offsets, but its fields have a fixed order: position, normal, point
    // size, diffuse, specular, texture coordinates. The offset is found by adding up the fields
    // present before the wanted one, so the order of the steps below matters.
    const uint32_t position = format & GFXFVF_POSITION_MASK;
    const uint32_t positionSize = GfxGetFVFVertexSize(position);
    // A code without a vertex size has no usable layout.
    if (GfxGetFVFVertexSize(format) == 0)
        return -1;
    if (component == kGSceneMorphPosition)
        return position != 0 ? 0 : -1;
    uint32_t offset = positionSize;
    if (component == kGSceneMorphNormal)
        return (format & GFXFVF_NORMAL) ? int(offset) : -1;
    if (format & GFXFVF_NORMAL)
        offset += 12;
    if (format & GFXFVF_PSIZE)
        offset += 4;
    if (component == kGSceneMorphDiffuse)
        return (format & GFXFVF_DIFFUSE) ? int(offset) : -1;
    if (format & GFXFVF_DIFFUSE)
        offset += 4;
    if (format & GFXFVF_SPECULAR)
        offset += 4;
    const uint32_t set = component - kGSceneMorphTexCoord0;
    const uint32_t sets = (format & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
    // Indexed by the two-bit FVF size code, in which 0 stands for two floats and 3 for one.
    static const uint32_t floats[4] = {2, 3, 4, 1};
    for (uint32_t i = 0; i < sets; ++i) {
        // Each set has its size code in two bits, starting at bit 16. With a three-float position,
        // a normal, diffuse and two sets of code 0, set 0 starts at 12 + 12 + 4 = 28 and set 1 at
        // 36.
        const uint32_t n = floats[(format >> (16 + 2 * i)) & 3];
        // A set of a single float cannot take a pair of coordinates, so it counts as absent.
        if (i == set)
            return n >= 2 ? int(offset) : -1;
        offset += 4 * n;
    }
    // The format has fewer texture coordinate sets than the component asks for.
    return -1;
}
