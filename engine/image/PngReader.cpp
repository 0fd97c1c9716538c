#include "engine/image/PngReader.h"

#include <png.h>

#include <cstring>

#include "engine/core/Log.h"

namespace {
const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate cannot expand data by more than about 1032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;

uint32_t ReadBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// libpng allocates (and clears) a chunk's claimed length before it finds
// that the file ends first: a few bytes claiming a text chunk of 800 MB cost
// that much memory and seconds. So every chunk up to the end chunk must lie
// inside the file; a file cut inside a chunk fails either way.
bool ChunksLieInside(cByteSpan bytes) {
    for (size_t at = 8; bytes.size - at >= 12;) {
        const uint32_t length = ReadBE32(bytes.data + at);
        if (length > bytes.size - at - 12)
            return false;
        if (std::memcmp(bytes.data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + static_cast<size_t>(length);
    }
    return true;
}
bool IsPngSignature(cByteSpan bytes) { return bytes.size >= 8 && std::memcmp(bytes.data, kSignature, 8) == 0; }

// Decodes into out's storage, which it reuses; out is left unspecified on failure.
bool DecodePngInto(cByteSpan bytes, cImage& out) {
    if (!IsPngSignature(bytes))
        return false;
    if (!ChunksLieInside(bytes)) {
        LOG_WARN("PNG image damaged: a chunk runs past the end of the file");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data, bytes.size)) {
        LOG_WARN("PNG image unreadable: %s", image.message);
        return false;
    }
    // Even one bit per pixel needs a filter byte per row and the row's bits,
    // and the compressed bytes bound what they can expand to.
    const uint64_t leastRaw = static_cast<uint64_t>(image.height) * (1 + (static_cast<uint64_t>(image.width) + 7) / 8);
    if (!IsImageSizeAllowed(image.width, image.height) || leastRaw > kMaxInflateRatio * bytes.size + 4096) {
        LOG_WARN("PNG image size %ux%u refused", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    // libpng writes every byte of every row.
    if (!out.AllocateForOverwrite(image.width, image.height, kPixelA8R8G8B8)) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), static_cast<png_int_32>(out.pitch), nullptr)) {
        LOG_WARN("PNG image damaged: %s", image.message);
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}
} // namespace

bool IsPngData(cByteSpan bytes) { return IsPngSignature(bytes); }

bool ReadPngImage(cByteSpan bytes, cImage& out) {
    if (DecodePngInto(bytes, out))
        return true;
    out.Clear();
    return false;
}
