/*
 * Tries the known decoders in turn on one block of bytes and reports which of them succeeded.
 * Ordinary image files come first and are converted to the chosen format; PVR and then GIM follow.
 * Each success fills the same result fields, and the previous pixel storage is handed to the first
 * decoder for reuse.
 */
#include "engine/image/TextureImage.h"

#include <utility>

#include "engine/image/GimPicture.h"
#include "engine/image/ImageConvert.h"
#include "engine/image/PvrImage.h"

bool DecodeTextureImage(cByteSpan bytes, int requestedFormat, int defaultFormat, cTextureImage& out) {
    // The file decodes into the pixel storage out held (only its bytes: the
    // reader sets the rest).
    cImage decoded;
    decoded.pixels.swap(out.image.pixels);
    out = cTextureImage();
    ImageFileType type = ImageFileType::kUnknown;
    if (DecodeImageFile(bytes, decoded, &type)) {
        int format = requestedFormat;
        if (format == kPixelUnknown)
            format = type == ImageFileType::kDds ? decoded.format : defaultFormat;
        // Read before the call below, which takes the image over by move.
        const uint32_t width = decoded.width, height = decoded.height;
        if (ConvertImage(std::move(decoded), format, out.image)) {
            out.width = width;
            out.height = height;
            out.format = format;
            out.kind = TextureImageKind::kImageFile;
            out.fileType = type;
            return true;
        }
    }

    cPvrImage pvr;
    if (LoadPvrImage(bytes, pvr)) {
        // Once the PVR header was accepted, a failed conversion ends the search; GIM is not tried.
        if (!ConvertPvrImage(pvr, out.image))
            return false;
        out.width = pvr.width;
        out.height = pvr.height;
        out.format = pvr.format;
        out.kind = TextureImageKind::kPvr;
        return true;
    }

    cGimPicture gim;
    if (LoadGimImage(bytes, gim) && DecodeGimPicture(gim, out.image)) {
        out.width = gim.width;
        out.height = gim.height;
        out.format = kPixelUnknown;
        out.kind = TextureImageKind::kGim;
        return true;
    }
    out = cTextureImage();
    return false;
}
