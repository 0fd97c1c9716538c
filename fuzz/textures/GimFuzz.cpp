// The GIM reader on arbitrary bytes.
#include "engine/image/GimPicture.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cGimPicture picture;
    if (!LoadGimImage(cByteSpan(data, size), picture))
        return 0;
    cImage image;
    // Once LoadGimImage has accepted the bytes, the picture must also decode, so a refusal here
    // traps instead of passing as bad input.
    if (!DecodeGimPicture(picture, image))
        __builtin_trap();
    CheckDecodedImage(image);
    return 0;
}
