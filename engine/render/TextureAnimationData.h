#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"

class cStream;

// One picture of a flip-book: a run of the shared index buffer drawn with
// one texture of the name list, and the bounds of what it shows.
struct TexAnimFrame {
    uint32_t first = 0;  // carried, never read
    uint32_t second = 0; // carried, never read
    uint32_t startIndex = 0;
    // The frame draws indexCount / 3 triangles.
    uint32_t indexCount = 0;
    uint32_t textureIndex = 0;
    cBoundBox bounds;
};

// An entry of a clip: a frame shown for a time. The end time is the sum of
// the durations up to and including this entry.
struct TexAnimClipEntry {
    uint32_t frame = 0;
    float duration = 0.0f;
    float endTime = 0.0f;
};

struct TexAnimClip {
    // Every clip a file makes plays forward.
    uint8_t forward = 1;
    bool loop = false;
    float totalDuration = 0.0f;
    std::vector<TexAnimClipEntry> entries;

    // Sums the end times and the total from the durations.
    void SumTimes();
};

// The contents of a "texanim" file.
//
// Layout (little-endian): version uint16 (0); vertex count uint32 and that
// many 20-byte vertices (x, y, z, u, v floats); index count uint32 and that
// many uint16; frame count uint32 and that many 44-byte frames (first,
// second, start index, index count, texture index as uint32, then the
// bounds' min and max as three floats each); clip count uint32 and per clip
// its name (uint32 length and bytes), loop (one byte, non-zero true), entry
// count uint32 and that many (frame index uint32, duration float); then the
// texture names (uint32 count, then each as a uint32 length and bytes).
// Bytes after the names are ignored.
struct cTexAnimData {
    static constexpr uint32_t kVertexSize = 20;
    static constexpr uint32_t kFrameSize = 44;

    std::vector<uint8_t> vertices; // kVertexSize bytes each
    std::vector<uint16_t> indices;
    std::vector<TexAnimFrame> frames;
    // A name that comes twice keeps its later clip.
    std::map<std::string, TexAnimClip> clips;
    std::vector<std::string> textureNames;

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(vertices.size() / kVertexSize); }
    void Clear();
};

// Reads a whole file. Every count is checked against the bytes left before
// anything is allocated; every index against the vertices, every frame's
// index run against the indices and its texture against the names, every
// clip entry's frame against the frames, and every duration must be a
// finite number of seconds not below 0. A file that fails a check leaves
// out empty and answers false with the reason.
// Reads from the stream's position on.
bool ReadTexAnimData(cStream& stream, cTexAnimData& out, std::string& reason);
