#pragma once
#include "engine/image/Image.h"

// The image file kinds read as whole files (what a texture is made from when
// its type reads no container of its own).
enum class ImageFileType { kUnknown, kPng, kJpeg, kBmp, kTga, kDds };

// The kind, by signature (TGA, which has none, by a plausible header).
ImageFileType DetectImageFile(cByteSpan bytes);

// Decodes a PNG, JPEG, BMP, TGA or DDS file. DDS images keep the file's
// format when it is an engine format; all others become A8R8G8B8. False when
// the bytes are none of these or do not decode (with a log line for a file
// that was recognised).
bool DecodeImageFile(cByteSpan bytes, cImage& out, ImageFileType* type = nullptr);

// A colour image and an alpha image in one file: colour length Lc (32-bit
// little-endian), Lc bytes of the colour image, 4 bytes skipped, the alpha
// image to the end. False when Lc does not fit the bytes; alpha is empty
// when the file ends before it.
struct cAlphaImageParts {
    cByteSpan colour;
    cByteSpan alpha;
};
bool SplitAlphaImageFile(cByteSpan bytes, cAlphaImageParts& parts);
