// The decoding chain behind textures made from encoded files: the format a
// file ends up in, and the PVR and GIM fall-backs.
#include <gtest/gtest.h>

#include "tests/engine/image/ImageTestUtil.h"
#include "tools/texfix/TextureFixtures.h"
#include "engine/image/TextureImage.h"

using namespace texfix;

// A requested format of 0 leaves the choice to the decoder: PNG and TGA take defaultFormat, while
// a DDS keeps the format it is stored in, so DXT1 stays DXT1 although the default is DXT3. A
// nonzero request wins over both, as the last case shows.
TEST(TextureImage, AutomaticFormatIsTheDefaultExceptForDds) {
    const cImage pattern = MakePattern(12, 10, true);
    // DXT works on blocks of 4 x 4 pixels; 16 x 16 divides into whole blocks, which a height of 10
    // would not.
    const cImage square = MakePattern(16, 16, true);
    struct Case {
        const char* name;
        std::string file;
        int requested, defaultFormat, expected;
    } cases[] = {
        {"png, high quality", WritePng(pattern), 0, kPixelA8R8G8B8, kPixelA8R8G8B8},
        {"png, low quality", WritePng(pattern), 0, kPixelDXT3, kPixelDXT3},
        {"tga, low quality", WriteTga(pattern, 32, false), 0, kPixelDXT3, kPixelDXT3},
        {"dds DXT1, low quality", WriteDds(EncodeDxt(square, kPixelDXT1)), 0, kPixelDXT3, kPixelDXT1},
        {"dds DXT5, high quality", WriteDds(EncodeDxt(square, kPixelDXT5)), 0, kPixelA8R8G8B8, kPixelDXT5},
        {"dds A8R8G8B8, low quality", WriteDds(pattern), 0, kPixelDXT3, kPixelA8R8G8B8},
        {"dds asked for as A8R8G8B8", WriteDds(EncodeDxt(square, kPixelDXT1)), kPixelA8R8G8B8, kPixelDXT3,
         kPixelA8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cTextureImage texture;
        ASSERT_TRUE(DecodeTextureImage(Span(c.file), c.requested, c.defaultFormat, texture));
        EXPECT_EQ(texture.kind, TextureImageKind::kImageFile);
        EXPECT_EQ(texture.format, c.expected);
        EXPECT_EQ(texture.image.format, c.expected);
        EXPECT_EQ(texture.width, texture.image.width);
    }
}

TEST(TextureImage, PvrAndGimAreTheFallBacks) {
    const cImage pattern = MakePattern(12, 10, true);
    cTextureImage texture;
    // The 565 pixels stay 565: the DXT3 default that a PNG would follow has no effect on a PVR.
    ASSERT_TRUE(DecodeTextureImage(Span(WritePvr(0x13, 12, 10, PvrPixels(pattern, 0x13))), 0, kPixelDXT3, texture));
    EXPECT_EQ(texture.kind, TextureImageKind::kPvr);
    EXPECT_EQ(texture.format, kPixelR5G6B5);

    ASSERT_TRUE(DecodeTextureImage(Span(WriteGim(GimDirect(pattern, 3))), 0, kPixelA8R8G8B8, texture));
    EXPECT_EQ(texture.kind, TextureImageKind::kGim);
    EXPECT_EQ(texture.format, kPixelUnknown);
    // The texture's width is the picture's own 12, while the decoded image is 16 x 16. Code that
    // needs the visible size must not take it from the image here.
    EXPECT_EQ(texture.width, 12u);
    EXPECT_EQ(texture.image.width, 16u);
    EXPECT_EQ(texture.image.height, 16u);

    // Header size 48 is no PVR file, and the bytes are no GIM either.
    EXPECT_FALSE(DecodeTextureImage(Span(WritePvr(0x12, 2, 2, std::string(16, 'x'), 0, 48)), 0, kPixelA8R8G8B8, texture));
    // The same texture still held the GIM result, so a failed decode has to reset the kind and
    // drop the old pixels.
    EXPECT_EQ(texture.kind, TextureImageKind::kNone);
    EXPECT_TRUE(texture.image.IsEmpty());
    EXPECT_FALSE(DecodeTextureImage(cByteSpan(), 0, kPixelA8R8G8B8, texture));
}
