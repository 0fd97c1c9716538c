// The interface pictures' drawing language: shapes land where their
// numbers say, edges are antialiased, outlines sit inside the edge,
// gradients run top to bottom, and a bad line is refused with its number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/scenec/Drawing.h"

namespace {

uint32_t Alpha(uint32_t argb) { return argb >> 24; }
uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }

cImage Drawn(const std::string& text) {
    cImage image;
    std::string error;
    EXPECT_TRUE(samplecontent::DrawingFromText(text, image, &error)) << error;
    return image;
}

} // namespace

TEST(DrawingTest, ShapesCoverTheirPixelsAndLeaveTheRestAlone) {
    struct sCase {
        const char* name;
        const char* shape;
        std::vector<std::pair<int, int>> inside, outside;
    };
    const sCase cases[] = {
        {"rect", "rect 4 4 12 12", {{4, 4}, {11, 11}, {8, 8}}, {{3, 8}, {12, 8}, {8, 12}}},
        // A square rect would fill its corner pixel; the rounded one leaves it.
        {"rounded rect", "rect 0 0 16 16 6", {{8, 0}, {0, 8}, {8, 8}}, {{0, 0}, {15, 15}, {15, 0}}},
        {"ellipse", "ellipse 8 8 7 3", {{2, 8}, {13, 8}, {8, 6}}, {{8, 2}, {1, 1}, {8, 12}}},
        {"triangle", "poly 0 0 16 0 0 16", {{1, 1}, {13, 1}, {1, 13}}, {{14, 14}, {9, 9}}},
        // A concave polygon: its notch stays empty.
        {"notched", "poly 0 0 16 0 16 16 8 6 0 16", {{2, 2}, {1, 12}, {14, 12}}, {{8, 12}, {8, 9}}},
        {"stroke", "stroke 2 8 14 8 4", {{2, 8}, {8, 7}, {13, 8}}, {{8, 4}, {8, 11}}},
        {"moved by at", "at 8 8\nrect 0 0 4 4", {{8, 8}, {11, 11}}, {{2, 2}, {12, 12}}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cImage image = Drawn(std::string("size 16 16\npaint ffff0000\n") + c.shape);
        for (const auto& [x, y] : c.inside) {
            EXPECT_EQ(image.ArgbAt(x, y), 0xFFFF0000u) << x << "," << y;
        }
        for (const auto& [x, y] : c.outside) {
            EXPECT_EQ(Alpha(image.ArgbAt(x, y)), 0u) << x << "," << y;
        }
    }
}

TEST(DrawingTest, EdgesBetweenPixelsAreBlended) {
    // The edge at x = 4.5 halves pixel 4; a translucent paint over a
    // clear colour mixes with it.
    const cImage image = Drawn("size 8 2\npaint ff00ff00\nrect 0 0 4.5 2\nat 0 0\npaint 80ff0000\nrect 6 0 8 2");
    EXPECT_NEAR(static_cast<int>(Alpha(image.ArgbAt(4, 0))), 128, 2);
    EXPECT_EQ(image.ArgbAt(3, 0), 0xFF00FF00u);
    EXPECT_NEAR(static_cast<int>(Alpha(image.ArgbAt(7, 0))), 128, 2);

    const cImage over = Drawn("size 2 2\nclear ff0000ff\npaint 80ff0000\nrect 0 0 2 2");
    EXPECT_EQ(Alpha(over.ArgbAt(0, 0)), 0xFFu);
    EXPECT_NEAR(static_cast<int>(Red(over.ArgbAt(0, 0))), 128, 2);
    EXPECT_NEAR(static_cast<int>(over.ArgbAt(0, 0) & 0xFF), 127, 2);
}

TEST(DrawingTest, OutlinesSitInsideTheEdgeAndGradientsRunDown) {
    const cImage image = Drawn("size 20 20\nline 2 ff000000\npaint ffffffff ff000080\nrect 0 0 20 20");
    EXPECT_EQ(image.ArgbAt(0, 10), 0xFF000000u);
    EXPECT_EQ(image.ArgbAt(1, 10), 0xFF000000u);
    EXPECT_EQ(image.ArgbAt(19, 10), 0xFF000000u);
    // Inside the outline the paint shades from white at the top to navy at the bottom.
    EXPECT_GT(Red(image.ArgbAt(10, 3)), 200u);
    EXPECT_LT(Red(image.ArgbAt(10, 16)), 60u);
    EXPECT_GT(Red(image.ArgbAt(10, 8)), Red(image.ArgbAt(10, 12)));

    // Line 0 switches the outline off again.
    const cImage plain = Drawn("size 8 8\nline 2 ff000000\nline 0 00000000\npaint ffffffff\nrect 0 0 8 8");
    EXPECT_EQ(plain.ArgbAt(0, 4), 0xFFFFFFFFu);
}

TEST(DrawingTest, ShapesPastThePictureAreCutAtItsEdge) {
    const cImage image = Drawn("size 4 4\npaint ff112233\nrect -10 -10 100 100\nellipse -5 -5 1 1");
    EXPECT_EQ(image.ArgbAt(0, 0), 0xFF112233u);
    EXPECT_EQ(image.ArgbAt(3, 3), 0xFF112233u);
}

TEST(DrawingTest, BadDescriptionsAreRefusedWithTheirLine) {
    struct sCase {
        const char* text;
        const char* reason;
    };
    const sCase cases[] = {
        {"", "no size"},
        {"paint ffffffff", "line 1"},
        {"size 0 4", "line 1"},
        {"size 4 4\nsize 4 4", "line 2"},
        {"size 4 4\n\n# fine\npaint fffffff", "line 4"},
        {"size 4 4\npaint ffffffff zz", "line 2"},
        {"size 4 4\nline -1 ff000000", "line 2"},
        {"size 4 4\nrect 4 0 0 4", "line 2"},
        {"size 4 4\nrect 0 0 4 4 -1", "line 2"},
        {"size 4 4\nellipse 2 2 0 1", "line 2"},
        {"size 4 4\npoly 0 0 4 4", "line 2"},
        {"size 4 4\npoly 0 0 4 4 0 4 2", "line 2"},
        {"size 4 4\nstroke 0 0 4 4", "line 2"},
        {"size 4 4\nrect 0 0 nan 4", "line 2"},
        {"size 4 4\nrect 0 0 1e300 4", "line 2"},
        {"size 4 4\nrect 0 0 4 4 x", "line 2"},
        {"size 4 4\ngrain 100", "line 2"},
        {"size 4 4\ncircle 2 2 1", "unknown statement \"circle\""},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        cImage image;
        std::string error;
        EXPECT_FALSE(samplecontent::DrawingFromText(c.text, image, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(DrawingTest, ContrastRatiosFollowTheirDefinition) {
    struct sCase {
        uint32_t a, b;
        double ratio;
    };
    const sCase cases[] = {
        {0xFF000000, 0xFFFFFFFF, 21.0},
        {0xFFFFFFFF, 0xFF000000, 21.0}, // order does not matter
        {0xFF336699, 0xFF336699, 1.0},
        {0xFF777777, 0xFFFFFFFF, 4.48}, // the grey just short of 4.5 on white
        {0xFF767676, 0xFFFFFFFF, 4.54},
        {0x00000000, 0xFFFFFFFF, 21.0}, // alpha plays no part
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " on " << c.b);
        EXPECT_NEAR(samplecontent::ContrastRatio(c.a, c.b), c.ratio, 0.01);
    }
}
