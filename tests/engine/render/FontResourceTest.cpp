// Bitmap font resources without a device: the XML description, the binary
// pack form and its faults, the glyph table, and the font's textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "engine/core/XmlDocument.h"
#include "engine/image/PixelFormat.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/FontFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "platform/gfx/GfxDisplay.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

class FontResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        // The graphics object registers the texture and font types.
        cDirectXGraphics::Instance();
    }
    void TearDown() override {
        m_log.reset();
        SingletoneBase::DestroyAll();
    }

    // A font read from the XML of one "resource" element.
    static cFontData FromXml(const std::string& element) {
        cMemoryStream text(element.data(), static_cast<uint32_t>(element.size()));
        cXmlDocument document;
        EXPECT_TRUE(document.Load(text));
        cFontData font;
        ReadFontXml(document.GetRoot(), font, "f");
        return font;
    }

    static std::string Bytes(const cFontData& font) {
        cMemoryStream out;
        EXPECT_TRUE(WriteFontBinary(out, font));
        return std::string(reinterpret_cast<const char*>(out.GetData()), out.Size());
    }

    void OpenFixture(const std::string& extra = std::string()) {
        test::WriteFixtureFont(m_dir / "data", extra);
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
};

} // namespace

TEST_F(FontResourceTest, XmlAttributesAndTheirDefaults) {
    struct Case {
        const char* what;
        const char* element;
        int height, space;
        float scale;
        bool upper;
    } cases[] = {
        {"height from the tallest symbol", R"(<f><symbol char="65" rect="0 0 5 20"/><symbol char="66" rect="0 4 5 28"/></f>)",
         24, 3, 1.0f, false},
        {"height given wins", R"(<f height="30"><symbol char="65" rect="0 0 5 20"/></f>)", 30, 3, 1.0f, false},
        {"no symbols, no height", R"(<f space="7" scale="2.5" upper="true"/>)", 0, 7, 2.5f, true},
        {"upper as 1", R"(<f upper="1"/>)", 0, 3, 1.0f, true},
        {"upper other text", R"(<f upper="yes"/>)", 0, 3, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cFontData font = FromXml(c.element);
        EXPECT_EQ(font.height, c.height);
        EXPECT_EQ(font.space, c.space);
        EXPECT_FLOAT_EQ(font.scale, c.scale);
        EXPECT_EQ(font.upper, c.upper);
    }
}

TEST_F(FontResourceTest, XmlSymbolsTexturesAndRepeatedCodes) {
    const cFontData font = FromXml(R"(<f>
        <texture name="a"/><texture name="b"/>
        <symbol char="65" rect="0x10 2 0x20 012" left="1.5" right="-2" tex_id="1"/>
        <symbol char="66" rect="1 2 3"/>
        <symbol rect="1 2 3 4"/>
        <symbol char="-147483647" rect="1 2 3 4"/>
        <symbol char="67" rect="1 2 3 4"/>
        <symbol char="65" rect="4 4 8 8"/>
        <other char="68" rect="1 2 3 4"/>
    </f>)");
    EXPECT_EQ(font.textureNames, (std::vector<std::string>{"a", "b"}));
    // The symbols without a whole rectangle or a character code (a negative
    // number is none) are skipped, with a warning each.
    ASSERT_EQ(font.glyphs.Size(), 2u);
    EXPECT_EQ(std::count_if(m_log->lines.begin(), m_log->lines.end(),
                            [](const std::string& l) { return l.find("font \"f\": a symbol without") != std::string::npos; }),
              3);
    // A code set again keeps its first place and takes the later glyph.
    EXPECT_EQ(font.glyphs.Entries()[0].code, 65u);
    const FontGlyph* a = font.glyphs.Find(65);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, (FontGlyph{4, 4, 8, 8, 0, 0.0f, 0.0f}));
    EXPECT_EQ(font.glyphs.Find(66), nullptr);

    // "%i" numbers: hexadecimal and octal as sscanf reads them.
    const cFontData hex = FromXml(R"(<f><symbol char="65" rect="0x10 2 0x20 012" left="1.5" right="-2" tex_id="1"/></f>)");
    EXPECT_EQ(*hex.glyphs.Find(65), (FontGlyph{16, 2, 32, 10, 1, 1.5f, -2.0f}));
    EXPECT_FLOAT_EQ(hex.glyphs.Find(65)->Advance(2.0f), 16 * 2.0f + 1.5f - 2.0f);
}

TEST_F(FontResourceTest, BinaryRoundTripKeepsEverythingButFiltering) {
    OpenFixture();
    cResourcePtr<cResourceFont> font("fx");
    ASSERT_TRUE(font);
    font->SetFiltering(false);
    cMemoryStream saved;
    font->Save(saved);

    // The saved bytes as a loose file of the pack form.
    test::WriteFile(m_dir / "fx.bin", std::string(reinterpret_cast<const char*>(saved.GetData()), saved.Size()));
    cResourceFont loaded("copy", cResourceSource(m_dir / "fx.bin", false));
    loaded.AddRef();
    EXPECT_EQ(loaded.GetData(), font->GetData());
    EXPECT_EQ(loaded.GetData().glyphs.Entries(), font->GetData().glyphs.Entries());
    EXPECT_EQ(loaded.GetHeight(), test::kFxHeight);
    EXPECT_EQ(loaded.GetSpace(), test::kFxSpace);
    EXPECT_TRUE(loaded.IsFiltering());
    // Its textures are resolved by name like the original's.
    ASSERT_EQ(loaded.GetTextures().size(), 2u);
    EXPECT_EQ(loaded.GetTextures()[0], font->GetTextures()[0]);
    loaded.DecRef();

    // Scale and upper travel too; a font nobody loaded saves its source bytes.
    cFontData other = FromXml(R"(<f scale="0.75" upper="true" space="9" height="11"><symbol char="300000" rect="1 1 2 2"/></f>)");
    cMemoryStream in;
    ASSERT_TRUE(WriteFontBinary(in, other));
    in.Seek(0, cStream::kBegin);
    cFontData back;
    ASSERT_TRUE(ReadFontBinary(in, back));
    EXPECT_EQ(back, other);
    test::WriteFile(m_dir / "other.bin", Bytes(other));
    cResourceFont unloaded("other", cResourceSource(m_dir / "other.bin", false));
    cMemoryStream copy;
    unloaded.Save(copy);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.GetData()), copy.Size()), Bytes(other));
}

TEST_F(FontResourceTest, BinaryFormFaultsLeaveAnEmptyFont) {
    cFontData good = FromXml(R"(<f space="5"><texture name="t"/><symbol char="65" rect="1 2 3 4"/><symbol char="66" rect="1 2 3 4"/></f>)");
    const std::string bytes = Bytes(good);
    ASSERT_EQ(bytes.size(), 4u + 4 + 1 + 4 + 4 + 2 * 32 + 4 + 4 + 1);
    auto withCount = [&](size_t at, uint32_t count) {
        std::string b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(count >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the names", bytes.substr(0, 6)},
        {"cut in a glyph", bytes.substr(0, 9 + 8 + 40)},
        {"cut before upper", bytes.substr(0, bytes.size() - 1)},
        {"a name count past the end", withCount(0, 0x7FFFFFFF)},
        {"a glyph count past the end", withCount(13, 3)},
        {"a huge glyph count", withCount(13, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        cFontData font = good;
        std::string error;
        EXPECT_FALSE(ReadFontBinary(in, font, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(font, cFontData());
    }

    // Loaded as a resource, a bad font is empty and logged, not a crash.
    test::WriteFile(m_dir / "bad.bin", withCount(13, 1000));
    cResourceFont bad("bad", cResourceSource(m_dir / "bad.bin", false));
    bad.AddRef();
    EXPECT_TRUE(bad.GetData().glyphs.Empty());
    EXPECT_TRUE(bad.GetTextures().empty());
    EXPECT_TRUE(m_log->Contains("Bad font \"bad\""));
    bad.DecRef();
}

TEST_F(FontResourceTest, GlyphLookupsReduceToSixteenBitsAndTheHeightComesFromTheFirstGlyph) {
    cResourceFont font("f", cResourceSource());
    cXmlDocument document("f");
    document.GetRoot().AddAttribute("height")->m_value = "17";
    font.LoadFromXml(document.GetRoot());
    EXPECT_FLOAT_EQ(font.GetGlyphHeight(), 17.0f); // no glyphs: the font's height
    EXPECT_FALSE(font.HasGlyph(0x1F600));

    const cFontData emoji = FromXml(R"(<f><symbol char="62976" rect="0 3 4 9"/><symbol char="128512" rect="0 0 4 30"/></f>)");
    cMemoryStream bytes;
    WriteFontBinary(bytes, emoji);
    test::WriteFile(m_dir / "e.bin", std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.Size()));
    cResourceFont loaded("e", cResourceSource(m_dir / "e.bin", false));
    loaded.AddRef();
    // U+1F600 is looked up as 0xF600, which the font has.
    EXPECT_TRUE(loaded.HasGlyph(0x1F600));
    EXPECT_TRUE(loaded.HasGlyph(0xF600));
    EXPECT_NE(loaded.FindGlyph(0x1F600), loaded.FindGlyph(0xF600));
    EXPECT_FALSE(loaded.HasGlyph(0x1F601));
    // The first glyph in table order, not the tallest.
    EXPECT_FLOAT_EQ(loaded.GetGlyphHeight(), 6.0f);
    loaded.DecRef();
}

TEST_F(FontResourceTest, TexturesAreHeldWhileLoadedAndMissingOnesStayNull) {
    OpenFixture(R"(<resource name="half" type="font"><texture name="fx_page1"/><texture name="nowhere"/>
                   <symbol char="65" rect="1 1 5 9"/></resource>)");
    cResourceTexture* page1 = ResourceRegistry<cResourceTexture>::GetMap().at("fx_page1");
    {
        cResourcePtr<cResourceFont> half("half");
        ASSERT_TRUE(half);
        ASSERT_EQ(half->GetTextures().size(), 2u);
        EXPECT_EQ(half->GetTextures()[0], page1);
        EXPECT_EQ(half->GetTextures()[1], nullptr);
        EXPECT_EQ(page1->GetRefCount(), 1);

        // Unloading lets go of the textures and keeps the description.
        half->Unload();
        EXPECT_TRUE(half->GetTextures().empty());
        EXPECT_EQ(page1->GetRefCount(), 0);
        EXPECT_EQ(half->GetData().glyphs.Size(), 1u);
        half->ResolveTextures();
        EXPECT_EQ(page1->GetRefCount(), 1);
    }
    // The last handle unloads the font and with it the textures.
    EXPECT_EQ(page1->GetRefCount(), 0);
    EXPECT_EQ(ResourceRegistry<cResourceFont>::GetMap().at("half")->GetData().glyphs.Size(), 1u);
}

TEST_F(FontResourceTest, FontsComeFromResourceListsAndASecondOfOneNameReplacesTheFirst) {
    // A second list, read after the one in the sub-folder.
    test::MakeDirs(m_dir / "data");
    test::WriteFile(m_dir / "data/more.resource", R"(<resources><resource name="fx" type="font" space="11"/></resources>)");
    OpenFixture();
    EXPECT_TRUE(m_log->Contains("Duplicated:"));
    cResourcePtr<cResourceFont> font("fx");
    ASSERT_TRUE(font);
    EXPECT_STREQ(font->GetTypeName(), "font");
    EXPECT_EQ(font->GetSpace(), 11);
    EXPECT_TRUE(font->GetData().glyphs.Empty());
}

TEST_F(FontResourceTest, AFontDescribedInAListTravelsThroughAPackInItsBinaryForm) {
    OpenFixture();
    cFontData described;
    {
        cResourcePtr<cResourceFont> font("fx");
        ASSERT_TRUE(font);
        described = font->GetData();
    }
    ASSERT_TRUE(cResourceManager::Instance()->SavePack("data", "data.pack", 0));
    m_log.reset();
    SingletoneBase::DestroyAll();
    m_log = std::make_unique<test::LogCapture>();
    std::filesystem::rename(m_dir / "data", m_dir / "moved");

    cDirectXGraphics::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    cResourcePtr<cResourceFont> packed("fx");
    ASSERT_TRUE(packed);
    EXPECT_FALSE(packed->GetSource().IsDescribedInXml());
    EXPECT_EQ(packed->GetData(), described);
    ASSERT_EQ(packed->GetTextures().size(), 2u);
    EXPECT_NE(packed->GetTextures()[0], nullptr);
    EXPECT_NE(packed->GetTextures()[1], nullptr);
}

// The pages of the game's fonts are decoded on worker threads while the
// start goes on; a page's load then takes the picture decoded then. A page
// file changed afterwards tells which picture a load took.
class FontPagesAhead : public FontResourceTest {
protected:
    // The pages become textures only on a device.
    void SetUp() override {
        FontResourceTest::SetUp();
        m_log.reset();
        SingletoneBase::DestroyAll();
        m_window = GfxCreateHiddenWindow(64, 64);
        ASSERT_NE(m_window, nullptr);
        const GfxRect screen{0, 0, 64, 64};
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, 64, 64, 1920, 1080, &screen));
        cDirectXGraphics::Instance()->SetHighQualityTextures(true);
        m_log = std::make_unique<test::LogCapture>();
    }
    void TearDown() override {
        FontResourceTest::TearDown();
        if (m_window)
            GfxDestroyWindow(m_window);
    }
    void ReplacePage0() {
        test::WriteFile(m_dir / "data/fonts/fx_page0.png", texfix::WritePng(texfix::MakeSolid(16, 16, 0xFFFFFFFFu)));
    }
    static const cDirectXTexture* Page(const cResourcePtr<cResourceFont>& font, size_t i) {
        const auto& pages = font->GetTextures();
        return i < pages.size() && pages[i] ? pages[i]->GetTexture() : nullptr;
    }

    void* m_window = nullptr;
};

TEST_F(FontPagesAhead, ALoadTakesThePageDecodedAhead) {
    OpenFixture(R"(<resource name="fy" type="font"><texture name="fx_page1"/></resource>)");
    // A name twice, an unknown font and a font sharing a page start each page once.
    EXPECT_EQ(cResourceFont::DecodePagesAhead({"fx", "nowhere", "fx", "fy"}), 2);
    EXPECT_EQ(cResourceFont::DecodePagesAhead({"fx"}), 0);
    ReplacePage0();
    cResourcePtr<cResourceFont> font("fx");
    ASSERT_TRUE(font);
    ASSERT_NE(Page(font, 0), nullptr);
    ASSERT_NE(Page(font, 1), nullptr);
    EXPECT_EQ(Page(font, 0)->GetImageWidth(), static_cast<uint32_t>(test::kFxPage0));
    EXPECT_EQ(Page(font, 1)->GetImageWidth(), static_cast<uint32_t>(test::kFxPage1));
    EXPECT_EQ(Page(font, 0)->GetFormat(), kPixelA8R8G8B8);
    // A font already loaded starts nothing.
    EXPECT_EQ(cResourceFont::DecodePagesAhead({"fx"}), 0);
    // The picture is taken once: a later load reads the file again.
    font.Reset();
    cResourcePtr<cResourceFont> again("fx");
    ASSERT_NE(Page(again, 0), nullptr);
    EXPECT_EQ(Page(again, 0)->GetImageWidth(), 16u);
}

TEST_F(FontPagesAhead, DroppedPicturesAreDecodedFromTheFileWhenLoaded) {
    OpenFixture();
    ASSERT_EQ(cResourceFont::DecodePagesAhead({"fx"}), 2);
    ReplacePage0();
    EXPECT_EQ(cResourceImageTexture::DropUnclaimedDecodes(), 2);
    EXPECT_EQ(cResourceImageTexture::DropUnclaimedDecodes(), 0);
    // Nothing is held any more, so the pages can be decoded ahead again.
    EXPECT_EQ(cResourceFont::DecodePagesAhead({"fx"}), 2);
    EXPECT_EQ(cResourceImageTexture::DropUnclaimedDecodes(), 2);
    cResourcePtr<cResourceFont> font("fx");
    ASSERT_TRUE(font);
    ASSERT_NE(Page(font, 0), nullptr);
    ASSERT_NE(Page(font, 1), nullptr);
    // The file as it is now, not the picture decoded before it changed.
    EXPECT_EQ(Page(font, 0)->GetImageWidth(), 16u);
    EXPECT_EQ(Page(font, 1)->GetImageWidth(), static_cast<uint32_t>(test::kFxPage1));
    EXPECT_FALSE(Page(font, 1)->IsEmpty());
    // A loaded texture holds no picture to drop.
    EXPECT_EQ(cResourceImageTexture::DropUnclaimedDecodes(), 0);
}

TEST_F(FontPagesAhead, APageDecodedForAnotherFormatOrDamagedIsDecodedAgain) {
    OpenFixture();
    ASSERT_EQ(cResourceFont::DecodePagesAhead({"fx"}), 2);
    ReplacePage0();
    test::WriteFile(m_dir / "data/fonts/fx_page1.png", "not a picture");
    cDirectXGraphics::Instance()->SetHighQualityTextures(false);
    cResourcePtr<cResourceFont> font("fx");
    ASSERT_TRUE(font);
    ASSERT_NE(Page(font, 0), nullptr);
    EXPECT_EQ(Page(font, 0)->GetImageWidth(), 16u);
    EXPECT_EQ(Page(font, 0)->GetFormat(), kPixelDXT3);
    // Page 1 was decoded ahead in the old format, so it is read again, and
    // its damaged bytes say so as any load does.
    ASSERT_NE(Page(font, 1), nullptr);
    EXPECT_TRUE(Page(font, 1)->IsEmpty());
    EXPECT_TRUE(m_log->Contains("Texture \"fx_page1\""));
}

TEST_F(FontPagesAhead, AFontFromAPackNamesItsPagesAndUnusedPicturesGoWithTheirResources) {
    OpenFixture();
    ASSERT_TRUE(cResourceManager::Instance()->SavePack("data", "data.pack", 0));
    SingletoneBase::DestroyAll();
    std::filesystem::rename(m_dir / "data", m_dir / "moved");
    const GfxRect screen{0, 0, 64, 64};
    ASSERT_TRUE(test::CreateWindowedDevice(m_window, 64, 64, 1920, 1080, &screen));
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    ASSERT_FALSE(ResourceRegistry<cResourceFont>::GetMap().at("fx")->GetSource().IsDescribedInXml());
    EXPECT_EQ(cResourceFont::DecodePagesAhead({"fx"}), 2);
    // The pictures are never taken: the teardown waits for the workers and
    // frees what they made.
}

// The process's threads now: those listed under /proc/self/task.
size_t ProcessThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A start-up that guesses many textures decodes them on a few threads, not
// one a texture (each started thread can fail to start and end the game),
// and every load still takes its own picture.
TEST_F(FontPagesAhead, ManyTexturesDecodeAheadOnAFewThreads) {
    constexpr int kTextures = 40;
    test::MakeDirs(m_dir / "data/many");
    for (int i = 0; i < kTextures; ++i)
        test::WriteFile(m_dir / ("data/many/many_" + std::to_string(i) + ".png"),
                        texfix::WritePng(texfix::MakePattern(640 + static_cast<uint32_t>(i), 320, true)));
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    const size_t before = ProcessThreadCount();
    size_t most = before;
    {
        cScopedLock lock(cResourceManager::Instance()->GetLock());
        for (int i = 0; i < kTextures; ++i) {
            auto* texture = dynamic_cast<cResourceImageTexture*>(
                ResourceRegistry<cResourceTexture>::GetMap().at("many_" + std::to_string(i)));
            ASSERT_NE(texture, nullptr);
            EXPECT_TRUE(texture->DecodeAhead());
            most = std::max(most, ProcessThreadCount());
        }
    }
    EXPECT_LE(most - before, 4u) << "a few decoding threads, whatever the number of textures";
    for (int i = 0; i < kTextures; ++i) {
        cResourcePtr<cResourceTexture> loaded("many_" + std::to_string(i));
        ASSERT_TRUE(loaded);
        ASSERT_NE(loaded->GetTexture(), nullptr);
        EXPECT_EQ(loaded->GetTexture()->GetImageWidth(), 640u + static_cast<uint32_t>(i)) << i;
    }
}
