#pragma once
// Records of a "gscene" mesh-scene file. Every record is a flat run of
// little-endian 32-bit words and floats, so the in-memory structs below have
// exactly the file layout and whole tables are copied into them unchanged.
// Records refer to each other by index ranges into other tables.
#include <cstddef>
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/math/Matrix.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

enum eGSceneTable : uint32_t {
    kGSceneStringPool = 0,      // char: zero-terminated strings
    kGSceneStringTable = 1,     // uint32: offset of each string in the pool
    kGSceneTextureNames = 2,    // uint32 name: one per texture stage
    kGSceneMeshes = 3,          // cGSceneMeshRecord
    kGSceneMotions = 4,         // cGSceneMotion
    kGSceneCollisions = 5,      // cGSceneCollision
    kGSceneCollisionIndices = 6,// uint16, relative to the shape's first vertex
    kGSceneKeyTimes = 7,        // float
    kGSceneParts = 8,           // cGScenePart
    kGSceneAddressing = 9,      // cGSceneAddress
    kGSceneFloat2s = 10,        // cGSceneFloat2 (texture coordinates)
    kGSceneFloat3s = 11,        // cVector3
    kGSceneFloat4s = 12,        // cVector4: quaternions (x, y, z, w) or colours (r, g, b, a)
    kGSceneClips = 13,          // cGSceneClip
    kGSceneFrameGrids = 14,     // cGSceneFrameGrid
    kGSceneMorphs = 15,         // cGSceneRange of table 18
    kGSceneSkins = 16,          // cGSceneSkin
    kGSceneMorphKeys = 17,      // cGSceneRange of table 11 or 10
    kGSceneMorphChannels = 18,  // cGSceneMorphChannel
    kGSceneSkinChannels = 19,   // cGSceneSkinChannel
    kGSceneNodes = 20,          // cGSceneNode
    kGSceneBones = 21,          // cGSceneBone
    kGSceneWeights = 22,        // cGSceneWeight
    kGSceneVertexBuffers = 23,  // cGSceneVertexBuffer
    kGSceneIndexBuffers = 24,   // uint32 index count
    kGSceneDeclaration = 25,    // GfxVertexElement
    kGSceneFirstRegionTables = 23,
    kGSceneTableCount = 26,
};

// Bytes of one element of each table.
inline constexpr uint32_t kGSceneElementSize[kGSceneTableCount] = {
    1, 4, 4, 88, 48, 56, 2, 4, 24, 8, 8, 12, 16, 20, 16, 8, 32, 8, 12, 28, 56, 76, 8, 16, 4, 8};

// Header word, 23 + 3 (offset, count) pairs, two reserved words.
inline constexpr uint32_t kGSceneHeaderSize = 220;
inline constexpr uint32_t kGSceneDeclarationFormat = 0xFFFFFFFFu;

// Animation kinds of a mesh; other values mean none.
enum eGSceneAnimKind : uint32_t { kGSceneAnimNone = 0, kGSceneAnimMorph = 1, kGSceneAnimFrames = 2,
                                  kGSceneAnimSkin = 3 };
// Collision shape kind that makes the vertex range one convex polygon.
inline constexpr uint32_t kGSceneCollisionPolygon = 3;
// Texture addressing value meaning clamp; any other value wraps.
inline constexpr uint32_t kGSceneAddressClamp = 3;
// Clip flags.
inline constexpr uint32_t kGSceneClipLoop = 1;
inline constexpr uint32_t kGSceneClipStep = 2;
// Vertex components a morph channel animates.
enum eGSceneMorphComponent : uint32_t { kGSceneMorphPosition = 0, kGSceneMorphNormal = 1,
                                        kGSceneMorphDiffuse = 2, kGSceneMorphTexCoord0 = 3,
                                        kGSceneMorphTexCoord7 = 10 };

// Elements first .. end - 1 of another table.
struct cGSceneRange {
    uint32_t first = 0;
    uint32_t end = 0;

    bool IsEmpty() const { return end <= first; }
    uint32_t Size() const { return end > first ? end - first : 0; }
    bool operator==(const cGSceneRange& o) const { return first == o.first && end == o.end; }
};

struct cGSceneFloat2 {
    float x = 0.0f, y = 0.0f;
};

struct cGSceneAddress {
    uint32_t u = 1, v = 1;
};

// One drawable mesh. The owner slot is 0 in files; the loaded scene links
// its meshes to itself elsewhere, so the slot is carried as read.
struct cGSceneMeshRecord {
    uint32_t owner = 0;
    uint32_t name = 0;
    cBoundBox bounds;
    cGSceneRange parts;          // table 8
    uint32_t animKind = 0;
    uint32_t animRecord = 0;     // table 15 (morph), 14 (frames) or 16 (skin)
    cGSceneRange clips;          // table 13
    cGSceneRange keyTimes;       // table 7
    uint32_t vertexBuffer = 0;   // table 23
    cGSceneRange vertices;       // vertex indices inside that buffer
    uint32_t indexBuffer = 0;    // table 24
    cGSceneRange indices;        // index positions inside that buffer (picking)
};

// One indexed draw with its textures.
struct cGScenePart {
    uint32_t firstIndex = 0;
    uint32_t triangleCount = 0;
    cGSceneRange addressing;     // table 9, entry k for stage k
    cGSceneRange textures;       // table 2, entry k for stage k
};

struct cGSceneMotion {
    uint32_t owner = 0;
    uint32_t name = 0;
    cGSceneRange keyTimes;       // table 7
    cGSceneRange translations;   // table 11
    cGSceneRange rotations;      // table 12
    cGSceneRange scales;         // table 11
    cGSceneRange colors;         // table 12
};

struct cGSceneCollision {
    uint32_t owner = 0;
    uint32_t reserved = 0;
    uint32_t name = 0;
    uint32_t kind = 0;           // kGSceneCollisionPolygon or triangles
    cBoundBox bounds;
    cGSceneRange vertices;       // table 11
    cGSceneRange indices;        // table 6
};

struct cGSceneClip {
    uint32_t name = 0;
    float start = 0.0f;
    float end = 0.0f;
    float duration = 0.0f;
    uint32_t flags = 0;
};

struct cGSceneFrameGrid {
    float du = 0.0f;
    float dv = 0.0f;
    uint32_t frameCount = 0;
    uint32_t framesPerRow = 0;
};

struct cGSceneMorphChannel {
    uint32_t component = 0;
    cGSceneRange keys;           // table 17, one entry per key time of the mesh
};

struct cGSceneSkin {
    cGSceneRange reserved;
    cGSceneRange bones;          // table 21
    cGSceneRange roots;          // table 20
    cGSceneRange channels;       // table 19
};

struct cGSceneSkinChannel {
    uint32_t nodeId = 0;
    cGSceneRange scales;         // table 11
    cGSceneRange rotations;      // table 12
    cGSceneRange translations;   // table 11
};

struct cGSceneNode {
    uint32_t id = 0;
    uint32_t bone = 0;
    cVector3 restScale{1.0f, 1.0f, 1.0f};
    cVector3 restTranslation;
    cQuaternion restRotation;
    cGSceneRange children;       // table 20
};

struct cGSceneBone {
    uint32_t name = 0;
    cGSceneRange weights;        // table 22
    cMatrix offset;
};

struct cGSceneWeight {
    uint32_t vertex = 0;         // relative to the mesh's first vertex
    float weight = 0.0f;
};

struct cGSceneVertexBuffer {
    uint32_t format = 0;         // FVF code, or kGSceneDeclarationFormat
    uint32_t firstElement = 0;   // table 25 slice, terminator included
    uint32_t endElement = 0;
    uint32_t vertexCount = 0;
};

#define GSCENE_CHECK_RECORD(type, table)                                                                   \
    static_assert(sizeof(type) == kGSceneElementSize[table], #type " must keep the file layout");     \
    static_assert(alignof(type) <= 4, #type " must not need more than word alignment")
GSCENE_CHECK_RECORD(cGSceneRange, kGSceneMorphs);
GSCENE_CHECK_RECORD(cGSceneAddress, kGSceneAddressing);
GSCENE_CHECK_RECORD(cGSceneFloat2, kGSceneFloat2s);
GSCENE_CHECK_RECORD(cVector3, kGSceneFloat3s);
GSCENE_CHECK_RECORD(cVector4, kGSceneFloat4s);
GSCENE_CHECK_RECORD(cGSceneMeshRecord, kGSceneMeshes);
GSCENE_CHECK_RECORD(cGScenePart, kGSceneParts);
GSCENE_CHECK_RECORD(cGSceneMotion, kGSceneMotions);
GSCENE_CHECK_RECORD(cGSceneCollision, kGSceneCollisions);
GSCENE_CHECK_RECORD(cGSceneClip, kGSceneClips);
GSCENE_CHECK_RECORD(cGSceneFrameGrid, kGSceneFrameGrids);
GSCENE_CHECK_RECORD(cGSceneMorphChannel, kGSceneMorphChannels);
GSCENE_CHECK_RECORD(cGSceneSkin, kGSceneSkins);
GSCENE_CHECK_RECORD(cGSceneSkinChannel, kGSceneSkinChannels);
GSCENE_CHECK_RECORD(cGSceneNode, kGSceneNodes);
GSCENE_CHECK_RECORD(cGSceneBone, kGSceneBones);
GSCENE_CHECK_RECORD(cGSceneWeight, kGSceneWeights);
GSCENE_CHECK_RECORD(cGSceneVertexBuffer, kGSceneVertexBuffers);
GSCENE_CHECK_RECORD(GfxVertexElement, kGSceneDeclaration);
#undef GSCENE_CHECK_RECORD

static_assert(offsetof(cGSceneMeshRecord, parts) == 32 && offsetof(cGSceneMeshRecord, animKind) == 40 &&
              offsetof(cGSceneMeshRecord, vertexBuffer) == 64 && offsetof(cGSceneMeshRecord, indices) == 80);
static_assert(offsetof(cGSceneCollision, bounds) == 16 && offsetof(cGSceneCollision, vertices) == 40);
static_assert(offsetof(cGSceneNode, restRotation) == 32 && offsetof(cGSceneNode, children) == 48);
static_assert(offsetof(cGSceneBone, offset) == 12);
