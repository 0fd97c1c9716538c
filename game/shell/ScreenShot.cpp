/*
 * Copies the rendered frame from the graphics device and writes it out as a PNG file. Capture has
 * to succeed first: it stores the pixels and their size in the object, and WritePng encodes and
 * saves that copy without touching the device.
 */
#include "game/shell/ScreenShot.h"

#include <png.h>

#include <cstdlib>

#include "engine/render/DirectXGraphics.h"
#include "engine/core/Folders.h"
#include "platform/gfx/GfxDevice.h"
#include "engine/core/Log.h"

namespace {

// Encodes the words as RGBA; "" when libpng fails. The words are
// 0xAARRGGBB, so in memory on this little-endian machine B, G, R, A.
std::string EncodePng(const std::vector<uint32_t>& argb, int width, int height) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are read as B, G, R, A bytes");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size needed. The row stride of 0 means tightly
    // packed rows, so a row 800 pixels wide takes 3200 bytes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr) || size == 0) {
        png_image_free(&image);
        return std::string();
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::string();
    }
    // The second call sets size to the bytes really written, and the string is cut to that.
    out.resize(size);
    return out;
}

} // namespace

std::string cScreenShot::RequestedPath() {
    const char* path = std::getenv(kVariable);
    // An unset variable and an empty one both give an empty path.
    return path ? std::string(path) : std::string();
}

bool cScreenShot::Capture() {
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    cGfxDevice* device = graphics ? graphics->GetDevice() : nullptr;
    if (!device)
        return false;
    const GfxPresentParams& present = graphics->GetPresentParams();
    const int width = static_cast<int>(present.backBufferWidth);
    const int height = static_cast<int>(present.backBufferHeight);
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint32_t> pixels;
    // EncodePng passes libpng a bare pointer, so the count must match the size exactly: 800 by 600
    // needs 480000 words.
    if (!device->ReadPixels(nullptr, 0, 0, width, height, pixels) ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    // Reached only when every check has passed, so a failed Capture leaves the previous frame and
    // its size intact.
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
    return true;
}

bool cScreenShot::WritePng(const std::string& path) const {
    if (m_pixels.empty()) {
        LOG_ERR("No frame was captured for %s\n", path.c_str());
        return false;
    }
    const std::string bytes = EncodePng(m_pixels, m_width, m_height);
    if (bytes.empty()) {
        LOG_ERR("The frame could not be encoded for %s\n", path.c_str());
        return false;
    }
    if (!SaveFileAtomically(path, bytes))
        return false;
    LOG_MSG("Frame of %dx%d written to %s\n", m_width, m_height, path.c_str());
    return true;
}
