#pragma once
// A set of solid models that become one mesh scene and one palette texture.
//
// The level is seen from straight above through an orthographic camera
// (x right, y up the screen, z into the screen). A model stands on the
// ground with its height toward the viewer, so that the camera sees its
// roof; to show its front wall as well, a point of height H is drawn
// kLift x H further up the screen, and kDepth x H nearer the camera:
//   world = (X, Y + kLift H, kSlope Y - kDepth H).
// Nearer along every line of sight is always smaller z, so the depth test
// hides what lies behind. The small share of Y in z keeps a panel on a wall
// in front of the wall.
//
// Shading is worked out here, not by the device: the sun's light on each
// corner's normal picks a place along its colour's row of the palette
// texture (dark to bright), so the mesh is drawn lit by any material.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/math/BoundBox.h"
#include "tools/meshgen/MeshModel.h"

namespace gscenefix {
class cGSceneBuilder;
}

namespace meshgen {

inline constexpr float kLift = 0.9f;
inline constexpr float kDepth = 2.5f;
inline constexpr float kSlope = 0.25f;

// Where a ground-space point is drawn.
cVector3 ToWorld(const cVector3& ground);
// The world normal of a ground-space normal (unit length).
cVector3 NormalToWorld(const cVector3& ground);

struct sModelEntry {
    cMeshModel model;
    // The ground rectangle the mesh's bounds are given (the footprint the
    // building stands on, so a roof reaching up the screen leaves its
    // cells as the kind says); without one the bounds hold every vertex.
    bool hasFootprint = false;
    float footprint[4] = {0, 0, 0, 0}; // x0, y0, x1, y1
};

class cMeshSet {
public:
    // Colours are AARRGGBB; a name given twice keeps its first place and
    // takes the new colour.
    uint32_t AddColour(const std::string& name, uint32_t argb);
    bool FindColour(const std::string& name, uint32_t& index) const;
    size_t GetColourCount() const { return m_colours.size(); }
    uint32_t GetColour(size_t index) const { return m_colours[index]; }

    // The direction toward the sun, in ground space (normalised here).
    void SetSun(const cVector3& towardSun);
    const cVector3& GetSun() const { return m_sun; }

    sModelEntry& AddModel(const std::string& name);
    const std::vector<sModelEntry>& GetModels() const { return m_models; }
    sModelEntry* FindModel(const std::string& name);

    // Light on a unit normal, 0 (shadow) to 1 (facing the sun).
    float Shade(const cVector3& normal) const;

    // The palette texture: one band of kBandHeight rows per colour, each a
    // run from dark (left) to bright (right).
    bool MakePalette(cImage& out) const;
    // Every model as a mesh of the builder (xyz, normal, one texture set),
    // one part drawn with the palette texture of that name.
    void AddMeshes(gscenefix::cGSceneBuilder& builder, const std::string& paletteTexture) const;

    // The palette's width and the rows each colour takes.
    static constexpr uint32_t kPaletteWidth = 32;
    static constexpr uint32_t kBandHeight = 4;
    // Brightness at the dark and bright ends of a band.
    static constexpr float kDarkest = 0.45f;
    static constexpr float kBrightest = 1.12f;

private:
    std::vector<uint32_t> m_colours;
    std::map<std::string, uint32_t> m_colourNames;
    std::vector<sModelEntry> m_models;
    cVector3 m_sun{-0.45f, -0.55f, 0.7f};
};

// Reads the text form (see MeshText.cpp for its lines) into the set;
// false with "line N: reason".
bool ReadMeshText(const std::string& text, cMeshSet& set, std::string* error = nullptr);

} // namespace meshgen
