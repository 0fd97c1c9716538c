#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"

class cSceneData;

// The in-memory records of a scene: the tables a scene resource reads from
// its binary form or compiles from text, and what building objects from a
// node reads. Records keep the sizes of their binary form; the first word of
// a node and of a motion key holds, at run time, the scene data they belong
// to, through which their string, matrix and colour indices are resolved.

struct cSceneNode {
    static constexpr int32_t kNone = -1;
    enum eShader : uint32_t { kShaderAny = 0, kShaderMustBe = 1, kShaderMustNotBe = 2 };

    const cSceneData* data = nullptr; // 0 in files
    uint32_t firstChild = 0;
    uint32_t endChild = 0;
    uint32_t firstClip = 0;
    uint32_t endClip = 0;
    uint32_t firstProperty = 0;
    uint32_t endProperty = 0;
    uint32_t firstMotionKey = 0;
    uint32_t endMotionKey = 0;
    int32_t name = kNone;
    int32_t type = kNone;
    int32_t model = kNone;
    int32_t motion = kNone;
    uint32_t matrix = 0;
    uint32_t colour = 0;
    uint32_t shader = kShaderAny;
    uint8_t visible = 1;
    uint8_t enabled = 1;
    uint16_t padding = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(cSceneNode) == 72, "scene nodes keep their file size");

struct cSceneColour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// A clip name and the seconds given to the visual for it.
struct cSceneClip {
    int32_t name = cSceneNode::kNone;
    float seconds = 0.0f;
};

struct cSceneProperty {
    int32_t name = cSceneNode::kNone;
    int32_t value = cSceneNode::kNone;
};

// One named motion of a node's motion player.
struct cSceneMotionKey {
    const cSceneData* data = nullptr; // 0 in files
    int32_t name = cSceneNode::kNone;
    float first = 0.0f;
    float last = 0.0f;
    float length = 0.0f;
    uint8_t loop = 0;
    uint8_t padding[3] = {};
};

// The eight tables of one scene; the first node is the root.
class cSceneData {
public:
    std::vector<char> characters;        // zero-terminated strings
    std::vector<uint32_t> stringOffsets; // string index -> first character
    std::vector<cSceneNode> nodes;
    std::vector<cMatrix> matrices;
    std::vector<cSceneColour> colours;
    std::vector<cSceneClip> clips;
    std::vector<cSceneProperty> properties;
    std::vector<cSceneMotionKey> motionKeys;

    // The text of a string index; "" for -1 and for any index, offset or
    // string that does not lie wholly inside the tables.
    std::string GetString(int32_t index) const;
    // The node's local matrix and own colour; identity and white when the
    // index is outside its table.
    const cMatrix& GetMatrix(uint32_t index) const;
    const cSceneColour& GetColour(uint32_t index) const;
    const cSceneNode* GetRoot() const { return nodes.empty() ? nullptr : &nodes.front(); }

    // Points every node and motion key at this data (after the tables are
    // filled or moved).
    void LinkRecords();
    // Appends a string and answers its index (for writers and tests).
    int32_t AddString(const std::string& text);
};
