#pragma once
// What one frame drew, as a program with no device layer would draw it: each
// draw's triangles already in clip space with their final colour (lighting
// and the stage's colour source worked out) and texture coordinates (the
// texture matrix applied), the raster state GL is given for it, and the
// textures' pixels. Benchmarks record a frame of the game once and let a bare
// GL program draw the same triangles with the same textures in as few calls
// as it can, to measure what the device layer and its callers add.
// Main thread only, like the device that fills it.
#include <cstdint>
#include <map>
#include <vector>

struct GfxRecordedVertex {
    float x, y, z, w;
    uint32_t argb;
    float u, v;
};

// GL's own enums and values, so the reader needs nothing of ours.
struct GfxRecordedDraw {
    uint32_t texture = 0;        // index + 1 into the record's textures, 0: none
    uint32_t colourSource = 0;   // 0 texture x colour, 1 texture only, 2 colour only
    uint32_t blend = 0;          // 0 off
    uint32_t blendSrc = 0, blendDst = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    uint32_t alphaTest = 0;      // 0 off, else the compare function
    float alphaRef = 0.0f;
    uint32_t depthTest = 0, depthWrite = 0, depthFunc = 0;
    uint32_t cullFace = 0;       // 0 off, else the face culled
    uint32_t linearFilter = 0;
    uint32_t wrapS = 0, wrapT = 0;
    int32_t scissor[4] = {0, 0, 0, 0}; // x, y, width, height, rows from the top; all 0: off
    uint32_t target = 0;         // 0: the back buffer, else an index + 1 of a render target
    // A clear in the middle of the frame (GL's buffer bits, none for a draw):
    // nothing drawn may move across it.
    uint32_t clear = 0;
    uint32_t clearArgb = 0;
    float clearDepth = 1.0f;
    uint32_t firstVertex = 0, vertexCount = 0;
    float bounds[4] = {0, 0, 0, 0}; // min x, min y, max x, max y in normalised device coordinates
};

struct GfxRecordedTexture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top first
};

struct GfxFrameRecord {
    uint32_t width = 0, height = 0;
    std::vector<GfxRecordedDraw> draws;
    std::vector<GfxRecordedVertex> vertices;
    std::vector<GfxRecordedTexture> textures;
    // Draws that could not be recorded (a layout or primitive type the
    // record does not take), and draws into render targets.
    uint32_t skipped = 0;
    uint32_t targetDraws = 0;
    // GL texture names already recorded, and their index + 1.
    std::map<uint32_t, uint32_t> textureIndex;
};
