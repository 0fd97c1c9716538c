/*
 * Builds ready-made scenes by driving a cGSceneBuilder through its calls in code, and hands back
 * the filled builder so that the caller decides where to write it. The builder is stateful: parts,
 * geometry, key times, skins and clips go to the mesh begun last, so the order of the calls is
 * part of the data. Collisions and motions carry their own names and follow once the meshes are
 * done.
 */
#include "tools/gscene/GSceneSamples.h"

namespace gscenefix {

cGSceneBuilder FullSample() {
    cGSceneBuilder b;
    b.BeginMesh("dummy", kFormatXyzDiffuseTex1);
    b.BeginPart({"base", "mask", "glow"}, {{kGSceneAddressClamp, kGSceneAddressClamp}, {1, 1}});
    b.AddQuad(0, 0, 64, 32);

    b.BeginMesh("panel", kFormatXyzDiffuseTex1);
    // Colour is AARRGGBB and applies to the geometry added after it, so both quads of this mesh
    // get red with alpha 0x80. It is put back to opaque white below, before the next mesh begins.
    b.SetColor(0x80FF0000u);
    b.BeginPart({"panel"});
    b.AddQuad(0, 0, 10, 10);
    b.BeginPart({""});
    b.AddQuad(10, 0, 20, 10, 0.5f);
    b.SetColor(0xFFFFFFFFu);

    b.BeginMesh("cube", kFormatDeclXyzUv);
    b.BeginPart({"cube"});
    b.AddBox({-1, -1, -1}, {1, 1, 1});

    b.BeginMesh("wave", GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1);
    b.BeginPart({"water"});
    b.AddQuad(0, 0, 2, 2);
    // Three key times mean that each morph channel below passes three frames, and each frame has
    // four vectors, one per corner of the quad. Changing the number of keys means changing all
    // three channels.
    b.SetKeyTimes({0.0f, 0.5f, 1.0f});
    const std::vector<cVector3> flat = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};
    const std::vector<cVector3> up = {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}};
    const std::vector<cVector3> facing(4, cVector3(0, 0, -1));
    const std::vector<cVector3> uv0 = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // The same corners as uv0 with u moved on by 0.5; z stays 0 because a texture coordinate uses
    // only two components.
    const std::vector<cVector3> uv1 = {{0.5f, 1, 0}, {0.5f, 0, 0}, {1.5f, 0, 0}, {1.5f, 1, 0}};
    b.AddMorphChannel(kGSceneMorphPosition, {flat, up, flat});
    b.AddMorphChannel(kGSceneMorphNormal, {facing, facing, facing});
    b.AddMorphChannel(kGSceneMorphTexCoord0, {uv0, uv1, uv0});
    // The clips split the key range at 0.5, where the quad is fully raised: the first takes the
    // frames from flat to up, the second from up back to flat.
    b.AddClip("rise", 0.0f, 0.5f, 1.0f, kGSceneClipLoop);
    b.AddClip("fall", 0.5f, 1.0f, 0.5f, kGSceneClipStep);

    b.BeginMesh("flag", kFormatXyzTex1);
    b.BeginPart({"flag"});
    b.AddQuad(0, 0, 1, 1, 0, 0, 0, 0.25f, 0.5f);
    // The cells match the quad's texture rectangle of 0.25 by 0.5: four per row span 4 * 0.25 = 1,
    // and eight frames make two rows, 2 * 0.5 = 1. The clip after it therefore runs from 0 to 8 in
    // frames, not in key times.
    b.SetFrameGrid(0.25f, 0.5f, 8, 4);
    b.AddClip("wave", 0, 8, 1.0f, kGSceneClipLoop);

    b.BeginMesh("arm", GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1);
    b.BeginPart({"arm"});
    b.AddQuad(0, 0, 1, 4);
    b.SetKeyTimes({0.0f, 1.0f});
    SkinNode shoulder;
    shoulder.id = 10;
    shoulder.bone = 0;
    SkinNode elbow;
    elbow.id = 11;
    elbow.bone = 1;
    elbow.translation = {0, 2, 0};
    // The child is stored as a copy, so the elbow has to be complete before this line.
    shoulder.children.push_back(elbow);
    SkinBone upper{"upper", cMatrix(), {{0, 1.0f}, {3, 1.0f}}};
    SkinBone lower{"lower", cMatrix(), {{1, 0.5f}, {2, 1.0f}}};
    SkinChannel bend;
    // A channel names its joint by node id, here the elbow's 11, and not by bone index. It has one
    // rotation for each of the two key times.
    bend.nodeId = 11;
    bend.rotations = {cQuaternion(), QuaternionRotationAxis({0, 0, 1}, 0.5f)};
    b.SetSkin({shoulder}, {upper, lower}, {bend});
    b.AddClip("bend", 0.0f, 1.0f, 1.0f, kGSceneClipLoop);

    b.AddCollision("plate", kGSceneCollisionPolygon, {{0, 0, 0}, {0, 32, 0}, {64, 32, 0}, {64, 0, 0}});
    // Without the polygon flag the corners are taken in threes, so these six make two separate
    // triangles.
    b.AddCollision("pair", 0, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    b.AddCollisionBox("crate", {-1, -1, -1}, {1, 1, 1});

    Motion show;
    show.name = "show";
    show.keyTimes = {0.0f, 0.25f, 0.5f};
    show.translations = {{0, -10, 0}, {0, 0, 0}, {0, 0, 0}};
    // Two colours for three keys: a channel may stop early, and this fade from alpha 0 to 1 is
    // finished at 0.25.
    show.colors = {{1, 1, 1, 0}, {1, 1, 1, 1}};
    b.AddMotion(show);
    Motion spin;
    spin.name = "spin";
    spin.keyTimes = {0.0f, 1.0f};
    spin.rotations = {cQuaternion(), QuaternionRotationAxis({0, 1, 0}, 3.0f)};
    spin.scales = {{1, 1, 1}, {2, 2, 2}};
    b.AddMotion(spin);
    b.SetHeader(0x31534700u, 7, 9);
    return b;
}

cGSceneBuilder QuadSample(const std::string& texture, uint32_t format) {
    cGSceneBuilder b;
    b.BeginMesh("quad", format);
    b.BeginPart({texture});
    b.AddQuad(0, 0, 1, 1);
    return b;
}

} // namespace gscenefix
