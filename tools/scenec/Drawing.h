#pragma once
#include <cstdint>
#include <string>

#include "engine/image/Image.h"

// A small drawing language for the interface's pictures: frames, buttons,
// icons and faces made of smooth shapes, so they scale to any look without
// a painted file. Every shape is sampled 4 x 4 times a pixel, so its edges
// are antialiased, and drawn over what is there (straight alpha, "over").
//
//   size W H                     the picture (transparent until drawn on)
//   clear AARRGGBB               fills every pixel
//   at X Y                       moves the origin of the shapes that follow
//   paint AARRGGBB [AARRGGBB]    the fill; two colours run top to bottom of the shape
//   line WIDTH AARRGGBB          an outline that wide inside the shape's edge (0: none)
//   rect X0 Y0 X1 Y1 [RADIUS]    a rectangle, its corners rounded by RADIUS
//   ellipse CX CY RX RY          an ellipse (a circle when RX equals RY)
//   poly X Y X Y X Y ...         a polygon of three or more corners
//   stroke X0 Y0 X1 Y1 WIDTH     a bar with round ends between two points
//   grain AMOUNT                 lightens or darkens every pixel by up to AMOUNT
//                                (0..64) by a fixed pattern, for paper and cloth
// Coordinates are pixels from the top left, fractions allowed. "#" starts a
// comment. False with a reason (and the line's number) for a bad line.
namespace samplecontent {

bool DrawingFromText(const std::string& text, cImage& out, std::string* error);

// WCAG 2 contrast ratio of two opaque colours (0xAARRGGBB, alpha ignored):
// 1 for equal colours, 21 for black on white.
double ContrastRatio(uint32_t argbA, uint32_t argbB);

} // namespace samplecontent
