// The PVR reader (with PVRTC decompression) on arbitrary bytes.
#include "engine/image/PvrImage.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cPvrImage pvr;
    if (!LoadPvrImage(cByteSpan(data, size), pvr))
        return 0;
    cImage image;
    if (!ConvertPvrImage(pvr, image))
        __builtin_trap();
    CheckDecodedImage(image);
    return 0;
}
