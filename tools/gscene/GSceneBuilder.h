#pragma once
// Builds gscene files in memory: meshes from quads, boxes or raw triangles,
// textured parts, clips, frame grids, morph and skin data, collision shapes
// and motions. Used by the gscene command, test fixtures and fuzz seeds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/mesh/GSceneFile.h"

namespace gscenefix {

// What a vertex may carry; the mesh's format decides what is written.
struct Vertex {
    cVector3 position;
    cVector3 normal;
    uint32_t diffuse = 0xFFFFFFFFu;
    cGSceneFloat2 uv[2];
};

struct SkinNode {
    uint32_t id = 0;
    uint32_t bone = 0;
    cVector3 scale{1.0f, 1.0f, 1.0f};
    cVector3 translation;
    cQuaternion rotation;
    std::vector<SkinNode> children;
};

struct SkinBone {
    std::string name;
    cMatrix offset;
    std::vector<cGSceneWeight> weights; // vertex indices relative to the mesh
};

struct SkinChannel {
    uint32_t nodeId = 0;
    std::vector<cVector3> scales;
    std::vector<cQuaternion> rotations;
    std::vector<cVector3> translations;
};

struct Motion {
    std::string name;
    std::vector<float> keyTimes;
    std::vector<cVector3> translations;
    std::vector<cQuaternion> rotations;
    std::vector<cVector3> scales;
    std::vector<cVector4> colors;
};

// Vertex layouts the builder writes.
inline constexpr uint32_t kFormatXyzTex1 = GFXFVF_XYZ | GFXFVF_TEX1;
inline constexpr uint32_t kFormatXyzDiffuseTex1 = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;
// A declaration of a FLOAT3 position and a FLOAT2 texture coordinate.
inline constexpr uint32_t kFormatDeclXyzUv = kGSceneDeclarationFormat;

class cGSceneBuilder {
public:
    // Starts a mesh; the previous one ends. format is an FVF code made of
    // XYZ, NORMAL, DIFFUSE and one or two two-float texture sets, or
    // kFormatDeclXyzUv. Meshes of one format share a vertex and an index
    // buffer, each at its own range.
    void BeginMesh(const std::string& name, uint32_t format = kFormatXyzTex1);
    // Starts a part of the current mesh: the following triangles are drawn
    // with these textures ("" leaves a stage without one) and addressing
    // ({u, v} per stage; fewer entries than textures are allowed).
    void BeginPart(const std::vector<std::string>& textures, const std::vector<cGSceneAddress>& addressing = {});
    // Replaces the addressing of the current part.
    void SetPartAddressing(const std::vector<cGSceneAddress>& addressing);
    // Appends a vertex to the current mesh; answers its index in the mesh.
    uint32_t AddVertex(const Vertex& v);
    // A triangle of mesh-relative indices, into the current part (one
    // without textures is started when there is none).
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // A rectangle in the z plane, front side towards -z; uv gives the
    // texture coordinates of the top-left and bottom-right corners.
    void AddQuad(float x0, float y0, float x1, float y1, float z = 0.0f, float u0 = 0.0f, float v0 = 0.0f,
                 float u1 = 1.0f, float v1 = 1.0f);
    void AddBox(const cVector3& min, const cVector3& max);
    // Colour of the vertices that AddQuad and AddBox make.
    void SetColor(uint32_t argb) { m_color = argb; }
    // Bounds other than those of the vertices.
    void SetBounds(const cBoundBox& bounds);
    // The triangles used for picking: by default every part's.
    void SetPickIndices(const std::vector<uint16_t>& indices);

    void SetKeyTimes(const std::vector<float>& times);
    void AddClip(const std::string& name, float start, float end, float duration, uint32_t flags = 0);
    void SetFrameGrid(float du, float dv, uint32_t count, uint32_t perRow);
    // A morph channel: one value list per key time (texture sets use x and y).
    void AddMorphChannel(uint32_t component, const std::vector<std::vector<cVector3>>& frames);
    void SetSkin(const std::vector<SkinNode>& roots, const std::vector<SkinBone>& bones,
                 const std::vector<SkinChannel>& channels);
    // Stores another animation kind than the data implies (for damaged-file tests).
    void SetAnimKind(uint32_t kind, uint32_t record);

    void AddCollision(const std::string& name, uint32_t kind, const std::vector<cVector3>& vertices,
                      const std::vector<uint16_t>& indices = {});
    void AddCollisionBox(const std::string& name, const cVector3& min, const cVector3& max);
    void AddMotion(const Motion& motion);

    void SetHeader(uint32_t word, uint32_t reserved0 = 0, uint32_t reserved1 = 0);

    // Lays the tables out. False (with the reason) when the result does not
    // pass the reader's checks.
    bool Build(cGSceneFile& out, std::string* error = nullptr) const;
    // The file's bytes; empty on failure.
    std::string BuildBytes(std::string* error = nullptr) const;
    bool WriteFile(const std::string& path, std::string* error = nullptr) const;

private:
    struct Part {
        std::vector<std::string> textures;
        std::vector<cGSceneAddress> addressing;
        std::vector<uint16_t> indices; // mesh-relative
    };
    struct MorphChannel {
        uint32_t component;
        std::vector<std::vector<cVector3>> frames;
    };
    struct Clip {
        std::string name;
        float start, end, duration;
        uint32_t flags;
    };
    struct Mesh {
        std::string name;
        uint32_t format;
        std::vector<Vertex> vertices;
        std::vector<Part> parts;
        bool hasBounds = false;
        cBoundBox bounds;
        bool hasPick = false;
        std::vector<uint16_t> pick;
        std::vector<float> keyTimes;
        std::vector<Clip> clips;
        uint32_t animKind = 0;
        uint32_t animRecord = 0;
        bool forcedKind = false;
        cGSceneFrameGrid grid;
        std::vector<MorphChannel> morph;
        std::vector<SkinNode> skinRoots;
        std::vector<SkinBone> skinBones;
        std::vector<SkinChannel> skinChannels;
    };
    struct Collision {
        std::string name;
        uint32_t kind;
        std::vector<cVector3> vertices;
        std::vector<uint16_t> indices;
    };

    Mesh& Current();

    std::vector<Mesh> m_meshes;
    std::vector<Collision> m_collisions;
    std::vector<Motion> m_motions;
    uint32_t m_color = 0xFFFFFFFFu;
    uint32_t m_header[3] = {0, 0, 0};
};

// Builds from the text description (see GSceneText.cpp for its lines).
// False with "line N: reason" in error.
bool BuildFromText(const std::string& text, cGSceneBuilder& builder, std::string* error = nullptr);

// One line per table and record: what a file holds, for people and tests.
std::string Describe(const cGSceneFile& file);

} // namespace gscenefix
