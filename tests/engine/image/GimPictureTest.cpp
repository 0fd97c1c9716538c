// GIM pictures: direct colours, palettes, swizzled storage, DXT blocks in the
// PSP order, wrap borders, and files whose blocks do not fit their bytes.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "engine/image/DxtCodec.h"
#include "engine/image/GimPicture.h"
#include "tests/engine/image/ImageTestUtil.h"
#include "tools/texfix/TextureFixtures.h"

using namespace texfix;

namespace {

// EXPECT is used here because gtest's ASSERT macros return without a value and can't stand in a
// function that returns an image. After a failed load or decode the helper still returns what it
// has, and the caller's comparison then reports the same case again.
cImage Decode(const std::string& file) {
    cGimPicture picture;
    cImage image;
    EXPECT_TRUE(LoadGimImage(Span(file), picture));
    EXPECT_TRUE(DecodeGimPicture(picture, image));
    return image;
}

// The part of a power-of-two level the picture covers.
cImage Crop(const cImage& image, uint32_t w, uint32_t h) {
    // Copies the top-left w by h pixels row by row, since the rows of the level and of the crop
    // differ in length. The image must be at least w by h and hold 4 bytes a pixel.
    cImage out;
    out.Allocate(w, h, kPixelA8R8G8B8);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(out.Row(y), image.Row(y), w * 4);
    return out;
}

} // namespace

TEST(GimPicture, DirectColourFormats) {
    // Colours each format holds exactly (red in the low bits of the 16-bit words).
    struct Case {
        // The expected values survive narrowing and widening unchanged. In format 0, red 0x84
        // keeps its top 5 bits, 16, and 16 << 3 | 16 >> 2 gives 0x84 again. A colour such as 0x85
        // would come back different and fail the exact comparison.
        uint16_t format;
        cImage picture;
    } cases[] = {
        {0, ImageOf(4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF840C21u})},
        {1, ImageOf(4, 1, {0x00FFFFFFu, 0xFF840021u, 0xFF000000u, 0x00080808u})},
        {2, ImageOf(4, 1, {0x11223344u, 0xFFEEDDCCu, 0x00000000u, 0x88996677u})},
        {3, MakePattern(4, 4, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const cImage image = Decode(WriteGim(GimDirect(c.picture, c.format)));
        EXPECT_TRUE(SamePixels(Crop(image, c.picture.width, c.picture.height), c.picture));
    }
}

TEST(GimPicture, SwizzledStorageReadsLikeLinear) {
    // PSP swizzling stores tiles of 16 bytes by 8 rows. The 11 rows leave the second row of tiles
    // partly used, and width 6 makes rows of 12 or 24 bytes, neither a whole number of tiles.
    for (uint16_t format : {uint16_t(1), uint16_t(3)}) {
        for (uint32_t width : {16u, 6u, 40u}) {
            // One number names both loop values: 3040 is format 3 at width 40.
            SCOPED_TRACE(format * 1000 + width);
            const cImage picture = MakePattern(width, 11, true);
            const cImage linear = Decode(WriteGim(GimDirect(picture, format, false)));
            const cImage swizzled = Decode(WriteGim(GimDirect(picture, format, true)));
            // The whole level is compared, padding and borders included, so both storage orders
            // must lead to the same final image.
            EXPECT_TRUE(SamePixels(swizzled, linear));
            // Format 3 holds 8 bits a channel and gives the pattern back exactly. Format 1 drops
            // low bits, so there the linear decode is the sole reference.
            if (format == 3) {
                EXPECT_TRUE(SamePixels(Crop(swizzled, width, 11), picture));
            }
        }
    }
}

TEST(GimPicture, IndexedFormatsLookUpThePalette) {
    const cImage picture = MakePattern(4, 4, true); // 16 colours
    for (uint16_t format = 4; format <= 7; ++format) {
        SCOPED_TRACE(format);
        GimPart palette;
        // GimIndexed returns the index image and fills palette as its second result. Both have to
        // reach WriteGim for the colours to be found.
        const GimPart indexed = GimIndexed(picture, format, palette);
        const cImage image = Decode(WriteGim(indexed, &palette));
        EXPECT_TRUE(SamePixels(Crop(image, 4, 4), picture));
    }
    // Without a palette block the pixels are transparent black.
    GimPart palette;
    test::LogCapture log;
    // The palette is filled again but not passed on, so the file has none. Decode expects load and
    // decode to succeed, which makes a missing palette a logged condition and not a refusal.
    const cImage image = Decode(WriteGim(GimIndexed(picture, 5, palette)));
    EXPECT_EQ(image.ArgbAt(1, 1), 0u);
    EXPECT_TRUE(log.Contains("without a palette"));
}

TEST(GimPicture, DxtBlocksInPspOrder) {
    const cImage picture = MakePattern(16, 12, true);
    const std::pair<uint16_t, int> formats[] = {{8, kPixelDXT1}, {9, kPixelDXT3}, {10, kPixelDXT5}};
    for (auto [gimFormat, format] : formats) {
        SCOPED_TRACE(gimFormat);
        cImage expected;
        // DXT loses detail, so the source picture can't be the reference. The same blocks decoded
        // in the engine's own order are, and a difference then points at the PSP order.
        ASSERT_TRUE(DecodeDxtImage(EncodeDxt(picture, format), expected));
        const cImage image = Decode(WriteGim(GimDxt(picture, gimFormat)));
        EXPECT_TRUE(SamePixels(Crop(image, 16, 12), expected));
    }
}

TEST(GimPicture, PowerOfTwoLevelWithWrapBorders) {
    const cImage picture = MakePattern(100, 60, true);
    const cImage image = Decode(WriteGim(GimDirect(picture, 3)));
    ASSERT_EQ(image.width, 128u);
    ASSERT_EQ(image.height, 64u);
    EXPECT_TRUE(SamePixels(Crop(image, 100, 60), picture));
    // Column 100 repeats the last picture column and column 127 the first, so filtering across
    // either edge meets a fitting neighbour. The loop stops at row 60, where the border rows
    // begin.
    for (uint32_t y = 0; y < 60; ++y) {
        EXPECT_EQ(image.ArgbAt(100, y), image.ArgbAt(99, y));
        EXPECT_EQ(image.ArgbAt(127, y), image.ArgbAt(0, y));
    }
    // Border rows run over all 128 columns, so they must also carry the border columns: pixel
    // (127, 63) equals (127, 0), which itself equals (0, 0).
    for (uint32_t x = 0; x < 128; ++x) {
        EXPECT_EQ(image.ArgbAt(x, 60), image.ArgbAt(x, 59));
        EXPECT_EQ(image.ArgbAt(x, 63), image.ArgbAt(x, 0));
    }
    EXPECT_EQ(image.ArgbAt(110, 30), 0u); // between the borders nothing is written
}

TEST(GimPicture, FilesWhoseBlocksDoNotFitAreRefused) {
    const std::string good = WriteGim(GimDirect(MakePattern(8, 8, true), 3));
    // Offsets inside the fixture: root block at 16, an info block (24 bytes)
    // at 32, the picture at 56, its image block at 72, the image header at 88.
    auto put16 = [](std::string s, size_t at, uint16_t v) {
        // Low byte first, as GIM stores its numbers here. The string comes in by value, so each
        // case patches its own copy of the good file.
        s[at] = static_cast<char>(v);
        s[at + 1] = static_cast<char>(v >> 8);
        return s;
    };
    auto put32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    // If the writer's layout moved, the patches below would hit other fields and the cases would
    // fail for the wrong reason, so the test stops here.
    ASSERT_EQ(good[72], 4); // the image block, where the offsets say
    struct Case {
        const char* name;
        std::string bytes;
        // The expected log text ties a refusal to its own check. In the sibling case the info
        // block's offset becomes 0, which leads back to the same block, and a search that followed
        // it would not end.
        const char* log;
    } cases[] = {
        {"cut inside the pixels", good.substr(0, good.size() - 1), "block data past the end"},
        {"no picture block", put16(good, 56, 7), "no picture block"},
        {"picture without an image", put16(good, 72, 9), "picture without an image block"},
        {"sibling offset that does not move", put32(put16(good, 56, 7), 32 + 4, 0), "no picture block"},
        {"data offset after the child offset", put32(good, 72 + 12, 0x1000), "block data offsets"},
        {"image header larger than its block", put16(good, 88, 0xF000), "image header size"},
        {"offset table past the block", put32(good, 88 + 24, 0xFFFFFFF0u), "offset table"},
        {"level offset past the block", put32(good, 88 + 48, 0x7FFFFFFF), "pixel data past the end of the block"},
        {"bits per pixel not the format's", put16(good, 88 + 12, 64), "bits per pixel"},
        {"unknown format", put16(good, 88 + 4, 11), "pixel format"},
        {"no frames", put16(good, 88 + 46, 0), "no level or frame"},
        {"huge width", put16(good, 88 + 8, 60000), "image size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        cGimPicture picture;
        EXPECT_FALSE(LoadGimImage(Span(c.bytes), picture));
        EXPECT_TRUE(log.Contains(c.log));
    }
    cGimPicture picture;
    // 31 bytes end one short of the root block's 16-byte header at 16. The 64 bytes below are long
    // enough for that but carry no GIM signature.
    EXPECT_FALSE(LoadGimImage(Span(good.substr(0, 31)), picture));
    EXPECT_FALSE(LoadGimImage(Span(std::string(64, 'x')), picture));
}
