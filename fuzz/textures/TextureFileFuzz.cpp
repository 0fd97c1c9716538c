// The whole chain a texture made from an encoded file goes through: image
// files in the automatic and both default formats, then the PVR and GIM
// fall-backs.
#include "fuzz/textures/TextureFuzz.h"
#include "engine/image/TextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareImageFuzzing();
    for (int defaultFormat : {kPixelA8R8G8B8, kPixelDXT3}) {
        cTextureImage texture;
        if (DecodeTextureImage(cByteSpan(data, size), 0, defaultFormat, texture)) {
            if (texture.width > texture.image.width || texture.height > texture.image.height)
                __builtin_trap();
            CheckDecodedImage(texture.image);
        }
    }
    return 0;
}
