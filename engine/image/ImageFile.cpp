/*
 * Chooses a reader from the content of the bytes and passes the whole file to it, and cuts a
 * combined colour and alpha file into two views of the caller's bytes. TGA is tested last because
 * it has no signature and a plausible header could also turn up in another kind.
 */
#include "engine/image/ImageFile.h"

#include "engine/image/BmpReader.h"
#include "engine/image/DdsReader.h"
#include "engine/image/JpegImageReader.h"
#include "engine/image/PngReader.h"
#include "engine/image/TgaReader.h"

ImageFileType DetectImageFile(cByteSpan bytes) {
    if (IsPngData(bytes))
        return ImageFileType::kPng;
    if (IsJpegData(bytes))
        return ImageFileType::kJpeg;
    if (IsDdsData(bytes))
        return ImageFileType::kDds;
    if (IsBmpData(bytes))
        return ImageFileType::kBmp;
    if (IsTgaData(bytes))
        return ImageFileType::kTga;
    return ImageFileType::kUnknown;
}

bool DecodeImageFile(cByteSpan bytes, cImage& out, ImageFileType* type) {
    // Each reader empties out itself (the PNG reader keeps its storage to decode into).
    const ImageFileType kind = DetectImageFile(bytes);
    // Set before decoding, so the caller learns the kind even when the decode fails.
    if (type)
        *type = kind;
    switch (kind) {
    case ImageFileType::kPng: return ReadPngImage(bytes, out);
    case ImageFileType::kJpeg: return ReadJpegImage(bytes, out);
    case ImageFileType::kDds: return ReadDdsImage(bytes, out);
    case ImageFileType::kBmp: return ReadBmpImage(bytes, out);
    case ImageFileType::kTga: return ReadTgaImage(bytes, out);
    default: out.Clear(); return false;
    }
}

bool SplitAlphaImageFile(cByteSpan bytes, cAlphaImageParts& parts) {
    parts = cAlphaImageParts();
    if (bytes.size < 4)
        return false;
    const uint32_t colourLength = ReadLE32(bytes.data);
    if (colourLength > bytes.size - 4)
        return false;
    parts.colour = cByteSpan(bytes.data + 4, colourLength);
    // Skips both 4-byte fields: with 20 bytes and a colour length of 10, colour is bytes 4 to 13
    // and alpha the last two.
    parts.alpha = bytes.From(8 + static_cast<size_t>(colourLength));
    return true;
}
