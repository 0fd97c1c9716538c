#pragma once
// A small bitmap font made by test code, so layout and pixels can be
// predicted exactly: every glyph is a solid white block.
//
// Font "fx" (textures "fx_page0" 64 x 64 and "fx_page1" 32 x 32):
//   letters A-Z, a-z: 6 x 8 texels at (2, 2) on page 0, left 1, right 1,
//                     so each advances 8; 'e' and '?' have blocks of their
//                     own (at (30, 2) and (20, 2)) so tests can tell them apart
//   digits 0-9:       4 x 8 at (1, 1) on page 1, left 0, right 1: advance 5
//   '.':              2 x 8 at (10, 2) on page 0, no spacing: advance 2
//   space 4, height 8 (the tallest glyph), scale 1
// Rectangles are left and top inclusive, right exclusive; the block fills
// rows top..bottom, as drawing samples the bottom row too.
#include <string>

namespace test {

constexpr int kFxAdvance = 8;
constexpr int kFxGlyphWidth = 6;
constexpr int kFxDigitAdvance = 5;
constexpr int kFxDotAdvance = 2;
constexpr int kFxSpace = 4;
constexpr int kFxHeight = 8;
constexpr int kFxPage0 = 64;
constexpr int kFxPage1 = 32;
// Left edges of blocks on page 0.
constexpr int kFxLetterLeft = 2;
constexpr int kFxQuestionLeft = 20;
constexpr int kFxSmallELeft = 30;

// The "resource" element of the font "fx" in a resource list.
std::string FixtureFontXml();

// Writes dataFolder/fonts/fx_page0.png, fx_page1.png and
// dataFolder/fonts/fonts.resource holding "fx" and the extra "resource"
// elements given.
void WriteFixtureFont(const std::string& dataFolder, const std::string& extraResources = std::string());

} // namespace test
