// The AIMG layout (colour image, alpha image) on arbitrary bytes: both parts
// decoded as image files and the alpha merged as the texture loader does.
#include "engine/image/ImageConvert.h"
#include "engine/image/ImageFile.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cAlphaImageParts parts;
    if (!SplitAlphaImageFile(cByteSpan(data, size), parts))
        return 0;
    if (parts.colour.data < data || parts.colour.data + parts.colour.size > data + size ||
        parts.alpha.data + parts.alpha.size > data + size)
        __builtin_trap();
    cImage colour, alpha, colourArgb, alphaArgb;
    if (!DecodeImageFile(parts.colour, colour) || !ConvertImage(colour, kPixelA8R8G8B8, colourArgb))
        return 0;
    if (DecodeImageFile(parts.alpha, alpha) && ConvertImage(alpha, kPixelA8R8G8B8, alphaArgb))
        MergeAlphaImage(colourArgb, alphaArgb);
    CheckDecodedImage(colourArgb);
    return 0;
}
