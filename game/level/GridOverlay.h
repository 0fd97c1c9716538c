#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/ModelInstance.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Visual.h"

// One corner of an overlay quad: position and a texture coordinate pair.
struct OverlayVertex {
    float x, y, z, u, v;
};

// Draws a grid's overlay quads with the material of the field's model.
class cGridOverlayVisual : public cNoClipVisual {
public:
    bool Draw() override;
    void Update(float) override {}
    void SetModel(const std::string&) override {}
};

// The build-mode view of a grid: one quad per cell showing one of the four
// tiles of a 2 x 2 atlas. A child of the field, so it shows exactly while
// the field is visible. It takes the field's sort key and writes no depth,
// so the atlas's alpha decides how much of the ground shows through and
// whatever draws after the field's layer stays in front of it. The vertices live on the CPU; drawing uploads
// only the vertex range the tile changes since the last upload touched,
// the whole buffer when the device's copy is missing or lost.
class cGridOverlay : public cGameObject {
public:
    // Quads of columns x rows cells over box (in the field's space), each
    // reaching 2 units into its right and 1 into its lower neighbour; the
    // material of model's first part textures them. All tiles start at 0.
    cGridOverlay(cGameObject* field, int32_t columns, int32_t rows, const cBoundBox& box, const cModelInstance& model);
    ~cGridOverlay() override;
    const char* GetTypeName() const override { return "grid_overlay"; }

    // Sets a cell's tile (0..3); the upload waits for Upload.
    void SetTile(int32_t cell, int tile);
    // Sends the changed range to the vertex buffer (all of it the first
    // time); keeps it pending while there is no device.
    void Upload();
    // Sends every vertex, changed or not (what a full rebuild costs).
    void UploadAll();
    // Vertices sent by the uploads so far, for measurements and tests.
    uint64_t GetUploadedVertices() const { return m_uploadedVertices; }
    const std::vector<OverlayVertex>& GetVertices() const { return m_vertices; }
    uint32_t GetQuadCount() const { return static_cast<uint32_t>(m_vertices.size() / 4); }
    cDirectXVertexBuffer& GetBuffer() { return m_buffer; }
    cModelPart* GetPart();

private:
    cGridOverlayVisual m_overlayVisual;
    cModelInstance m_model;
    cDirectXVertexBuffer m_buffer;
    std::vector<OverlayVertex> m_vertices;
    uint32_t m_dirtyFirst = 0;
    uint32_t m_dirtyEnd = 0;
    bool m_deviceHasAll = false;
    uint64_t m_uploadedVertices = 0;
};
