/*
 * Reads a GIM file's block tree into a checked picture and turns that picture into a 32-bit image.
 * LoadGimImage goes from the root block to its first picture block, then to that block's image and
 * optional palette, copying the data of each only after its header, offset table and first level
 * have been checked. DecodeGimPicture relies on those checks: it indexes the copies by the stored
 * level offsets, undoes the swizzling, expands direct, indexed or DXT pixels and adds borders for
 * wrapping. A change to how much the decoder reads must therefore be matched in LevelBytes.
 */
#include "engine/image/GimPicture.h"

#include <algorithm>
#include <cstring>

#include "engine/image/DxtCodec.h"
#include "engine/core/Log.h"

namespace {

const uint8_t kSignature[12] = {0x4D, 0x49, 0x47, 0x2E, 0x30, 0x30, 0x2E, 0x31, 0x50, 0x53, 0x50, 0x00};
constexpr size_t kBlockHeader = 16;
constexpr size_t kImageHeader = 48;
enum { kBlockPicture = 3, kBlockImage = 4, kBlockPalette = 5 };

// A block header; next, child and data are byte offsets from start. child also marks the end of
// the block's own data, which begins at data.
struct Block {
    size_t start = 0;
    uint16_t type = 0;
    uint32_t next = 0, child = 0, data = 0;
};

bool ReadBlock(cByteSpan bytes, size_t at, Block& b) {
    if (at > bytes.size || bytes.size - at < kBlockHeader)
        return false;
    const uint8_t* p = bytes.data + at;
    b.start = at;
    b.type = ReadLE16(p);
    b.next = ReadLE32(p + 4);
    b.child = ReadLE32(p + 8);
    b.data = ReadLE32(p + 12);
    return true;
}

// The first child of parent with the type, walking siblings by their next
// offsets (each at least a header long, so the walk ends).
bool FindChild(cByteSpan bytes, const Block& parent, uint16_t type, Block& found) {
    // An offset below 16 would point into the parent's own header, so it counts as having no
    // children.
    if (parent.child < kBlockHeader)
        return false;
    size_t at = parent.start + parent.child;
    Block b;
    while (ReadBlock(bytes, at, b)) {
        if (b.type == type) {
            found = b;
            return true;
        }
        if (b.next < kBlockHeader)
            return false;
        at += b.next;
    }
    return false;
}

// Bits per pixel by format number; 0 marks an unknown format, which ReadImageBlock refuses for
// images.
uint32_t FormatBits(uint16_t format) {
    static const uint32_t bits[] = {16, 16, 16, 32, 4, 8, 16, 32, 4, 8, 8};
    return format < sizeof(bits) / sizeof(bits[0]) ? bits[format] : 0;
}

bool IsDxt(uint16_t format) { return format >= kGimDxt1 && format <= kGimDxt5; }

uint32_t Align(uint32_t v, uint32_t a) { return a <= 1 ? v : (v + a - 1) / a * a; }

// Row length padded to pitchAlign, worked out in bits because a row of 4-bit pixels may end
// mid-byte: width 10 at 4 bits with alignment 16 is 40 bits, rounded up to 128, so 16 bytes.
uint32_t RowBytes(const cGimImageHeader& h) {
    return Align(static_cast<uint32_t>(h.bitsPerPixel) * h.width, std::max<uint32_t>(h.pitchAlign, 1) * 8) / 8;
}

// Bytes of level 0, frame 0 the decoder reads.
uint64_t LevelBytes(const cGimImageHeader& h) {
    if (IsDxt(h.format)) {
        const uint64_t blockBytes = h.format == kGimDxt1 ? 8 : 16;
        return ((h.width + 3u) / 4) * blockBytes * ((h.height + 3u) / 4);
    }
    const uint64_t row = RowBytes(h);
    // Swizzled data comes in whole bands of 8 rows, so a height of 10 needs 16 rows in the data.
    if (h.pixelOrder != 0)
        return (h.height + 7u) / 8 * 8 * row;
    return row * h.height;
}

bool Refuse(const char* why) {
    LOG_WARN("GIM image refused: %s", why);
    return false;
}

// Copies a block's data, reads its header and checks that level 0, frame 0
// lies inside the data.
bool ReadImageBlock(cByteSpan bytes, const Block& b, bool palette, cGimImageHeader& h, std::vector<uint8_t>& data,
                    uint32_t& levelOffset) {
    // Must come before the subtraction for size, which would wrap around if data lay past child.
    if (b.data > b.child)
        return Refuse("block data offsets");
    const uint64_t start = b.start + static_cast<uint64_t>(b.data);
    const uint64_t size = b.child - b.data;
    if (start > bytes.size || bytes.size - start < size)
        return Refuse("block data past the end of the file");
    if (size < kImageHeader)
        return Refuse("image header cut short");
    const uint8_t* p = bytes.data + start;
    h.headerSize = ReadLE16(p);
    h.reference = ReadLE16(p + 2);
    h.format = ReadLE16(p + 4);
    h.pixelOrder = ReadLE16(p + 6);
    h.width = ReadLE16(p + 8);
    h.height = ReadLE16(p + 10);
    h.bitsPerPixel = ReadLE16(p + 12);
    h.pitchAlign = ReadLE16(p + 14);
    h.heightAlign = ReadLE16(p + 16);
    h.dimensionCount = ReadLE16(p + 18);
    h.offsetsOffset = ReadLE32(p + 24);
    h.imageOffset = ReadLE32(p + 28);
    h.totalSize = ReadLE32(p + 32);
    h.levelType = ReadLE16(p + 40);
    h.levelCount = ReadLE16(p + 42);
    h.frameType = ReadLE16(p + 44);
    h.frameCount = ReadLE16(p + 46);
    if (h.headerSize < kImageHeader || h.headerSize > size)
        return Refuse("image header size");
    // A palette may hold only the four direct colour formats, the ones ReadDirect can expand.
    if (palette ? h.format > kGimRgba8888 : FormatBits(h.format) == 0)
        return Refuse("pixel format");
    if (h.bitsPerPixel != FormatBits(h.format))
        return Refuse("bits per pixel do not match the format");
    if (!IsImageSizeAllowed(h.width, h.height))
        return Refuse("image size");
    if (h.levelCount == 0 || h.frameCount == 0)
        return Refuse("no level or frame");
    // 64-bit, since two 16-bit counts times 4 can pass 32 bits. Both counts are non-zero here, so
    // the table has at least the one entry read below.
    const uint64_t tableBytes = 4ull * h.levelCount * h.frameCount;
    if (h.offsetsOffset > size || size - h.offsetsOffset < tableBytes)
        return Refuse("offset table past the end of the block");
    levelOffset = ReadLE32(p + h.offsetsOffset);
    if (levelOffset > size || size - levelOffset < LevelBytes(h))
        return Refuse("pixel data past the end of the block");
    // The unswizzling copies 16 bytes at a time across a row and would run past the end of a row
    // of any other length.
    if (h.pixelOrder != 0 && !IsDxt(h.format) && RowBytes(h) % 16 != 0)
        return Refuse("swizzled rows not a multiple of 16 bytes");
    data.assign(p, p + size);
    h.reference = 1;
    return true;
}

// Red is in the low bits here, while the result has it in bits 16 to 23: 0x001F as 5650 gives
// 0xFFFF0000. Low bits are filled from the high ones so that full values reach 255.
uint32_t Expand16(uint16_t format, uint32_t v) {
    uint32_t r, g, b, a;
    switch (format) {
    case kGimRgba5650:
        r = v & 0x1F;
        g = (v >> 5) & 0x3F;
        b = (v >> 11) & 0x1F;
        return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    case kGimRgba5551:
        r = v & 0x1F;
        g = (v >> 5) & 0x1F;
        b = (v >> 10) & 0x1F;
        a = (v & 0x8000) ? 255 : 0;
        return a << 24 | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
    default: // 4444
        r = v & 0xF;
        g = (v >> 4) & 0xF;
        b = (v >> 8) & 0xF;
        a = (v >> 12) & 0xF;
        return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
}

// A colour of formats 0 to 3 at p as 0xAARRGGBB.
uint32_t ReadDirect(uint16_t format, const uint8_t* p) {
    if (format == kGimRgba8888)
        return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
               static_cast<uint32_t>(p[1]) << 8 | p[2];
    return Expand16(format, ReadLE16(p));
}

// Writes blue first and alpha last, the byte order of A8R8G8B8 in memory.
void Store(uint8_t* d, uint32_t argb) {
    d[0] = static_cast<uint8_t>(argb);
    d[1] = static_cast<uint8_t>(argb >> 8);
    d[2] = static_cast<uint8_t>(argb >> 16);
    d[3] = static_cast<uint8_t>(argb >> 24);
}

// A PSP colour block: four bytes of indices, then colour 0 and colour 1.
void DecodePspBlock(uint16_t format, const uint8_t* block, uint32_t argb[16]) {
    uint32_t palette[4];
    // Unlike DecodeDxtBlock, this allows the three-colour mode for every format: with colour 0 not
    // above colour 1, index 3 is black. For DXT3 and DXT5 its zero alpha is then replaced from the
    // alpha half.
    DxtBlockPalette(ReadLE16(block + 4), ReadLE16(block + 6), true, palette);
    const uint32_t indices = ReadLE32(block);
    for (int i = 0; i < 16; ++i)
        argb[i] = palette[(indices >> (2 * i)) & 3];
    if (format == kGimDxt1)
        return;
    uint8_t alpha[16];
    const uint8_t* a = block + 8;
    if (format == kGimDxt3) {
        DxtExplicitAlpha(static_cast<uint64_t>(ReadLE32(a)) | static_cast<uint64_t>(ReadLE32(a + 4)) << 32, alpha);
    } else {
        // The six index bytes come before the two end points here, the reverse of the order
        // DecodeDxtBlock reads.
        uint64_t indexBits = 0;
        for (int i = 0; i < 6; ++i)
            indexBits |= static_cast<uint64_t>(a[i]) << (8 * i);
        DxtInterpolatedAlpha(a[6], a[7], indexBits, alpha);
    }
    for (int i = 0; i < 16; ++i)
        argb[i] = (argb[i] & 0x00FFFFFFu) | static_cast<uint32_t>(alpha[i]) << 24;
}

} // namespace

bool LoadGimImage(cByteSpan bytes, cGimPicture& out) {
    out = cGimPicture();
    // 16 bytes in front of the root block plus its 16-byte header; testing the size first keeps
    // memcmp inside the buffer.
    if (bytes.size < 32 || std::memcmp(bytes.data, kSignature, sizeof(kSignature)) != 0)
        return false;
    Block root, picture, image, palette;
    if (!ReadBlock(bytes, 16, root) || !FindChild(bytes, root, kBlockPicture, picture))
        return Refuse("no picture block");
    if (!FindChild(bytes, picture, kBlockImage, image))
        return Refuse("picture without an image block");
    if (!ReadImageBlock(bytes, image, false, out.image, out.imageData, out.imageLevelOffset))
        return false;
    if (FindChild(bytes, picture, kBlockPalette, palette)) {
        if (!ReadImageBlock(bytes, palette, true, out.palette, out.paletteData, out.paletteLevelOffset))
            return false;
        out.hasPalette = true;
    }
    // Set last, so after a failed load they are still 0 and DecodeGimPicture turns the picture
    // down.
    out.width = out.image.width;
    out.height = out.image.height;
    return true;
}

bool DecodeGimPicture(const cGimPicture& picture, cImage& out) {
    out.Clear();
    const cGimImageHeader& h = picture.image;
    if (picture.imageData.empty() || picture.width == 0 || picture.height == 0)
        return false;
    const uint32_t w = h.width, hgt = h.height;
    // The rounded-up sides must pass the size limit too, so a picture that loaded can still fail
    // here. The new pixels are zero, which leaves the area between the borders transparent black.
    if (!out.Allocate(NextPowerOfTwo32(w), NextPowerOfTwo32(hgt), kPixelA8R8G8B8))
        return false;

    // Entries the palette block does not supply stay transparent black.
    uint32_t palette[256] = {};
    const bool indexed = h.format >= kGimIndex4 && h.format <= kGimIndex32;
    if (indexed && picture.hasPalette) {
        const cGimImageHeader& ph = picture.palette;
        const uint32_t entries = std::min<uint32_t>(256, static_cast<uint32_t>(ph.width) * ph.height);
        const uint32_t entryBytes = ph.bitsPerPixel / 8;
        const uint8_t* p = picture.paletteData.data() + picture.paletteLevelOffset;
        const size_t available = picture.paletteData.size() - picture.paletteLevelOffset;
        for (uint32_t i = 0; i < entries && (i + 1) * static_cast<size_t>(entryBytes) <= available; ++i)
            palette[i] = ReadDirect(ph.format, p + i * entryBytes);
    } else if (indexed) {
        LOG_WARN("GIM image: indexed pixels without a palette are drawn transparent");
    }

    const uint8_t* level = picture.imageData.data() + picture.imageLevelOffset;
    const uint32_t rowBytes = RowBytes(h);
    std::vector<uint8_t> linear;
    if (h.pixelOrder != 0 && !IsDxt(h.format)) {
        // Bands of 8 rows, each a run of 16-byte by 8-row tiles.
        const uint32_t rows = (hgt + 7) / 8 * 8;
        linear.resize(static_cast<size_t>(rows) * rowBytes);
        // With rowBytes 32, the 16 bytes for x = 16, y = 9 come from offset 256 (band 1) + 128
        // (tile 1) + 16 (row 1) = 400.
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < rowBytes; x += 16)
                std::memcpy(&linear[static_cast<size_t>(y) * rowBytes + x],
                            level + static_cast<size_t>(y / 8) * 8 * rowBytes + (x / 16) * 128 + (y % 8) * 16, 16);
        level = linear.data();
    }

    if (IsDxt(h.format)) {
        // Blocks are read without row padding, and pixelOrder has no effect on them.
        const uint32_t blockBytes = h.format == kGimDxt1 ? 8 : 16;
        const uint32_t blocksX = (w + 3) / 4, blocksY = (hgt + 3) / 4;
        uint32_t argb[16];
        for (uint32_t by = 0; by < blocksY; ++by) {
            const uint8_t* row = level + static_cast<size_t>(by) * blocksX * blockBytes;
            for (uint32_t bx = 0; bx < blocksX; ++bx) {
                DecodePspBlock(h.format, row + static_cast<size_t>(bx) * blockBytes, argb);
                for (uint32_t y = 0; y < 4 && by * 4 + y < hgt; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < w; ++x)
                        Store(out.Row(by * 4 + y) + static_cast<size_t>(bx * 4 + x) * 4, argb[y * 4 + x]);
            }
        }
    } else {
        for (uint32_t y = 0; y < hgt; ++y) {
            const uint8_t* s = level + static_cast<size_t>(y) * rowBytes;
            uint8_t* d = out.Row(y);
            for (uint32_t x = 0; x < w; ++x, d += 4) {
                uint32_t argb;
                switch (h.format) {
                case kGimRgba5650:
                case kGimRgba5551:
                case kGimRgba4444:
                    argb = Expand16(h.format, ReadLE16(s + x * 2));
                    break;
                case kGimRgba8888:
                    argb = ReadDirect(h.format, s + x * 4);
                    break;
                default: {
                    uint32_t index;
                    // Even pixels take the low four bits: byte 0x21 gives index 1, then 2.
                    if (h.format == kGimIndex4)
                        index = (s[x / 2] >> ((x & 1) * 4)) & 0xF;
                    else if (h.format == kGimIndex8)
                        index = s[x];
                    else if (h.format == kGimIndex16)
                        index = ReadLE16(s + x * 2);
                    else
                        index = ReadLE32(s + x * 4);
                    // Shift, mask, then OR with the start; the last & 0xFF keeps the result inside
                    // the 256 entries. Mask 0x0F and start 0x10 turn index 3 into 0x13.
                    argb = palette[(((index >> picture.paletteShift) & picture.paletteMask) | picture.paletteStart) & 0xFF];
                    break;
                }
                }
                Store(d, argb);
            }
        }
    }

    // Borders for wrapped filtering.
    if (w < out.width) {
        for (uint32_t y = 0; y < hgt; ++y) {
            uint8_t* row = out.Row(y);
            // When only one column is spare both copies hit it and the second wins, so it holds
            // the first column.
            std::memcpy(row + static_cast<size_t>(w) * 4, row + static_cast<size_t>(w - 1) * 4, 4);
            std::memcpy(row + static_cast<size_t>(out.width - 1) * 4, row, 4);
        }
    }
    if (hgt < out.height) {
        // Done after the columns and over the full pitch, so the corners of the border are filled
        // as well.
        std::memcpy(out.Row(hgt), out.Row(hgt - 1), out.pitch);
        std::memcpy(out.Row(out.height - 1), out.Row(0), out.pitch);
    }
    return true;
}
