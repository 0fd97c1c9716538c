// DXT decoding and the DXT3 encoder; format conversions and alpha merging.
#include <gtest/gtest.h>

#include "engine/image/DxtCodec.h"
#include "engine/image/ImageConvert.h"
#include "tests/engine/image/ImageTestUtil.h"
#include "tools/texfix/TextureFixtures.h"

using namespace texfix;

namespace {
// Taking uint8_t values allows bytes above 0x7F without casts, and zero bytes are kept. As
// strings, alpha and colour halves can be joined with a plus.
std::string Block(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// No length is passed on, so the caller must supply a whole block: 8 bytes for DXT1, 16 for DXT3
// and DXT5.
void Decode(int format, const std::string& block, uint32_t out[16]) {
    DecodeDxtBlock(format, reinterpret_cast<const uint8_t*>(block.data()), out);
}
} // namespace

TEST(DxtCodec, ColourBlocksInFourAndThreeColourModes) {
    // Red 0xF800 and blue 0x001F; indices 0, 1, 2, 3 along the first row.
    const std::string colour = Block({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00});
    uint32_t px[16];
    // Colour words are stored low byte first. The index byte 0xE4 is 11 10 01 00 in bits and is
    // read from the low end, giving 0, 1, 2, 3. Index 2 is two thirds red and one third blue, 0xAA
    // and 0x55.
    Decode(kPixelDXT1, colour, px);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[1], 0xFF0000FFu);
    EXPECT_EQ(px[2], 0xFFAA0055u);
    EXPECT_EQ(px[3], 0xFF5500AAu);
    EXPECT_EQ(px[4], 0xFFFF0000u);

    // Colour 0 not above colour 1: the average and transparent black.
    const std::string three = Block({0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00});
    Decode(kPixelDXT1, three, px);
    // Half of 255 is rounded down to 0x7F.
    EXPECT_EQ(px[2], 0xFF7F007Fu);
    EXPECT_EQ(px[3], 0x00000000u);

    // DXT3 and DXT5 colour blocks always have four colours.
    Decode(kPixelDXT3, std::string(8, '\xff') + three, px);
    // The same eight bytes now give thirds: index 2 is two thirds of colour 0, which is blue here,
    // and one third red.
    EXPECT_EQ(px[2], 0xFF5500AAu);
    EXPECT_EQ(px[3], 0xFFAA0055u);
}

TEST(DxtCodec, ExplicitAndInterpolatedAlpha) {
    const std::string white = Block({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    uint32_t px[16];
    // 4-bit alphas 0, 1, ..., 15 times 17.
    Decode(kPixelDXT3, Block({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}) + white, px);
    // The low half of a byte belongs to the earlier pixel, so 0x10 holds alpha 0 and then 1. The
    // factor 17 spreads 0 to 15 over 0 to 255.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(px[i] >> 24, uint32_t(i * 17)) << i;

    // Indices 0..7 in the first eight pixels (3 bits each: 0xFAC688 = 7,6,...,0 reversed).
    const std::string indices = Block({0x88, 0xC6, 0xFA, 0x00, 0x00, 0x00});
    Decode(kPixelDXT5, Block({200, 60}) + indices + white, px);
    // With the first alpha larger, six steps lie between the two ends: index 2 is (6 x 200 + 60) /
    // 7 = 180, and index 7 is (200 + 6 x 60) / 7 = 80.
    const uint32_t eight[8] = {200, 60, 180, 160, 140, 120, 100, 80};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(px[i] >> 24, eight[i]) << i;
    Decode(kPixelDXT5, Block({60, 200}) + indices + white, px);
    // With the first alpha smaller, four steps lie between them, as in (4 x 60 + 200) / 5 = 88,
    // and the last two indices mean fully clear and fully opaque.
    const uint32_t six[8] = {60, 200, 88, 116, 144, 172, 0, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(px[i] >> 24, six[i]) << i;
}

TEST(DxtCodec, ImagesOfSidesNotMultipleOfFourAreCropped) {
    // 6 x 5 pixels: 2 x 2 blocks; each block one colour (indices 0).
    cImage blocks;
    blocks.Allocate(6, 5, kPixelDXT1);
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int b = 0; b < 4; ++b) {
        // A row here is a row of blocks, 8 bytes apiece, so block 3 starts at Row(1) + 8. Just the
        // first colour is written, and the rest of the block has to be zero already.
        uint8_t* p = blocks.Row(b / 2) + (b % 2) * 8;
        p[0] = static_cast<uint8_t>(colours[b]);
        p[1] = static_cast<uint8_t>(colours[b] >> 8);
    }
    cImage argb;
    ASSERT_TRUE(DecodeDxtImage(blocks, argb));
    EXPECT_EQ(argb.width, 6u);
    EXPECT_EQ(argb.height, 5u);
    // One pixel is taken from each block. The last one, (5, 4), is the corner of the cropped image
    // and lies in block 3.
    EXPECT_EQ(argb.ArgbAt(3, 3), 0xFFFF0000u);
    EXPECT_EQ(argb.ArgbAt(5, 0), 0xFF00FF00u);
    EXPECT_EQ(argb.ArgbAt(0, 4), 0xFF0000FFu);
    EXPECT_EQ(argb.ArgbAt(5, 4), 0xFFFFFFFFu);

    cImage wrong = blocks;
    // Too little data for the four 8-byte blocks the size calls for, so decoding must refuse
    // instead of reading past the end.
    wrong.pixels.resize(8);
    EXPECT_FALSE(DecodeDxtImage(wrong, argb));
}

// The exact image has grey levels 0x55 and 0xAA, one and two thirds of 255, and alphas such as
// 0x88 = 8 x 17 that four bits hold without loss. With only two rows it also covers a block that
// the image does not fill.
TEST(DxtCodec, Dxt3EncoderRoundTrips) {
    // Colours on one line whose ends a 565 word holds exactly, at thirds,
    // with 4-bit alphas: they come back unchanged.
    const cImage exact = ImageOf(4, 2, {0xFFFFFFFFu, 0x00000000u, 0x88AAAAAAu, 0x11555555u, 0xFFFFFFFFu, 0xEE000000u,
                                        0x33AAAAAAu, 0x00555555u});
    cImage dxt, back;
    ASSERT_TRUE(EncodeDxt3Image(exact, dxt));
    EXPECT_EQ(dxt.format, kPixelDXT3);
    ASSERT_TRUE(DecodeDxtImage(dxt, back));
    EXPECT_TRUE(SamePixels(back, exact));

    // Colours that change along one line in each block (here along x) stay
    // within the 565 and 4-bit alpha steps.
    cImage smooth;
    smooth.Allocate(32, 32, kPixelA8R8G8B8);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            uint8_t* p = smooth.Row(y) + x * 4;
            // The bytes of a pixel lie in the order blue, green, red, alpha. No value leaves the
            // byte range: green ends at 31 x 4 + 31 = 155, red and alpha at 248.
            p[0] = static_cast<uint8_t>(255 - x * 8);
            p[1] = static_cast<uint8_t>(x * 4 + y);
            p[2] = static_cast<uint8_t>(x * 8);
            p[3] = static_cast<uint8_t>(y * 8);
        }
    ASSERT_TRUE(EncodeDxt3Image(smooth, dxt));
    ASSERT_TRUE(DecodeDxtImage(dxt, back));
    EXPECT_LE(MaxChannelDifference(back, smooth), 10);
    double error = 0;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 128; ++x)
            error += std::abs(int(back.Row(y)[x]) - int(smooth.Row(y)[x]));
    EXPECT_LT(error / (32 * 128), 3.0);
}

// The second pixel shows the loss in each format. In R5G6B5 its red 0x33 becomes 6 of 31 and
// widens back to 0x31. Formats without alpha come back opaque, A1R5G5B5 turns alpha 0x80 into
// 0xFF, and A4R4G4B4 turns it into 0x88.
TEST(ImageConvert, FormatsThroughArgb) {
    const cImage source = ImageOf(2, 2, {0xFFFF0000u, 0x80336699u, 0x00FFFFFFu, 0xFF000000u});
    struct Case {
        int format;
        cImage expected; // after the way back to A8R8G8B8
    } cases[] = {
        {kPixelR8G8B8, ImageOf(2, 2, {0xFFFF0000u, 0xFF336699u, 0xFFFFFFFFu, 0xFF000000u})},
        {kPixelX8R8G8B8, ImageOf(2, 2, {0xFFFF0000u, 0xFF336699u, 0xFFFFFFFFu, 0xFF000000u})},
        {kPixelR5G6B5, ImageOf(2, 2, {0xFFFF0000u, 0xFF31659Cu, 0xFFFFFFFFu, 0xFF000000u})},
        {kPixelA1R5G5B5, ImageOf(2, 2, {0xFFFF0000u, 0xFF31639Cu, 0x00FFFFFFu, 0xFF000000u})},
        {kPixelA4R4G4B4, ImageOf(2, 2, {0xFFFF0000u, 0x88336699u, 0x00FFFFFFu, 0xFF000000u})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PixelFormatName(c.format));
        cImage converted, back;
        ASSERT_TRUE(ConvertImage(source, c.format, converted));
        EXPECT_EQ(converted.format, c.format);
        ASSERT_TRUE(ConvertImage(converted, kPixelA8R8G8B8, back));
        EXPECT_TRUE(SamePixels(back, c.expected));
    }
    cImage out;
    EXPECT_FALSE(ConvertImage(source, kPixelV8U8, out));
    EXPECT_FALSE(ConvertImage(source, kPixelDXT1, out));
    // Both refused conversions must leave the output untouched.
    EXPECT_TRUE(out.IsEmpty());
    // Between two other formats the way goes through A8R8G8B8.
    cImage r565, dxt3;
    ASSERT_TRUE(ConvertImage(source, kPixelR5G6B5, r565));
    ASSERT_TRUE(ConvertImage(r565, kPixelDXT3, dxt3));
    EXPECT_EQ(dxt3.format, kPixelDXT3);
}

TEST(ImageConvert, MergeAlphaCoversTheCommonRowsAndColumns) {
    cImage colour = MakeSolid(4, 3, 0x10203040u);
    // Alpha from the average of the alpha image's three colour bytes.
    const cImage alpha = ImageOf(2, 4, {0xFF030609u, 0x00FFFFFFu, 0xFF000000u, 0xFF0A0A0Bu, 0, 0, 0, 0});
    // The images share two columns and three rows; outside them the old alpha 0x10 stays. At (0,
    // 0) the average is (3 + 6 + 9) / 3 = 6, and at (1, 1) it is 31 / 3, rounded down to 10. The
    // alpha image's own alpha byte plays no part: 0x00FFFFFF gives 0xFF.
    ASSERT_TRUE(MergeAlphaImage(colour, alpha));
    EXPECT_EQ(colour.ArgbAt(0, 0), 0x06203040u);
    EXPECT_EQ(colour.ArgbAt(1, 0), 0xFF203040u);
    EXPECT_EQ(colour.ArgbAt(1, 1), 0x0A203040u);
    EXPECT_EQ(colour.ArgbAt(2, 0), 0x10203040u);
    EXPECT_EQ(colour.ArgbAt(0, 2), 0x00203040u);
    EXPECT_EQ(colour.ArgbAt(3, 2), 0x10203040u);

    cImage r565;
    ConvertImage(MakeSolid(2, 2, 0xFFFFFFFF), kPixelR5G6B5, r565);
    // An alpha image in a 16-bit format is refused and not converted on the way.
    EXPECT_FALSE(MergeAlphaImage(colour, r565));
}

TEST(ImageConvert, PaddingLeavesTheImageTopLeftAndZeroElsewhere) {
    const cImage small = MakeSolid(3, 2, 0xFF112233u);
    cImage padded;
    ASSERT_TRUE(PadImage(small, 4, 4, padded));
    EXPECT_EQ(padded.ArgbAt(2, 1), 0xFF112233u);
    EXPECT_EQ(padded.ArgbAt(3, 0), 0u);
    EXPECT_EQ(padded.ArgbAt(0, 2), 0u);
    // Padding does not crop: a target narrower than the source is refused even though its height
    // would do.
    EXPECT_FALSE(PadImage(small, 2, 4, padded));
}
