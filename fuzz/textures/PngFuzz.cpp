// The PNG reader on arbitrary bytes.
#include "engine/image/PngReader.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cImage image;
    if (ReadPngImage(cByteSpan(data, size), image))
        CheckDecodedImage(image);
    else if (!image.IsEmpty())
        __builtin_trap();
    return 0;
}
