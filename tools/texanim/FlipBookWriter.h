#pragma once
// Writes flip-book ("texanim") files of our own: frames of textured quads
// over one shared vertex and index list, named clips of frames with their
// durations, and the texture names the frames draw with. The bytes are laid
// out here, independently of the engine's reader, so tests of the reader
// check it against a second reading of the format.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace texanimfix {

// A rectangle at depth z with the texture corners (u0, v0) at (x0, y0) and
// (u1, v1) at (x1, y1).
struct Quad {
    float x0, y0, x1, y1;
    float z = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

class cFlipBookWriter {
public:
    // The index of the texture name (a name given twice gets its first index).
    uint32_t AddTexture(const std::string& name);
    // A frame of the quads (two triangles each) drawn with the texture; its
    // bounds are the quads'. Answers the frame index.
    uint32_t AddFrame(const std::vector<Quad>& quads, uint32_t texture);
    // A clip of (frame, seconds) entries, written in the order added.
    void AddClip(const std::string& name, bool loop, const std::vector<std::pair<uint32_t, float>>& entries);

    // The file. version is 0 for a file the engine reads.
    std::string Bytes(uint16_t version = 0) const;

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_vertices.size() / 5); }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_indices.size()); }

private:
    struct Frame {
        uint32_t startIndex, indexCount, texture;
        float min[3], max[3];
    };
    struct Clip {
        std::string name;
        bool loop;
        std::vector<std::pair<uint32_t, float>> entries;
    };

    std::vector<float> m_vertices; // x, y, z, u, v
    std::vector<uint16_t> m_indices;
    std::vector<Frame> m_frames;
    std::vector<Clip> m_clips;
    std::vector<std::string> m_textures;
};

// The sample flip-book "flipbook" over w x h: frame 0 a red quad filling it,
// frame 1 a green quad filling it, frame 2 a blue quad over its left half;
// textures "flip_red", "flip_green", "flip_blue" (solid colours); clips
// "cycle" (0, 1, 2 for 0.125, 0.25, 0.375 s, looped) and "once" (1 then 0,
// 0.1 s each).
cFlipBookWriter SampleFlipBook(float w, float h);
// The sample's three textures as PNG bytes, by name.
std::vector<std::pair<std::string, std::string>> SampleTextures();

} // namespace texanimfix
