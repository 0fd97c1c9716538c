#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh/GSceneFormat.h"

class cStream;

// The tables 0 to 22 of a gscene file as typed arrays. What the runtime reads
// after loading; the tables never change once a scene is built.
struct cGSceneTables {
    std::vector<char> stringPool;                    // 0
    std::vector<uint32_t> stringTable;               // 1
    std::vector<uint32_t> textureNames;              // 2
    std::vector<cGSceneMeshRecord> meshes;           // 3
    std::vector<cGSceneMotion> motions;              // 4
    std::vector<cGSceneCollision> collisions;        // 5
    std::vector<uint16_t> collisionIndices;          // 6
    std::vector<float> keyTimes;                     // 7
    std::vector<cGScenePart> parts;                  // 8
    std::vector<cGSceneAddress> addressing;          // 9
    std::vector<cGSceneFloat2> float2s;              // 10
    std::vector<cVector3> float3s;                   // 11
    std::vector<cVector4> float4s;                   // 12
    std::vector<cGSceneClip> clips;                  // 13
    std::vector<cGSceneFrameGrid> frameGrids;        // 14
    std::vector<cGSceneRange> morphs;                // 15
    std::vector<cGSceneSkin> skins;                  // 16
    std::vector<cGSceneRange> morphKeys;             // 17
    std::vector<cGSceneMorphChannel> morphChannels;  // 18
    std::vector<cGSceneSkinChannel> skinChannels;    // 19
    std::vector<cGSceneNode> nodes;                  // 20
    std::vector<cGSceneBone> bones;                  // 21
    std::vector<cGSceneWeight> weights;              // 22

    // The string of a name (an index into the string table). Only valid for
    // names of a file that passed cGSceneFile::Read; "" for any other index.
    const char* GetString(uint32_t name) const;
    // Element count of table 0..22.
    uint32_t GetCount(uint32_t table) const;
    void Clear();
};

// One vertex buffer of the file: its table 23 record, its declaration slice,
// the vertex size derived from the format and its bytes.
struct cGSceneVertexData {
    cGSceneVertexBuffer record;
    std::vector<GfxVertexElement> elements; // the table 25 slice, terminator included
    uint32_t vertexSize = 0;
    std::vector<uint8_t> bytes;             // vertexCount x vertexSize
};

// A whole gscene file: reading checks everything the runtime will index;
// writing lays the tables out contiguously (header, tables 0 to 22, tables
// 23 to 25, vertex data, index data), which is also how a reader finds them.
class cGSceneFile {
public:
    uint32_t headerWord = 0;
    uint32_t reserved[2] = {0, 0};
    cGSceneTables tables;
    std::vector<cGSceneVertexData> vertexBuffers;       // table 23 and the vertex data
    std::vector<std::vector<uint16_t>> indexBuffers;    // table 24 and the index data
    // Table 25 as stored (the slices of the vertex buffers point into it).
    std::vector<GfxVertexElement> declaration;

    // Reads and checks a file. On failure the object is left empty and error
    // (when given) says what was wrong; nothing is allocated beyond what the
    // bytes can hold.
    bool Read(const uint8_t* data, uint32_t size, std::string* error = nullptr);
    // Writes the contiguous form. The vertex buffers' records must match
    // their data (Check makes sure); false when the stream fails.
    bool Write(cStream& stream) const;
    // Runs the checks of Read on the object as it is (for files built in
    // memory) and fills each vertex buffer's elements and vertex size.
    bool Check(std::string* error = nullptr);
    void Clear();
};

// Bytes per vertex of a buffer format: an FVF code, or for a declaration the
// sum of its FLOAT2 (8) and FLOAT3 (12) elements; other element types count
// nothing. 0 for a format that names no valid vertex.
uint32_t GSceneVertexSize(uint32_t format, const GfxVertexElement* elements, uint32_t elementCount);

// Whether the format holds a vertex component that a morph channel writes
// (position and normal as three floats, texture sets as two), and where.
// -1 when the format lacks it or holds it in another shape.
int GSceneComponentOffset(uint32_t format, const GfxVertexElement* elements, uint32_t elementCount,
                          uint32_t component);
