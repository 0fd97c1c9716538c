#pragma once
// A solid model made of simple shapes (boxes, roofs, cylinders, cones, balls
// and flat panels) in ground space: X to the right, Y away from the viewer
// (up the screen), H up from the ground. Every triangle is wound so that
// Vec3Cross(b - a, c - a) points out of the solid, and every corner carries
// a normal: the face's own for flat shapes, the average over the shape's
// faces meeting at that point for smooth ones.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace meshgen {

struct sCorner {
    cVector3 position; // ground space
    cVector3 normal;   // unit length once the model is finished
};

struct sTriangle {
    sCorner corners[3];
    uint32_t colour = 0; // index into the set's palette
};

// Which way a flat panel faces.
enum class eFacing { kFront, kBack, kLeft, kRight, kTop };

class cMeshModel {
public:
    explicit cMeshModel(std::string name = std::string()) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    const std::vector<sTriangle>& GetTriangles() const { return m_triangles; }

    // Moves every shape added after this call.
    void SetOffset(const cVector3& offset) { m_offset = offset; }

    // An axis-aligned box between two corners; its bottom is left out (it
    // stands on the ground and is never seen).
    void AddBox(const cVector3& low, const cVector3& high, uint32_t colour);
    // A gable roof over the rectangle (x0, y0)-(x1, y1) from height h up by
    // rise, its ridge along X (or along Y); the two slopes take roofColour,
    // the two triangular ends wallColour.
    void AddGableRoof(float x0, float y0, float x1, float y1, float h, float rise, bool ridgeAlongY,
                      uint32_t roofColour, uint32_t wallColour);
    // A hip roof: four slopes meeting in a ridge inset from both short ends
    // by the given amount (a pyramid when the ridge shrinks to a point).
    void AddHipRoof(float x0, float y0, float x1, float y1, float h, float rise, uint32_t colour);
    // An upright cylinder (with its top) or cone of the given number of sides.
    void AddCylinder(float x, float y, float radius, float h0, float h1, int sides, uint32_t colour, bool smooth);
    void AddCone(float x, float y, float radius, float h0, float h1, int sides, uint32_t colour, bool smooth);
    // An ellipsoid around (x, y, h) with radii (rx, ry, rh): `sides` around
    // and half as many rings from pole to pole.
    void AddBall(const cVector3& centre, const cVector3& radii, int sides, uint32_t colour, bool smooth);
    // A flat rectangle a hair in front of a face: kFront spans X a0..a1 and
    // H b0..b1 on the plane Y = at, facing -Y; kBack the same facing +Y;
    // kLeft and kRight span Y a0..a1 and H b0..b1 on X = at; kTop spans
    // X a0..a1 and Y b0..b1 on H = at, facing up.
    void AddPanel(eFacing facing, float a0, float b0, float a1, float b1, float at, uint32_t colour);
    // Triangles of a finished model, moved by the offset; their normals stay.
    void AddTriangles(const std::vector<sTriangle>& triangles);

    // Computes the normals: flat shapes keep their face normal, smooth
    // shapes average the face normals of each shape at each shared point.
    // Triangles of no area are dropped. Called once all shapes are in.
    void Finish();

    // Everything the model covers, in ground space.
    void GetExtent(cVector3& low, cVector3& high) const;

    // How far a panel stands in front of its face.
    static constexpr float kPanelLift = 0.3f;

private:
    enum class eNormals { kFlat, kSmooth, kGiven };
    struct sShape {
        size_t first, end;
        eNormals normals;
    };
    void BeginShape();
    void EndShape(bool smooth) { EndShape(smooth ? eNormals::kSmooth : eNormals::kFlat); }
    void EndShape(eNormals normals);
    // A triangle whose outside is the side the given point lies away from.
    void AddOutward(const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& inside,
                    uint32_t colour);
    // A quad a-b-c-d (in order around it) facing away from the inside point.
    void AddQuadOutward(const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& d,
                        const cVector3& inside, uint32_t colour);

    std::string m_name;
    std::vector<sTriangle> m_triangles;
    std::vector<sShape> m_shapes;
    size_t m_shapeStart = 0;
    cVector3 m_offset;
};

} // namespace meshgen
