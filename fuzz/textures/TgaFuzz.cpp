// The TGA reader on arbitrary bytes.
#include "engine/image/TgaReader.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cImage image;
    // A failed read must leave the image empty; leftovers trap just as a broken decoded image
    // does.
    if (ReadTgaImage(cByteSpan(data, size), image))
        CheckDecodedImage(image);
    else if (!image.IsEmpty())
        __builtin_trap();
    return 0;
}
