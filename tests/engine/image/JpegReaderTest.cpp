// JPEG and JIMG readers over libjpeg-turbo, on fixtures from our own writer.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "tests/engine/image/ImageTestUtil.h"
#include "engine/image/JpegImageReader.h"
#include "tools/texfix/TextureFixtures.h"

using namespace texfix;

namespace {
// Quality 100 without chroma subsampling keeps every channel within a few steps.
constexpr int kJpegTolerance = 6;

// Opaque, since JPEG stores no alpha and the readers return 0xFF there.
const cImage kOpaqueStripes = MakePattern(16, 8, false);

std::vector<uint8_t> Filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }
} // namespace

TEST(JpegReader, ColourAndGreyImagesDecodeToArgb) {
    cImage image;
    // Quality 100 keeps the loss within kJpegTolerance, which the exact comparison used for other
    // formats would not allow.
    ASSERT_TRUE(ReadJpegImage(Span(WriteJpeg(kOpaqueStripes, false, 100)), image));
    EXPECT_LE(MaxChannelDifference(image, kOpaqueStripes), kJpegTolerance);

    ASSERT_TRUE(ReadJpegImage(Span(WriteJpeg(kOpaqueStripes, true, 100)), image));
    // The writer takes grey from red, so green and blue of the source don't count in the expected
    // picture.
    const cImage grey = MapPixels(kOpaqueStripes, [](uint32_t c) {
        const uint32_t r = (c >> 16) & 0xFF;
        return 0xFF000000u | r << 16 | r << 8 | r;
    });
    EXPECT_LE(MaxChannelDifference(image, grey), kJpegTolerance);
}

TEST(JpegReader, TextureDecodeFillsThreeChannelsAndOpaqueAlphaAndRefusesGrey) {
    const std::string colour = WriteJpeg(kOpaqueStripes, false, 100);
    cJpegImageReader reader(reinterpret_cast<const uint8_t*>(colour.data()), colour.size());
    uint32_t w = 0, h = 0;
    // ReadHeader comes first: it supplies the size from which the caller lays out the buffer for
    // Decode. It returns 1 on success and -1 on failure.
    ASSERT_EQ(reader.ReadHeader(w, h), 1);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(reader.GetChannels(), 3);
    // A pitch wider than the row: the bytes past the row stay untouched.
    const uint32_t pitch = 16 * 4 + 8;
    // Rows are 72 bytes apart and 64 bytes long. The filler 0x11 in the 8 spare bytes shows
    // whether Decode writes beyond a row.
    std::vector<uint8_t> bits = Filled(pitch * 8, 0x11);
    ASSERT_EQ(reader.Decode(bits.data(), pitch), 1);
    cImage decoded;
    decoded.Allocate(16, 8, kPixelA8R8G8B8);
    for (uint32_t y = 0; y < 8; ++y) {
        // The rows are packed into an image without the spare bytes, so that the helper can
        // compare them.
        std::memcpy(decoded.Row(y), &bits[y * pitch], 64);
        EXPECT_EQ(bits[y * pitch + 64], 0x11);
    }
    EXPECT_LE(MaxChannelDifference(decoded, kOpaqueStripes), kJpegTolerance);

    const std::string grey = WriteJpeg(kOpaqueStripes, true);
    cJpegImageReader greyReader(reinterpret_cast<const uint8_t*>(grey.data()), grey.size());
    ASSERT_EQ(greyReader.ReadHeader(w, h), 1);
    std::vector<uint8_t> untouched = Filled(16 * 4 * 8, 0x22);
    // The header of a grey file reads well, and the refusal comes from Decode, before a single
    // byte is written. ReadJpegImage, in contrast, accepts grey files and spreads them over three
    // channels.
    EXPECT_EQ(greyReader.Decode(untouched.data(), 64), -1);
    EXPECT_EQ(untouched, Filled(16 * 4 * 8, 0x22));
}

// libjpeg's default error handler exits the process, so the readers have to turn its errors into
// return values. The cases go from a cut header through cut pixel data to an absurd size and no
// data at all.
TEST(JpegReader, BrokenDataNeverEndsTheProcess) {
    const std::string good = WriteJpeg(kOpaqueStripes, false);
    cImage image;
    {
        test::LogCapture log;
        EXPECT_FALSE(ReadJpegImage(Span(good.substr(0, 60)), image));
        EXPECT_TRUE(log.Contains("JPEG header unreadable"));
    }
    {
        // Data cut inside the scan: decoded as far as it goes, with a warning.
        const std::string large = WriteJpeg(MakePattern(96, 96, false), false);
        test::LogCapture log;
        EXPECT_TRUE(ReadJpegImage(Span(large.substr(0, large.size() * 3 / 4)), image));
        EXPECT_TRUE(log.Contains("JPEG data damaged"));
    }
    {
        // A frame claiming 60000 x 60000 pixels is refused before any allocation.
        std::string huge = good;
        const size_t sof = huge.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        // Behind the two marker bytes come a 2-byte length and 1 byte of precision, so height and
        // width start at 5 and 7. JPEG stores them high byte first, and 0xEA60 is 60000.
        huge[sof + 5] = static_cast<char>(0xEA);
        huge[sof + 6] = 0x60;
        huge[sof + 7] = static_cast<char>(0xEA);
        huge[sof + 8] = 0x60;
        test::LogCapture log;
        EXPECT_FALSE(ReadJpegImage(Span(huge), image));
        EXPECT_TRUE(log.Contains("JPEG image size 60000x60000 refused"));
    }
    cJpegImageReader empty(nullptr, 0);
    uint32_t w, h;
    EXPECT_EQ(empty.ReadHeader(w, h), -1);
}

TEST(JimgReader, ColourAndAlphaOfEqualSize) {
    const cImage alphaSource = MakePattern(16, 8, true);
    // A JIMG file holds two whole JPEGs, a colour one and a grey one for the alpha. Of alphaSource
    // just the red channel matters, since that becomes the grey.
    const std::string file = WriteJimg(WriteJpeg(kOpaqueStripes, false, 100), WriteJpeg(alphaSource, true, 100));
    cJimgImageReader reader(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    uint32_t w = 0, h = 0;
    ASSERT_EQ(reader.ReadHeader(w, h), 1);
    cImage image;
    image.Allocate(w, h, kPixelA8R8G8B8);
    ASSERT_EQ(reader.Decode(image.pixels.data(), image.pitch), 1);
    // The alpha is the alpha JPEG's grey, which the writer took from red.
    const cImage expected = MapPixels(kOpaqueStripes, [&](uint32_t c) { return c & 0xFFFFFFu; });
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t got = image.ArgbAt(x, y);
            // Both halves went through JPEG, so alpha and colour are compared within the
            // tolerance. Green stands for the colour channels here.
            EXPECT_NEAR(int(got >> 24), int((alphaSource.ArgbAt(x, y) >> 16) & 0xFF), kJpegTolerance);
            EXPECT_NEAR(int((got >> 8) & 0xFF), int((expected.ArgbAt(x, y) >> 8) & 0xFF), kJpegTolerance);
        }
}

TEST(JimgReader, AlphaOfAnotherSizeCoversOnlyTheCommonPart) {
    struct Case {
        const char* name;
        cImage colour, alpha;
        // The covered part is the smaller of the two widths and heights, 8 by 4 in both cases. A
        // larger alpha is cut to the colour size and doesn't enlarge the picture.
        uint32_t coveredW, coveredH;
    } cases[] = {
        {"smaller alpha", MakeSolid(16, 8, 0xFF808080), MakeSolid(8, 4, 0xFFFFFFFF), 8, 4},
        {"larger alpha", MakeSolid(8, 4, 0xFF808080), MakeSolid(24, 12, 0xFFFFFFFF), 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteJimg(WriteJpeg(c.colour, false), WriteJpeg(c.alpha, true));
        cJimgImageReader reader(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        uint32_t w = 0, h = 0;
        ASSERT_EQ(reader.ReadHeader(w, h), 1);
        ASSERT_EQ(w, c.colour.width);
        cImage image;
        image.Allocate(w, h, kPixelA8R8G8B8); // alpha starts at 0
        ASSERT_EQ(reader.Decode(image.pixels.data(), image.pitch), 1);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const bool covered = x < c.coveredW && y < c.coveredH;
                // Flat white survives JPEG exactly, so covered pixels can be held to 255. Outside
                // the alpha picture the 0 from Allocate has to stay.
                EXPECT_EQ(image.ArgbAt(x, y) >> 24, covered ? 255u : 0u) << x << "," << y;
            }
    }
}

TEST(JimgReader, LengthsThatDoNotFitAreRefused) {
    const std::string colour = WriteJpeg(kOpaqueStripes, false), alpha = WriteJpeg(kOpaqueStripes, true);
    const std::string good = WriteJimg(colour, alpha);
    // The file is a 4-byte colour length, the colour JPEG, a 4-byte alpha length and the alpha
    // JPEG, so the second length sits at 4 + colour.size().
    auto withLength = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    const std::string cases[] = {
        withLength(good, 0, 0xFFFFFFF0u),                      // colour length past the end
        withLength(good, 4 + colour.size(), 0x7FFFFFFFu),      // alpha length past the end
        good.substr(0, 4 + colour.size() + 2),                 // alpha length cut
        good.substr(0, 3),
    };
    for (const std::string& bytes : cases) {
        test::LogCapture log;
        cJimgImageReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        uint32_t w = 0, h = 0;
        EXPECT_EQ(reader.ReadHeader(w, h), -1);
        std::vector<uint8_t> bits(64);
        // Decode after a refused header must fail as well and not work with part lengths that were
        // found wrong.
        EXPECT_EQ(reader.Decode(bits.data(), 16), -1);
        EXPECT_TRUE(log.Contains("JIMG image: part lengths do not fit the data"));
    }
    // A failing alpha half fails the decode after the colour was written.
    const std::string badAlpha = WriteJimg(colour, "not a jpeg");
    cJimgImageReader reader(reinterpret_cast<const uint8_t*>(badAlpha.data()), badAlpha.size());
    uint32_t w = 0, h = 0;
    // The header call succeeds although the alpha part is no JPEG: its length fits, and its
    // content matters first in Decode.
    ASSERT_EQ(reader.ReadHeader(w, h), 1);
    cImage image;
    image.Allocate(w, h, kPixelA8R8G8B8);
    EXPECT_EQ(reader.Decode(image.pixels.data(), image.pitch), -1);
    // The image started as zeros, so colour in the last pixel shows that the colour half was
    // written down to its end before the alpha failed. A caller can't take -1 to mean an untouched
    // buffer.
    EXPECT_NE(image.ArgbAt(w - 1, h - 1) & 0xFFFFFF, 0u);
}
