#pragma once
#include "engine/image/Image.h"
#include "engine/image/ImageFile.h"

// How a texture's pixels were found in an encoded file.
enum class TextureImageKind { kNone, kImageFile, kPvr, kGim };

// The level a texture is made of, decoded on the processor.
struct cTextureImage {
    cImage image;                    // the level to create and fill
    uint32_t width = 0, height = 0;  // the picture inside it (the image rectangle)
    int format = kPixelUnknown;      // the engine format the texture reports (GIM pictures: unknown)
    TextureImageKind kind = TextureImageKind::kNone;
    ImageFileType fileType = ImageFileType::kUnknown;
};

// Decodes an encoded image file the way textures are made: PNG, JPEG, BMP,
// TGA and DDS files are decoded and converted to the requested engine
// format, where 0 means automatic (a DDS file keeps its own format, any other
// file takes defaultFormat); files that are none of these are tried as PVR
// (uncompressed pixels in their own format, PVRTC decompressed to A8R8G8B8)
// and then as GIM (a power-of-two A8R8G8B8 level). A PNG file decodes into
// the pixel storage out.image holds already (its bytes, reused as they are).
// False when nothing reads the bytes.
bool DecodeTextureImage(cByteSpan bytes, int requestedFormat, int defaultFormat, cTextureImage& out);
