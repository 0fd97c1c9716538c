/*
 * Keeps the largest allowed image side, shared by the whole process, and sizes the pixel storage
 * of images against it. Both allocate methods check size and format before setting the new fields,
 * and a refused request leaves the image cleared.
 */
#include "engine/image/Image.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_maxSide{8192};
}

uint32_t GetMaxImageSide() { return g_maxSide.load(std::memory_order_relaxed); }

void SetMaxImageSide(uint32_t side) { g_maxSide.store(side, std::memory_order_relaxed); }

bool IsImageSizeAllowed(uint32_t width, uint32_t height) {
    const uint32_t limit = GetMaxImageSide();
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

uint32_t NextPowerOfTwo32(uint32_t n) {
    uint32_t p = 1;
    // Stopping at 0x80000000 keeps the shift from reaching 0 and looping forever; 0 gives 1 and 5
    // gives 8.
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

bool cImage::Allocate(uint32_t w, uint32_t h, int pixelFormat) {
    Clear();
    const uint32_t rowPitch = PixelFormatRowPitch(pixelFormat, w);
    if (!IsImageSizeAllowed(w, h) || rowPitch == 0)
        return false;
    pixels.assign(static_cast<size_t>(rowPitch) * PixelFormatRowCount(pixelFormat, h), 0);
    width = w;
    height = h;
    format = pixelFormat;
    pitch = rowPitch;
    return true;
}

// Unlike Allocate, this may leave old pixel bytes in place, so the caller has to write the whole
// image.
bool cImage::AllocateForOverwrite(uint32_t w, uint32_t h, int pixelFormat) {
    const uint32_t rowPitch = PixelFormatRowPitch(pixelFormat, w);
    if (!IsImageSizeAllowed(w, h) || rowPitch == 0) {
        Clear();
        return false;
    }
    pixels.resize(static_cast<size_t>(rowPitch) * PixelFormatRowCount(pixelFormat, h));
    width = w;
    height = h;
    format = pixelFormat;
    pitch = rowPitch;
    return true;
}

uint32_t cImage::ArgbAt(uint32_t x, uint32_t y) const {
    if (format != kPixelA8R8G8B8 || x >= width || y >= height)
        return 0;
    return ReadLE32(Row(y) + static_cast<size_t>(x) * 4);
}
