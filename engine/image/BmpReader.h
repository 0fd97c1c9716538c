#pragma once
#include "engine/image/Image.h"

bool IsBmpData(cByteSpan bytes);
// Windows and OS/2 bitmaps: 1, 4 and 8 bits with a palette (8 and 4 also
// run-length encoded), 16 bits (555 or bit fields), 24 bits and 32 bits
// (plain, or bit fields whose alpha mask gives alpha), bottom-up or top-down,
// into a new A8R8G8B8 image. Alpha is 255 unless an alpha mask gives it.
// False, with a log line, for a header the bytes cannot back.
bool ReadBmpImage(cByteSpan bytes, cImage& out);
