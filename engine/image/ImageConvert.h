#pragma once
#include "engine/image/Image.h"

// The image in another engine format: every uncompressed engine format and
// DXT1/3/5 can become A8R8G8B8; A8R8G8B8 can become R8G8B8, X8R8G8B8, the
// three 16-bit formats and DXT3; other pairs go through A8R8G8B8. The same
// format is a copy. False (out empty) for a pair with no conversion.
bool ConvertImage(const cImage& source, int targetFormat, cImage& out);
// The same for a source that is no longer needed: when it is in the target
// format already its pixels move over instead of being copied.
bool ConvertImage(cImage&& source, int targetFormat, cImage& out);

// The image in the top-left corner of a larger one of the same format, the
// rest zero (transparent black). Block formats need sides that are multiples
// of 4 or the image's own.
bool PadImage(const cImage& source, uint32_t width, uint32_t height, cImage& out);

// Sets the alpha of every A8R8G8B8 colour pixel that the alpha image also
// covers to the average of the alpha pixel's three colour bytes. Both images
// must be A8R8G8B8 (false otherwise, nothing changed).
bool MergeAlphaImage(cImage& colour, const cImage& alpha);
