#include "tools/meshgen/MeshSet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/image/PixelFormat.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/meshgen/Coverage.h"

namespace meshgen {

cVector3 ToWorld(const cVector3& g) { return {g.x, g.y + kLift * g.z, kSlope * g.y - kDepth * g.z}; }

cVector3 NormalToWorld(const cVector3& n) {
    // The inverse transpose of the map above (its x row is the identity);
    // its determinant's sign is dropped, the normal keeps pointing out.
    return Vec3Normalized(cVector3(n.x * (kDepth + kLift * kSlope), kDepth * n.y + kSlope * n.z, kLift * n.y - n.z));
}

uint32_t cMeshSet::AddColour(const std::string& name, uint32_t argb) {
    auto it = m_colourNames.find(name);
    if (it != m_colourNames.end()) {
        m_colours[it->second] = argb;
        return it->second;
    }
    const auto index = static_cast<uint32_t>(m_colours.size());
    m_colours.push_back(argb);
    m_colourNames.emplace(name, index);
    return index;
}

bool cMeshSet::FindColour(const std::string& name, uint32_t& index) const {
    auto it = m_colourNames.find(name);
    if (it == m_colourNames.end())
        return false;
    index = it->second;
    return true;
}

void cMeshSet::SetSun(const cVector3& towardSun) {
    if (Vec3LengthSq(towardSun) > 0.0f)
        m_sun = Vec3Normalized(towardSun);
}

sModelEntry& cMeshSet::AddModel(const std::string& name) {
    m_models.push_back(sModelEntry{cMeshModel(name)});
    return m_models.back();
}

sModelEntry* cMeshSet::FindModel(const std::string& name) {
    for (sModelEntry& entry : m_models)
        if (entry.model.GetName() == name)
            return &entry;
    return nullptr;
}

float cMeshSet::Shade(const cVector3& normal) const {
    return std::clamp(Vec3Dot(normal, Vec3Normalized(m_sun)), 0.0f, 1.0f);
}

namespace {

uint32_t PaletteHeight(size_t colours) {
    uint32_t height = 1;
    while (height < colours * cMeshSet::kBandHeight)
        height *= 2;
    return height;
}

uint8_t Scaled(uint32_t argb, int shift, float brightness) {
    const float value = static_cast<float>((argb >> shift) & 0xFFu) * brightness;
    return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

} // namespace

bool cMeshSet::MakePalette(cImage& out) const {
    if (m_colours.empty())
        return false;
    out = cImage();
    const uint32_t height = PaletteHeight(m_colours.size());
    if (!out.Allocate(kPaletteWidth, height, kPixelA8R8G8B8))
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        const size_t band = std::min<size_t>(y / kBandHeight, m_colours.size() - 1);
        const uint32_t argb = m_colours[band];
        for (uint32_t x = 0; x < kPaletteWidth; ++x) {
            const float t = static_cast<float>(x) / static_cast<float>(kPaletteWidth - 1);
            const float brightness = kDarkest + (kBrightest - kDarkest) * t;
            uint8_t* texel = out.Row(y) + x * 4;
            texel[0] = Scaled(argb, 0, brightness);
            texel[1] = Scaled(argb, 8, brightness);
            texel[2] = Scaled(argb, 16, brightness);
            texel[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return true;
}

namespace {

// Samples a unit (a pixel at the level's size) the hidden faces are found with.
constexpr float kCoverageSamplesPerUnit = 8.0f;

struct sWorldCorner {
    cVector3 position, normal;
    float u, v;
};

using CornerKey = std::tuple<float, float, float, float, float, float, float, float>;

CornerKey KeyOf(const sWorldCorner& c) {
    return {c.position.x, c.position.y, c.position.z, c.normal.x, c.normal.y, c.normal.z, c.u, c.v};
}

} // namespace

void cMeshSet::AddMeshes(gscenefix::cGSceneBuilder& builder, const std::string& paletteTexture) const {
    const float paletteHeight = static_cast<float>(PaletteHeight(m_colours.size()));
    for (const sModelEntry& entry : m_models) {
        struct sWorldTriangle {
            sWorldCorner c[3];
            float depth;
            uint32_t colour;
        };
        std::vector<sWorldTriangle> triangles;
        cBoundBox bounds;
        for (const sTriangle& t : entry.model.GetTriangles()) {
            sWorldTriangle w;
            const float band = static_cast<float>(std::min<size_t>(t.colour, m_colours.size() - 1));
            const float v = (band * kBandHeight + kBandHeight * 0.5f) / paletteHeight;
            for (int k = 0; k < 3; ++k) {
                const sCorner& c = t.corners[k];
                const float shade = Shade(c.normal);
                w.c[k] = {ToWorld(c.position), NormalToWorld(c.normal),
                          (0.5f + shade * static_cast<float>(kPaletteWidth - 1)) / static_cast<float>(kPaletteWidth),
                          v};
                bounds.AddPoint(w.c[k].position);
            }
            // The device draws the side whose corners turn clockwise toward
            // the viewer: Vec3Cross(b - a, c - a) along the outward normal.
            const cVector3 face = Vec3Cross(w.c[1].position - w.c[0].position, w.c[2].position - w.c[0].position);
            if (Vec3Dot(face, w.c[0].normal + w.c[1].normal + w.c[2].normal) < 0.0f)
                std::swap(w.c[1], w.c[2]);
            // The level's camera looks along +z and never turns: a face whose
            // outside looks away from it (or that it sees edge on) is never
            // drawn, and the device would set it up only to cull it. The
            // bounds above still hold it, so the model keeps its size.
            if (Vec3Cross(w.c[1].position - w.c[0].position, w.c[2].position - w.c[0].position).z >= 0.0f)
                continue;
            w.depth = (w.c[0].position.z + w.c[1].position.z + w.c[2].position.z) / 3.0f;
            w.colour = t.colour;
            triangles.push_back(w);
        }
        // Farthest first: drawn in this order the model is right even where
        // nothing tests depth.
        std::stable_sort(triangles.begin(), triangles.end(),
                         [](const sWorldTriangle& a, const sWorldTriangle& b) { return a.depth > b.depth; });
        // A face the model's nearer faces cover wherever it lies (a wall's
        // top under its roof, a plinth under its house) costs the
        // rasteriser and shows nothing at any size the level draws.
        std::vector<cVector3> corners;
        std::vector<bool> opaque;
        for (const sWorldTriangle& t : triangles) {
            for (const sWorldCorner& c : t.c)
                corners.push_back(c.position);
            opaque.push_back((m_colours[std::min<size_t>(t.colour, m_colours.size() - 1)] >> 24) == 0xFFu);
        }
        const std::vector<int> won = SamplesWon({corners}, opaque, kCoverageSamplesPerUnit);
        size_t kept = 0;
        for (size_t i = 0; i < triangles.size(); ++i)
            if (won[i] > 0)
                triangles[kept++] = triangles[i];
        triangles.resize(kept);

        builder.BeginMesh(entry.model.GetName(), GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1);
        builder.BeginPart({paletteTexture}, {{kGSceneAddressClamp, kGSceneAddressClamp}});
        std::map<CornerKey, uint32_t> shared;
        for (const sWorldTriangle& t : triangles) {
            uint32_t indices[3];
            for (int k = 0; k < 3; ++k) {
                const sWorldCorner& c = t.c[k];
                auto [it, added] = shared.emplace(KeyOf(c), 0u);
                if (added) {
                    gscenefix::Vertex vertex;
                    vertex.position = c.position;
                    vertex.normal = c.normal;
                    vertex.uv[0] = vertex.uv[1] = {c.u, c.v};
                    it->second = builder.AddVertex(vertex);
                }
                indices[k] = it->second;
            }
            builder.AddTriangle(indices[0], indices[1], indices[2]);
        }
        if (entry.hasFootprint && !bounds.IsEmpty()) {
            const float* f = entry.footprint;
            builder.SetBounds(cBoundBox(cVector3(std::min(f[0], f[2]), std::min(f[1], f[3]), bounds.min.z),
                                        cVector3(std::max(f[0], f[2]), std::max(f[1], f[3]), bounds.max.z)));
        }
    }
}

} // namespace meshgen
