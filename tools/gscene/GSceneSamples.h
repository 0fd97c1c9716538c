#pragma once
#include "tools/gscene/GSceneBuilder.h"

namespace gscenefix {

// A scene with one of everything the format holds: static meshes sharing a
// buffer (one of them named "dummy", one part with three textures), a mesh in
// a declaration format, a morph, a texture-frame and a skinned mesh, every
// collision kind and two motions.
cGSceneBuilder FullSample();

// A textured quad "quad" from (0, 0) to (1, 1) with the texture name given,
// in the format given.
cGSceneBuilder QuadSample(const std::string& texture, uint32_t format = kFormatXyzTex1);

} // namespace gscenefix
