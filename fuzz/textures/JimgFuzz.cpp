// The JIMG reader (colour and alpha JPEG in one file) on arbitrary bytes.
#include <vector>

#include "engine/image/JpegImageReader.h"
#include "fuzz/textures/ImageMutators.h"
#include "fuzz/textures/TextureFuzz.h"

// A plain mutation that adds or removes a byte breaks both part lengths.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateJimg(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cJimgImageReader reader(data, size);
    uint32_t w = 0, h = 0;
    if (reader.ReadHeader(w, h) == 1) {
        std::vector<uint8_t> bits(static_cast<size_t>(w) * 4 * h);
        reader.Decode(bits.data(), w * 4);
    }
    return 0;
}
