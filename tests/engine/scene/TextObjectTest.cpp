// The object types that show text or blink a model: text objects built from
// a scene file showing their localised texts in their colours (read back
// from a hidden window's device), the system-text manager's frame tracking,
// and the flash's phases.
#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/GameFlash.h"
#include "engine/scene/GameSystemText.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneResource.h"
#include "engine/text/TextManager.h"
#include "tests/engine/scene/DrawFixture.h"

namespace {

// "box": a 48 x 16 layout box.
const char* const kModels = R"(
mesh box
quad 0 0 48 16
)";

// The label's text in two languages: one glyph, then three.
const char* const kTexts = R"(<group><group name="texts">
  <group name="common"><group name="menu"><group name="start"><phrase name="label" text="A"/></group></group></group>
  <group name="de"><group name="menu"><group name="start"><phrase name="label" text="AAA"/></group></group></group>
</group></group>)";

// One row per text type, from the bottom: a red "text", a green
// "system_text" and a "button_text" whose normal colour is blue. Colours
// are written alpha first.
const char* const kLabels = R"(<labels>
  <text name="plain" model="m.box" local="1 0 0 0 1 0 0 0 1 4 0 0" color="1 1 0 0"
        font_id="0" text_id="menu\start\label" alignment="lc"/>
  <system_text name="system" model="m.box" local="1 0 0 0 1 0 0 0 1 4 16 0" color="1 0 1 0"
        font_id="0" text_id="menu\start\label" alignment="lc"/>
  <button_text name="button" model="m.box" local="1 0 0 0 1 0 0 0 1 4 32 0" color_n="ff0000ff"
        font_id="0" text_id="menu\start\label" alignment="lc"/>
</labels>)";

class TextObjectTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/texts");
        test::MakeDirs(m_dir / "data/ui");
        test::WriteFile(m_dir / "data/texts/texts.xml", kTexts);
        test::WriteFile(m_dir / "data/ui/labels.rscene", kLabels);
        Open(kModels);
        cTextRenderer::Instance()->Text().AddFont(0, "fx");
    }

    static void LoadTexts(const std::string& language) {
        cResourcePtr<cXmlResource> texts("texts");
        ASSERT_TRUE(TextManager::Instance()->Load(texts.Get(), language));
    }
    static void ReloadTree(cGameObject* object) {
        object->ReloadResources();
        for (cGameObject* child : object->GetChildren())
            ReloadTree(child);
    }
};

} // namespace

TEST_F(TextObjectTest, TextObjectsShowTheTextOfTheirKeyInTheirColourAndFollowTheLanguage) {
    LoadTexts("en");
    cResourcePtr<cSceneResource> scene("labels");
    ASSERT_TRUE(scene && scene->GetRoot());
    auto* labels = new cGameObject("labels", camera);
    labels->BuildFromNode(scene->GetRoot());
    ASSERT_EQ(labels->GetChildren().size(), 3u);
    ReloadTree(labels);

    struct Row {
        const char* type;
        int y; // the middle of its glyphs
        Rgb colour;
    } rows[] = {{"text", 8, {255, 0, 0}}, {"system_text", 24, {0, 255, 0}}, {"button_text", 40, {0, 0, 255}}};
    // A glyph block is 6 wide and advances 8; the first starts at x 5.
    auto glyphsShown = [&](const Row& row) {
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            shown += Near(At(8 + 8 * i, row.y), row.colour);
        return shown;
    };
    struct Language {
        const char* name;
        int glyphs;
    } languages[] = {{"en", 1}, {"de", 3}};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        LoadTexts(language.name);
        ReloadTree(labels);
        Frame();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.type);
            cGameObject* object = labels->GetChildren()[static_cast<size_t>(&row - rows)];
            EXPECT_STREQ(object->GetTypeName(), row.type);
            EXPECT_EQ(glyphsShown(row), language.glyphs);
            // Between the glyphs the background shows.
            EXPECT_TRUE(Near(At(12, row.y), Rgb{0, 0, 0}));
        }
    }
}

TEST_F(TextObjectTest, TheSystemTextManagerFreesTheTexturesOfTextsNoLongerDrawn) {
    auto* a = static_cast<cGameSystemText*>(manager->CreateObject("system_text", "a", camera));
    auto* b = static_cast<cGameSystemText*>(manager->CreateObject("system_text", "b", camera));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->SetTexture(std::make_unique<cDirectXTexture>());
    cSystemTextManager* texts = cSystemTextManager::Instance();
    using List = std::vector<cGameSystemText*>;

    Frame();
    EXPECT_EQ(texts->Current(), (List{a, b}));
    Frame();
    EXPECT_EQ(texts->Current(), (List{a, b}));
    EXPECT_EQ(texts->Previous(), (List{a, b}));
    // b stops drawing: the frame after the one it missed frees its texture.
    b->SetVisible(false);
    Frame();
    EXPECT_EQ(texts->Current(), (List{a}));
    EXPECT_NE(b->GetTexture(), nullptr);
    Frame();
    EXPECT_EQ(b->GetTexture(), nullptr);
    EXPECT_EQ(texts->Current(), (List{a}));

    // Destroyed, a text is in neither list.
    b->SetVisible(true);
    Frame();
    ASSERT_EQ(texts->Previous(), (List{a}));
    ASSERT_EQ(texts->Current(), (List{a, b}));
    delete a;
    EXPECT_EQ(texts->Previous(), List{});
    EXPECT_EQ(texts->Current(), (List{b}));
    delete b;
    EXPECT_EQ(texts->Current(), List{});
    // A system text destroyed before any was drawn makes no manager.
    SingletoneBase::DestroyAll();
    SetUp();
    delete manager->CreateObject("system_text", "c", camera);
    EXPECT_FALSE(cSystemTextManager::IsCreated());
}

TEST_F(TextObjectTest, AFlashHidesForARandomWhileThenShowsForItsVisibleTime) {
    auto* flash = static_cast<cGameFlash*>(manager->CreateObject("flash", "f", camera));
    ASSERT_NE(flash, nullptr);
    cPropertyStore& p = flash->Properties();
    EXPECT_EQ(p.GetString("visible_time"), "0.300000");
    EXPECT_EQ(p.GetString("manual"), "false");
    auto alpha = [&] { return flash->GetTransform().GetColour()[3]; };

    // The hidden phase is min + r / 32767 x (max - min) with r the game's
    // own generator's next value.
    SeedRand(7);
    const int r = Rand();
    SeedRand(7);
    flash->Update(0.01f);
    EXPECT_FALSE(flash->IsShown());
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_FLOAT_EQ(flash->GetTimer(), 5.0f + static_cast<float>(r / 32767.0) * 5.0f);
    SeedRand(1);

    // Equal bounds, or a maximum below the minimum: exactly the minimum.
    for (const char* max : {"4", "3"}) {
        SCOPED_TRACE(max);
        p.SetByName("random_min", "4");
        p.SetByName("random_max", max);
        p.SetByName("visible_time", "0.5");
        flash->ShowModel();
        flash->Update(0.5f);
        EXPECT_TRUE(flash->IsShown());
        flash->Update(0.01f);
        EXPECT_FALSE(flash->IsShown());
        flash->Update(3.98f);
        EXPECT_FALSE(flash->IsShown());
        flash->Update(0.02f);
        EXPECT_TRUE(flash->IsShown());
        EXPECT_EQ(alpha(), 1.0f);
    }

    // Manual: shown for visible_time when asked, then hidden for good.
    p.SetByName("manual", "true");
    EXPECT_EQ(p.GetString("manual"), "true");
    p.SetByName("show_model", "");
    EXPECT_TRUE(flash->IsShown());
    flash->Update(0.49f);
    EXPECT_TRUE(flash->IsShown());
    flash->Update(0.02f);
    EXPECT_FALSE(flash->IsShown());
    for (int i = 0; i < 5; ++i)
        flash->Update(10.0f);
    EXPECT_FALSE(flash->IsShown());
    delete flash;
}

TEST_F(TextObjectTest, TheButtonTextAndPlainTypesAreMadeAtTheirFixedIndices) {
    const struct {
        int index;
        const char* key;
    } types[] = {{1, "geometry"},     {5, "button"},       {6, "api_button"},      {7, "anim_button"},
                 {8, "text"},         {9, "flash"},        {16, "button_text"},    {21, "clear_z"},
                 {23, "system_text"}, {30, "target_object"}, {31, "dynamic_target_object"}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.key);
        EXPECT_EQ(manager->GetTypeIndex(t.key), t.index);
        cGameObject* object = manager->CreateObject(t.index, "o", camera);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetTypeName(), t.key);
        EXPECT_EQ(object->GetParent(), camera);
        delete object;
    }
}
