/*
 * Builds figures and vehicles out of coloured boxes and writes them as flat meshes into a scene.
 * The block functions return boxes in a rest space with z up, coloured from a Look and jointed by
 * a Rig. Pose3d moves them by a Pose, OrderFaces settles draw order and winding for one view, and
 * BuildFaces projects and shades them. AddAnimatedMesh and AddStillMesh then drop what the camera
 * does not see and place the colours in a shared cPalette. Face and corner order comes from the
 * rest pose, since the frames of a mesh share one index list.
 */
#include "tools/meshgen/PeopleMeshes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>

#include "engine/math/BoundBox.h"
#include "tools/meshgen/Coverage.h"

namespace peoplegen {

namespace {

constexpr float kPi = 3.14159265f;

cVector3 Cross(const cVector3& a, const cVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const cVector3& a, const cVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of no length gives a default vector instead of a division by zero; FaceNormal meets
// this when a face has collapsed.
cVector3 Normalised(const cVector3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? cVector3(v.x / length, v.y / length, v.z / length) : cVector3();
}
cVector3 Scaled(const cVector3& v, float f) { return {v.x * f, v.y * f, v.z * f}; }

// Turned by angle about the axis through pivot parallel to x (a swing) or z (a turn).
cVector3 SwingAboutX(const cVector3& p, const cVector3& pivot, float angle) {
    // A point 10 below the pivot has dz = -10, so a quarter turn takes it to dy = 10: positive
    // angles swing a hanging limb ahead, toward +y.
    const float dy = p.y - pivot.y, dz = p.z - pivot.z, c = std::cos(angle), s = std::sin(angle);
    return {p.x, pivot.y + dy * c - dz * s, pivot.z + dy * s + dz * c};
}
cVector3 TurnAboutZ(const cVector3& p, const cVector3& pivot, float angle) {
    // Positive angles turn +x toward +y, anticlockwise when seen from above.
    const float dx = p.x - pivot.x, dy = p.y - pivot.y, c = std::cos(angle), s = std::sin(angle);
    return {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c, p.z};
}

// The eight corners of a block at rest, index ix + 2 iy + 4 iz.
void Corners(const Block& b, cVector3 out[8]) {
    // The taper narrows or widens the top along x alone; depth along y stays the same. With min.x
    // = -4.2, max.x = 4.2 and a taper of 0.75 the bottom is 4.2 to either side and the top 3.15.
    const cVector3 centre = Scaled(b.min + b.max, 0.5f);
    const float hx = (b.max.x - b.min.x) * 0.5f, hy = (b.max.y - b.min.y) * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const int ix = i & 1, iy = (i >> 1) & 1, iz = (i >> 2) & 1;
        const float taper = iz ? b.taper : 1.0f;
        const cVector3 p(centre.x + (ix ? hx : -hx) * taper, centre.y + (iy ? hy : -hy), iz ? b.max.z : b.min.z);
        // The turn is about the origin, not the block's own centre, so a block placed off centre
        // travels round a circle.
        out[i] = b.turn != 0.0f ? TurnAboutZ(p, cVector3(), b.turn) : p;
    }
}

// Each face's corners in a loop. The bottom faces are left out: no view
// ever shows them.
constexpr int kFaces[5][4] = {
    {0, 2, 6, 4}, // -x
    {1, 3, 7, 5}, // +x
    {0, 1, 5, 4}, // -y
    {2, 3, 7, 6}, // +y
    {4, 5, 7, 6}, // +z
};

// Both views are linear and add no offset, which lets OrderFaces pass directions through here as
// well as points. The shift is therefore kept apart, in Drawn.
cVector3 Viewed(const cVector3& p, const ViewSpec& view) {
    return view.view == View::Standing ? StandingView(p, view.facingX, view.facingY) : OverheadView(p);
}
// Where a corner is drawn: as viewed, moved by the view's shift.
cVector3 Drawn(const cVector3& p, const ViewSpec& view) {
    cVector3 v = Viewed(p, view);
    v.x += view.shiftX;
    return v;
}
// The space used for lighting: the figure is turned to its facing but not projected, so up is
// still +z and a roof is lit as a roof in either view.
cVector3 Ground(const cVector3& p, const ViewSpec& view) {
    return view.view == View::Standing ? TurnToFacing(p, view.facingX, view.facingY) : p;
}

// The corners of every face of the posed blocks, four each, in block
// order; and each face's block centre.
struct PosedFaces {
    // Face f owns corners[f * 4] to corners[f * 4 + 3], while centres and colours have one entry
    // per face.
    std::vector<cVector3> corners;
    std::vector<cVector3> centres;
    std::vector<uint32_t> colours;
};

// Each block gives five faces in the order of kFaces, so face f belongs to block f / 5 whatever
// the pose. That fixed numbering is what lets corners of different poses be paired.
PosedFaces Pose3d(const std::vector<Block>& blocks, const Pose& pose, const Rig& rig) {
    PosedFaces out;
    for (const Block& b : blocks) {
        cVector3 corners[8];
        Corners(b, corners);
        for (cVector3& c : corners)
            c = PosePoint(c, b.joint, pose, rig);
        // The centre goes through the same turn and joint movement as the corners. Were it left at
        // rest, the tests for which side of a face is outward could pick the wrong side on a swung
        // limb.
        cVector3 middle = Scaled(b.min + b.max, 0.5f);
        if (b.turn != 0.0f)
            middle = TurnAboutZ(middle, cVector3(), b.turn);
        const cVector3 centre = PosePoint(middle, b.joint, pose, rig);
        for (const auto& face : kFaces) {
            for (int k : face)
                out.corners.push_back(corners[k]);
            out.centres.push_back(centre);
            out.colours.push_back(b.colour);
        }
    }
    return out;
}

// Draw order of the faces and each face's corner order: farther faces
// first; corners turned so that the cross product of the first two edges
// points out of the block in the level's space, the device's front side.
struct FaceOrder {
    std::vector<size_t> faces;
    std::vector<bool> reversed;
};

FaceOrder OrderFaces(const PosedFaces& posed, const ViewSpec& view) {
    const size_t count = posed.centres.size();
    FaceOrder order;
    order.reversed.resize(count);
    std::vector<float> depth(count);
    for (size_t f = 0; f < count; ++f) {
        cVector3 v[4];
        cVector3 middle;
        for (int k = 0; k < 4; ++k) {
            v[k] = Viewed(posed.corners[f * 4 + k], view);
            middle = middle + Scaled(posed.corners[f * 4 + k], 0.25f);
        }
        // A direction from the block's centre to the face's middle, viewed like a point; this
        // works because the view has no offset.
        const cVector3 outward = Viewed(middle - posed.centres[f], view);
        // Both views mirror space, since one axis changes hands, and that flips every winding. The
        // test is therefore made on viewed corners; on unviewed ones each face would come out the
        // wrong way round.
        order.reversed[f] = Dot(Cross(v[1] - v[0], v[2] - v[0]), outward) < 0.0f;
        depth[f] = Viewed(middle, view).z;
    }
    order.faces.resize(count);
    std::iota(order.faces.begin(), order.faces.end(), size_t{0});
    // Larger depth is farther away, so it is drawn earlier. The stable sort leaves faces of equal
    // depth in block order, which keeps the output repeatable and puts later blocks on top.
    std::stable_sort(order.faces.begin(), order.faces.end(),
                     [&depth](size_t a, size_t b) { return depth[a] > depth[b]; });
    return order;
}

// The second row walks the same loop backwards from the same first corner, which flips the winding
// and still leaves 0 1 2 and 0 2 3 as the two triangles.
constexpr int kCornerOrder[2][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}};

} // namespace

uint32_t Look::Colour(const std::string& part, uint32_t fallback) const {
    const auto it = colours.find(part);
    return it != colours.end() ? it->second : fallback;
}

// The hips are left at their defaults because SwimmerBlocks has no leg blocks, and a leg length of
// zero takes away the bob of WalkCycle. The shoulders must agree with the 3.6 written into
// SwimmerBlocks, or the arms would turn about a point beside them.
Rig SwimmerRig() {
    Rig rig;
    rig.shoulder[0] = {-3.6f, 0.0f, 3.4f};
    rig.shoulder[1] = {3.6f, 0.0f, 3.4f};
    rig.neck = {0.0f, 0.0f, 4.5f};
    rig.legLength = 0.0f;
    rig.armsUp = true;
    return rig;
}

// --- figures -------------------------------------------------------------

std::vector<Block> WalkerBlocks(const Look& look, const Rig& rig) {
    // Legs, arms and head are placed from the rig's pivots, so they follow a changed rig, while
    // the skirt and the trunk have fixed sizes. A rig with other proportions needs those checked
    // by hand.
    const uint32_t skin = look.Colour("skin", 0xFFE8B890), hair = look.Colour("hair", 0xFF5A3818);
    const uint32_t top = look.Colour("top", 0xFF3070C0), legs = look.Colour("legs", 0xFF384060);
    const uint32_t shoes = look.Colour("shoes", 0xFF302820);
    std::vector<Block> blocks;
    for (int side = 0; side < 2; ++side) {
        const float x = rig.hip[side].x;
        const Joint leg = side ? Joint::RightLeg : Joint::LeftLeg;
        blocks.push_back({{x - 1.3f, -1.3f, 0.0f}, {x + 1.3f, 2.4f, 1.6f}, shoes, leg});
        // The leg runs 0.5 past the hip and the arm below 0.6 past the shoulder, so each pivot
        // lies inside its block and the limb does not come away from the trunk as it swings.
        blocks.push_back({{x - 1.4f, -1.2f, 1.6f}, {x + 1.4f, 1.2f, rig.hip[side].z + 0.5f}, legs, leg});
        const float sx = rig.shoulder[side].x;
        const Joint arm = side ? Joint::RightArm : Joint::LeftArm;
        const float sz = rig.shoulder[side].z;
        blocks.push_back({{sx - 1.1f, -1.1f, sz - 8.5f}, {sx + 1.1f, 1.1f, sz + 0.6f}, top, arm});
        blocks.push_back({{sx - 0.9f, -0.9f, sz - 10.0f}, {sx + 0.9f, 0.9f, sz - 8.5f}, skin, arm});
    }
    // The skirt moves with the body and not with the legs, which swing beneath it. Its hem is 8.4
    // wide and its waist 6.3.
    if (look.skirt)
        blocks.push_back({{-4.2f, -2.6f, 6.5f}, {4.2f, 2.6f, 12.5f}, legs, Joint::Body, 0.75f});
    blocks.push_back({{-3.4f, -2.0f, 11.5f}, {3.4f, 2.0f, 20.6f}, top, Joint::Body, 1.12f});
    const cVector3 n = rig.neck;
    blocks.push_back({{n.x - 1.0f, -1.0f, n.z - 0.6f}, {n.x + 1.0f, 1.0f, n.z + 0.8f}, skin, Joint::Head});
    blocks.push_back({{n.x - 2.6f, -2.4f, n.z + 0.6f}, {n.x + 2.6f, 2.6f, n.z + 5.6f}, skin, Joint::Head});
    // Hair over the top and down the back; the eyes a dark dot each.
    blocks.push_back({{n.x - 2.85f, -2.75f, n.z + 4.6f}, {n.x + 2.85f, 2.8f, n.z + 6.3f}, hair, Joint::Head});
    blocks.push_back({{n.x - 2.85f, -2.75f, n.z + 1.6f}, {n.x + 2.85f, -1.6f, n.z + 4.6f}, hair, Joint::Head});
    // The eyes begin at y = 2.6, the front of the head, and stand 0.2 proud of it; level with it
    // they would share its depth.
    for (float ex : {-1.2f, 1.2f})
        blocks.push_back({{n.x + ex - 0.5f, 2.6f, n.z + 3.0f}, {n.x + ex + 0.5f, 2.8f, n.z + 4.0f}, 0xFF201810, Joint::Head});
    // Colour 0 means no hat, which is how WorkerBlocks gets a bare head. The brim ends at n.z +
    // 6.4, just over the hair's 6.3, and is wider than the hair, so no hair pokes through from
    // above.
    if (const uint32_t hat = look.Colour("hat", 0); hat != 0) {
        blocks.push_back({{n.x - 4.2f, -3.9f, n.z + 5.6f}, {n.x + 4.2f, 4.3f, n.z + 6.4f}, hat, Joint::Head});
        blocks.push_back({{n.x - 2.8f, -2.6f, n.z + 6.4f}, {n.x + 2.8f, 2.9f, n.z + 8.4f}, hat, Joint::Head, 0.85f});
    }
    return blocks;
}

std::vector<Block> SuitcaseBlocks(const Look& look, const Rig& rig) {
    std::vector<Block> blocks = WalkerBlocks(look, rig);
    const uint32_t bag = look.Colour("bag", 0xFF8A4A20);
    // Ten below the shoulder is where WalkerBlocks ends the hand; a change of arm length there has
    // to be made here too.
    const float hand = rig.shoulder[1].z - 10.0f;
    // The arm is 1.1 wide to either side, so an offset of 1.2 leaves the bag 0.1 clear of it. Bag
    // and handle share the arm's joint and swing with it about the shoulder.
    const float x = rig.shoulder[1].x + 1.2f;
    blocks.push_back({{x, -3.4f, hand - 7.5f}, {x + 2.6f, 3.4f, hand - 0.6f}, bag, Joint::RightArm});
    blocks.push_back({{x + 0.7f, -1.0f, hand - 0.6f}, {x + 1.9f, 1.0f, hand + 0.4f}, 0xFF303030, Joint::RightArm});
    return blocks;
}

std::vector<Block> SwimmerBlocks(const Look& look) {
    // The water's default has an alpha of 0x90, so FacesToWrite treats it as see-through and does
    // not drop its triangles for covering too few samples.
    const uint32_t skin = look.Colour("skin", 0xFFE8B890), cap = look.Colour("hat", 0xFFE03030);
    const uint32_t top = look.Colour("top", 0xFF2090D0), water = look.Colour("water", 0x9060B8E8);
    std::vector<Block> blocks;
    // The water's ring round the swimmer, then the swimmer up to the chest.
    blocks.push_back({{-8.0f, -5.5f, -0.4f}, {8.0f, 5.5f, 0.0f}, water});
    // The same slab with its sides swapped, 16 by 11 and 11 by 16: together they make a cross with
    // notched corners that reads as round.
    blocks.push_back({{-5.5f, -8.0f, -0.4f}, {5.5f, 8.0f, 0.0f}, water});
    // The trunk starts 1.0 below the water's top at z = 0. At the highest bob of WaveCycle, 0.8,
    // its open underside is still at -0.2 and stays under the surface.
    blocks.push_back({{-3.4f, -2.0f, -1.0f}, {3.4f, 2.0f, 4.2f}, top, Joint::Body, 1.1f});
    for (int side = 0; side < 2; ++side) {
        // The same shoulder positions as in SwimmerRig; the arms reach up from there, which its
        // armsUp expects.
        const float sx = side ? 3.6f : -3.6f;
        const Joint arm = side ? Joint::RightArm : Joint::LeftArm;
        blocks.push_back({{sx - 1.0f, -1.0f, 3.2f}, {sx + 1.0f, 1.0f, 10.5f}, skin, arm});
    }
    blocks.push_back({{-1.0f, -1.0f, 4.0f}, {1.0f, 1.0f, 5.2f}, skin, Joint::Head});
    blocks.push_back({{-2.6f, -2.4f, 5.0f}, {2.6f, 2.6f, 10.0f}, skin, Joint::Head});
    blocks.push_back({{-2.85f, -2.75f, 8.6f}, {2.85f, 2.8f, 10.6f}, cap, Joint::Head});
    for (float ex : {-1.2f, 1.2f})
        blocks.push_back({{ex - 0.5f, 2.6f, 7.0f}, {ex + 0.5f, 2.8f, 8.0f}, 0xFF201810, Joint::Head});
    // An open mouth: a call for help.
    blocks.push_back({{-0.7f, 2.6f, 5.6f}, {0.7f, 2.8f, 6.4f}, 0xFF802020, Joint::Head});
    return blocks;
}

std::vector<Block> BuoyBlocks(const Look& look) {
    const uint32_t a = look.Colour("body", 0xFFF06020), b = look.Colour("stripe", 0xFFF8F8F0);
    std::vector<Block> blocks;
    for (int k = 0; k < 12; ++k) {
        // Each segment starts on the +y side, 5.4 to 7.8 from the middle. Every third one is a
        // stripe: 0, 3, 6 and 9, a quarter turn apart.
        Block segment{{-1.9f, 5.4f, -0.2f}, {1.9f, 7.8f, 1.6f}, k % 3 == 0 ? b : a};
        // Segments stand 30 degrees apart, so k = 3 gives a quarter turn. At a half width of 1.9
        // neighbours overlap out to 1.9 / tan(15 degrees), about 7.1, which closes the ring except
        // for small notches at the rim.
        segment.turn = 2.0f * kPi * static_cast<float>(k) / 12.0f;
        blocks.push_back(segment);
    }
    return blocks;
}

std::vector<Block> WorkerBlocks(const Look& look, const Rig& rig) {
    // The walker's body without its sun hat: the hat colour goes to the helmet.
    Look bare = look;
    // With the entry gone, WalkerBlocks gets its fallback of 0 and adds no hat. The helmet below
    // reads the untouched look, so the colour is not lost.
    bare.colours.erase("hat");
    std::vector<Block> blocks = WalkerBlocks(bare, rig);
    const uint32_t helmet = look.Colour("hat", 0xFFF0C020), band = look.Colour("stripe", 0xFFF4F0C8);
    const uint32_t handle = look.Colour("tool", 0xFFB07838), blade = look.Colour("blade", 0xFF9AA4AE);
    const cVector3 n = rig.neck;
    // The helmet sits high and its peak is short, so the face shows under it.
    blocks.push_back({{n.x - 3.0f, -2.8f, n.z + 4.8f}, {n.x + 3.0f, 3.0f, n.z + 7.8f}, helmet, Joint::Head, 0.75f});
    blocks.push_back({{n.x - 3.1f, 2.4f, n.z + 4.8f}, {n.x + 3.1f, 3.3f, n.z + 5.3f}, helmet, Joint::Head});
    // The vest's band, just proud of the body where it widens.
    blocks.push_back({{-3.75f, -2.2f, 14.5f}, {3.75f, 2.2f, 15.7f}, band, Joint::Body});
    // The spade stands on its blade beside the right hand, clear of the body.
    const float x = rig.shoulder[1].x + 1.4f;
    // The handle starts 0.6 out from the shoulder's line, within the hand's half width of 0.9, so
    // the hand closes on it. It reaches down to 3.5 while the blade reaches up to 5.0, so no gap
    // shows between them. All three parts swing with the arm.
    blocks.push_back({{x - 0.8f, 0.6f, 3.5f}, {x + 0.8f, 2.2f, 23.5f}, handle, Joint::RightArm});
    blocks.push_back({{x - 1.8f, 0.6f, 22.5f}, {x + 1.8f, 2.2f, 24.1f}, handle, Joint::RightArm});
    blocks.push_back({{x - 2.0f, 0.5f, 0.0f}, {x + 2.0f, 2.3f, 5.0f}, blade, Joint::RightArm});
    return blocks;
}

std::vector<Block> CarBlocks(const Look& look) {
    const uint32_t body = look.Colour("body", 0xFFE8B020), glass = look.Colour("glass", 0xFF6890B0);
    const uint32_t tyre = 0xFF202020, lamp = look.Colour("lamp", 0xFFF07010);
    std::vector<Block> blocks;
    // The starting values mirror each other once the width is added: -6.6 to -5.2 and 5.2 to 6.6.
    // The tyres thus stand 0.6 outside the body, which ends at 6.0, and can be seen from above.
    for (float x : {-6.6f, 5.2f})
        for (float y : {-9.5f, 5.5f})
            blocks.push_back({{x, y, 0.0f}, {x + 1.4f, y + 4.0f, 3.6f}, tyre});
    blocks.push_back({{-6.0f, -12.5f, 2.0f}, {6.0f, 12.5f, 6.5f}, body});
    blocks.push_back({{-5.2f, -7.0f, 6.5f}, {5.2f, 6.0f, 10.0f}, glass, Joint::Fixed, 0.88f});
    blocks.push_back({{-4.6f, -6.4f, 10.0f}, {4.6f, 4.6f, 10.8f}, body});
    blocks.push_back({{-1.4f, -1.8f, 10.8f}, {1.4f, 0.6f, 12.2f}, lamp});
    // The lights reach from 12.3 to 12.9, through the body's front at 12.5, so the car heads
    // toward +y like the figures.
    for (float x : {-4.6f, 2.8f})
        blocks.push_back({{x, 12.3f, 3.4f}, {x + 1.8f, 12.9f, 5.2f}, 0xFFFFF0B0});
    return blocks;
}

namespace {

// The helicopter is drawn larger than life beside the figures, so that it
// reads as what it is from overhead.
constexpr float kHelicopterScale = 1.6f;

// Scales about the origin, so blocks that touch still touch and ground level stays at z = 0. The
// factor has to be positive, or min and max would change places. Joints, tapers and turns do not
// depend on size.
std::vector<Block> Enlarged(std::vector<Block> blocks, float factor) {
    for (Block& b : blocks) {
        b.min = Scaled(b.min, factor);
        b.max = Scaled(b.max, factor);
    }
    return blocks;
}

} // namespace

// Lies along x, with the glass at -x and the tail at +x, unlike the car. The mast stands on the
// origin because RotorBlocks turn about it, which is why the body is not centred.
std::vector<Block> HelicopterBlocks(const Look& look) {
    const uint32_t body = look.Colour("body", 0xFFD83028), glass = look.Colour("glass", 0xFF80B0D0);
    const uint32_t stripe = look.Colour("stripe", 0xFFF8F8F0), dark = 0xFF303438;
    std::vector<Block> blocks;
    for (float y : {-6.2f, 4.8f})
        blocks.push_back({{-10.0f, y, 0.0f}, {6.0f, y + 1.4f, 1.2f}, dark});
    blocks.push_back({{-9.0f, -4.6f, 2.0f}, {7.0f, 4.6f, 10.0f}, body, Joint::Fixed, 0.85f});
    blocks.push_back({{-13.0f, -3.6f, 3.0f}, {-9.0f, 3.6f, 8.8f}, glass, Joint::Fixed, 0.8f});
    // The stripe is 0.1 wider than the body to each side. Tapers do not act along y, so both sides
    // are upright and the stripe stays in front all the way up.
    blocks.push_back({{-2.0f, -4.7f, 5.0f}, {2.0f, 4.7f, 9.6f}, stripe, Joint::Fixed, 0.85f});
    blocks.push_back({{7.0f, -1.1f, 6.2f}, {22.0f, 1.1f, 8.6f}, body});
    blocks.push_back({{20.0f, -0.5f, 6.0f}, {23.5f, 0.5f, 13.0f}, stripe});
    blocks.push_back({{19.5f, 0.5f, 8.5f}, {24.0f, 1.0f, 12.5f}, dark});
    blocks.push_back({{-1.6f, -1.6f, 10.0f}, {1.6f, 1.6f, 11.4f}, dark});
    return Enlarged(blocks, kHelicopterScale);
}

// Starts at 11.4, where the mast of HelicopterBlocks ends, and both are enlarged alike: each side
// then meets at 18.24. Changing the height or the scale in one of them would part the rotor from
// its mast.
std::vector<Block> RotorBlocks(const Look& look) {
    const uint32_t blade = look.Colour("blade", 0xFF404448);
    std::vector<Block> blocks;
    blocks.push_back({{-21.0f, -0.9f, 11.4f}, {21.0f, 0.9f, 12.0f}, blade, Joint::Rotor});
    blocks.push_back({{-0.9f, -21.0f, 11.4f}, {0.9f, 21.0f, 12.0f}, blade, Joint::Rotor});
    blocks.push_back({{-1.2f, -1.2f, 11.4f}, {1.2f, 1.2f, 12.6f}, 0xFF202020, Joint::Rotor});
    return Enlarged(blocks, kHelicopterScale);
}

// --- animation -------------------------------------------------------------

std::vector<Pose> WalkCycle(int keys, float swing, const Rig& rig) {
    // At least two keys, so that last is never zero and the division below holds.
    std::vector<Pose> poses(static_cast<size_t>(std::max(keys, 2)));
    const float last = static_cast<float>(poses.size() - 1);
    for (size_t k = 0; k < poses.size(); ++k) {
        // The keys are spread over a full turn with both ends included: five keys fall at 0, 90,
        // 180, 270 and 360 degrees.
        const float phase = 2.0f * kPi * static_cast<float>(k) / last;
        // Left and right legs swing opposite ways, and each arm goes against the leg on its own
        // side at 0.8 of its angle. For a swing of 0.5 and a leg of 10 the bob at full stride is
        // 10 * (0.878 - 1), about -1.2.
        const float a = swing * std::sin(phase);
        Pose& p = poses[k];
        p.leg[0] = a;
        p.leg[1] = -a;
        p.arm[0] = -0.8f * a;
        p.arm[1] = 0.8f * a;
        // The hip is lowest with the legs spread: the planted foot stays down.
        p.bob = rig.legLength * (std::cos(a) - 1.0f);
    }
    // The last key equals the first exactly, so the cycle joins.
    poses.back() = poses.front();
    return poses;
}

// With only two keys both fall on the ends of the cycle, where every value is zero, so nothing
// moves. An odd count puts a key on the middle, where the arm is highest; four keys reach 0.75 of
// that.
std::vector<Pose> IdleCycle(int keys) {
    std::vector<Pose> poses(static_cast<size_t>(std::max(keys, 2)));
    const float last = static_cast<float>(poses.size() - 1);
    for (size_t k = 0; k < poses.size(); ++k) {
        const float t = static_cast<float>(k) / last;
        Pose& p = poses[k];
        p.head = 0.5f * std::sin(2.0f * kPi * t);
        // The right hand goes up to the brow in the middle of the cycle.
        const float raise = std::sin(kPi * t);
        // Squaring the sine makes the arm start and stop gently, since the slope is zero at both
        // ends, and keeps the value from going negative. The peak is 2.3 radians, about 132
        // degrees from hanging.
        p.arm[1] = 2.3f * raise * raise;
        // The squared sine dips twice, a quarter and three quarters of the way through, and is
        // back at zero when the hand is at the top.
        p.bob = -0.3f * std::sin(2.0f * kPi * t) * std::sin(2.0f * kPi * t);
    }
    poses.back() = poses.front();
    return poses;
}

// Meant for a rig with armsUp set, where a positive arm angle leans outward on either side; with
// other rigs the same angles would swing the arms ahead and back.
std::vector<Pose> WaveCycle(int keys) {
    std::vector<Pose> poses(static_cast<size_t>(std::max(keys, 2)));
    const float last = static_cast<float>(poses.size() - 1);
    for (size_t k = 0; k < poses.size(); ++k) {
        const float phase = 2.0f * kPi * static_cast<float>(k) / last;
        Pose& p = poses[k];
        // Arms waving out and in, the left half a beat after the right.
        p.arm[0] = 0.45f * std::sin(phase + kPi * 0.5f);
        p.arm[1] = 0.45f * std::sin(phase);
        p.bob = 0.8f * std::sin(phase);
        p.head = 0.2f * std::sin(phase);
    }
    // In floats the sine of a full turn is not exactly zero, so the last key is copied from the
    // first rather than trusted to match it.
    poses.back() = poses.front();
    return poses;
}

// Turns 45 degrees a key, clockwise from above. The last key is not set to the first, which would
// spin the blades back. The crossed blades look alike after each quarter turn, so the loop joins
// when the number of steps is even: 3 keys make a quarter turn and 9 a full one. Corners blend in
// straight lines, so halfway between keys the blades shrink to cos(22.5 degrees), about 0.92.
std::vector<Pose> RotorSpin(int keys) {
    std::vector<Pose> poses(static_cast<size_t>(std::max(keys, 2)));
    for (size_t k = 0; k < poses.size(); ++k)
        poses[k].rotor = -static_cast<float>(k) * kPi * 0.25f;
    return poses;
}

cVector3 PosePoint(const cVector3& p, Joint joint, const Pose& pose, const Rig& rig) {
    // The lift is added after the turn because the rig's pivots are given at rest; lifted first, a
    // point would turn about the wrong height. Fixed and Rotor blocks take no part in the bob.
    const cVector3 lift(0.0f, 0.0f, pose.bob);
    switch (joint) {
    case Joint::Fixed:
        return p;
    case Joint::Body:
        return p + lift;
    case Joint::LeftLeg:
    case Joint::RightLeg: {
        const int side = joint == Joint::RightLeg ? 1 : 0;
        return SwingAboutX(p, rig.hip[side], pose.leg[side]) + lift;
    }
    case Joint::LeftArm:
    case Joint::RightArm: {
        const int side = joint == Joint::RightArm ? 1 : 0;
        const cVector3& s = rig.shoulder[side];
        // Raised arms lean sideways, in the x and z plane, instead of swinging ahead. A hand 10
        // above the right shoulder moves by 10 * sin(arm) toward +x; the sign change for that side
        // makes the left one mirror it.
        if (rig.armsUp) {
            // Positive leans either arm outward.
            const float angle = side ? -pose.arm[side] : pose.arm[side];
            const float dx = p.x - s.x, dz = p.z - s.z, c = std::cos(angle), sn = std::sin(angle);
            return cVector3(s.x + dx * c - dz * sn, p.y, s.z + dx * sn + dz * c) + lift;
        }
        return SwingAboutX(p, s, pose.arm[side]) + lift;
    }
    case Joint::Head:
        return TurnAboutZ(p, rig.neck, pose.head) + lift;
    case Joint::Rotor:
        return TurnAboutZ(p, cVector3(), pose.rotor);
    }
    // Reached only by a value outside the enum; the point then stays at rest.
    return p;
}

// --- views -----------------------------------------------------------------

cVector3 TurnToFacing(const cVector3& p, float facingX, float facingY) {
    // Ahead (+y) goes to the facing; the figure's right stays on its right.
    return {p.x * facingY + p.y * facingX, -p.x * facingX + p.y * facingY, p.z};
}

cVector3 StandingView(const cVector3& p, float facingX, float facingY) {
    // The facing serves as a sine and cosine, so it must have unit length; a longer one would
    // enlarge the figure on the ground. Facing (0, 1) changes nothing, and (1, 0) takes a point
    // ahead at (0, 1) to (1, 0).
    const cVector3 g = TurnToFacing(p, facingX, facingY);
    const float s = std::sin(kElevation), c = std::cos(kElevation);
    // Up the screen: the ground's depth foreshortened and the height; into
    // the screen: the ground's depth, less the height (the head is nearer).
    return {g.x, g.y * s + g.z * c, g.y * c - g.z * s};
}

// Height becomes nearness: larger z is farther in a view, so a roof at 10 gets depth -10 and is
// drawn after the wheels.
cVector3 OverheadView(const cVector3& p) { return {p.x, p.y, -p.z}; }

cVector3 FaceNormal(const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& centre) {
    // The loops of kFaces do not all wind the same way: the first edges of both the -x and +x
    // faces cross toward +x, which is inward for one of them. The sign is therefore settled
    // against the block's centre, and the caller's corner order does not matter.
    cVector3 n = Normalised(Cross(b - a, c - a));
    const cVector3 middle = Scaled(a + c, 0.5f);
    if (Dot(n, middle - centre) < 0.0f)
        n = -n;
    return n;
}

uint32_t Shade(uint32_t argb, const cVector3& normal) {
    // Light from the upper left, a little from the player's side.
    const cVector3 light = Normalised(cVector3(-0.4f, -0.55f, 0.75f));
    // Faces turned away from the light keep the ambient part, and a face square to it gets its
    // full colour. A collapsed face, whose normal is zero, also gets the ambient part.
    const float f = kAmbient + (1.0f - kAmbient) * std::max(0.0f, Dot(normal, light));
    uint32_t out = argb & 0xFF000000u;
    // Blue, green and red are scaled and rounded, while alpha was copied above. FacesToWrite
    // relies on that, as it reads opacity from the shaded colour. A channel of 200 at f = 0.6
    // becomes 120.
    for (int shift = 0; shift < 24; shift += 8) {
        const float channel = static_cast<float>((argb >> shift) & 0xFFu) * f;
        out |= static_cast<uint32_t>(std::min(255.0f, channel + 0.5f)) << shift;
    }
    return out;
}

FaceMesh BuildFaces(const std::vector<Block>& blocks, const Pose& pose, const Rig& rig, const ViewSpec& view) {
    const PosedFaces posed = Pose3d(blocks, pose, rig);
    const FaceOrder order = OrderFaces(posed, view);
    FaceMesh mesh;
    for (size_t f : order.faces) {
        const cVector3* c = &posed.corners[f * 4];
        // The normal comes from unprojected corners, since the light's direction is given with z
        // up.
        const cVector3 normal = FaceNormal(Ground(c[0], view), Ground(c[1], view), Ground(c[2], view),
                                           Ground(posed.centres[f], view));
        const uint32_t colour = Shade(posed.colours[f], normal);
        // Indices have 16 bits, so a mesh can hold 65536 corners: 16384 faces, or 3276 whole
        // blocks.
        const auto first = static_cast<uint16_t>(mesh.positions.size());
        // The corners are stored in their turned order, so the index pattern below is the same for
        // each face. All four share one normal and one colour, which gives flat shading.
        for (int k : kCornerOrder[order.reversed[f] ? 1 : 0]) {
            mesh.positions.push_back(Drawn(c[k], view));
            mesh.normals.push_back(normal);
            mesh.colours.push_back(colour);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            mesh.indices.push_back(static_cast<uint16_t>(first + i));
    }
    return mesh;
}

std::vector<cVector3> PosedPositions(const std::vector<Block>& blocks, const Pose& pose, const Rig& rig,
                                     const ViewSpec& view) {
    // The face order and windings are those of the rest pose (pose 0 of
    // the caller); the corners move with this pose.
    const PosedFaces rest = Pose3d(blocks, Pose(), rig);
    const FaceOrder order = OrderFaces(rest, view);
    const PosedFaces posed = Pose3d(blocks, pose, rig);
    std::vector<cVector3> out;
    out.reserve(posed.corners.size());
    for (size_t f : order.faces)
        for (int k : kCornerOrder[order.reversed[f] ? 1 : 0])
            out.push_back(Drawn(posed.corners[f * 4 + k], view));
    return out;
}

// Looks at the rest pose alone and leaves out the view's shiftX, so an arm swung outward may reach
// farther. No blocks give 0 instead of minus infinity.
float RightEdge(const std::vector<Block>& blocks, const Rig& rig, const ViewSpec& view) {
    float edge = -std::numeric_limits<float>::infinity();
    for (const cVector3& corner : Pose3d(blocks, Pose(), rig).corners)
        edge = std::max(edge, Viewed(corner, view).x);
    return blocks.empty() ? 0.0f : edge;
}

namespace {

bool WriteFaces(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& name,
                const std::string& texture, const FaceMesh& faces) {
    // The format has a position and one texture coordinate and no colour, so the shaded colour
    // reaches the screen through the palette texture.
    builder.BeginMesh(name, GFXFVF_XYZ | GFXFVF_TEX1);
    builder.BeginPart({texture});
    for (size_t i = 0; i < faces.positions.size(); ++i) {
        gscenefix::Vertex v;
        v.position = faces.positions[i];
        v.normal = faces.normals[i];
        float u = 0.0f, t = 0.0f;
        // Fails when the palette has no room for a new colour. The mesh has been begun by then and
        // part of its vertices added, so the builder should not be written out after a false.
        if (!palette.Place(faces.colours[i], u, t))
            return false;
        // The corners of a face have one colour and so one coordinate: the whole face reads a
        // single texel.
        v.uv[0] = v.uv[1] = {u, t};
        builder.AddVertex(v);
    }
    for (size_t i = 0; i + 2 < faces.indices.size(); i += 3)
        builder.AddTriangle(faces.indices[i], faces.indices[i + 1], faces.indices[i + 2]);
    return true;
}

} // namespace

std::vector<bool> FacesTowardCamera(const std::vector<std::vector<cVector3>>& frames) {
    if (frames.empty())
        return {};
    // The count comes from the first frame, and the other frames must have as many corners.
    std::vector<bool> keep(frames.front().size() / 4, false);
    for (const std::vector<cVector3>& p : frames)
        for (size_t f = 0; f < keep.size(); ++f)
            // The front side looks toward -z, where the camera is.
            keep[f] = keep[f] || Cross(p[f * 4 + 1] - p[f * 4], p[f * 4 + 2] - p[f * 4]).z < 0.0f;
    return keep;
}

std::vector<bool> TrianglesShown(const std::vector<std::vector<cVector3>>& frames, const std::vector<bool>& opaque,
                                 float samplesPerUnit, int minSamples) {
    if (frames.empty() || samplesPerUnit <= 0.0f)
        return {};
    const size_t faces = frames.front().size() / 4;
    // Triangles 2f and 2f + 1 belong to face f. Faces beyond the end of opaque count as
    // see-through.
    std::vector<bool> opaqueTriangle(faces * 2);
    for (size_t t = 0; t < faces * 2; ++t)
        opaqueTriangle[t] = t / 2 < opaque.size() && opaque[t / 2];
    // The level blends between a clip's keys, so the poses between them are
    // looked at too.
    constexpr int kBetween = 4;
    std::vector<std::vector<cVector3>> poses;
    for (size_t k = 0; k < frames.size(); ++k) {
        const bool lastKey = k + 1 == frames.size();
        // Each key but the last adds itself and three blends toward the next, at 0.25, 0.5 and
        // 0.75, so nine keys give 8 * 4 + 1 = 33 poses. The last has nothing to blend toward and
        // adds only itself.
        for (int step = 0; step < (lastKey ? 1 : kBetween); ++step) {
            const float s = static_cast<float>(step) / kBetween;
            const std::vector<cVector3>& from = frames[k];
            const std::vector<cVector3>& to = lastKey ? frames[k] : frames[k + 1];
            std::vector<cVector3>& corners = poses.emplace_back(faces * 6);
            for (size_t f = 0; f < faces; ++f) {
                cVector3 q[4];
                for (int n = 0; n < 4; ++n)
                    q[n] = from[f * 4 + n] + Scaled(to[f * 4 + n] - from[f * 4 + n], s);
                // The two triangles of a face as the mesh draws them: 0 1 2 and 0 2 3.
                const size_t at = f * 6;
                corners[at] = q[0], corners[at + 1] = q[1], corners[at + 2] = q[2];
                corners[at + 3] = q[0], corners[at + 4] = q[2], corners[at + 5] = q[3];
            }
        }
    }
    const std::vector<int> won = meshgen::SamplesWon(poses, opaqueTriangle, samplesPerUnit);
    std::vector<bool> shown(faces * 2);
    // See-through triangles are shown whatever their count; opaque ones need minSamples. The
    // result is per triangle, so one half of a face can go while the other stays.
    for (size_t t = 0; t < shown.size(); ++t)
        shown[t] = !opaqueTriangle[t] || won[t] >= minSamples;
    return shown;
}

namespace {

// Must keep the same faces in the same order as KeptFaces, since the frames compacted here replace
// the positions compacted there.
std::vector<cVector3> KeptCorners(const std::vector<cVector3>& corners, const std::vector<bool>& keep) {
    std::vector<cVector3> out;
    for (size_t f = 0; f < keep.size(); ++f)
        if (keep[f])
            out.insert(out.end(), corners.begin() + static_cast<std::ptrdiff_t>(f * 4),
                       corners.begin() + static_cast<std::ptrdiff_t>(f * 4 + 4));
    return out;
}

// Only the faces the camera can see in some pose: the device would cull
// the others on every draw. Of a kept face, only the triangles shown.
FaceMesh KeptFaces(const FaceMesh& mesh, const std::vector<bool>& keep, const std::vector<bool>& shown) {
    FaceMesh out;
    for (size_t f = 0; f < keep.size(); ++f) {
        if (!keep[f])
            continue;
        // Corners are renumbered from the output's size, as dropped faces leave no gaps. All four
        // corners of a kept face are stored even if one triangle goes; otherwise the corner counts
        // of mesh and frames would differ.
        const auto first = static_cast<uint16_t>(out.positions.size());
        for (size_t k = f * 4; k < f * 4 + 4; ++k) {
            out.positions.push_back(mesh.positions[k]);
            out.normals.push_back(mesh.normals[k]);
            out.colours.push_back(mesh.colours[k]);
        }
        for (int half = 0; half < 2; ++half) {
            // Both keep and shown are numbered by the faces before any were dropped. Half 0 gives
            // corners 0 1 2 and half 1 gives 0 2 3, as in BuildFaces.
            if (!shown[f * 2 + static_cast<size_t>(half)])
                continue;
            for (uint16_t i : {0, 1 + half, 2 + half})
                out.indices.push_back(static_cast<uint16_t>(first + i));
        }
    }
    return out;
}

// The level draws a figure's unit as about one pixel. A triangle that
// shows less than a tenth of a pixel in every pose is left out: a sliver of
// a thin face, or a face the figure's nearer blocks cover.
constexpr float kSamplesPerUnit = 8.0f;
// Eight samples a unit in each direction make 64 to a pixel; a tenth of that is 6.4, rounded down.
// A change of kSamplesPerUnit needs this changed with its square.
constexpr int kMinSamples = 6;

// Which faces to write: turned toward the camera in some frame and with a
// triangle the camera sees; shown holds that per triangle.
std::vector<bool> FacesToWrite(const FaceMesh& rest, const std::vector<std::vector<cVector3>>& frames,
                               std::vector<bool>& shown) {
    std::vector<bool> keep = FacesTowardCamera(frames);
    std::vector<bool> opaque(keep.size());
    for (size_t f = 0; f < keep.size(); ++f)
        opaque[f] = (rest.colours[f * 4] >> 24) == 0xFFu;
    shown = TrianglesShown(frames, opaque, kSamplesPerUnit, kMinSamples);
    // A face can look toward the camera and still be covered by others; with neither triangle
    // shown it goes as a whole, corners included.
    for (size_t f = 0; f < keep.size(); ++f)
        keep[f] = keep[f] && (shown[f * 2] || shown[f * 2 + 1]);
    return keep;
}

} // namespace

bool AddAnimatedMesh(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& name,
                     const std::string& texture, const std::vector<Block>& blocks, const std::vector<Pose>& poses,
                     const Rig& rig, const ViewSpec& view, const std::vector<float>& keyTimes,
                     const std::vector<ClipSpec>& clips) {
    // The faces are ordered and wound at rest; the mesh starts at the first pose.
    FaceMesh rest = BuildFaces(blocks, Pose(), rig, view);
    std::vector<std::vector<cVector3>> frames;
    for (const Pose& pose : poses)
        frames.push_back(PosedPositions(blocks, pose, rig, view));
    std::vector<bool> shown;
    // Decided over all frames at once, before any is compacted: a face hidden in the first pose
    // may come into view later, and the index list cannot change between frames.
    const std::vector<bool> keep = FacesToWrite(rest, frames, shown);
    cBoundBox bounds;
    // The frames are compacted in place, and the box grows over all of them, so it covers the
    // whole motion and not just the first pose.
    for (std::vector<cVector3>& frame : frames) {
        frame = KeptCorners(frame, keep);
        for (const cVector3& p : frame)
            bounds.AddPoint(p);
    }
    FaceMesh first = KeptFaces(rest, keep, shown);
    // The mesh's own positions become those of the first frame, so mesh and first key agree.
    // Colours stay those of the rest pose: the shading does not change as limbs move.
    if (!frames.empty())
        first.positions = frames.front();
    if (!WriteFaces(builder, palette, name, texture, first))
        return false;
    builder.SetKeyTimes(keyTimes);
    builder.AddMorphChannel(0, frames);
    for (const ClipSpec& clip : clips)
        builder.AddClip(clip.name, clip.start, clip.end, clip.seconds, clip.flags);
    builder.SetBounds(bounds);
    return true;
}

bool AddStillMesh(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& name,
                  const std::string& texture, const std::vector<Block>& blocks, const Rig& rig, const ViewSpec& view) {
    // The rest positions serve as a one-frame animation, so the same tests drop hidden faces here.
    // No key times, clips or bounds are set.
    const FaceMesh faces = BuildFaces(blocks, Pose(), rig, view);
    std::vector<bool> shown;
    const std::vector<bool> keep = FacesToWrite(faces, {faces.positions}, shown);
    return WriteFaces(builder, palette, name, texture, KeptFaces(faces, keep, shown));
}

bool cPalette::Place(uint32_t argb, float& u, float& v) {
    auto it = m_index.find(argb);
    if (it == m_index.end()) {
        // Only a new colour can fail; one already placed is found above even when the palette is
        // full.
        if (m_colours.size() >= kPaletteSize * kPaletteSize)
            return false;
        it = m_index.emplace(argb, static_cast<uint32_t>(m_colours.size())).first;
        m_colours.push_back(argb);
    }
    const float size = static_cast<float>(kPaletteSize);
    // Colours fill the square row by row: entry kPaletteSize starts the second row. The added half
    // aims at the middle of the texel, so filtering does not mix in its neighbours.
    u = (static_cast<float>(it->second % kPaletteSize) + 0.5f) / size;
    v = (static_cast<float>(it->second / kPaletteSize) + 0.5f) / size;
    return true;
}

cImage cPalette::MakeImage() const {
    cImage image;
    if (!image.Allocate(kPaletteSize, kPaletteSize, kPixelA8R8G8B8))
        return image;
    // Unused texels are cleared, so they come out as transparent black and the same colours give
    // the same image each time.
    for (uint32_t y = 0; y < kPaletteSize; ++y)
        std::fill(image.Row(y), image.Row(y) + kPaletteSize * 4, uint8_t{0});
    // Uses the same row and column as Place; the two must change together, or faces would read the
    // wrong colours.
    for (size_t i = 0; i < m_colours.size(); ++i) {
        // Bytes go in lowest first, the order of this pixel format in memory: 0xFF3070C0 is stored
        // as C0 70 30 FF.
        uint8_t* pixel = image.Row(static_cast<uint32_t>(i / kPaletteSize)) + (i % kPaletteSize) * 4;
        for (int k = 0; k < 4; ++k)
            pixel[k] = static_cast<uint8_t>(m_colours[i] >> (8 * k));
    }
    return image;
}

} // namespace peoplegen
