/*
 * Shared steps of the image fuzz targets: a setup before decoding and a check that traps on an
 * inconsistent decoded image.
 */
#include "fuzz/textures/TextureFuzz.h"

#include "engine/image/ImageConvert.h"
#include "fuzz/FuzzSupport.h"

void PrepareImageFuzzing() {
    QuietFuzzLog();
    // The static initialiser sets the limit once per process, however often this is called.
    static bool done = [] {
        SetMaxImageSide(1024);
        return true;
    }();
    (void)done;
}

void CheckDecodedImage(const cImage& image) {
    if (image.IsEmpty())
        return;
    if (!IsImageSizeAllowed(image.width, image.height) || image.pitch < PixelFormatRowPitch(image.format, image.width) ||
        image.pixels.size() < static_cast<size_t>(image.pitch) * PixelFormatRowCount(image.format, image.height))
        __builtin_trap();
    volatile unsigned sum = 0;
    for (uint8_t b : image.pixels)
        sum = sum + b;
    (void)sum;
    // At most 4096 pixels, so 64 by 64 or 1024 by 4 still converts.
    if (static_cast<uint64_t>(image.width) * image.height <= 64 * 64) {
        cImage argb, dxt3;
        if (ConvertImage(image, kPixelA8R8G8B8, argb))
            ConvertImage(argb, kPixelDXT3, dxt3);
    }
}
