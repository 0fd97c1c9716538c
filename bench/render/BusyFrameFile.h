#pragma once
// The file a recorded frame travels in from the busy-level benchmark to its
// floor program: a header, the textures, the draws and the vertices, each a
// plain block in this machine's byte order. The floor program reads it with
// nothing of the game's code, so the layout is written out here; the
// benchmark checks it against the device's record.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace busyframe {

constexpr uint32_t kMagic = 0x31465242; // "BRF1"

struct Header {
    uint32_t magic = kMagic;
    uint32_t width = 0, height = 0;
    uint32_t textures = 0, draws = 0, vertices = 0;
};

struct Vertex {
    float x, y, z, w;
    uint32_t argb;
    float u, v;
};

struct Draw {
    uint32_t texture;
    uint32_t colourSource;
    uint32_t blend;
    uint32_t blendSrc, blendDst, blendSrcAlpha, blendDstAlpha;
    uint32_t alphaTest;
    float alphaRef;
    uint32_t depthTest, depthWrite, depthFunc;
    uint32_t cullFace;
    uint32_t linearFilter;
    uint32_t wrapS, wrapT;
    int32_t scissor[4];
    uint32_t target;
    uint32_t clear;
    uint32_t clearArgb;
    float clearDepth;
    uint32_t firstVertex, vertexCount;
    float bounds[4];
};

struct Texture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

struct Frame {
    Header header;
    std::vector<Texture> textures;
    std::vector<Draw> draws;
    std::vector<Vertex> vertices;
};

inline bool ReadFrame(const char* path, Frame& frame) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fread(&frame.header, sizeof(Header), 1, f) == 1 && frame.header.magic == kMagic &&
              frame.header.textures < 100000 && frame.header.draws < 10000000 && frame.header.vertices < 100000000;
    for (uint32_t i = 0; ok && i < frame.header.textures; ++i) {
        Texture t;
        ok = std::fread(&t.width, 4, 1, f) == 1 && std::fread(&t.height, 4, 1, f) == 1 && t.width <= 16384 &&
             t.height <= 16384;
        if (ok) {
            t.pixels.resize(static_cast<size_t>(t.width) * t.height);
            ok = t.pixels.empty() || std::fread(t.pixels.data(), 4, t.pixels.size(), f) == t.pixels.size();
        }
        frame.textures.push_back(std::move(t));
    }
    if (ok) {
        frame.draws.resize(frame.header.draws);
        frame.vertices.resize(frame.header.vertices);
        const size_t draws = frame.draws.size(), vertices = frame.vertices.size();
        ok = (draws == 0 || std::fread(frame.draws.data(), sizeof(Draw), draws, f) == draws) &&
             (vertices == 0 || std::fread(frame.vertices.data(), sizeof(Vertex), vertices, f) == vertices);
    }
    for (const Draw& d : frame.draws)
        ok = ok && d.texture <= frame.textures.size() && d.firstVertex <= frame.vertices.size() &&
             d.vertexCount <= frame.vertices.size() - d.firstVertex;
    std::fclose(f);
    return ok;
}

} // namespace busyframe
