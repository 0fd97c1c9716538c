/*
 * Collects frames of quads, clips and texture names in lists and lays them out as one
 * little-endian file. The parts refer to each other by position: a frame names its texture and its
 * range in the shared index list, a clip names its frames. Callers therefore add textures first,
 * then frames, and pass on the indices they are given, which are stored as they come. Bytes
 * changes nothing and can be called again after more has been added.
 */
#include "tools/texanim/FlipBookWriter.h"

#include <algorithm>
#include <cstring>

#include "tools/texfix/TextureFixtures.h"

namespace texanimfix {

namespace {

void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// memcpy takes the float's bit pattern: 1.0f is 0x3F800000 and is written as 00 00 80 3F.
void PutF32(std::string& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

// A 32-bit length and then the characters, with no terminator: "a" becomes 01 00 00 00 61.
void PutString(std::string& out, const std::string& s) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

} // namespace

// Names are only ever appended, so an index handed out earlier stays right.
uint32_t cFlipBookWriter::AddTexture(const std::string& name) {
    auto it = std::find(m_textures.begin(), m_textures.end(), name);
    if (it != m_textures.end())
        return static_cast<uint32_t>(it - m_textures.begin());
    m_textures.push_back(name);
    return static_cast<uint32_t>(m_textures.size() - 1);
}

// A frame without quads is allowed: it keeps an index count of 0 and bounds of zero.
uint32_t cFlipBookWriter::AddFrame(const std::vector<Quad>& quads, uint32_t texture) {
    Frame frame{static_cast<uint32_t>(m_indices.size()), 0, texture, {0, 0, 0}, {0, 0, 0}};
    bool first = true;
    for (const Quad& q : quads) {
        // Taken before the quad's own vertices are added. Indices count from the start of the
        // shared list and have 16 bits, so a book must stay within 65536 vertices, which is 16384
        // quads.
        const uint16_t base = static_cast<uint16_t>(GetVertexCount());
        // Bottom-left, top-left, top-right, bottom-right: clockwise seen
        // from -z with y up, the front side under the default culling.
        const float corners[4][4] = {
            {q.x0, q.y0, q.u0, q.v0}, {q.x0, q.y1, q.u0, q.v1}, {q.x1, q.y1, q.u1, q.v1}, {q.x1, q.y0, q.u1, q.v0}};
        for (const auto& c : corners) {
            m_vertices.insert(m_vertices.end(), {c[0], c[1], q.z, c[2], c[3]});
            const float p[3] = {c[0], c[1], q.z};
            for (int axis = 0; axis < 3; ++axis) {
                // The first corner sets both bounds; starting from the zeros would stretch a frame
                // that lies away from the origin. Quads (0,0)-(8,8) at z 0.5 and (4,4)-(12,12) at
                // z -1 give min (0,0,-1) and max (12,12,0.5).
                frame.min[axis] = first ? p[axis] : std::min(frame.min[axis], p[axis]);
                frame.max[axis] = first ? p[axis] : std::max(frame.max[axis], p[axis]);
            }
            first = false;
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2; the second quad of a book,
        // with base 4, adds 4 5 6 4 6 7.
        const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
        for (uint16_t i : quadIndices)
            m_indices.push_back(static_cast<uint16_t>(base + i));
    }
    frame.indexCount = static_cast<uint32_t>(m_indices.size()) - frame.startIndex;
    m_frames.push_back(frame);
    return static_cast<uint32_t>(m_frames.size() - 1);
}

void cFlipBookWriter::AddClip(const std::string& name, bool loop,
                              const std::vector<std::pair<uint32_t, float>>& entries) {
    m_clips.push_back({name, loop, entries});
}

// The order is version, vertices, indices, frames, clips, textures, with a count before each list.
// The vertex count is in vertices, not floats: one quad writes 4 and then 20 floats.
std::string cFlipBookWriter::Bytes(uint16_t version) const {
    std::string out;
    PutU16(out, version);
    PutU32(out, GetVertexCount());
    for (float f : m_vertices)
        PutF32(out, f);
    PutU32(out, GetIndexCount());
    for (uint16_t i : m_indices)
        PutU16(out, i);
    PutU32(out, static_cast<uint32_t>(m_frames.size()));
    for (const Frame& f : m_frames) {
        // The two leading words are carried but never read.
        PutU32(out, 0);
        PutU32(out, 0);
        PutU32(out, f.startIndex);
        PutU32(out, f.indexCount);
        PutU32(out, f.texture);
        for (float v : f.min)
            PutF32(out, v);
        for (float v : f.max)
            PutF32(out, v);
    }
    PutU32(out, static_cast<uint32_t>(m_clips.size()));
    for (const Clip& c : m_clips) {
        PutString(out, c.name);
        // The loop flag is a single byte, so the fields after it are not aligned.
        out.push_back(c.loop ? 1 : 0);
        PutU32(out, static_cast<uint32_t>(c.entries.size()));
        for (const auto& [frame, seconds] : c.entries) {
            PutU32(out, frame);
            PutF32(out, seconds);
        }
    }
    PutU32(out, static_cast<uint32_t>(m_textures.size()));
    for (const std::string& name : m_textures)
        PutString(out, name);
    return out;
}

cFlipBookWriter SampleFlipBook(float w, float h) {
    cFlipBookWriter book;
    const uint32_t red = book.AddTexture("flip_red");
    const uint32_t green = book.AddTexture("flip_green");
    const uint32_t blue = book.AddTexture("flip_blue");
    // The returned frame indices are not kept: the clips below rely on these three calls giving 0,
    // 1 and 2 in this order.
    book.AddFrame({Quad{0, 0, w, h}}, red);
    book.AddFrame({Quad{0, 0, w, h}}, green);
    book.AddFrame({Quad{0, 0, w / 2, h}}, blue);
    book.AddClip("cycle", true, {{0, 0.125f}, {1, 0.25f}, {2, 0.375f}});
    book.AddClip("once", false, {{1, 0.1f}, {0, 0.1f}});
    return book;
}

// The names must equal those SampleFlipBook adds, since a frame finds its picture by name.
std::vector<std::pair<std::string, std::string>> SampleTextures() {
    return {{"flip_red", texfix::WritePng(texfix::MakeSolid(8, 8, 0xFFFF0000))},
            {"flip_green", texfix::WritePng(texfix::MakeSolid(8, 8, 0xFF00FF00))},
            {"flip_blue", texfix::WritePng(texfix::MakeSolid(8, 8, 0xFF0000FF))}};
}

} // namespace texanimfix
