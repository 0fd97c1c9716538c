#pragma once
// Which triangles of a model the level's camera shows. The level looks
// along +z through an orthographic camera that never turns (x right, y up
// the screen, nearer is smaller z), and the device culls the side whose
// corners turn counter-clockwise on the screen. A triangle drawn under
// nearer ones, or too thin to cover a pixel's middle, costs the rasteriser
// its set-up and its samples and adds nothing to the picture.
#include <vector>

#include "engine/math/Vector3.h"

namespace meshgen {

// The samples each triangle (three corners each, in draw order) wins in
// some frame, drawn into a grid of samplesPerUnit samples a unit: the larger
// of what the depth test leaves it and what drawing in order leaves it, so
// the answer holds whichever way the model is drawn. Triangles not opaque
// hide nothing (their own count is what the opaque ones leave them). Every
// frame holds the same triangles, moved.
std::vector<int> SamplesWon(const std::vector<std::vector<cVector3>>& frames, const std::vector<bool>& opaque,
                            float samplesPerUnit);

} // namespace meshgen
