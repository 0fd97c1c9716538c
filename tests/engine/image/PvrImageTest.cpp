// PVR files and PVRTC decompression. The PVRTC cases are built from blocks
// whose decoded colours follow from the format by hand.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "tests/engine/image/ImageTestUtil.h"
#include "engine/image/PvrImage.h"
#include "engine/image/Pvrtc.h"
#include "tools/texfix/TextureFixtures.h"

using namespace texfix;

namespace {

cImage Pixels(const std::string& file) {
    cPvrImage pvr;
    cImage image;
    EXPECT_TRUE(LoadPvrImage(Span(file), pvr));
    EXPECT_TRUE(ConvertPvrImage(pvr, image));
    return image;
}

// A level where every block is the same.
std::string Uniform(const std::string& block, uint32_t across, uint32_t down) {
    return PvrtcLevel(std::vector<std::string>(across * down, block), across, down);
}

// 5-bit colour widened to 8 bits.
uint32_t W5(uint32_t v) { return (v << 3) | (v >> 2); }

} // namespace

TEST(PvrImage, UncompressedTypesBecomeEngineFormats) {
    struct Case {
        uint32_t type;
        std::string filePixel;
        int format;
        std::string enginePixel;
    } cases[] = {
        {0x12, "\x11\x22\x33\x44", kPixelA8R8G8B8, "\x33\x22\x11\x44"},                   // R G B A -> B G R A
        {0x15, "\x11\x22\x33", kPixelR8G8B8, "\x33\x22\x11"},                             // R G B -> B G R
        {0x10, std::string("\x34\x12", 2), kPixelA4R4G4B4, std::string("\x23\x41", 2)},   // RGBA 4444 -> ARGB
        {0x11, std::string("\x03\x80", 2), kPixelA1R5G5B5, std::string("\x01\xC0", 2)},   // RGBA 5551 -> ARGB 1555
        {0x13, std::string("\x1F\xF8", 2), kPixelR5G6B5, std::string("\x1F\xF8", 2)},     // 565 stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const cImage image = Pixels(WritePvr(c.type, 1, 1, c.filePixel));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size()), c.enginePixel);
    }
    // A whole picture through RGBA 8888 comes back as it was.
    const cImage pattern = MakePattern(12, 10, true);
    EXPECT_TRUE(SamePixels(Pixels(WritePvr(0x12, 12, 10, PvrPixels(pattern, 0x12), 0xFF, 44)), pattern));
}

TEST(PvrImage, HeadersThatCannotBeUsedAreRefused) {
    const std::string pixels(12 * 10 * 4, '\x7f');
    struct Case {
        const char* name;
        std::string file;
        const char* log; // null: not a PVR file, no log line
    } cases[] = {
        {"header size 48", WritePvr(0x12, 12, 10, pixels, 0, 48), nullptr},
        {"twiddled RGBA 8888", WritePvr(0x12, 12, 10, pixels, 0, 52, 0x200), "twiddled"},
        {"cube map", WritePvr(0x12, 12, 10, pixels, 0, 52, 0x1000), "cube maps"},
        {"unknown pixel type", WritePvr(0x0D, 12, 10, pixels), "pixel type 0d"},
        {"pixels cut short", WritePvr(0x12, 12, 10, pixels.substr(1)), "shorter"},
        {"PVRTC cut short", WritePvr(0x19, 16, 16, std::string(127, '\0')), "shorter"},
        {"huge size", WritePvr(0x12, 100000, 10, pixels), "refused"},
        {"header cut short", WritePvr(0x12, 12, 10, pixels).substr(0, 30), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        cPvrImage pvr;
        EXPECT_FALSE(LoadPvrImage(Span(c.file), pvr));
        if (c.log)
            EXPECT_TRUE(log.Contains(c.log));
        else
            EXPECT_TRUE(log.lines.empty());
    }
}

TEST(Pvrtc, BlockCountsAndMortonOrder) {
    EXPECT_EQ(PvrtcBlocksAcross(32, true), 4u);
    EXPECT_EQ(PvrtcBlocksDown(32), 8u);
    EXPECT_EQ(PvrtcBlocksAcross(16, true), 2u);
    EXPECT_EQ(PvrtcBlocksDown(8), 2u);
    EXPECT_EQ(PvrtcBlocksAcross(4, false), 2u);
    EXPECT_EQ(PvrtcLevelSize(16, 8, true), 32u);
    // Row bit first, then column bit; the larger count's high bits on top.
    EXPECT_EQ(PvrtcBlockIndex(0, 1, 4, 4), 1u);
    EXPECT_EQ(PvrtcBlockIndex(1, 0, 4, 4), 2u);
    EXPECT_EQ(PvrtcBlockIndex(3, 3, 4, 4), 15u);
    EXPECT_EQ(PvrtcBlockIndex(2, 1, 4, 2), 5u);
    EXPECT_EQ(PvrtcBlockIndex(1, 6, 2, 8), 14u);
}

TEST(Pvrtc, ModulationMixesTheTwoColoursOfUniformBlocks) {
    const uint16_t low = PvrtcColour(31, 0, 0, 15, true);   // opaque red
    const uint16_t high = PvrtcColour(0, 0, 31, 15, false); // opaque blue
    struct Case {
        const char* name;
        bool twoBit;
        uint32_t modulation;
        bool modeBit;
        uint32_t expected; // every pixel, 0xAARRGGBB
    } cases[] = {
        {"4 bits, weight 0", false, 0x00000000u, false, 0xFFFF0000u},
        {"4 bits, weight 8", false, 0xFFFFFFFFu, false, 0xFF0000FFu},
        {"4 bits, weight 3", false, 0x55555555u, false, 0xFF9F005Fu},
        {"4 bits, weight 5", false, 0xAAAAAAAAu, false, 0xFF5F009Fu},
        {"4 bits punch-through", false, 0xAAAAAAAAu, true, 0x007F007Fu},
        {"4 bits, weight 4 beside punch-through", false, 0x55555555u, true, 0xFF7F007Fu},
        {"2 bits direct, all set", true, 0xFFFFFFFFu, false, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t w = c.twoBit ? 16 : 8;
        const std::string file = WritePvr(c.twoBit ? 0x18 : 0x19, w, 8,
                                          Uniform(PvrtcBlock(c.modulation, low, high, c.modeBit), 2, 2), 0xFF);
        const cImage image = Pixels(file);
        ASSERT_EQ(image.format, kPixelA8R8G8B8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(image.ArgbAt(x, y), c.expected) << x << "," << y;
    }
}

TEST(Pvrtc, TranslucentColoursWidenTheirAlpha) {
    // Stored with 4-bit red and green (8 widens to 5-bit 17), 3-bit blue in
    // the low colour (4 widens to 18) and 3-bit alpha (5 becomes 4-bit 10,
    // then 10 * 17).
    const uint16_t low = PvrtcColour(16, 16, 16, 10, true);
    const uint16_t high = PvrtcColour(0, 0, 0, 15, false);
    const cImage image = Pixels(WritePvr(0x19, 8, 8, Uniform(PvrtcBlock(0, low, high, false), 2, 2), 0xFF));
    EXPECT_EQ(image.ArgbAt(3, 3), 170u << 24 | W5(17) << 16 | W5(17) << 8 | W5(18));
}

TEST(Pvrtc, TwoBitDirectModulationIsOneBitPerPixel) {
    const uint16_t low = PvrtcColour(31, 0, 0, 15, true), high = PvrtcColour(0, 31, 0, 15, false);
    // Each row of eight: four pixels at weight 0, four at weight 8.
    const cImage image = Pixels(WritePvr(0x18, 16, 8, Uniform(PvrtcBlock(0xF0F0F0F0u, low, high, false), 2, 2)));
    for (uint32_t x = 0; x < 16; ++x)
        EXPECT_EQ(image.ArgbAt(x, 5), (x % 8) < 4 ? 0xFFFF0000u : 0xFF00FF00u) << x;
}

TEST(Pvrtc, TwoBitInterpolatedModesAverageTheirNeighbours) {
    // Stored values (a checkerboard) at weight 8 in rows 0 and 2 and weight 0
    // in rows 1 and 3. The first stored value's low bit (and, with it set,
    // the centre value's) choose which neighbours the others average.
    const uint16_t low = PvrtcColour(31, 0, 0, 15, true), high = PvrtcColour(0, 0, 31, 15, false);
    struct Case {
        const char* name;
        uint32_t modulation;
        uint32_t row0, row1; // weights of the averaged pixels in rows 0 and 1
    } cases[] = {
        {"both neighbour pairs", 0x00FF00FEu, 4, 4},
        {"up and down only", 0x00FF00FFu, 0, 8},
        {"left and right only", 0x00EF00FFu, 8, 0},
    };
    auto colour = [&](uint32_t w) {
        return 0xFF000000u | ((255 * (8 - w)) / 8) << 16 | (255 * w) / 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cImage image = Pixels(WritePvr(0x18, 16, 8, Uniform(PvrtcBlock(c.modulation, low, high, true), 2, 2)));
        EXPECT_EQ(image.ArgbAt(0, 0), colour(8));      // stored, row 0
        EXPECT_EQ(image.ArgbAt(1, 1), colour(0));      // stored, row 1
        EXPECT_EQ(image.ArgbAt(3, 0), colour(c.row0)); // averaged, row 0
        EXPECT_EQ(image.ArgbAt(2, 1), colour(c.row1)); // averaged, row 1
        EXPECT_EQ(image.ArgbAt(9, 4), colour(c.row0)); // averaged, row 0 of another block
    }
}

TEST(Pvrtc, ColoursBlendBilinearlyBetweenBlockCentresAndWrap) {
    // Only block (0, 0) has red in its low colour; weight 0 everywhere.
    const uint16_t red = PvrtcColour(31, 0, 0, 15, true), black = PvrtcColour(0, 0, 0, 15, true);
    const uint16_t high = PvrtcColour(0, 0, 0, 15, false);
    const std::vector<std::string> blocks = {PvrtcBlock(0, red, high, false), PvrtcBlock(0, black, high, false),
                                             PvrtcBlock(0, black, high, false), PvrtcBlock(0, black, high, false)};
    const cImage image = Pixels(WritePvr(0x19, 8, 8, PvrtcLevel(blocks, 2, 2)));
    auto red8 = [&](uint32_t x, uint32_t y) { return (image.ArgbAt(x, y) >> 16) & 0xFF; };
    EXPECT_EQ(red8(2, 2), 255u); // the block's centre
    EXPECT_EQ(red8(4, 2), 127u); // half way to the next block's centre
    EXPECT_EQ(red8(0, 0), 63u);  // a quarter from each of four blocks, across both edges
    EXPECT_EQ(red8(6, 6), 0u);   // the opposite block's centre
    EXPECT_EQ(red8(7, 7), 15u);  // a sixteenth of block (0, 0), across both edges
}

TEST(Pvrtc, BlocksAreFoundInMortonOrder) {
    // 16 x 8 at 4 bits: 4 x 2 blocks; 32 x 32 at 2 bits: 4 x 8 blocks. Each
    // block gets its own red; a block's centre pixel shows exactly its colour.
    struct Case {
        bool twoBit;
        uint32_t w, h, across, down;
    } cases[] = {{false, 16, 8, 4, 2}, {true, 32, 32, 4, 8}, {false, 8, 32, 2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 100 + c.h);
        std::vector<std::string> blocks;
        for (uint32_t i = 0; i < c.across * c.down; ++i)
            blocks.push_back(PvrtcBlock(0, PvrtcColour(static_cast<int>(i), 0, 0, 15, true),
                                        PvrtcColour(0, 0, 0, 15, false), false));
        const cImage image = Pixels(WritePvr(c.twoBit ? 0x18 : 0x19, c.w, c.h, PvrtcLevel(blocks, c.across, c.down)));
        const uint32_t bw = c.twoBit ? 8 : 4;
        for (uint32_t by = 0; by < c.down; ++by)
            for (uint32_t bx = 0; bx < c.across; ++bx)
                EXPECT_EQ((image.ArgbAt(bx * bw + bw / 2, by * 4 + 2) >> 16) & 0xFF, W5(by * c.across + bx))
                    << bx << "," << by;
    }
}

TEST(Pvrtc, MissingBlocksReadAsZeroWithoutOverrun) {
    std::vector<uint8_t> rgba(8 * 8 * 4, 0x55);
    DecompressPvrtc(nullptr, 0, true, 8, 8, false, rgba.data());
    EXPECT_EQ(rgba, std::vector<uint8_t>(8 * 8 * 4, 0)); // zero blocks are transparent black
    // Two of the four blocks present: block (0, 0) is, and its centre is its
    // high colour (white) at weight 8.
    const std::string half(16, '\xff');
    DecompressPvrtc(reinterpret_cast<const uint8_t*>(half.data()), half.size(), false, 8, 8, true, rgba.data());
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + (2 * 8 + 2) * 4, rgba.begin() + (2 * 8 + 2) * 4 + 4),
              std::vector<uint8_t>(4, 255));
}
