/*
 * Parses a flip-book file into a cTexAnimData in one forward pass over the stream. ReadTexAnimData
 * empties the target and runs a reader whose section helpers each answer null or the text of the
 * first fault, which stops the run. The sections must be read in this order, both because the file
 * stores them so and because each is checked against an earlier one: indices against vertices,
 * frames against indices, clip entries against frames. Texture names come last, so the frames'
 * texture indices wait for a final loop.
 */
#include "engine/render/TextureAnimationData.h"

#include <cmath>
#include <cstring>

#include "engine/core/BinaryStream.h"
#include "engine/core/Stream.h"

// Durations 0.5, 0.25 and 0.25 give the end times 0.5, 0.75 and 1.0 and a total of 1.0; a clip
// without entries gets a total of 0.
void TexAnimClip::SumTimes() {
    float sum = 0.0f;
    for (TexAnimClipEntry& entry : entries) {
        sum += entry.duration;
        entry.endTime = sum;
    }
    totalDuration = sum;
}

void cTexAnimData::Clear() {
    vertices.clear();
    indices.clear();
    frames.clear();
    clips.clear();
    textureNames.clear();
}

namespace {

// Reads the file section by section; the first failed check names itself.
class cTexAnimReader {
public:
    cTexAnimReader(cStream& stream, cTexAnimData& out) : m_stream(stream), m_out(out) {}

    const char* Run() {
        uint16_t version = 0;
        if (!Bytes(&version, sizeof(version)))
            return "no version";
        if (version != 0)
            return "the version is not 0";
        if (const char* fault = Vertices())
            return fault;
        if (const char* fault = Indices())
            return fault;
        if (const char* fault = Frames())
            return fault;
        if (const char* fault = Clips())
            return fault;
        if (!StreamReadStringVector(m_stream, m_out.textureNames))
            return "the texture names run past the end";
        // With two names, texture indices 0 and 1 pass and 2 fails; an empty name list passes only
        // when there are no frames.
        for (const TexAnimFrame& frame : m_out.frames)
            if (frame.textureIndex >= m_out.textureNames.size())
                return "a frame names a texture past the name list";
        return nullptr;
    }

private:
    // Zero bytes succeed without a read, so an empty section passes even though an empty vector's
    // data() may be null.
    bool Bytes(void* to, uint32_t n) { return n == 0 || m_stream.Read(to, n) == n; }
    bool U32(uint32_t& value) { return StreamReadUInt(m_stream, value); }
    bool F32(float& value) { return StreamReadFloat(m_stream, value); }

    const char* Vertices() {
        uint32_t count = 0;
        if (!StreamReadCount(m_stream, count, cTexAnimData::kVertexSize))
            return "the vertex count runs past the end";
        m_out.vertices.resize(static_cast<size_t>(count) * cTexAnimData::kVertexSize);
        // The byte count is a 32-bit product, so it relies on the count check above.
        return Bytes(m_out.vertices.data(), count * cTexAnimData::kVertexSize) ? nullptr : "the vertices end early";
    }

    const char* Indices() {
        uint32_t count = 0;
        if (!StreamReadCount(m_stream, count, 2))
            return "the index count runs past the end";
        m_out.indices.resize(count);
        // The indices land in memory just as stored, which relies on a little-endian machine.
        if (!Bytes(m_out.indices.data(), count * 2))
            return "the indices end early";
        const uint32_t vertices = m_out.GetVertexCount();
        // Eighty vertex bytes make 4 vertices, so index 3 passes and 4 fails; without vertices no
        // index passes.
        for (uint16_t index : m_out.indices)
            if (index >= vertices)
                return "an index addresses no vertex";
        return nullptr;
    }

    const char* Frames() {
        uint32_t count = 0;
        if (!StreamReadCount(m_stream, count, cTexAnimData::kFrameSize))
            return "the frame count runs past the end";
        m_out.frames.resize(count);
        for (TexAnimFrame& frame : m_out.frames) {
            // Five words and six floats of 4 bytes make the 44 bytes of kFrameSize, so the arrays
            // and the constant must change together.
            uint32_t words[5];
            float corners[6];
            for (uint32_t& word : words)
                if (!U32(word))
                    return "the frames end early";
            for (float& corner : corners)
                if (!F32(corner))
                    return "the frames end early";
            frame.first = words[0];
            frame.second = words[1];
            frame.startIndex = words[2];
            frame.indexCount = words[3];
            frame.textureIndex = words[4];
            frame.bounds.min = cVector3(corners[0], corners[1], corners[2]);
            frame.bounds.max = cVector3(corners[3], corners[4], corners[5]);
            // The sum is taken in 64 bits: start 0xFFFFFFFF with count 2 would wrap to 1 in 32
            // bits and pass.
            if (static_cast<uint64_t>(frame.startIndex) + frame.indexCount > m_out.indices.size())
                return "a frame's indices run past the index list";
        }
        return nullptr;
    }

    const char* Clips() {
        uint32_t count = 0;
        // Name length, loop byte and entry count at least.
        if (!StreamReadCount(m_stream, count, 9))
            return "the clip count runs past the end";
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            uint8_t loop = 0;
            uint32_t entries = 0;
            if (!StreamReadString(m_stream, name) || !Bytes(&loop, 1) || !StreamReadCount(m_stream, entries, 8))
                return "a clip runs past the end";
            TexAnimClip clip;
            clip.loop = loop != 0;
            clip.entries.resize(entries);
            for (TexAnimClipEntry& entry : clip.entries) {
                if (!U32(entry.frame) || !F32(entry.duration))
                    return "a clip's entries end early";
                if (entry.frame >= m_out.frames.size())
                    return "a clip entry names a frame past the frame list";
                // NaN is not below 0, so the sign test alone would let it through. A duration of 0
                // is accepted, and end times never decrease along a clip.
                if (!std::isfinite(entry.duration) || entry.duration < 0.0f)
                    return "a clip entry's duration is not a time";
            }
            clip.SumTimes();
            m_out.clips[name] = std::move(clip);
        }
        return nullptr;
    }

    cStream& m_stream;
    cTexAnimData& m_out;
};

} // namespace

bool ReadTexAnimData(cStream& stream, cTexAnimData& out, std::string& reason) {
    out.Clear();
    if (const char* fault = cTexAnimReader(stream, out).Run()) {
        // The reader fills out directly, so a late fault leaves earlier sections behind until this
        // clears them.
        out.Clear();
        reason = fault;
        return false;
    }
    return true;
}
