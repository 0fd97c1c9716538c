// Texture resources on a real device (a hidden window through llvmpipe):
// every file type into its texture, the default format and the reload, the
// mends for damaged files, and the upload drawn and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "tests/support/LogCapture.h"
#include "engine/render/DirectXGraphics.h"
#include "tests/support/RenderTestSupport.h"
#include "engine/render/DirectXLight.h"
#include "engine/render/DirectXTexture.h"
#include "engine/image/DxtCodec.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "platform/gfx/GfxTexture.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/image/ImageConvert.h"
#include "engine/resources/ResourceManager.h"
#include "engine/render/ResourceTexture.h"
#include "tests/support/TestSupport.h"
#include "tools/texfix/TextureFixtures.h"

using namespace texfix;

namespace {

// The window, the back buffer and the screen rectangle are all this square. Both the drawn
// quadrants and the letterbox bars are worked out from 64.
constexpr int kSide = 64;

// The level's bytes as an image of the texture's level size and format.
cImage LevelOf(cDirectXTexture* texture) {
    // A missing or empty texture gives back this empty image without a lock, so comparing it with
    // a real picture fails cleanly.
    cImage image;
    if (!texture || texture->IsEmpty())
        return image;
    const cDirectXTexture::Locked locked = texture->Lock();
    // Sized by the level and not the picture, so padding is included. Rows are copied one by one
    // because the locked pitch may differ from the image's own, and for DXT formats a row is a row
    // of blocks: a level 16 high has four.
    image.Allocate(texture->GetLevelWidth(), texture->GetLevelHeight(), texture->GetFormat());
    for (uint32_t y = 0; y < PixelFormatRowCount(image.format, image.height); ++y)
        std::memcpy(image.Row(y), locked.bits + static_cast<size_t>(y) * locked.pitch, image.pitch);
    texture->Unlock();
    return image;
}

::testing::AssertionResult SameBytes(const cImage& a, const cImage& b) {
    // Shape and format are compared first, as two images can have equally many bytes and still
    // differ in both, and the message then says which it was.
    if (a.width != b.width || a.height != b.height || a.format != b.format)
        return ::testing::AssertionFailure() << a.width << "x" << a.height << " format " << a.format << " vs "
                                             << b.width << "x" << b.height << " format " << b.format;
    if (a.pixels != b.pixels)
        return ::testing::AssertionFailure() << "pixels differ";
    return ::testing::AssertionSuccess();
}

// The format of the texture a handle holds now; -1 without one.
int FormatOf(const cResourcePtr<cResourceTexture>& handle) {
    // The texture is asked from the handle on each call, so after a reload this reports the new
    // one.
    const cDirectXTexture* texture = GetHandleTexture(handle);
    return texture ? texture->GetFormat() : -1;
}

// Gives the largest difference of a single byte, for pictures that went through JPEG. Differing
// sizes give 256, more than two bytes can differ by, so they fail any tolerance in use.
int MaxDifference(const cImage& a, const cImage& b) {
    if (a.pixels.size() != b.pixels.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

// Every case gets its own window, device and resource manager: the files a
// case opens and the quality it switches are gone before the next case.
class TextureResources : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_window = GfxCreateHiddenWindow(kSide, kSide);
        ASSERT_NE(m_window, nullptr);
        // Passed as the screen's rectangle in place of the 1920 x 1080 desktop, so full screen in
        // the letterbox case stays inside the small square window.
        const GfxRect screen{0, 0, kSide, kSide};
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kSide, kSide, 1920, 1080, &screen));
        // Set explicitly, since most cases expect A8R8G8B8 levels that match their source byte for
        // byte; in low quality images become DXT3.
        cDirectXGraphics::Instance()->SetHighQualityTextures(true);
    }
    // The singletons own the device that uses the window, so they go first. The check covers a
    // SetUp that stopped before a window was made.
    void TearDown() override {
        SingletoneBase::DestroyAll();
        if (m_window)
            GfxDestroyWindow(m_window);
    }

    // Writes the files into a game folder and opens it as a resource file.
    void Open(const std::vector<std::pair<std::string, std::string>>& files) {
        // Call it at most once in a case, with all files needed: the manager reads the folder
        // under the relative name "data", so the working directory is changed before the folder is
        // added and stays changed until the fixture goes.
        test::MakeDirs(m_dir / "data");
        for (const auto& [name, bytes] : files)
            test::WriteFile(m_dir / ("data/" + name), bytes);
        m_cwd = std::make_unique<test::ScopedCurrentDir>(m_dir.Path());
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    }

    // Looks in the registry without making a handle, since a handle would load the texture and add
    // a reference. It uses find, so an unknown name gives null and adds no entry.
    static cResourceTexture* Find(const std::string& name) {
        auto& map = ResourceRegistry<cResourceTexture>::GetMap();
        auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    }

    void* m_window = nullptr;
    // Declared before m_cwd so that m_cwd is destroyed first, while the folder object still
    // exists.
    test::TempDir m_dir;
    std::unique_ptr<test::ScopedCurrentDir> m_cwd;
};

// 12 x 10 is no power of two, so padding would show in the comparisons. The two patterns below
// have sides divisible by 4 and so fill whole DXT blocks.
const cImage kPattern = MakePattern(12, 10, true);
const cImage kOpaque = MakePattern(16, 8, false);
const cImage kSquare = MakePattern(16, 16, true);

// Expects four-byte pixels. Their bytes lie in the order blue, green, red, alpha, so alpha is byte
// 3 of each.
cImage Opaque(const cImage& image) {
    cImage out = image;
    for (size_t i = 3; i < out.pixels.size(); i += 4)
        out.pixels[i] = 255;
    return out;
}

} // namespace

TEST_F(TextureResources, EachFileTypeBecomesItsTexture) {
    // Filled in by GimIndexed and then handed to WriteGim, so the two calls must stay in this
    // order.
    GimPart palette;
    const GimPart indexed = GimIndexed(MakePattern(4, 4, true), 5, palette);
    // Uniform PVRTC blocks whose low colour (weight 0) is opaque red.
    const std::string pvrtcRed = PvrtcBlock(0, PvrtcColour(31, 0, 0, 15, true), PvrtcColour(0, 0, 31, 15, false), false);
    Open({
        {"png_image.png", WritePng(kPattern)},
        {"tga_bottom_up.tga", WriteTga(kPattern, 32, false)},
        {"tga_top_down.tga", WriteTga(kPattern, 24, true)},
        {"bmp_image.bmp", WriteBmp(kPattern, 32, true, true)},
        {"dds_argb.dds", WriteDds(kPattern)},
        {"dds_dxt1.dds", WriteDds(EncodeDxt(kSquare, kPixelDXT1))},
        {"dds_dxt3.dds", WriteDds(EncodeDxt(kSquare, kPixelDXT3))},
        {"dds_dxt5.dds", WriteDds(EncodeDxt(kSquare, kPixelDXT5))},
        {"pvr_rgba.pvr", WritePvr(0x12, 12, 10, PvrPixels(kPattern, 0x12), 0xFF)},
        {"pvr_pvrtc4.pvr", WritePvr(0x19, 8, 8, PvrtcLevel(std::vector<std::string>(4, pvrtcRed), 2, 2))},
        {"pvr_pvrtc2.pvr", WritePvr(0x18, 16, 8, PvrtcLevel(std::vector<std::string>(4, pvrtcRed), 2, 2), 0xFF)},
        {"gim_palette.gim", WriteGim(indexed, &palette)},
        {"gim_dxt.gim", WriteGim(GimDxt(kSquare, 10))},
    });
    struct Case {
        const char* name;
        const char* type;
        // The 24-bit TGA has no alpha, so its picture comes back opaque. DDS levels stay in their
        // blocks, while PVRTC and GIM files are expected as decoded pixels.
        cImage expected; // the whole level
    } cases[] = {
        {"png_image", "texture", kPattern},
        {"tga_bottom_up", "texture", kPattern},
        {"tga_top_down", "texture", Opaque(kPattern)},
        {"bmp_image", "texture", kPattern},
        {"dds_argb", "dds_texture", kPattern},
        {"dds_dxt1", "dds_texture", EncodeDxt(kSquare, kPixelDXT1)},
        {"dds_dxt3", "dds_texture", EncodeDxt(kSquare, kPixelDXT3)},
        {"dds_dxt5", "dds_texture", EncodeDxt(kSquare, kPixelDXT5)},
        {"pvr_rgba", "texture", kPattern},
        {"pvr_pvrtc4", "texture", MakeSolid(8, 8, 0xFFFF0000u)},
        {"pvr_pvrtc2", "texture", MakeSolid(16, 8, 0xFFFF0000u)},
        {"gim_palette", "texture", [] {
             cImage level;
             PadImage(MakePattern(4, 4, true), 4, 4, level);
             return level;
         }()},
        {"gim_dxt", "texture", [] {
             cImage level;
             // The expected picture goes through the blocks and the decoder too, because DXT loses
             // detail and kSquare itself need not match.
             DecodeDxtImage(EncodeDxt(kSquare, kPixelDXT5), level);
             return level;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Making the handle loads the file. The name is the file's without its extension.
        cResourcePtr<cResourceTexture> handle(c.name);
        ASSERT_TRUE(handle);
        EXPECT_STREQ(handle->GetTypeName(), c.type);
        cDirectXTexture* texture = handle->GetTexture();
        ASSERT_NE(texture, nullptr);
        ASSERT_FALSE(texture->IsEmpty());
        // With the comparison of the whole level below, this shows that the picture fills its
        // level: the 12 x 10 images are not padded in high quality.
        EXPECT_EQ(texture->GetImageWidth(), c.expected.width);
        EXPECT_EQ(texture->GetImageHeight(), c.expected.height);
        // A DDS level loaded here, on the drawing thread, went to the device
        // from the file's bytes: the texture holds no copy of it.
        if (std::string(c.type) == "dds_texture") {
            // Asked before LevelOf locks the texture, because a lock may have to fetch the pixels
            // from the device again.
            EXPECT_FALSE(texture->GetGfxTexture()->HasCpuCopy());
        }
        EXPECT_TRUE(SameBytes(LevelOf(texture), c.expected));
    }
}

TEST_F(TextureResources, JpegJimgAndAimgCarryTheirAlpha) {
    const cImage alphaSource = MakePattern(16, 8, true);
    const cImage grey = MakeSolid(16, 8, 0xFF404040u); // alpha 0x40 once merged
    Open({
        {"photo.jpg", WriteJpeg(kOpaque, false, 100)},
        {"grey_photo.jpg", WriteJpeg(kOpaque, true)},
        {"photo_alpha.jimg", WriteJimg(WriteJpeg(kOpaque, false, 100), WriteJpeg(alphaSource, true, 100))},
        {"big_alpha.jimg", WriteJimg(WriteJpeg(MakeSolid(8, 4, 0xFF808080u), false), WriteJpeg(MakeSolid(24, 12, 0xFFFFFFFFu), true))},
        {"picture.aimg", WriteAimg(WritePng(kOpaque, 1), WritePng(grey, 2))},
        {"no_alpha.aimg", WriteAimg(WritePng(kPattern, 0), "")},
    });
    cResourcePtr<cResourceTexture> jpg("photo");
    ASSERT_TRUE(jpg && jpg->GetTexture());
    // JPEG is lossy even at quality 100, so each byte may be off by a few steps.
    EXPECT_LE(MaxDifference(LevelOf(jpg->GetTexture()), kOpaque), 6);

    // A one-channel JPEG writes no pixels, and the resource still loads.
    cResourcePtr<cResourceTexture> greyJpg("grey_photo");
    ASSERT_TRUE(greyJpg && greyJpg->GetTexture());
    // Zero in all four channels, alpha included: the level exists, but nothing was written into
    // it.
    EXPECT_EQ(LevelOf(greyJpg->GetTexture()).ArgbAt(3, 3), 0u);

    cResourcePtr<cResourceTexture> jimg("photo_alpha");
    ASSERT_TRUE(jimg);
    const cImage jimgLevel = LevelOf(jimg->GetTexture());
    // The brightness of the second JPEG becomes the alpha, so the alpha byte is compared with the
    // source's red byte and not with its alpha.
    for (uint32_t x = 0; x < 16; ++x)
        EXPECT_NEAR(int(jimgLevel.ArgbAt(x, 5) >> 24), int((alphaSource.ArgbAt(x, 5) >> 16) & 0xFF), 6);

    // An alpha JPEG larger than the colour is clipped to the colour's size.
    cResourcePtr<cResourceTexture> big("big_alpha");
    ASSERT_TRUE(big);
    const cImage bigLevel = LevelOf(big->GetTexture());
    EXPECT_EQ(bigLevel.width, 8u);
    // The last pixel of the 8 x 4 colour picture takes its alpha from the white 24 x 12 picture.
    EXPECT_EQ(bigLevel.ArgbAt(7, 3) >> 24, 255u);

    cResourcePtr<cResourceTexture> aimg("picture");
    ASSERT_TRUE(aimg);
    const cImage aimgLevel = LevelOf(aimg->GetTexture());
    EXPECT_EQ(aimgLevel.format, kPixelA8R8G8B8);
    EXPECT_EQ(aimgLevel.width, 16u);
    // The colour is exact because PNG is lossless. The alpha is the grey picture's brightness,
    // 0x40, and not that picture's own alpha of 0xFF.
    EXPECT_EQ(aimgLevel.ArgbAt(5, 5), (kOpaque.ArgbAt(5, 5) & 0xFFFFFF) | 0x40000000u);

    // Must exist before the handle, since the line is logged while the handle loads the file.
    test::LogCapture log;
    cResourcePtr<cResourceTexture> noAlpha("no_alpha");
    ASSERT_TRUE(noAlpha);
    // Without an alpha picture the colour picture keeps the alpha it came with.
    EXPECT_TRUE(SameBytes(LevelOf(noAlpha->GetTexture()), kPattern));
    EXPECT_TRUE(log.Contains("alpha image missing or unreadable"));
}

TEST_F(TextureResources, LowQualityMakesImagesDxt3WhileDdsKeepsItsFormat) {
    Open({
        {"picture.png", WritePng(kSquare)},
        {"blocks.dds", WriteDds(EncodeDxt(kSquare, kPixelDXT1))},
        {"layered.aimg", WriteAimg(WritePng(MakePattern(12, 10, false), 1), WritePng(MakeSolid(12, 10, 0xFFFFFFFFu), 2))},
        {"unused.png", WritePng(kSquare)},
    });
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    cResourcePtr<cResourceTexture> png("picture"), dds("blocks"), aimg("layered");
    ASSERT_TRUE(png && dds && aimg);
    // A second reference, so that the reloads below can be seen to restore a count above one.
    cResourcePtr<cResourceTexture> second = png;
    ASSERT_EQ(png->GetRefCount(), 2);
    EXPECT_EQ(FormatOf(png), kPixelA8R8G8B8);
    EXPECT_EQ(FormatOf(aimg), kPixelA8R8G8B8);
    EXPECT_EQ(LevelOf(aimg->GetTexture()).width, 12u);

    // Reloads the loaded textures under their existing handles. Texture pointers taken before this
    // call are stale, so each check asks the handle again.
    g->SetHighQualityTextures(false);
    ASSERT_EQ(g->GetDefaultTextureFormat(), kPixelDXT3);
    EXPECT_EQ(FormatOf(png), kPixelDXT3);
    EXPECT_EQ(LevelOf(png->GetTexture()).format, kPixelDXT3);
    EXPECT_EQ(FormatOf(dds), kPixelDXT1);
    // The alpha image in low quality: a power-of-two DXT3 level showing the picture.
    cDirectXTexture* layered = aimg->GetTexture();
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->GetFormat(), kPixelDXT3);
    // Each side grows to the next power of two: 12 and 10 both become 16. The scales are the
    // picture's share of the level, 12 / 16 = 0.75 and 10 / 16 = 0.625.
    EXPECT_EQ(layered->GetLevelWidth(), 16u);
    EXPECT_EQ(layered->GetLevelHeight(), 16u);
    EXPECT_EQ(layered->GetImageWidth(), 12u);
    EXPECT_FLOAT_EQ(layered->GetUScale(), 0.75f);
    EXPECT_FLOAT_EQ(layered->GetVScale(), 0.625f);
    // The references are what they were; a texture nobody referenced stays unloaded.
    EXPECT_EQ(png->GetRefCount(), 2);
    // Looked up through Find, because a handle would load it and spoil the check.
    const cResourceTexture* unused = Find("unused");
    ASSERT_NE(unused, nullptr);
    EXPECT_EQ(unused->GetTexture(), nullptr);

    g->SetHighQualityTextures(true);
    EXPECT_EQ(FormatOf(png), kPixelA8R8G8B8);
    // Equal to the source bytes, so the picture was not merely expanded from the DXT3 level it had
    // in between.
    EXPECT_TRUE(SameBytes(LevelOf(png->GetTexture()), kSquare));
}

TEST_F(TextureResources, HandlesSeeTheReloadedTexture) {
    Open({{"face.png", WritePng(kSquare)}});
    cResourcePtr<cResourceTexture> handle("face");
    ASSERT_TRUE(handle);
    ASSERT_TRUE(SameBytes(LevelOf(GetHandleTexture(handle)), kSquare));
    // Puts the texture on a stage, so that the reload has to delete one that is still bound.
    cDirectXGraphics::Instance()->SetTexture(0, handle->GetTexture());
    // The file changes on disk; the reload reads it again, and the handle
    // shows what it holds now.
    const cImage changed = MakeSolid(16, 16, 0xFF3060A0u);
    test::WriteFile(m_dir / "data/face.png", WritePng(changed));
    ReloadAllTextures();
    EXPECT_EQ(handle->GetRefCount(), 1);
    cDirectXTexture* after = GetHandleTexture(handle);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(SameBytes(LevelOf(after), changed));
    // The stage no longer names the deleted texture.
    EXPECT_EQ(cDirectXGraphics::Instance()->GetBoundTexture(0), nullptr);
    // Drops the last reference. The texture is unloaded, but the resource stays in the registry
    // and can be found and loaded again.
    handle.Reset();
    const cResourceTexture* face = Find("face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetTexture(), nullptr);
}

TEST_F(TextureResources, GimOfNonPowerOfTwoSizeShowsItsPartOfTheLevel) {
    Open({{"wide.gim", WriteGim(GimDirect(MakePattern(100, 60, true), 3))}});
    cResourcePtr<cResourceTexture> handle("wide");
    cDirectXTexture* texture = GetHandleTexture(handle);
    ASSERT_NE(texture, nullptr);
    // A GIM is padded to powers of two even in high quality, unlike the PNG and AIMG pictures. 100
    // x 60 becomes 128 x 64, with scales 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
    EXPECT_EQ(texture->GetLevelWidth(), 128u);
    EXPECT_EQ(texture->GetLevelHeight(), 64u);
    EXPECT_EQ(texture->GetImageWidth(), 100u);
    EXPECT_EQ(texture->GetImageHeight(), 60u);
    EXPECT_FLOAT_EQ(texture->GetUScale(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->GetVScale(), 0.9375f);
    cResourceInfo info;
    handle->GetInfo(info);
    EXPECT_EQ(info.name, "wide");
    // The size counts the whole level, 32768 bytes, and not just the picture's 100 x 60 part.
    EXPECT_EQ(info.size, 128u * 64u * 4u);
}

TEST_F(TextureResources, DamagedFilesGiveEmptyTexturesAndLogLines) {
    // A 16 x 16 DXT1 level has 16 blocks of 8 bytes, so cutting 16 bytes off the end loses the
    // last two blocks.
    const std::string dxt1 = WriteDds(EncodeDxt(kSquare, kPixelDXT1));
    Open({
        {"garbage.png", "this is no picture"},
        {"short.dds", dxt1.substr(0, dxt1.size() - 16)},
        {"swapped.dds", WriteDdsMasks(2, 2, 0x41, 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, std::string(16, '\0'))},
        {"huge.pvr", WritePvr(0x12, 1u << 20, 4, std::string(64, '\0'))},
        {"cut.gim", WriteGim(GimDirect(kPattern, 3)).substr(0, 200)},
        {"cut_pair.jimg", WriteJimg(WriteJpeg(kOpaque, false), WriteJpeg(kOpaque, true)).substr(0, 300)},
        {"bad_alpha.jimg", WriteJimg(WriteJpeg(kOpaque, false), "no alpha picture here")},
        {"colourless.aimg", WriteAimg("not a picture", WritePng(kPattern))},
        {"empty.aimg", ""},
    });
    struct Case {
        const char* name;
        const char* log;
        // A failed load ends in one of two ways: a texture object without a level, or no object at
        // all. Code that uses a texture has to allow for both, as LevelOf does.
        bool texture; // whether an (empty) texture is held
    } cases[] = {
        {"garbage", "Loading image failed: 88760b59", true},
        {"short", "DDS Texture ['short'] loading failed", true},
        {"swapped", "DXT format unrecognized", false},
        {"huge", "PVR image size 1048576x4 refused", true},
        {"cut", "Loading image failed", true},
        {"cut_pair", "JIMG image: part lengths do not fit the data", false},
        {"bad_alpha", "Texture ['bad_alpha'] loading failed", true},
        {"colourless", "Texture ['colourless' ] empty.", false},
        {"empty", "Texture ['empty' ] empty.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a line from an earlier file cannot satisfy this
        // one.
        test::LogCapture log;
        cResourcePtr<cResourceTexture> handle(c.name);
        // The handle is valid even though the load failed, because it refers to the resource and
        // not to its texture.
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->GetRefCount(), 1); // loaded, whatever the file held
        EXPECT_TRUE(log.Contains(c.log));
        cDirectXTexture* texture = handle->GetTexture();
        EXPECT_EQ(texture != nullptr, c.texture);
        if (texture) {
            EXPECT_TRUE(texture->IsEmpty());
        }
    }
}

TEST_F(TextureResources, ImagesThatFailToDecodeNameTheirFileOrPack) {
    // A folder and a pack of their own: the manager keeps what other cases opened.
    const std::string folder = m_dir / "broken_art";
    const std::string pack = m_dir / "art.pack";
    test::MakeDirs(folder);
    test::WriteFile(folder + "/garbage.png", "this is no picture");
    test::WriteFile(folder + "/cut.gim", WriteGim(GimDirect(kPattern, 3)).substr(0, 200));
    cResourceManager* manager = cResourceManager::Instance();
    ASSERT_TRUE(manager->AddResourceFile(folder));
    // The folder has to be open by now, as its entries are what the pack is written from. The
    // damaged files are packed like others.
    ASSERT_TRUE(manager->SavePack(folder, pack, 2));
    for (const char* name : {"garbage", "cut"}) {
        SCOPED_TRACE(name);
        test::LogCapture log;
        // Lives for one pass of the loop. Its end drops the last reference, so the later handle of
        // the same name loads afresh, this time from the pack.
        cResourcePtr<cResourceTexture> loose(name);
        ASSERT_TRUE(loose);
        ASSERT_FALSE(log.lines.empty());
        // The decoder's own line stays as it is; the next one says which.
        const auto failed = std::find_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("Loading image failed") != std::string::npos;
        });
        ASSERT_NE(failed, log.lines.end());
        // The line after the failure is read next, so it must exist. The two checks together also
        // fix the order of the two lines.
        ASSERT_NE(failed + 1, log.lines.end());
        EXPECT_NE(failed[1].find("Texture \"" + std::string(name) + "\" from file \""), std::string::npos) << failed[1];
        // Matches the path up to the extension, which is left open.
        EXPECT_NE(failed[1].find(folder + "/" + name), std::string::npos) << failed[1];
    }
    // The same entries read from the pack (the later resource file wins).
    ASSERT_TRUE(manager->AddResourceFile(pack));
    for (const char* name : {"garbage", "cut"}) {
        SCOPED_TRACE(name);
        test::LogCapture log;
        cResourcePtr<cResourceTexture> packed(name);
        ASSERT_TRUE(packed);
        EXPECT_TRUE(log.Contains("Texture \"" + std::string(name) + "\" from pack \"" + pack + "\" has no picture"));
    }
}

TEST_F(TextureResources, OnlyCompressedImageFilesAreStoredAsTheyAre) {
    Open({{"a.png", WritePng(kSquare)}, {"b.tga", WriteTga(kSquare, 32, false)}, {"c.dds", WriteDds(kSquare)},
          {"d.aimg", WriteAimg(WritePng(kSquare), "")}, {"e.jpg", WriteJpeg(kOpaque, false)}});
    // The answer follows the file type and not its contents: c.dds holds plain pixels and is still
    // stored as it is, while d.aimg holds a PNG and is still compressed.
    const std::pair<const char*, bool> compressible[] = {
        {"a", false}, {"b", true}, {"c", false}, {"d", true}, {"e", false}};
    for (const auto& [name, compress] : compressible) {
        SCOPED_TRACE(name);
        // Found without a handle, so the texture is not loaded and CanSaveUnloaded is asked in the
        // state it is about.
        const cResourceTexture* texture = Find(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->CanCompress(), compress);
        EXPECT_TRUE(texture->CanSaveUnloaded());
    }
}

TEST_F(TextureResources, UploadedTexturesDrawTheirPixels) {
    // Four quadrants of 4 x 4 pixels (one DXT block each, so the block
    // format holds them exactly), drawn point-sampled over the whole target.
    const cImage quads = [] {
        cImage image;
        image.Allocate(8, 8, kPixelA8R8G8B8);
        // Indexed by (y / 4) * 2 + x / 4, which gives red and green in the top half, blue and
        // white in the bottom half. The loop writes each colour's lowest byte first, so the bytes
        // lie as blue, green, red, alpha.
        const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                for (int k = 0; k < 4; ++k)
                    image.Row(y)[x * 4 + k] = static_cast<uint8_t>(colours[(y / 4) * 2 + x / 4] >> (8 * k));
        return image;
    }();
    Open({{"quads.png", WritePng(quads)}, {"quads_dxt.dds", WriteDds(EncodeDxt(quads, kPixelDXT1))}});
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    cGfxDevice* device = g->GetDevice();
    // The same drawing is made from plain pixels and from DXT1 blocks, and both must give
    // identical colours.
    for (const char* name : {"quads", "quads_dxt"}) {
        SCOPED_TRACE(name);
        cResourcePtr<cResourceTexture> handle(name);
        g->BeginFrame();
        cGraphicsCamera camera;
        camera.SetOrtho(0, 0, kSide, kSide, 0.5f, 10);
        // y down: the camera turned over its x axis, so row 0 of the texture is at the top.
        camera.SetCameraMatrix(cMatrix(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, kSide, 0, 1));
        camera.Apply();
        g->SetWorldMatrix(cMatrix());
        cDirectXTexture* texture = GetHandleTexture(handle);
        ASSERT_NE(texture, nullptr);
        texture->Bind(0);
        // Takes colour and alpha from the texture alone, so no vertex colour or light can change
        // the pixels compared below.
        cTextureStageState stage;
        stage.colorOp = GFXTOP_SELECTARG1;
        stage.colorArg1 = GFXTA_TEXTURE;
        stage.alphaOp = GFXTOP_SELECTARG1;
        stage.alphaArg1 = GFXTA_TEXTURE;
        g->SetTextureStage(0, stage);
        // Clamping keeps the outer texels from mixing with those of the opposite edge, and the
        // default blend state below leaves blending off.
        g->ApplySamplerState(0, g->GetSamplerState(cSamplerState{GFXTADDRESS_CLAMP, GFXTADDRESS_CLAMP, 0}));
        g->ApplyBlendState(g->GetBlendState(cBlendState()));
        // The layout must match GFXFVF_XYZ | GFXFVF_TEX1: three floats of position, then two of
        // texture coordinates, 20 bytes as the stride. The corners are shifted by half a pixel
        // because Direct3D 9 puts pixel centres on whole coordinates.
        struct Vertex {
            float x, y, z;
            float u, v;
        } vertices[4] = {{-0.5f, -0.5f, 1, 0, 0}, {kSide - 0.5f, -0.5f, 1, 1, 0}, {kSide - 0.5f, kSide - 0.5f, 1, 1, 1},
                         {-0.5f, kSide - 0.5f, 1, 0, 1}};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        auto vb = device->CreateVertexBuffer(sizeof(vertices), 0, GFXFVF_XYZ | GFXFVF_TEX1, GFXPOOL_MANAGED);
        auto ib = device->CreateIndexBuffer(sizeof(indices), 0, GFXFMT_INDEX16, GFXPOOL_MANAGED);
        void* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices, sizeof(vertices));
        vb->Unlock();
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices, sizeof(indices));
        ib->Unlock();
        device->SetStreamSource(vb, 0, sizeof(Vertex));
        device->SetIndices(ib);
        device->SetFVF(GFXFVF_XYZ | GFXFVF_TEX1);
        // Both passes draw at the same depth, so with the test on the result could depend on what
        // is in the depth buffer.
        g->SetDepthTest(false);
        ASSERT_EQ(device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(device->ReadPixels(nullptr, 0, 0, kSide, kSide, pixels));
        // The 8 x 8 picture covers 64 x 64 pixels, so a quadrant is 32 wide and the probes at 8
        // and 56 lie well inside. The index is row * 64 + column, with row 0 at the top.
        EXPECT_EQ(pixels[8 * kSide + 8], 0xFFFF0000u);
        EXPECT_EQ(pixels[8 * kSide + 56], 0xFF00FF00u);
        EXPECT_EQ(pixels[56 * kSide + 8], 0xFF0000FFu);
        EXPECT_EQ(pixels[56 * kSide + 56], 0xFFFFFFFFu);
        g->EndFrame();
    }
}

TEST_F(TextureResources, OnlyADynamicTextureKeepsItsPixelsOnceUploaded) {
    // A movie's texture is written every frame: were its pixels dropped at
    // the upload, the next lock would read them back from the device and
    // wait for the draws under way first.
    const struct {
        const char* name;
        int kind;
        bool keeps;
    } cases[] = {{"managed", cDirectXTexture::kManaged, false}, {"dynamic", cDirectXTexture::kDynamic, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cDirectXTexture texture(8, 8, kPixelA8R8G8B8, c.kind);
        ASSERT_FALSE(texture.IsEmpty());
        // Two rounds of writing and uploading. In the first nothing has been uploaded yet, so both
        // kinds still have their copy; in the second only the dynamic one does.
        for (uint8_t value : {uint8_t(0x40), uint8_t(0xC0)}) {
            // Without a copy, the second lock reads the first picture back.
            EXPECT_EQ(texture.GetGfxTexture()->HasCpuCopy(), value == 0x40 || c.keeps);
            const cDirectXTexture::Locked locked = texture.Lock();
            ASSERT_NE(locked.bits, nullptr);
            // Fills whole rows, including bytes the pitch may add after the pixels.
            std::memset(locked.bits, value, static_cast<size_t>(locked.pitch) * locked.height);
            texture.Unlock();
            // Sends the pixels to the device now, so the next round sees the texture as it is
            // after an upload.
            texture.Preload();
        }
        // Either way the last picture is what the texture holds.
        const cImage level = LevelOf(&texture);
        // Must hold before front() and back() are called, which need at least one byte.
        ASSERT_FALSE(level.pixels.empty());
        EXPECT_EQ(level.pixels.front(), 0xC0);
        EXPECT_EQ(level.pixels.back(), 0xC0);
    }
}

// Pictures loaded on the main thread go to the device as they are decoded,
// those of a megabyte and more each into the storage of the one before:
// every texture still holds its own picture once later, smaller and larger,
// loads reused that storage, and the device knows which ones are opaque.
TEST_F(TextureResources, TexturesLoadedOneAfterAnotherKeepTheirOwnPictures) {
    // 520 x 512 x 4 is 1,064,960 bytes, just over a megabyte, and the third picture's 512 x 528 x
    // 4 is 1,081,344. The small one between them has only 120.
    const cImage large = MakePattern(520, 512, true);
    const cImage small = Opaque(MakePattern(6, 5, true));
    const cImage wide = MakePattern(512, 528, false);
    Open({{"large.png", WritePng(large)}, {"small.png", WritePng(small)}, {"wide.png", WritePng(wide)}});
    struct Case {
        const char* name;
        // A reference to a picture above, which outlives the table, so the large images are not
        // copied.
        const cImage& picture;
        bool opaque;
    } cases[] = {{"large", large, false}, {"small", small, true}, {"wide", wide, true}};
    std::vector<cResourcePtr<cResourceTexture>> handles;
    // All pictures are loaded before the first is checked. Checking each right after its load
    // would miss one overwritten by a later load.
    for (const Case& c : cases) {
        handles.emplace_back(c.name);
        ASSERT_TRUE(handles.back());
    }
    for (size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        cDirectXTexture* texture = GetHandleTexture(handles[i]);
        ASSERT_NE(texture, nullptr);
        ASSERT_FALSE(texture->IsEmpty());
        // The driver has the pixels already, and the texture no copy of them.
        EXPECT_FALSE(texture->GetGfxTexture()->HasCpuCopy());
        // Follows the pixels: small.png is made from a pattern with alpha, but each of its alpha
        // bytes was set to 255, so it counts as opaque.
        EXPECT_EQ(texture->GetGfxTexture()->IsOpaque(), cases[i].opaque);
        EXPECT_TRUE(SameBytes(LevelOf(texture), cases[i].picture));
    }
}

TEST_F(TextureResources, CameraScissorIsShiftedByTheLetterbox) {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    // Full screen at 1024 x 768 keeping the aspect fills the square window
    // it stays in: bars of 8 pixels above and below.
    cVideoSettings fullScreen;
    fullScreen.window = false;
    fullScreen.widescreen = true;
    ASSERT_TRUE(g->Reset(fullScreen));
    ASSERT_EQ(g->GetLetterboxX(), 0);
    // A 4:3 picture 64 wide is 48 high, which leaves (64 - 48) / 2 = 8 above and below.
    ASSERT_EQ(g->GetLetterboxY(), 8);
    cGraphicsCamera camera;
    camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    camera.SetCameraMatrix(cMatrix());
    camera.SetScissorRect(true, {10, 20, 30, 40});
    camera.Apply();
    const GfxRect& rect = g->GetDevice()->GetScissorRect();
    EXPECT_EQ(rect.left, 10);
    // The letterbox is added to both vertical edges, 20 + 8 and 40 + 8. The rectangle is only
    // moved, not scaled from 1024 x 768 down to the 64 x 48 picture.
    EXPECT_EQ(rect.top, 28);
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 48);
}

TEST_F(TextureResources, LightsReachTheirDeviceSlots) {
    cGfxDevice* device = cDirectXGraphics::Instance()->GetDevice();
    // The slots checked below follow this order: the lights are both made and applied first to
    // second.
    cDirectXLight first, second;
    second.SetType(2);
    second.SetDiffuse(0.25f, 0.5f, 0.75f, 1.0f);
    first.Apply();
    second.Apply();
    EXPECT_TRUE(device->IsLightEnabled(0));
    EXPECT_TRUE(device->IsLightEnabled(1));
    GfxLight sent;
    ASSERT_EQ(device->GetLight(1, &sent), GFX_OK);
    // Type 2 on the light object is a directional light on the device.
    EXPECT_EQ(sent.type, uint32_t(GFXLIGHT_DIRECTIONAL));
    EXPECT_EQ(sent.diffuse.g, 0.5f);
    first.Disable();
    EXPECT_FALSE(device->IsLightEnabled(0));
    // Turning off the first light leaves the second in slot 1; it does not move down into the free
    // slot.
    EXPECT_TRUE(device->IsLightEnabled(1));
}
