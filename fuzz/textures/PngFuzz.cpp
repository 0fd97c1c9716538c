// The PNG reader on arbitrary bytes.
#include "engine/image/PngReader.h"
#include "fuzz/textures/ImageMutators.h"
#include "fuzz/textures/TextureFuzz.h"

// Chunk CRCs and the image data's Adler-32 refuse nearly every plain mutation.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutatePng(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cImage image;
    if (ReadPngImage(cByteSpan(data, size), image))
        CheckDecodedImage(image);
    else if (!image.IsEmpty())
        __builtin_trap();
    return 0;
}
