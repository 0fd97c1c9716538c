/*
 * Fills a square image from each pixel centre's distance to the middle; a size of zero or a failed
 * allocation returns the image with nothing drawn.
 */
#include "tools/meshgen/SoftDot.h"

#include <algorithm>
#include <cmath>

namespace peoplegen {

cImage SoftDot(uint32_t size) {
    cImage image;
    if (size == 0 || !image.Allocate(size, size, kPixelA8R8G8B8))
        return image;
    const float middle = static_cast<float>(size) * 0.5f;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - middle) / middle;
            const float dy = (static_cast<float>(y) + 0.5f - middle) / middle;
            // Held at 1 in the corners, since the squared falloff would rise again beyond the rim.
            const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            // Smooth to the rim: 1 - r^2, squared.
            const float a = (1.0f - r * r) * (1.0f - r * r);
            uint8_t* pixel = image.Row(y) + x * 4;
            pixel[0] = pixel[1] = pixel[2] = 0xFF;
            pixel[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    return image;
}

} // namespace peoplegen
