#pragma once
#include "engine/image/Image.h"

// Whether the bytes start with a plausible TGA header (TGA has no signature).
bool IsTgaData(cByteSpan bytes);
// Colour-mapped, true-colour and grey images, plain or run-length encoded,
// stored bottom-up or top-down (and right-to-left), into a new A8R8G8B8
// image. 32-bit pixels keep their alpha when the header gives alpha bits,
// 16-bit pixels their alpha bit likewise; everything else is opaque. False,
// with a log line, for a header the bytes cannot back or short pixel data.
bool ReadTgaImage(cByteSpan bytes, cImage& out);
