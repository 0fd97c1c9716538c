#pragma once
// The people, cars and the helicopter of the sample levels, made in code:
// small figures built from blocks, posed by a handful of joints, seen
// through one of two views and written as morph-animated meshes.
//
// A figure is modelled in its own space: x to its right, y ahead, z up,
// its feet at the origin, one unit one level unit. The level draws with an
// orthographic camera looking along +z at the xy plane (y up the screen),
// so a figure is drawn either
//   - standing: turned to face one of the four ways and seen from the
//     front and above (a walker's sprites, which never turn), or
//   - from overhead: its up axis toward the camera, so that the object may
//     be turned about z to the way it goes (tourists with a suitcase, cars,
//     the helicopter).
// The level draws without lights and its models take their colour from
// their texture alone (times the object's colour), so the shading of each
// face is worked out here from its normal, and each shaded colour becomes
// one texel of a palette texture that the face's corners point at.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/math/Vector3.h"
#include "tools/gscene/GSceneBuilder.h"

namespace peoplegen {

enum class Joint { Fixed, Body, LeftLeg, RightLeg, LeftArm, RightArm, Head, Rotor };

// A block of a figure at rest: a box, or one whose x extent narrows (taper
// below 1) or widens toward its top.
struct Block {
    cVector3 min, max;
    uint32_t colour = 0xFFFFFFFFu;
    Joint joint = Joint::Fixed;
    float taper = 1.0f;
    // Turned about the z axis through the origin (radians), for rings.
    float turn = 0.0f;
};

// Where the joints turn, in figure space.
struct Rig {
    cVector3 hip[2] = {{-1.8f, 0.0f, 12.0f}, {1.8f, 0.0f, 12.0f}};
    cVector3 shoulder[2] = {{-4.6f, 0.0f, 20.0f}, {4.6f, 0.0f, 20.0f}};
    cVector3 neck{0.0f, 0.0f, 21.0f};
    float legLength = 12.0f;
    // Arms held up wave sideways (about y) instead of swinging back and forth.
    bool armsUp = false;
};

// The rig of a swimmer: shoulders just above the water line.
Rig SwimmerRig();

// One key of an animation. Swings are radians about the figure's x axis,
// positive bringing a foot or a hand forward; turns are about z.
struct Pose {
    float bob = 0.0f;
    float leg[2] = {0.0f, 0.0f};
    float arm[2] = {0.0f, 0.0f};
    float head = 0.0f;
    float rotor = 0.0f;
};

// A figure's colours and extras (a line of the description).
struct Look {
    std::map<std::string, uint32_t> colours; // skin hair top legs shoes hat bag body glass ...
    bool skirt = false;
    uint32_t Colour(const std::string& part, uint32_t fallback) const;
};

// A posed, viewed mesh: flat faces of four corners, so each corner
// carries its face's colour; indices in draw order.
struct FaceMesh {
    std::vector<cVector3> positions;
    std::vector<cVector3> normals; // in the figure's posed space, unit length
    std::vector<uint32_t> colours;
    std::vector<uint16_t> indices;
};

// --- figures ---------------------------------------------------------------
std::vector<Block> WalkerBlocks(const Look& look, const Rig& rig);
// The walker holding a suitcase by its right hand.
std::vector<Block> SuitcaseBlocks(const Look& look, const Rig& rig);
// Head, shoulders and raised arms of a swimmer, the water line at z = 0.
std::vector<Block> SwimmerBlocks(const Look& look);
// A lifebuoy round a swimmer.
std::vector<Block> BuoyBlocks(const Look& look);
// A worker standing on a site: a hard hat, a vest with a bright band and a
// spade held upright in the right hand.
std::vector<Block> WorkerBlocks(const Look& look, const Rig& rig);
std::vector<Block> CarBlocks(const Look& look);
std::vector<Block> HelicopterBlocks(const Look& look);
std::vector<Block> RotorBlocks(const Look& look);

// --- animation ---------------------------------------------------------------
// keys poses of one walk cycle, the last equal to the first; the planted
// foot stays on the ground (the body sinks as the legs spread).
std::vector<Pose> WalkCycle(int keys, float swing, const Rig& rig);
// A figure standing: looking about and shading its eyes once.
std::vector<Pose> IdleCycle(int keys);
// Arms waving over the head, for a swimmer.
std::vector<Pose> WaveCycle(int keys);
// The rotor turning a quarter turn per two keys.
std::vector<Pose> RotorSpin(int keys);

// The corner of a block's vertex moved by the pose (figure space).
cVector3 PosePoint(const cVector3& p, Joint joint, const Pose& pose, const Rig& rig);

// --- views -------------------------------------------------------------------
// Facing: the figure's ahead direction on the ground, (0, -1) toward the
// player. Standing view: turned to face it, then seen from the front at
// kElevation above the ground. Overhead: x, y kept, up toward -z.
inline constexpr float kElevation = 0.61f; // radians, about 35 degrees
cVector3 StandingView(const cVector3& p, float facingX, float facingY);
cVector3 OverheadView(const cVector3& p);
// The standing view's turn alone (figure space to ground space, z up).
cVector3 TurnToFacing(const cVector3& p, float facingX, float facingY);

// Outward unit normal of the face a, b, c, d of a block whose centre is
// given (the corners in any winding).
cVector3 FaceNormal(const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& centre);
// A colour shaded for a normal in ground space (z up): never darker than
// kAmbient of itself, full where the normal meets the light.
inline constexpr float kAmbient = 0.55f;
uint32_t Shade(uint32_t argb, const cVector3& normal);

enum class View { Standing, Overhead };
struct ViewSpec {
    View view = View::Standing;
    float facingX = 0.0f, facingY = -1.0f;
    // Moves the drawn figure along the screen's x, so that a row of copies
    // placed by their origins can start from a figure's edge.
    float shiftX = 0.0f;
};
// The largest x of the blocks at rest as the view draws them (without its shift).
float RightEdge(const std::vector<Block>& blocks, const Rig& rig, const ViewSpec& view);

// The blocks posed and viewed: faces sorted so that, drawn in order, the
// nearer cover the farther; corners wound clockwise seen from outside
// (the front side, as the device culls).
FaceMesh BuildFaces(const std::vector<Block>& blocks, const Pose& pose, const Rig& rig, const ViewSpec& view);
// Positions only, in the same vertex order as BuildFaces made.
std::vector<cVector3> PosedPositions(const std::vector<Block>& blocks, const Pose& pose, const Rig& rig,
                                     const ViewSpec& view);

// The texels of the shaded colours: a square texture of kPaletteSize
// texels a side, filled in the order colours are first asked for.
class cPalette {
public:
    static constexpr uint32_t kPaletteSize = 64;
    // The texture coordinates of the middle of the colour's texel (a new
    // texel for a colour not seen before); false when the palette is full.
    bool Place(uint32_t argb, float& u, float& v);
    size_t GetCount() const { return m_colours.size(); }
    // The texture: every placed colour at its texel, the rest clear.
    cImage MakeImage() const;

private:
    std::vector<uint32_t> m_colours;
    std::map<uint32_t, uint32_t> m_index;
};

// Which faces (four corners each, in order) face the camera in at least one
// of the frames; the others are never drawn and are left out of the meshes.
std::vector<bool> FacesTowardCamera(const std::vector<std::vector<cVector3>>& frames);

// Which triangles of the faces (four corners each, drawn as the triangles
// 0 1 2 and 0 2 3) show in some frame or between two frames: each drawn,
// as the device culls, into a grid of samplesPerUnit samples a unit, and
// shown when it is the nearest, or the last drawn, at minSamples samples
// or more. Faces not opaque hide nothing and are always shown.
std::vector<bool> TrianglesShown(const std::vector<std::vector<cVector3>>& frames, const std::vector<bool>& opaque,
                                 float samplesPerUnit, int minSamples);

// A morph-animated mesh into the builder: the first pose's faces drawn with
// texture, one position frame per pose at the given key times, and clips
// {name, start key time, end key time, seconds, flags}.
struct ClipSpec {
    std::string name;
    float start, end, seconds;
    uint32_t flags;
};
// Meshes are drawn with the palette's texture; false when it is full.
bool AddAnimatedMesh(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& name,
                     const std::string& texture,
                     const std::vector<Block>& blocks, const std::vector<Pose>& poses, const Rig& rig,
                     const ViewSpec& view, const std::vector<float>& keyTimes, const std::vector<ClipSpec>& clips);
// A mesh that does not move.
bool AddStillMesh(gscenefix::cGSceneBuilder& builder, cPalette& palette, const std::string& name,
                  const std::string& texture,
                  const std::vector<Block>& blocks, const Rig& rig, const ViewSpec& view);

// Builds every mesh and motion of the description (see people.txt for its
// lines). False with "line N: reason".
// The meshes' colours go into palette, the texture named texture.
bool BuildPeople(const std::string& text, gscenefix::cGSceneBuilder& builder, cPalette& palette,
                 const std::string& texture, std::string* error);

} // namespace peoplegen
