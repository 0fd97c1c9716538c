/*
 * Describes one font twice from shared constants: FixtureFontXml writes each symbol's rectangle,
 * and WriteFixtureFont paints the white blocks those rectangles point at and saves them as PNG
 * pages beside the resource list. The two must change together, or a symbol would point away from
 * its block.
 */
#include "tests/support/FontFixture.h"

#include <cstring>
#include <string>

#include "engine/image/Image.h"
#include "tests/support/TestSupport.h"
#include "tools/texfix/TextureFixtures.h"

namespace test {

namespace {

std::string Symbol(int code, int l, int t, int r, int b, int left, int right, int tex) {
    return "<symbol char=\"" + std::to_string(code) + "\" rect=\"" + std::to_string(l) + " " + std::to_string(t) +
           " " + std::to_string(r) + " " + std::to_string(b) + "\" left=\"" + std::to_string(left) +
           "\" right=\"" + std::to_string(right) + "\" tex_id=\"" + std::to_string(tex) + "\"/>\n";
}

// White blocks on a transparent page; each block fills rows top..bottom.
void Fill(cImage& page, int l, int t, int r, int b) {
    // The bottom row is painted and the right column is not: 2, 2, 8, 10 fills rows 2 to 10, nine
    // of them, but columns 2 to 7.
    for (int y = t; y <= b; ++y)
        for (int x = l; x < r; ++x) {
            const uint32_t white = 0xFFFFFFFFu;
            std::memcpy(page.Row(static_cast<uint32_t>(y)) + 4 * x, &white, 4);
        }
}

} // namespace

std::string FixtureFontXml() {
    std::string xml = "<resource name=\"fx\" type=\"font\" space=\"4\">\n"
                      "<texture name=\"fx_page0\"/>\n<texture name=\"fx_page1\"/>\n";
    for (int c = 'A'; c <= 'Z'; ++c)
        xml += Symbol(c, kFxLetterLeft, 2, kFxLetterLeft + 6, 10, 1, 1, 0);
    for (int c = 'a'; c <= 'z'; ++c)
        if (c != 'e')
            xml += Symbol(c, kFxLetterLeft, 2, kFxLetterLeft + 6, 10, 1, 1, 0);
    // The loop above skips 'e', so its code is listed once, with its own rectangle.
    xml += Symbol('e', kFxSmallELeft, 2, kFxSmallELeft + 6, 10, 1, 1, 0);
    xml += Symbol('?', kFxQuestionLeft, 2, kFxQuestionLeft + 6, 10, 1, 1, 0);
    // Digits live on the second page: width 5 - 1 = 4, plus left 0 and right 1, gives the advance
    // of 5.
    for (int c = '0'; c <= '9'; ++c)
        xml += Symbol(c, 1, 1, 5, 9, 0, 1, 1);
    xml += Symbol('.', 10, 2, 12, 10, 0, 0, 0);
    return xml + "</resource>\n";
}

void WriteFixtureFont(const std::string& dataFolder, const std::string& extraResources) {
    // The folder must exist first, since WriteFile creates no folders and throws when it cannot
    // write.
    MakeDirs(dataFolder + "/fonts");
    cImage page0, page1;
    page0.Allocate(kFxPage0, kFxPage0, kPixelA8R8G8B8);
    page1.Allocate(kFxPage1, kFxPage1, kPixelA8R8G8B8);
    Fill(page0, kFxLetterLeft, 2, kFxLetterLeft + 6, 10);
    Fill(page0, kFxQuestionLeft, 2, kFxQuestionLeft + 6, 10);
    Fill(page0, kFxSmallELeft, 2, kFxSmallELeft + 6, 10);
    Fill(page0, 10, 2, 12, 10);
    Fill(page1, 1, 1, 5, 9);
    WriteFile(dataFolder + "/fonts/fx_page0.png", texfix::WritePng(page0));
    WriteFile(dataFolder + "/fonts/fx_page1.png", texfix::WritePng(page1));
    WriteFile(dataFolder + "/fonts/fonts.resource",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + FixtureFontXml() + extraResources +
                  "</resources>\n");
}

} // namespace test
