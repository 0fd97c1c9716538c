#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/PixelFormat.h"

// Decoded pixels in one engine format, rows top first, each row pitch bytes
// (for block formats a row holds one row of 4x4 blocks).
struct cImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int format = kPixelUnknown;
    uint32_t pitch = 0;
    std::vector<uint8_t> pixels;

    bool IsEmpty() const { return pixels.empty(); }
    // Zero-filled pixels of that size and format with a tight pitch. False,
    // leaving the image empty, for a zero or too large size or a format
    // without a stored layout.
    bool Allocate(uint32_t w, uint32_t h, int pixelFormat);
    // The same for a decoder that writes every byte: the pixel storage the
    // image holds (its bytes, whatever its size fields say) is reused, so a
    // picture decoded into the storage of the one before lands on resident
    // pages; only bytes beyond the storage's old size are cleared.
    bool AllocateForOverwrite(uint32_t w, uint32_t h, int pixelFormat);
    void Clear() { *this = cImage(); }
    uint8_t* Row(uint32_t y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + static_cast<size_t>(y) * pitch; }
    // The A8R8G8B8 pixel at x, y as 0xAARRGGBB (only for that format).
    uint32_t ArgbAt(uint32_t x, uint32_t y) const;
};

// The largest width or height any decoder accepts. Files claim sizes; this
// keeps a claim from becoming an allocation the bytes cannot back. Fuzzers
// lower it to keep runs fast.
uint32_t GetMaxImageSide();
void SetMaxImageSide(uint32_t side);
bool IsImageSizeAllowed(uint32_t width, uint32_t height);

// The smallest power of two not below n (1 for 0).
uint32_t NextPowerOfTwo32(uint32_t n);

// A view of bytes the caller owns.
struct cByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;

    cByteSpan() = default;
    cByteSpan(const uint8_t* d, size_t s) : data(d), size(s) {}
    bool Empty() const { return size == 0; }
    // The bytes from offset to the end (empty when offset is past the end).
    cByteSpan From(size_t offset) const {
        return offset >= size ? cByteSpan(data + size, 0) : cByteSpan(data + offset, size - offset);
    }
};

// Little-endian reads from a byte pointer.
inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
