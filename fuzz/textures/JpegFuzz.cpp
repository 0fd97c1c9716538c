// The JPEG reader on arbitrary bytes: the whole-image decode and the
// texture decode into four-byte pixels.
#include <vector>

#include "engine/image/JpegImageReader.h"
#include "fuzz/textures/TextureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    cImage image;
    if (ReadJpegImage(cByteSpan(data, size), image))
        CheckDecodedImage(image);
    cJpegImageReader reader(data, size);
    uint32_t w = 0, h = 0;
    if (reader.ReadHeader(w, h) == 1) {
        std::vector<uint8_t> bits(static_cast<size_t>(w) * 4 * h);
        reader.Decode(bits.data(), w * 4);
    }
    return 0;
}
