// The DDS readers (the whole-file one and the texture loader's level) on arbitrary bytes.
#include "engine/image/DdsReader.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cImage image;
    if (ReadDdsImage(cByteSpan(data, size), image))
        CheckDecodedImage(image);
    cDdsLevel level;
    if (ReadDdsLevel(cByteSpan(data, size), level) == DdsLevelResult::kOk) {
        if (level.data != data + kDdsHeaderSize || level.dataSize > size - kDdsHeaderSize)
            __builtin_trap();
        volatile unsigned sum = 0;
        for (size_t i = 0; i < level.dataSize; ++i)
            sum = sum + level.data[i];
        (void)sum;
    }
    return 0;
}
