#pragma once
#include "engine/image/Image.h"

bool IsPngData(cByteSpan bytes);
// Any PNG (every colour type and bit depth, interlaced or not) into a new
// A8R8G8B8 image. False, with a log line, for damaged data or a size beyond
// what the image limits and the compressed bytes can back.
bool ReadPngImage(cByteSpan bytes, cImage& out);
