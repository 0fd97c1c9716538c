#pragma once
#include <memory>

#include "engine/core/Singleton.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"

struct cBoundBox;
struct cMatrix;
class cMaterial;

// Outlines an object's bounds for debugging: the four edges of the box's
// minimum-z face as lines, over everything else (depth test off), in a
// colour taken from the object's address so that neighbours differ. Made
// by the first object that draws its bounds; drawing is for the main thread.
class cDebugBoundsDrawer : public Singletone<cDebugBoundsDrawer> {
public:
    ~cDebugBoundsDrawer() override;

    // The outline of the local box placed by the world matrix, in the
    // object's colour; false when there is nothing to draw with.
    bool Draw(const cBoundBox& box, const cMatrix& world, const void* object);
    // Writes the outline's four corners (minimum-z face, counter-clockwise
    // from the minimum corner) in the colour (red, green, blue, alpha).
    void DrawLoop(const cBoundBox& box, const float colour[4]);

    // The object's colour: the address's low 32 bits as a signed number,
    // shifted right by 3 and reduced modulo 7 (truncating), plus 1; bits 0,
    // 1 and 2 of that give red, green and blue of 0.5 each; alpha 1.
    static void ColorFor(const void* object, float out[4]);

    const cDirectXVertexBuffer& GetVertices() const { return m_vertices; }
    const cDirectXIndexBuffer& GetIndices() const { return m_indices; }

private:
    friend class Singletone<cDebugBoundsDrawer>;
    cDebugBoundsDrawer();

    cDirectXVertexBuffer m_vertices;
    cDirectXIndexBuffer m_indices;
    std::unique_ptr<cMaterial> m_material;
};
