// The painted pictures: seamless repeats of ground and water, the road
// atlas's pieces against their tile indices, and descriptions that fail
// with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/scenec/TexturePainter.h"

namespace {

uint32_t Alpha(const cImage& image, uint32_t x, uint32_t y) { return image.ArgbAt(x, y) >> 24; }

// The largest channel difference between two pixels.
int Difference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

cImage Paint(const std::string& sample) {
    cImage image;
    std::string error;
    EXPECT_TRUE(samplecontent::PaintFromText(test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + sample + ".txt"),
                                             image, &error))
        << sample << ": " << error;
    return image;
}

// Over columns x0 .. x0 + width of the picture: the mean step between
// neighbouring pixels inside, and the mean step across the seam where the
// region repeats (its last column to its first, its last row to its first).
struct sSteps {
    double inside = 0, seam = 0;
};

sSteps Steps(const cImage& image, uint32_t x0, uint32_t width) {
    double inside = 0, seam = 0;
    long insideCount = 0, seamCount = 0;
    auto add = [&](bool across, int step) {
        (across ? seam : inside) += step;
        ++(across ? seamCount : insideCount);
    };
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t here = image.ArgbAt(x0 + x, y);
            add(x + 1 == width, Difference(here, image.ArgbAt(x0 + (x + 1) % width, y)));
            add(y + 1 == image.height, Difference(here, image.ArgbAt(x0 + x, (y + 1) % image.height)));
        }
    return {inside / static_cast<double>(insideCount), seam / static_cast<double>(seamCount)};
}

} // namespace

TEST(TexturePainter, NoiseRepeatsWithItsPeriod) {
    for (const auto& [periodX, periodY] : {std::pair{1, 1}, {4, 4}, {7, 3}, {16, 2}})
        for (float x : {0.0f, 0.3f, 2.75f, -1.5f})
            for (float y : {0.0f, 0.6f, 1.25f}) {
                const float here = samplecontent::TileableNoise(x, y, periodX, periodY, 9);
                EXPECT_NEAR(here, samplecontent::TileableNoise(x + periodX, y, periodX, periodY, 9), 1e-5f);
                EXPECT_NEAR(here, samplecontent::TileableNoise(x, y + periodY, periodX, periodY, 9), 1e-5f);
                EXPECT_GE(here, 0.0f);
                EXPECT_LE(here, 1.0f);
            }
    // Not a flat field: the seed and the place change it.
    EXPECT_NE(samplecontent::TileableNoise(0.5f, 0.5f, 4, 4, 1), samplecontent::TileableNoise(0.5f, 0.5f, 4, 4, 2));
    EXPECT_NE(samplecontent::TileableNoise(0.5f, 0.5f, 4, 4, 1), samplecontent::TileableNoise(1.5f, 2.5f, 4, 4, 1));
}

TEST(TexturePainter, RepeatingPicturesShowNoSeam) {
    // Each picture a level or the map repeats over its ground, and each
    // frame of the water's flip-book: the step across the seam is, on the
    // whole, like the steps between neighbours inside.
    const struct {
        const char* sample;
        uint32_t frames;
    } cases[] = {{"grass", 1}, {"sand", 1}, {"snow", 1}, {"map_sea", 1}, {"lake", 4}};
    for (const auto& c : cases) {
        const cImage image = Paint(c.sample);
        ASSERT_FALSE(image.IsEmpty()) << c.sample;
        const uint32_t frameWidth = image.width / c.frames;
        for (uint32_t f = 0; f < c.frames; ++f) {
            const sSteps steps = Steps(image, f * frameWidth, frameWidth);
            EXPECT_GT(steps.inside, 0.5) << c.sample << " is one flat colour";
            EXPECT_LE(steps.seam, steps.inside * 1.5) << c.sample << ", frame " << f;
        }
    }
}

TEST(TexturePainter, WaterFramesLoopBackToTheFirst) {
    // The ripples drift a little each frame and the last frame leads into
    // the first as smoothly as any frame into the next.
    const cImage lake = Paint("lake");
    ASSERT_EQ(lake.width % 4, 0u);
    const uint32_t w = lake.width / 4;
    auto change = [&](uint32_t from, uint32_t to) {
        long total = 0;
        for (uint32_t y = 0; y < lake.height; ++y)
            for (uint32_t x = 0; x < w; ++x)
                total += Difference(lake.ArgbAt(from * w + x, y), lake.ArgbAt(to * w + x, y));
        return static_cast<double>(total) / (w * lake.height);
    };
    double most = 0;
    for (uint32_t f = 0; f + 1 < 4; ++f) {
        EXPECT_GT(change(f, f + 1), 0.5) << "frame " << f << " is the next one again";
        most = std::max(most, change(f, f + 1));
    }
    EXPECT_LE(change(3, 0), most * 1.25);
}

TEST(TexturePainter, EachRoadPieceJoinsTheSidesOfItsTileIndex) {
    const cImage atlas = Paint("road");
    ASSERT_EQ(atlas.width, atlas.height);
    const uint32_t cell = atlas.width / 4, mid = cell / 2;
    // The road's width where it leaves the cell through a side, the same
    // for every piece so neighbours meet edge to edge.
    int sideWidth = -1;
    for (int index = 0; index < 16; ++index) {
        int column = 0, row = 0;
        samplecontent::RoadPieceCell(index, column, row);
        const uint32_t ox = static_cast<uint32_t>(column) * cell, oy = static_cast<uint32_t>(row) * cell;
        EXPECT_EQ(Alpha(atlas, ox + mid, oy + mid), 255u) << "the middle of piece " << index;
        for (const auto& [x, y] : {std::pair{0u, 0u}, {cell - 1, 0u}, {0u, cell - 1}, {cell - 1, cell - 1}})
            EXPECT_EQ(Alpha(atlas, ox + x, oy + y), 0u) << "a corner of piece " << index << " shows the ground";
        const struct {
            int bit;
            uint32_t x, y;
            bool alongX;
        } sides[] = {{8, mid, 0, true}, {4, 0, mid, false}, {2, mid, cell - 1, true}, {1, cell - 1, mid, false}};
        for (const auto& s : sides) {
            const bool joined = (index & s.bit) != 0;
            EXPECT_EQ(Alpha(atlas, ox + s.x, oy + s.y) == 255u, joined)
                << "piece " << index << ", side " << s.bit << (joined ? " has no road" : " has road");
            if (!joined)
                continue;
            int width = 0;
            for (uint32_t k = 0; k < cell; ++k)
                width += Alpha(atlas, ox + (s.alongX ? k : s.x), oy + (s.alongX ? s.y : k)) == 255u;
            if (sideWidth < 0)
                sideWidth = width;
            EXPECT_EQ(width, sideWidth) << "piece " << index << ", side " << s.bit;
        }
    }
}

TEST(TexturePainter, TheShoreLetsTheLandAboveAndTheWaterBelowShow) {
    const cImage shore = Paint("shore");
    ASSERT_FALSE(shore.IsEmpty());
    for (uint32_t x = 0; x < shore.width; x += 7) {
        EXPECT_EQ(Alpha(shore, x, 0), 0u) << x;
        EXPECT_EQ(Alpha(shore, x, shore.height / 2), 255u) << x;
        EXPECT_EQ(Alpha(shore, x, shore.height - 1), 0u) << x;
    }
}

TEST(TexturePainter, BadDescriptionsSayWhyAndWhere) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "no size"},
        {"fill ff000000\n", "line 1: \"fill\" before the size"},
        {"size 0 4\n", "line 1: size W H"},
        {"size 9000 4\n", "line 1: size W H"},
        {"size 4 4\nsize 4 4\n", "line 2: the size is given once"},
        {"size 4 4\nfill ff00000\n", "line 2: fill C"},
        {"size 4 4\n# fine\nsmudge 1\n", "line 3: unknown statement \"smudge\""},
        {"size 6 4\nnoise ff000000 2 1 0.5 4\n", "line 2: noise"},
        {"size 4 4\nnoise ff000000 0 1 0.5\n", "line 2: noise"},
        {"size 4 4\nnoise ff000000 2 1 1.5\n", "line 2: noise"},
        {"size 64 32\nroads 4 1 ff000000 ff000000\n", "line 2: roads need a square canvas"},
        {"size 64 64\nroads 9 1 ff000000 ff000000\n", "line 2: roads wider than their cell"},
        {"size 64 64\nroads 4 6 ff000000 ff000000\n", "line 2: roads HALF EDGE"},
        {"size 8 8\ncopy 4 4 8 8 0 0 ffffffff\n", "line 2: copy"},
        {"size 8 8\ndisc 1 1 0 ff000000\n", "line 2: disc"},
        {"size 8 8\nrect 0 0 4\n", "line 2: rect"},
    };
    for (const auto& c : cases) {
        cImage image;
        std::string error;
        EXPECT_FALSE(samplecontent::PaintFromText(c.text, image, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.text << " said: " << error;
    }
}

TEST(TexturePainter, StatementsDrawWhereTheySay) {
    cImage image;
    std::string error;
    ASSERT_TRUE(samplecontent::PaintFromText("size 8 8\nfill ff102030\nrect 2 2 4 4 ffff0000\nclear 6 6 8 8\n"
                                             "copy 2 2 2 2 4 0 ff808080\n",
                                             image, &error))
        << error;
    EXPECT_EQ(image.ArgbAt(0, 0), 0xFF102030u);
    EXPECT_EQ(image.ArgbAt(3, 3), 0xFFFF0000u);
    EXPECT_EQ(image.ArgbAt(7, 7) >> 24, 0u);
    // Copied and tinted to half.
    EXPECT_EQ(image.ArgbAt(5, 1), 0xFF800000u);
    // A see-through part stays see-through under noise and speckles.
    ASSERT_TRUE(samplecontent::PaintFromText("size 8 8\nrect 0 0 4 8 ff808080\nnoise ffffffff 2 1 1\n"
                                             "speckle ff000000 1 2\n",
                                             image, &error))
        << error;
    for (uint32_t y = 0; y < 8; ++y) {
        EXPECT_EQ(image.ArgbAt(6, y) >> 24, 0u) << y;
        EXPECT_EQ(image.ArgbAt(1, y) & 0xFFFFFF, 0u) << "every opaque pixel speckled, row " << y;
    }
    // An area keeps them to its block until the next "area".
    for (const bool reset : {false, true}) {
        std::string text = "size 8 8\nfill ff808080\narea 0 0 4 8\nspeckle ff000000 1 2\n";
        if (reset)
            text += "area\nspeckle ffffffff 1 3\n";
        ASSERT_TRUE(samplecontent::PaintFromText(text, image, &error)) << error;
        for (uint32_t y = 0; y < 8; ++y) {
            EXPECT_EQ(image.ArgbAt(1, y), reset ? 0xFFFFFFFFu : 0xFF000000u) << y;
            EXPECT_EQ(image.ArgbAt(6, y), reset ? 0xFFFFFFFFu : 0xFF808080u) << y;
        }
    }
}
