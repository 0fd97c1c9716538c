#pragma once
#include <cstdint>
#include <string>

#include "engine/image/Image.h"

namespace samplecontent {

// Paints a picture from a description: one statement a line, applied in
// order to a canvas that starts see-through; "#" starts a comment. Colours
// are AARRGGBB; positions are pixels, y down.
//
//   size W H                      the canvas (first)
//   fill C                        the whole canvas
//   gradient C_TOP C_BOTTOM       top to bottom, the whole canvas
//   noise C SCALE SEED AMOUNT [FRAMES]
//                                 cloudy patches of C over what is opaque
//                                 (up to AMOUNT of C); the pattern repeats
//                                 with the canvas, so a wrapped texture shows
//                                 no seam. With FRAMES the canvas is that many
//                                 frames side by side, each seamless, the
//                                 pattern drifting by a frame's width over
//                                 them (negative: the other way), so the
//                                 frames loop
//   speckle C DENSITY SEED        single pixels of C over what is opaque
//   area [X0 Y0 X1 Y1]            keeps the noise and speckles that follow
//                                 to that block (without one: everywhere)
//   rect X0 Y0 X1 Y1 C            laid over
//   disc CX CY R C                laid over, with a soft edge
//   oval CX CY RX RY C            the same, stretched (a round shape on a
//                                 picture the screen stretches unevenly)
//   ring CX CY R WIDTH C          a band of that width inside the circle
//   keep CX CY R                  everything outside the circle see-through
//   blob CX CY RX RY SEED C       a ragged ellipse laid over; the same seed
//                                 gives the same outline at every size
//                                 (islands and their shores)
//   wave Y AMPLITUDE SEED C       everything below a wavy line that repeats
//                                 with the canvas width (a shore)
//   roads HALF EDGE C_ROAD C_EDGE the 16 road pieces in a 4 x 4 atlas
//                                 (see RoadPieceCell); HALF is half the
//                                 road's width, EDGE its kerb, in pixels
//   house X Y W H C_WALL C_ROOF   a small house: walls with a door and a
//                                 roof above them (X, Y the walls' top left)
//   copy SX SY W H DX DY C        a block laid over another place, tinted
//                                 by C (each channel scaled by C's /255)
//
// False with a reason naming the line.
bool PaintFromText(const std::string& text, cImage& out, std::string* error);

// Smooth noise in 0..1 over a lattice of periodX x periodY cells: the value
// at x + periodX (or y + periodY) is the value at x (or y), so a picture
// that spans one period in each direction repeats without a seam.
float TileableNoise(float x, float y, int periodX, int periodY, uint32_t seed);

// Where the road piece for a tile index (8 up, 4 left, 2 down, 1 right
// join a neighbouring road) sits in the 4 x 4 atlas: column index % 4, row
// index / 4, row 0 on top.
inline void RoadPieceCell(int index, int& column, int& row) {
    column = index % 4;
    row = index / 4;
}

} // namespace samplecontent
