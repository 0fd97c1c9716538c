/*
 * Builds a solid model as a flat list of coloured triangles and then gives every corner a normal.
 * The shape methods add the current offset to their points and append triangles turned to face
 * away from a point inside the solid; corner normals are not yet worked out at that stage. Each
 * run of triangles is recorded as a range with its own normal rule, so that smoothing stays within
 * one shape. Finish must come after the last shape: it drops triangles of almost no area, rebuilds
 * the ranges to match, and fills in normals range by range. Triangles taken from another model
 * keep the normals they bring.
 */
#include "tools/meshgen/MeshModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace meshgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Not normalised: its length is twice the triangle's area, which Finish relies on to find
// degenerate triangles, and it is zero when the corners lie on one line.
cVector3 FaceNormal(const cVector3& a, const cVector3& b, const cVector3& c) {
    return Vec3Cross(b - a, c - a);
}

// Positions compare exactly: the shapes build shared corners from the same
// arithmetic, so equal points are equal floats.
using PointKey = std::tuple<float, float, float>;
PointKey KeyOf(const cVector3& p) { return {p.x, p.y, p.z}; }

} // namespace

// Shapes cannot nest, since there is a single start mark; each BeginShape needs its EndShape
// before the next one begins.
void cMeshModel::BeginShape() { m_shapeStart = m_triangles.size(); }

// The range is half open. A box adds 10 triangles, so in an empty model it becomes 0 to 10 and the
// next shape starts at 10. A shape that added nothing leaves no range behind.
void cMeshModel::EndShape(eNormals normals) {
    if (m_triangles.size() > m_shapeStart)
        m_shapes.push_back({m_shapeStart, m_triangles.size(), normals});
}

// The list must not be this model's own, because appending can move the storage being read. The
// source's positions already include the offsets it was built with; this model's offset comes on
// top.
void cMeshModel::AddTriangles(const std::vector<sTriangle>& triangles) {
    BeginShape();
    // Taken by value, so the source model's corners stay where they are.
    for (sTriangle t : triangles) {
        for (sCorner& c : t.corners)
            c.position += m_offset;
        m_triangles.push_back(t);
    }
    // Marked as given so that Finish leaves these normals alone instead of working them out again
    // from the faces.
    EndShape(eNormals::kGiven);
}

// Callers may pass the corners in either turning order. The test holds for faces of a convex
// solid, where one inside point lies behind every face.
void cMeshModel::AddOutward(const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& inside,
                            uint32_t colour) {
    sTriangle t;
    t.colour = colour;
    const cVector3 pa = a + m_offset, pb = b + m_offset, pc = c + m_offset;
    const cVector3 centre = (pa + pb + pc) / 3.0f;
    // The inside point needs the same offset as the corners, or a moved shape would be tested
    // against a point it has left behind. For a unit box's back face the corners give a normal of
    // -Y while the centre lies 0.5 toward +Y of the middle; the product is negative, so b and c
    // change places.
    const bool flip = Vec3Dot(FaceNormal(pa, pb, pc), centre - (inside + m_offset)) < 0.0f;
    t.corners[0].position = pa;
    t.corners[1].position = flip ? pc : pb;
    t.corners[2].position = flip ? pb : pc;
    m_triangles.push_back(t);
}

// Splits along the a-c diagonal, so the corners must run around the quad, not across it. Each half
// is turned on its own and both end up facing the same way.
void cMeshModel::AddQuadOutward(const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& d,
                                const cVector3& inside, uint32_t colour) {
    AddOutward(a, b, c, inside, colour);
    AddOutward(a, c, d, inside, colour);
}

void cMeshModel::AddBox(const cVector3& low, const cVector3& high, uint32_t colour) {
    BeginShape();
    const cVector3 mid = (low + high) * 0.5f;
    const float x0 = low.x, y0 = low.y, h0 = low.z, x1 = high.x, y1 = high.y, h1 = high.z;
    AddQuadOutward({x0, y0, h0}, {x1, y0, h0}, {x1, y0, h1}, {x0, y0, h1}, mid, colour); // front
    AddQuadOutward({x0, y1, h0}, {x1, y1, h0}, {x1, y1, h1}, {x0, y1, h1}, mid, colour); // back
    AddQuadOutward({x0, y0, h0}, {x0, y1, h0}, {x0, y1, h1}, {x0, y0, h1}, mid, colour); // left
    AddQuadOutward({x1, y0, h0}, {x1, y1, h0}, {x1, y1, h1}, {x1, y0, h1}, mid, colour); // right
    AddQuadOutward({x0, y0, h1}, {x1, y0, h1}, {x1, y1, h1}, {x0, y1, h1}, mid, colour); // top
    EndShape(false);
}

// Only the two slopes and the two ends are built; the underside stays open. The inside point sits
// a quarter of the way up, under the ridge and between the slopes.
void cMeshModel::AddGableRoof(float x0, float y0, float x1, float y1, float h, float rise, bool ridgeAlongY,
                              uint32_t roofColour, uint32_t wallColour) {
    BeginShape();
    const cVector3 inside((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, h + rise * 0.25f);
    const float top = h + rise;
    if (!ridgeAlongY) {
        const float ym = (y0 + y1) * 0.5f;
        AddQuadOutward({x0, y0, h}, {x1, y0, h}, {x1, ym, top}, {x0, ym, top}, inside, roofColour);
        AddQuadOutward({x0, y1, h}, {x1, y1, h}, {x1, ym, top}, {x0, ym, top}, inside, roofColour);
        AddOutward({x0, y0, h}, {x0, y1, h}, {x0, ym, top}, inside, wallColour);
        AddOutward({x1, y0, h}, {x1, y1, h}, {x1, ym, top}, inside, wallColour);
    } else {
        const float xm = (x0 + x1) * 0.5f;
        AddQuadOutward({x0, y0, h}, {x0, y1, h}, {xm, y1, top}, {xm, y0, top}, inside, roofColour);
        AddQuadOutward({x1, y0, h}, {x1, y1, h}, {xm, y1, top}, {xm, y0, top}, inside, roofColour);
        AddOutward({x0, y0, h}, {x1, y0, h}, {xm, y0, top}, inside, wallColour);
        AddOutward({x0, y1, h}, {x1, y1, h}, {xm, y1, top}, inside, wallColour);
    }
    EndShape(false);
}

void cMeshModel::AddHipRoof(float x0, float y0, float x1, float y1, float h, float rise, uint32_t colour) {
    BeginShape();
    const cVector3 inside((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, h + rise * 0.25f);
    const float top = h + rise;
    const float w = x1 - x0, d = y1 - y0;
    // The ridge runs along the longer side, inset by half the shorter one.
    if (w >= d) {
        // A roof 10 wide and 6 deep gets an inset of 3, so its ridge runs from x0 + 3 to x0 + 7.
        // On a square the two ridge points meet, and the second half of each quad shrinks to
        // nothing and is dropped in Finish.
        const float ym = (y0 + y1) * 0.5f, inset = d * 0.5f;
        const cVector3 r0(x0 + inset, ym, top), r1(x1 - inset, ym, top);
        AddQuadOutward({x0, y0, h}, {x1, y0, h}, r1, r0, inside, colour);
        AddQuadOutward({x0, y1, h}, {x1, y1, h}, r1, r0, inside, colour);
        AddOutward({x0, y0, h}, {x0, y1, h}, r0, inside, colour);
        AddOutward({x1, y0, h}, {x1, y1, h}, r1, inside, colour);
    } else {
        const float xm = (x0 + x1) * 0.5f, inset = w * 0.5f;
        const cVector3 r0(xm, y0 + inset, top), r1(xm, y1 - inset, top);
        AddQuadOutward({x0, y0, h}, {x0, y1, h}, r1, r0, inside, colour);
        AddQuadOutward({x1, y0, h}, {x1, y1, h}, r1, r0, inside, colour);
        AddOutward({x0, y0, h}, {x1, y0, h}, r0, inside, colour);
        AddOutward({x0, y1, h}, {x1, y1, h}, r1, inside, colour);
    }
    EndShape(false);
}

// The sides and the lid are separate shapes, so a smooth side does not blend its normals with the
// lid's at the rim. No bottom is built.
void cMeshModel::AddCylinder(float x, float y, float radius, float h0, float h1, int sides, uint32_t colour,
                             bool smooth) {
    sides = std::clamp(sides, 3, 64);
    const cVector3 inside(x, y, (h0 + h1) * 0.5f);
    auto at = [&](int i, float h) {
        // The modulo makes the last side end on exactly the same floats as the first one starts
        // with. An angle of a full turn could round differently, and the exact position match in
        // Finish would then leave a visible seam.
        const float a = 2.0f * kPi * static_cast<float>(i % sides) / static_cast<float>(sides);
        return cVector3(x + radius * std::cos(a), y + radius * std::sin(a), h);
    };
    BeginShape();
    for (int i = 0; i < sides; ++i)
        AddQuadOutward(at(i, h0), at(i + 1, h0), at(i + 1, h1), at(i, h1), inside, colour);
    EndShape(smooth);
    // The lid is flat whatever the sides are.
    BeginShape();
    for (int i = 0; i < sides; ++i)
        AddOutward(cVector3(x, y, h1), at(i, h1), at(i + 1, h1), inside, colour);
    EndShape(false);
}

// Only the slanted sides are built, with no base. When smooth, the tip is one shared point, so its
// normal blends all the sides.
void cMeshModel::AddCone(float x, float y, float radius, float h0, float h1, int sides, uint32_t colour,
                         bool smooth) {
    sides = std::clamp(sides, 3, 64);
    const cVector3 inside(x, y, h0 + (h1 - h0) * 0.25f);
    auto at = [&](int i) {
        const float a = 2.0f * kPi * static_cast<float>(i % sides) / static_cast<float>(sides);
        return cVector3(x + radius * std::cos(a), y + radius * std::sin(a), h0);
    };
    BeginShape();
    for (int i = 0; i < sides; ++i)
        AddOutward(at(i), at(i + 1), cVector3(x, y, h1), inside, colour);
    EndShape(smooth);
}

void cMeshModel::AddBall(const cVector3& centre, const cVector3& radii, int sides, uint32_t colour, bool smooth) {
    // The ball has its own limits: 64 sides asked for become 48, with 24 rings. The smallest, 4
    // sides and 2 rings, is an octahedron of 8 triangles.
    sides = std::clamp(sides, 4, 48);
    const int rings = std::max(2, sides / 2);
    auto at = [&](int ring, int side) {
        // Returned directly because the sine of a rounded pi is not exactly zero; computed pole
        // points would differ slightly from side to side and not be shared.
        if (ring == 0 || ring == rings) // the poles are one point each
            return cVector3(centre.x, centre.y, centre.z + (ring == 0 ? radii.z : -radii.z));
        const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float around = 2.0f * kPi * static_cast<float>(side % sides) / static_cast<float>(sides);
        return cVector3(centre.x + radii.x * std::sin(polar) * std::cos(around),
                        centre.y + radii.y * std::sin(polar) * std::sin(around),
                        centre.z + radii.z * std::cos(polar));
    };
    BeginShape();
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const cVector3 a = at(ring, side), b = at(ring, side + 1), c = at(ring + 1, side + 1),
                           d = at(ring + 1, side);
            // In the top ring a and b are both the pole, so only a-c-d has area; in the bottom
            // ring c and d are, so only a-b-c has. With 8 sides and 4 rings that makes 8 x 6 = 48
            // triangles.
            if (ring != 0)
                AddOutward(a, b, c, centre, colour);
            if (ring != rings - 1)
                AddOutward(a, c, d, centre, colour);
        }
    EndShape(smooth);
}

// The lift moves the panel out of its wall so the two do not share a plane. The inside point is
// one unit behind the panel; only that step along the facing axis decides the winding. For a front
// panel at 10, y becomes 9.7 and the inside point lies at 10.7, so it faces -Y.
void cMeshModel::AddPanel(eFacing facing, float a0, float b0, float a1, float b1, float at, uint32_t colour) {
    BeginShape();
    const float lift = kPanelLift;
    switch (facing) {
    case eFacing::kFront: {
        const float y = at - lift;
        AddQuadOutward({a0, y, b0}, {a1, y, b0}, {a1, y, b1}, {a0, y, b1}, {a0, y + 1.0f, b0}, colour);
        break;
    }
    case eFacing::kBack: {
        const float y = at + lift;
        AddQuadOutward({a0, y, b0}, {a1, y, b0}, {a1, y, b1}, {a0, y, b1}, {a0, y - 1.0f, b0}, colour);
        break;
    }
    case eFacing::kLeft: {
        const float x = at - lift;
        AddQuadOutward({x, a0, b0}, {x, a1, b0}, {x, a1, b1}, {x, a0, b1}, {x + 1.0f, a0, b0}, colour);
        break;
    }
    case eFacing::kRight: {
        const float x = at + lift;
        AddQuadOutward({x, a0, b0}, {x, a1, b0}, {x, a1, b1}, {x, a0, b1}, {x - 1.0f, a0, b0}, colour);
        break;
    }
    case eFacing::kTop: {
        const float h = at + lift;
        AddQuadOutward({a0, b0, h}, {a1, b0, h}, {a1, b1, h}, {a0, b1, h}, {a0, b0, h - 1.0f}, colour);
        break;
    }
    }
    EndShape(false);
}

void cMeshModel::Finish() {
    // Degenerate triangles (a cone of no height, a ball's pole seams) have
    // no facing and would only carry a made-up normal.
    std::vector<sTriangle> kept;
    std::vector<sShape> shapes;
    kept.reserve(m_triangles.size());
    // Ranges are rewritten as triangles drop out: if a shape at 0 to 10 loses two, it becomes 0 to
    // 8 and the next starts at 8. A shape left with none disappears.
    for (const sShape& shape : m_shapes) {
        const size_t first = kept.size();
        for (size_t i = shape.first; i < shape.end; ++i) {
            const sTriangle& t = m_triangles[i];
            // The squared length is compared, so a triangle stays only if twice its area is above
            // 0.00001.
            if (Vec3LengthSq(FaceNormal(t.corners[0].position, t.corners[1].position, t.corners[2].position)) >
                1e-10f)
                kept.push_back(t);
        }
        if (kept.size() > first)
            shapes.push_back({first, kept.size(), shape.normals});
    }
    // Both lists change together before any normal is computed, since the loops below index the
    // kept triangles through the new ranges.
    m_triangles.swap(kept);
    m_shapes.swap(shapes);

    for (const sShape& shape : m_shapes) {
        if (shape.normals == eNormals::kGiven)
            continue;
        if (shape.normals == eNormals::kFlat) {
            for (size_t i = shape.first; i < shape.end; ++i) {
                sTriangle& t = m_triangles[i];
                const cVector3 n =
                    Vec3Normalized(FaceNormal(t.corners[0].position, t.corners[1].position, t.corners[2].position));
                for (sCorner& c : t.corners)
                    c.normal = n;
            }
            continue;
        }
        // Each face counts by its angle at the point: how a quad is split
        // into triangles must not tip the normal toward one of its halves.
        std::map<PointKey, cVector3> sums;
        for (size_t i = shape.first; i < shape.end; ++i) {
            const sTriangle& t = m_triangles[i];
            const cVector3 n =
                Vec3Normalized(FaceNormal(t.corners[0].position, t.corners[1].position, t.corners[2].position));
            for (int k = 0; k < 3; ++k) {
                const cVector3& p = t.corners[k].position;
                const cVector3 a = Vec3Normalized(t.corners[(k + 1) % 3].position - p);
                const cVector3 b = Vec3Normalized(t.corners[(k + 2) % 3].position - p);
                // On a square face, a corner on the diagonal gets 45 + 45 degrees from two
                // triangles and the others 90 from one, so all weigh the same. The clamp matters
                // because rounding can push the product just past 1, where acos gives NaN.
                sums[KeyOf(p)] += n * std::acos(std::clamp(Vec3Dot(a, b), -1.0f, 1.0f));
            }
        }
        // A second pass is needed because a point's sum is complete only after every face of the
        // shape has been added.
        for (size_t i = shape.first; i < shape.end; ++i)
            for (sCorner& c : m_triangles[i].corners)
                c.normal = Vec3Normalized(sums[KeyOf(c.position)]);
    }
}

// Reads the stored positions, so offsets are included. A model without triangles gives the same
// default vector for both corners.
void cMeshModel::GetExtent(cVector3& low, cVector3& high) const {
    low = high = cVector3();
    bool first = true;
    for (const sTriangle& t : m_triangles)
        for (const sCorner& c : t.corners) {
            for (int k = 0; k < 3; ++k) {
                low[k] = first ? c.position[k] : std::min(low[k], c.position[k]);
                high[k] = first ? c.position[k] : std::max(high[k], c.position[k]);
            }
            // Cleared only after all three axes are set, so the first corner seeds the whole box
            // and the default vector never counts as a point of the model.
            first = false;
        }
}

} // namespace meshgen
