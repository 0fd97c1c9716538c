#pragma once
#include "engine/image/PixelFormat.h"

class cDirectXTexture;
class cMemoryStream;

// A texture made from an encoded image file: the stream's bytes from its
// position to its end. PNG, JPEG, BMP, TGA and DDS files are decoded in the
// requested engine format (0: automatic, the default texture format, while a
// DDS file keeps its own); other bytes are tried as a PVR file and then as a
// GIM picture (a power-of-two level showing the picture's part). Never null:
// bytes nothing reads give an empty texture and the error "Loading image
// failed". The device keeps a processor copy of every texture, so managed
// and system-memory textures are made alike.
cDirectXTexture* CreateTextureFromImage(cMemoryStream& stream, int requestedFormat, bool managed);

struct cTextureImage;
// The texture of a picture DecodeTextureImage made (its pixels move into
// the texture). Never null.
cDirectXTexture* CreateTextureFromDecoded(cTextureImage& decoded);

// The result code logged for bytes no image reader accepts.
constexpr unsigned kImageInvalidData = 0x88760B59u;
