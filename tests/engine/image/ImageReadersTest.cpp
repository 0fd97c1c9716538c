// PNG, TGA, BMP and DDS readers and the whole-file dispatcher, on fixtures
// written by our own writers (tools/texfix).
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "tests/support/LogCapture.h"
#include "engine/image/BmpReader.h"
#include "engine/image/DdsReader.h"
#include "engine/image/DxtCodec.h"
#include "engine/image/ImageFile.h"
#include "tests/engine/image/ImageTestUtil.h"
#include "engine/image/PngReader.h"
#include "tools/texfix/TextureFixtures.h"
#include "engine/image/TgaReader.h"

using namespace texfix;

namespace {

// The expected colour for layouts that store no alpha.
uint32_t Opaque(uint32_t c) { return c | 0xFF000000u; }
// Grey files made from a colour picture hold its red channel, so 0x80112233 is expected back as
// 0xFF111111.
uint32_t GreyOfRed(uint32_t c) {
    const uint32_t r = (c >> 16) & 0xFF;
    return 0xFF000000u | r << 16 | r << 8 | r;
}

// PNG numbers are stored high byte first, unlike those of the other formats patched in these
// tests.
void PutBE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// The file with its header chunk's size replaced and its checksum made good.
std::string PngWithSize(std::string png, uint32_t w, uint32_t h) {
    PutBE32(png, 16, w);
    PutBE32(png, 20, h);
    // The checksum covers the chunk's type and data: 4 bytes of "IHDR" at 12 and the 13 bytes that
    // follow, 17 in all, with the stored value at 29. Left stale, it could get the file refused
    // for its checksum before the size check is reached.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    PutBE32(png, 29, static_cast<uint32_t>(crc));
    return png;
}

// Both the file and the expected image are callables, so they are built when CheckCases reaches
// the case, under its trace name.
struct ReadCase {
    const char* name;
    std::function<std::string()> write;
    std::function<cImage()> expected;
};

// The ASSERT leaves this helper, not the calling test: the remaining cases are skipped, and code
// after the call still runs. The file is kept in a named string because the span borrows its
// bytes.
void CheckCases(const std::vector<ReadCase>& cases, bool (*read)(cByteSpan, cImage&)) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.write();
        cImage image;
        ASSERT_TRUE(read(Span(bytes), image));
        EXPECT_TRUE(SamePixels(image, c.expected()));
    }
}

// Shared sources for the cases below. They have static storage, so the case lambdas can use them
// without a capture. kFew has 16 pixels and therefore at most 16 colours, which suits the palette
// formats.
const cImage kPattern = MakePattern(12, 10, true);
const cImage kOpaque = MakePattern(12, 10, false);
const cImage kFew = MakePattern(4, 4, true);

} // namespace

TEST(PngReader, DecodesEveryColourTypeToArgb) {
    // WritePng's second argument picks the layout: 0 rgba, 1 rgb, 2 grey, 3 grey with alpha, 4
    // palette. Grey with alpha takes its grey from red and keeps the source alpha, so 0x80112233
    // is expected as 0x80111111.
    CheckCases({{"rgba", [] { return WritePng(kPattern, 0); }, [] { return kPattern; }},
                {"rgb", [] { return WritePng(kPattern, 1); }, [] { return MapPixels(kPattern, Opaque); }},
                {"grey", [] { return WritePng(kPattern, 2); }, [] { return MapPixels(kPattern, GreyOfRed); }},
                {"grey with alpha", [] { return WritePng(kPattern, 3); },
                 [] { return MapPixels(kPattern, [](uint32_t c) { return (GreyOfRed(c) & 0xFFFFFF) | (c & 0xFF000000u); }); }},
                {"palette", [] { return WritePng(kFew, 4); }, [] { return kFew; }},
                // The baked font pages' layout.
                {"rgba, rows unfiltered", [] { return WritePngLayout(kPattern, {6, 8, false, false, false, true}); },
                 [] { return kPattern; }}},
               &ReadPngImage);
}

TEST(PngReader, DamagedOrOversizedFilesFailWithALogLine) {
    const std::string good = WritePng(kPattern, 0);
    struct Case {
        // The cuts follow the PNG layout: 8 signature bytes and the 25-byte header chunk make 33.
        // At the other end, the 12-byte end chunk follows the data chunk's 4-byte checksum, so
        // size - 20 is where the zlib stream's own checksum begins.
        const char* name;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2), "PNG image"},
        {"header only", good.substr(0, 33), "PNG image"},
        {"pixel checksum broken", [&] { std::string s = good; s[s.size() - 20] ^= 0x5A; return s; }(), "PNG image"},
        // A claim of 60000 x 60000 pixels over a hundred bytes of data.
        {"size the data cannot back", PngWithSize(good, 60000, 60000), "PNG image size 60000x60000 refused"},
        // A text chunk claiming 800 MB after the header, in a file of 60 bytes.
        {"chunk longer than the file",
         [&] {
             // The length 13 is given because the literal holds zero bytes; without it the string
             // would stop after the first byte. The claimed chunk length is 0x2F000003, and the
             // escape \x03 ends at the z, which is no hex digit.
             std::string s = good.substr(0, 33) + std::string("\x2F\x00\x00\x03zTXtTitle", 13) + std::string(14, 'x');
             return s;
         }(),
         "PNG image damaged: a chunk runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // The image holds a picture already, whose storage the reader reuses.
        cImage image;
        // This first read has to succeed, or the empty image checked below would prove nothing
        // about the failed read clearing an earlier picture.
        ASSERT_TRUE(ReadPngImage(Span(good), image));
        EXPECT_FALSE(ReadPngImage(Span(c.bytes), image));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.width, 0u);
        EXPECT_TRUE(log.Contains(c.log));
    }
}

// Pictures decode into the storage of the one before, larger or smaller,
// and nothing of its bytes shows through (libpng writes every byte,
// interlaced passes and narrow bit depths included).
TEST(PngReader, PicturesDecodedIntoEarlierStorageMatchFreshDecodes) {
    const cImage wide = MakePattern(40, 30, true);
    // The order goes from large to small and back, so the reused storage has to shrink and grow.
    // In the layouts the first three values are colour type, bit depth and interlacing.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"rgba 40x30", WritePng(wide, 0)},
        {"rgba 12x10", WritePng(kPattern, 0)},
        {"interlaced rgb 40x30", WritePngLayout(wide, {2, 8, true, false, false, false})},
        {"palette 4x4", WritePng(kFew, 4)},
        {"interlaced grey, 1 bit", WritePngLayout(kPattern, {0, 1, true, false, false, false})},
        {"grey with alpha, 16 bits", WritePngLayout(kOpaque, {4, 16, false, false, false, false})},
        {"rgba 40x30 again", WritePng(wide, 0)},
    };
    cImage reused;
    // 4900 bytes of 0xEE, more than the 4800 the largest picture needs. A byte the decoder leaves
    // unwritten would show as 0xEE in the reused image and differ from the fresh decode.
    reused.pixels.assign(40 * 30 * 4 + 100, 0xEE);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        cImage fresh;
        ASSERT_TRUE(ReadPngImage(Span(bytes), fresh));
        ASSERT_TRUE(ReadPngImage(Span(bytes), reused));
        EXPECT_TRUE(SamePixels(reused, fresh));
        // SamePixels looks at the rows alone, so leftover bytes behind a smaller picture would go
        // unnoticed without this size check.
        EXPECT_EQ(reused.pixels.size(), fresh.pixels.size());
    }
}

TEST(TgaReader, DecodesBottomUpTopDownRunLengthAndMappedImages) {
    // In the 16-bit case 0xFF3366CC keeps 5 bits a channel: 0x33 becomes 6, and 6 << 3 | 6 >> 2
    // gives 0x31. In the same way 0x66 becomes 0x63 and 0xCC becomes 0xCE.
    CheckCases(
        {{"32 bits bottom-up", [] { return WriteTga(kPattern, 32, false); }, [] { return kPattern; }},
         {"24 bits top-down", [] { return WriteTga(kPattern, 24, true); }, [] { return MapPixels(kPattern, Opaque); }},
         {"32 bits run-length top-down", [] { return WriteTga(kPattern, 32, true, true); }, [] { return kPattern; }},
         {"16 bits run-length", [] { return WriteTga(MakeSolid(9, 5, 0xFF3366CC), 16, false, true); },
          // 5-bit channels widened by repeating their top bits; the alpha bit is set.
          [] { return MakeSolid(9, 5, 0xFF3163CE); }},
         {"colour-mapped", [] { return WriteTgaMapped(kFew); }, [] { return kFew; }},
         {"right-to-left",
          [] {
              std::string s = WriteTga(kPattern, 32, true);
              // Byte 17 is the TGA descriptor, and bit 0x10 says that rows run from right to left.
              // The pixel bytes stay as written, so the reader has to return the mirror image.
              s[17] |= 0x10;
              return s;
          },
          [] {
              cImage mirrored = kPattern;
              // Column x takes source column 11 - x, so column 0 gets column 11. Source and target
              // are separate images, which keeps the copy from reading pixels already replaced.
              for (uint32_t y = 0; y < 10; ++y)
                  for (uint32_t x = 0; x < 12; ++x)
                      std::memcpy(mirrored.Row(y) + x * 4, kPattern.Row(y) + (11 - x) * 4, 4);
              return mirrored;
          }},
         {"32 bits without alpha bits",
          [] {
              std::string s = WriteTga(kPattern, 32, false);
              // The low four descriptor bits count the alpha bits. With a count of 0 the fourth
              // byte of a pixel means nothing, and the picture is expected opaque although the
              // bytes are still there.
              s[17] &= ~0x0F;
              return s;
          },
          [] { return MapPixels(kPattern, Opaque); }}},
        &ReadTgaImage);
}

TEST(TgaReader, DamagedFilesFailWithALogLine) {
    const std::string plain = WriteTga(kPattern, 32, false);
    const std::string rle = WriteTga(kPattern, 32, true, true);
    const std::string mapped = WriteTgaMapped(kFew);
    struct Case {
        const char* name;
        // Each file breaks one length or index. Index 200 lies beyond a map made from 16 pixels,
        // and an identification length of 250 in byte 0 runs past the 40 bytes that are left.
        std::string bytes;
    } cases[] = {
        {"pixels cut short", plain.substr(0, plain.size() - 1)},
        {"run-length data cut short", rle.substr(0, rle.size() - 3)},
        {"colour index outside the map", [&] { std::string s = mapped; s.back() = static_cast<char>(200); return s; }()},
        {"colour map past the end", mapped.substr(0, 18 + 8)},
        {"identification field past the end", [&] { std::string s = plain.substr(0, 40); s[0] = static_cast<char>(250); return s; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        cImage image;
        EXPECT_FALSE(ReadTgaImage(Span(c.bytes), image));
        // A failure midway through the pixels must not leave a half-decoded picture with the
        // caller.
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_TRUE(log.Contains("TGA image"));
    }
}

TEST(TgaReader, HeadersThatAreNoTgaAreNotClaimed) {
    // TGA has no signature at its start, so recognition rests on the header fields. The 18 header
    // bytes are enough for it, with no pixels behind them.
    std::string header = WriteTga(kPattern, 32, false).substr(0, 18);
    EXPECT_TRUE(IsTgaData(Span(header)));
    // Each pair breaks one field of a good header: image type, bits per pixel, colour map type,
    // width, and the top two descriptor bits.
    const std::pair<int, char> breaks[] = {{2, 7}, {16, 12}, {1, 2}, {12, 0}, {17, static_cast<char>(0xC8)}};
    for (auto [offset, value] : breaks) {
        std::string s = header;
        s[offset] = value;
        // The width takes bytes 12 and 13, low byte first, so both must be 0 for a width of 0.
        if (offset == 12)
            s[13] = 0; // width 0
        EXPECT_FALSE(IsTgaData(Span(s))) << "byte " << offset;
    }
}

TEST(BmpReader, DecodesTrueColourIndexedAndRunLengthImages) {
    // Palette and 24-bit files carry no alpha and are expected opaque. The 300-pixel rows need
    // more than one run each, because a BMP run counts its pixels in one byte and ends at 255.
    CheckCases({{"24 bits bottom-up", [] { return WriteBmp(kPattern, 24, false); }, [] { return MapPixels(kPattern, Opaque); }},
                {"32 bits top-down with an alpha mask", [] { return WriteBmp(kPattern, 32, true, true); },
                 [] { return kPattern; }},
                {"32 bits plain: the fourth byte is not alpha", [] { return WriteBmp(kPattern, 32, false); },
                 [] { return MapPixels(kPattern, Opaque); }},
                {"8 bits indexed", [] { return WriteBmpIndexed(kFew, false); }, [] { return MapPixels(kFew, Opaque); }},
                {"8 bits run-length", [] { return WriteBmpIndexed(kFew, true); }, [] { return MapPixels(kFew, Opaque); }},
                {"8 bits run-length, long runs",
                 [] { return WriteBmpIndexed(MakeSolid(300, 2, 0xFF102030), true); },
                 [] { return MakeSolid(300, 2, 0xFF102030); }}},
               &ReadBmpImage);
}

TEST(BmpReader, DamagedFilesFailWithALogLine) {
    const std::string plain = WriteBmp(kPattern, 24, false);
    const std::string indexed = WriteBmpIndexed(kFew, false);
    const std::string rle = WriteBmpIndexed(kFew, true);
    // The offsets used with it count from the start of the file: 10 is the pixel offset, 14 the
    // size of the info header, 18 the width and 14 + 32 the number of palette entries.
    auto patch32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    struct Case {
        // A header size of 44 has room for one 4-byte mask after the 40 basic bytes, while bit
        // fields need at least three. Size 20 matches no known BMP header.
        const char* name;
        std::string bytes;
    } cases[] = {
        {"pixels cut short", plain.substr(0, plain.size() - 5)},
        {"pixel offset past the end", patch32(plain, 10, 100000)},
        {"unknown header size", patch32(plain, 14, 20)},
        {"palette larger than 256", patch32(indexed, 14 + 32, 300)},
        {"run-length data cut short", rle.substr(0, rle.size() - 6)},
        {"zero width", patch32(plain, 18, 0)},
        {"bit fields in a header too short for them", patch32(WriteBmp(kPattern, 32, true, true), 14, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        cImage image;
        EXPECT_FALSE(ReadBmpImage(Span(c.bytes), image));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_TRUE(log.Contains("BMP image refused"));
    }
}

TEST(DdsReader, ImagesKeepEngineFormatsAndUnpackOtherLayouts) {
    const cImage square = MakePattern(16, 16, true);
    for (int format : {kPixelDXT1, kPixelDXT3, kPixelDXT5}) {
        SCOPED_TRACE(PixelFormatName(format));
        // The reader hands DXT data on still compressed, so the expected image is the block data
        // itself and not the decoded picture.
        const cImage blocks = EncodeDxt(square, format);
        cImage image;
        ASSERT_TRUE(ReadDdsImage(Span(WriteDds(blocks)), image));
        EXPECT_TRUE(SamePixels(image, blocks));
    }
    cImage image;
    ASSERT_TRUE(ReadDdsImage(Span(WriteDds(kPattern)), image));
    EXPECT_TRUE(SamePixels(image, kPattern));

    // Red and blue swapped (A8B8G8R8) is no engine format: unpacked to A8R8G8B8.
    std::string abgr;
    // Green and alpha stay in place while red and blue change sides: 0x80112233 becomes
    // 0x80332211, stored as the bytes 11 22 33 80. The masks passed below describe that order,
    // with red in the lowest byte.
    for (uint32_t c : {0x80112233u, 0xFF445566u})
        AppendLE32(abgr, (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16);
    ASSERT_TRUE(ReadDdsImage(Span(WriteDdsMasks(2, 1, 0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, abgr)), image));
    EXPECT_TRUE(SamePixels(image, ImageOf(2, 1, {0x80112233u, 0xFF445566u})));

    // Eight-bit luminance.
    ASSERT_TRUE(ReadDdsImage(Span(WriteDdsMasks(3, 1, 0x20000, 8, 0xFF, 0, 0, 0, std::string("\x00\x7f\xff", 3))), image));
    EXPECT_TRUE(SamePixels(image, ImageOf(3, 1, {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu})));
}

TEST(DdsReader, ShortOrUnknownImagesFailWithALogLine) {
    const std::string dxt1 = WriteDds(EncodeDxt(MakePattern(16, 16, false), kPixelDXT1));
    std::string unknownFourCC = dxt1;
    // The FourCC sits at byte 84 of a DDS file: 4 bytes of magic and 80 into the header. Size and
    // data stay valid, so the format is the one thing left to refuse.
    std::memcpy(&unknownFourCC[84], "ATI2", 4);
    // The last file is an uncompressed one cut to 300 bytes: after the 128-byte header it has 172
    // of the 12 * 10 * 4 = 480 pixel bytes.
    for (const std::string& bytes : {dxt1.substr(0, dxt1.size() - 1), unknownFourCC, WriteDds(kPattern).substr(0, 300)}) {
        test::LogCapture log;
        cImage image;
        EXPECT_FALSE(ReadDdsImage(Span(bytes), image));
        EXPECT_TRUE(log.Contains("DDS image"));
    }
}

TEST(DdsReader, LevelOfTheTextureLoaderByFourCCOrExactMasks) {
    // A 256 x 128 DXT1 level: 32 block rows of 512 bytes.
    const std::string dxt1 = WriteDds(EncodeDxt(MakePattern(256, 128, false), kPixelDXT1));
    cDdsLevel level;
    ASSERT_EQ(ReadDdsLevel(Span(dxt1), level), DdsLevelResult::kOk);
    EXPECT_EQ(level.format, kPixelDXT1);
    // 256 pixels are 64 blocks of 8 bytes, which makes 512 bytes a block row; 32 such rows make
    // 16384.
    EXPECT_EQ(level.pitch, 512u);
    EXPECT_EQ(level.dataSize, 16384u);
    // The level points into the caller's bytes, just past the 128-byte header, and copies nothing.
    // The file must outlive the level.
    EXPECT_EQ(level.data, reinterpret_cast<const uint8_t*>(dxt1.data()) + 128);

    // The file is a temporary that is gone after this statement, so the checks below may look at
    // format and pitch but must not follow level.data.
    ASSERT_EQ(ReadDdsLevel(Span(WriteDds(kPattern)), level), DdsLevelResult::kOk);
    EXPECT_EQ(level.format, kPixelA8R8G8B8);
    EXPECT_EQ(level.pitch, 48u);

    // B8G8R8A8 masks in another order are not taken for A8R8G8B8.
    const std::string other = WriteDdsMasks(2, 2, 0x41, 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, std::string(16, '\0'));
    EXPECT_EQ(ReadDdsLevel(Span(other), level), DdsLevelResult::kUnrecognized);
    // Eight bytes less is one DXT1 block missing: the header is whole and the data is short. At
    // 100 bytes even the 128-byte header is incomplete, and that counts as no DDS at all.
    EXPECT_EQ(ReadDdsLevel(Span(dxt1.substr(0, dxt1.size() - 8)), level), DdsLevelResult::kTruncated);
    EXPECT_EQ(ReadDdsLevel(Span(dxt1.substr(0, 100)), level), DdsLevelResult::kNotDds);
    std::string huge = dxt1;
    // The height is stored at bytes 12 to 15, low byte first. It was 0x80, so setting the third
    // byte gives 0x7F0080.
    huge[14] = 0x7F; // height 0x7F0080
    EXPECT_EQ(ReadDdsLevel(Span(huge), level), DdsLevelResult::kBadSize);
}

TEST(ImageFile, DetectsAndDecodesEachKind) {
    struct Case {
        const char* name;
        std::string bytes;
        ImageFileType type;
    } cases[] = {
        {"png", WritePng(kPattern), ImageFileType::kPng},
        {"jpeg", WriteJpeg(kOpaque, false), ImageFileType::kJpeg},
        {"bmp", WriteBmp(kPattern, 24, false), ImageFileType::kBmp},
        {"tga", WriteTga(kPattern, 32, false), ImageFileType::kTga},
        {"dds", WriteDds(kPattern), ImageFileType::kDds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cImage image;
        // Starting from kUnknown makes sure that the type compared below was set by the call.
        // Pixels are left to the tests of the single readers, as JPEG would not match exactly.
        ImageFileType type = ImageFileType::kUnknown;
        ASSERT_TRUE(DecodeImageFile(Span(c.bytes), image, &type));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(image.width, 12u);
        EXPECT_EQ(image.height, 10u);
    }
    cImage image;
    EXPECT_FALSE(DecodeImageFile(Span(std::string("plain text, no image")), image));
    // An empty span must be refused without a read. Both calls leave out the type pointer, which
    // is optional.
    EXPECT_FALSE(DecodeImageFile(cByteSpan(), image));
}

TEST(ImageFile, AlphaImageFileSplitsAtTheColourLength) {
    const std::string colour = "colour-bytes", alpha = "alpha-bytes";
    cAlphaImageParts parts;
    const std::string file = WriteAimg(colour, alpha);
    ASSERT_TRUE(SplitAlphaImageFile(Span(file), parts));
    // The parts are pointer and length into the file with no terminating zero, so the strings are
    // built with an explicit size.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(parts.colour.data), parts.colour.size), colour);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(parts.alpha.data), parts.alpha.size), alpha);

    // Ending after the colour (or inside the skipped word): no alpha part.
    for (size_t cut : {size_t(4) + colour.size(), size_t(4) + colour.size() + 3}) {
        ASSERT_TRUE(SplitAlphaImageFile(Span(file.substr(0, cut)), parts));
        EXPECT_EQ(parts.colour.size, colour.size());
        EXPECT_TRUE(parts.alpha.Empty());
    }
    // A colour length beyond the bytes.
    EXPECT_FALSE(SplitAlphaImageFile(Span(file.substr(0, 10)), parts));
    // A length of 0xFFFFFFFF plus the 4 bytes before it wraps to 3 in 32 bits, so a check on such
    // a sum would let it pass. Two bytes, below, can't even hold the length.
    EXPECT_FALSE(SplitAlphaImageFile(Span(std::string("\xff\xff\xff\xff", 4)), parts));
    EXPECT_FALSE(SplitAlphaImageFile(Span(std::string("ab")), parts));
}
