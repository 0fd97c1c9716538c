#pragma once
#include "engine/image/Image.h"

bool IsPngData(cByteSpan bytes);
// Any PNG (every colour type and bit depth, interlaced or not) into a new
// A8R8G8B8 image, decoded into the pixel storage out holds already (see
// cImage::AllocateForOverwrite). False, with a log line, and out empty, for
// damaged data or a size beyond what the image limits and the compressed
// bytes can back.
bool ReadPngImage(cByteSpan bytes, cImage& out);
