// "text" objects and their text visuals drawn under the scene camera and
// read back: the layout box from the model, alignment, the owner's colour,
// rebuilding only after changes, the appear reveal, and picking.
#include <string>

#include "engine/core/XmlDocument.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/DeviceResource.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameText.h"
#include "engine/text/TextManager.h"
#include "tests/engine/scene/DrawFixture.h"

namespace {

// "box": the 48 x 32 layout box, only its bounds matter.
const char* const kTextModels = R"(
mesh box
quad 0 0 48 32
)";

// A font whose one glyph advances 16 (the "A" block with 5 on each side).
const char* const kWideFont = R"(<resource name="wide" type="font"><texture name="fx_page0"/>
    <symbol char="65" rect="2 2 8 10" left="5" right="5"/></resource>)";

class TextVisualTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Open(kTextModels, kWideFont);
        cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
        text.AddFont(0, "fx");
        text.AddFont(1, "wide");
    }

    // A text object at (8, 8) in the "box" model, in orange.
    cGameText* Text(const std::string& value, const std::string& alignment = "") {
        auto* object = static_cast<cGameText*>(manager->CreateObject("text", "t", camera));
        object->SetModel("m.box");
        object->GetTransform().SetLocalMatrix(MatrixTranslation(8, 8, 0));
        object->GetTransform().SetColour(1.0f, 0.5f, 0.25f, 1.0f);
        object->Properties().SetByName("font_id", "0");
        object->Properties().SetByName("text", value);
        if (!alignment.empty())
            object->Properties().SetByName("alignment", alignment);
        object->ReloadResources();
        return object;
    }

    static constexpr Rgb kOrange{255, 128, 64};
    static constexpr Rgb kBlack{0, 0, 0};
};

} // namespace

TEST_F(TextVisualTest, TextSitsInItsModelsBoxWhereItsAlignmentPutsItInTheOwnersColour) {
    // "AA" is 16 x 8: its glyphs' centres lie 4 and 12 right of where the
    // text starts and 4 up. The box spans x 8..56 and y 8..40.
    struct Case {
        const char* alignment;
        int code;
        int x, y; // the text's lower left corner on the screen
    } cases[] = {
        {"lb", 0, 8, 8},   {"", 0, 8, 8},      {"r", 1, 40, 8},   {"rb", 1, 40, 8},
        {"ct", 6, 24, 32}, {"cc", 14, 24, 20}, {"xt", 4, 8, 32},  {"rc", 13, 40, 20},
    };
    cGameText* text = Text("AA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        text->Properties().SetByName("alignment", c.alignment);
        EXPECT_EQ(text->GetTextVisual().GetAlignment(), c.code);
        Frame();
        EXPECT_TRUE(Near(At(c.x + 4, c.y + 4), kOrange));
        EXPECT_TRUE(Near(At(c.x + 12, c.y + 4), kOrange));
        // The gap between the glyphs, and either side of the text.
        EXPECT_TRUE(Near(At(c.x + 8, c.y + 4), kBlack));
        EXPECT_TRUE(Near(At(c.x - 2, c.y + 4), kBlack));
        EXPECT_TRUE(Near(At(c.x + 18, c.y + 4), kBlack));
        EXPECT_TRUE(Near(At(c.x + 4, c.y + 10), kBlack));
        EXPECT_TRUE(Near(At(c.x + 4, c.y - 2), kBlack));
    }
    // The owner's colour, inherited from a parent too.
    camera->GetTransform().SetColour(0.5f, 1.0f, 1.0f, 1.0f);
    Frame();
    EXPECT_TRUE(Near(At(44, 24), {128, 128, 64}));
}

TEST_F(TextVisualTest, TheMeshIsRebuiltOnlyAfterAChangeOrADeviceReset) {
    cGameText* object = Text("AB");
    cTextVisual& visual = object->GetTextVisual();
    EXPECT_TRUE(visual.IsDirty());
    Frame();
    EXPECT_FALSE(visual.IsDirty());
    const cTextMesh& mesh = *visual.GetTextBlock();
    EXPECT_EQ(mesh.GetGlyphCount(), 2u);

    // Drawing again rebuilds nothing: a mesh emptied by hand stays empty.
    visual.GetTextBlock()->GetBatches().clear();
    Frame();
    EXPECT_TRUE(mesh.GetBatches().empty());
    EXPECT_TRUE(Near(At(12, 12), kBlack));

    // A device reset loses the contents; the next draw builds them again.
    ResetDeviceResources();
    EXPECT_TRUE(visual.GetTextBlock()->GetVertexBuffer().IsContentsLost());
    Frame();
    EXPECT_FALSE(visual.GetTextBlock()->GetVertexBuffer().IsContentsLost());
    EXPECT_EQ(mesh.GetBatches().size(), 1u);
    EXPECT_TRUE(Near(At(12, 12), kOrange));

    // Every setter marks it; the short form cuts at the first break.
    struct Change {
        const char* property;
        const char* value;
        uint32_t glyphs;
    } changes[] = {{"text", "ABC", 3}, {"alignment", "r", 3}, {"text", "A\nB", 2}, {"short_text", "true", 4},
                   {"short_text", "false", 2}};
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.property) + " " + c.value);
        object->Properties().SetByName(c.property, c.value);
        EXPECT_TRUE(visual.IsDirty());
        Frame();
        EXPECT_EQ(mesh.GetGlyphCount(), c.glyphs);
    }

    // The owner's box: the model's bounds grown by half the text's extent each way.
    object->Properties().SetByName("text", "AA");
    object->Properties().SetByName("alignment", "");
    Frame();
    const cBoundBox& box = object->GetTransform().GetLocalBox();
    EXPECT_FLOAT_EQ(box.min.x, -8.0f);
    EXPECT_FLOAT_EQ(box.min.y, -4.0f);
    EXPECT_FLOAT_EQ(box.max.x, 48.0f);
    EXPECT_FLOAT_EQ(box.max.y, 32.0f);
}

TEST_F(TextVisualTest, FontIdsTakeEffectAtTheNextReloadAndWithoutOneNothingIsDrawn) {
    cGameText* object = Text("AA");
    cTextVisual& visual = object->GetTextVisual();
    Frame();
    cResourceFont* fx = ResourceRegistry<cResourceFont>::GetMap().at("fx");
    EXPECT_EQ(visual.GetTextBlock()->GetFont(), fx);

    // The new id rebuilds with the font the mesh has until resources reload.
    object->Properties().SetByName("font_id", "1");
    EXPECT_TRUE(visual.IsDirty());
    Frame();
    EXPECT_EQ(visual.GetTextBlock()->GetFont(), fx);
    object->ReloadResources();
    Frame();
    EXPECT_EQ(visual.GetTextBlock()->GetFont()->GetName(), "wide");
    // The wide font's "A" stands 5 in: the second starts at 8 + 16 + 5.
    EXPECT_TRUE(Near(At(8 + 16 + 5 + 3, 12), kOrange));

    // An id nobody added falls back to font 0 with a log line.
    object->Properties().SetByName("font_id", "42");
    EXPECT_EQ(visual.GetFontId(), 42);
    EXPECT_TRUE(m_log->Contains("Font : 42 , wasn't found"));

    // Without a font id nothing is ever built, also after a reload.
    auto* bare = static_cast<cGameText*>(manager->CreateObject("text", "bare", camera));
    bare->SetModel("m.box");
    bare->Properties().SetByName("text", "AA");
    bare->ReloadResources();
    object->SetVisible(false);
    Frame();
    EXPECT_EQ(bare->GetTextVisual().GetTextBlock()->GetVertexCount(), 0u);
    EXPECT_TRUE(Near(At(12, 12), kBlack));
}

TEST_F(TextVisualTest, TheAppearRevealShowsTheTextFromItsStartStepByStep) {
    cGameText* object = Text("AAAA");
    cTextVisual& visual = object->GetTextVisual();
    object->Properties().SetByName("anim_text", "true");
    object->Properties().SetByName("appear_text", "true");
    Frame();
    // Four glyphs on a font of two pages: 32 vertices, 16 steps of two,
    // each taking two updates of 0.03 s (the timer must fall below 0).
    ASSERT_EQ(visual.GetTextBlock()->GetVertexCount(), 32u);
    EXPECT_TRUE(visual.IsPlaying());
    const int glyphX[4] = {12, 20, 28, 36};
    for (int update = 1; update <= 32; ++update) {
        object->Update(0.03f);
        EXPECT_EQ(visual.IsPlaying(), update < 32) << update;
        if (update == 16) {
            // Half-way: half the vertices revealed, the first two glyphs drawn.
            EXPECT_EQ(visual.GetRevealed(), 16);
            Frame();
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(Near(At(glyphX[i], 12), i < 2 ? kOrange : kBlack)) << i;
        }
    }
    EXPECT_FALSE(visual.GetAppearText());
    Frame();
    for (int x : glyphX)
        EXPECT_TRUE(Near(At(x, 12), kOrange)) << x;

    // "anim_restart" starts it again; without "anim_text" it never advances
    // and the whole text shows.
    object->Properties().SetByName("appear_text", "true");
    object->Properties().SetByName("anim_restart", "1");
    EXPECT_EQ(visual.GetRevealed(), 0);
    EXPECT_TRUE(visual.IsPlaying());
    object->Properties().SetByName("anim_text", "false");
    for (int update = 0; update < 10; ++update)
        object->Update(0.03f);
    EXPECT_EQ(visual.GetRevealed(), 0);
    EXPECT_FALSE(visual.IsPlaying());
    Frame();
    for (int x : glyphX)
        EXPECT_TRUE(Near(At(x, 12), kOrange)) << x;
}

TEST_F(TextVisualTest, TextPropertiesReadLocalisedTextsAndTheSwitches) {
    cXmlDocument texts;
    const std::string xml = R"(<set><group name="menu"><group name="start">
        <phrase name="title" text="AB"/></group></group></set>)";
    cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
    ASSERT_TRUE(texts.Load(in));
    TextManager::Instance()->LoadGroups(texts.GetRoot());

    cGameText* object = Text("");
    cTextVisual& visual = object->GetTextVisual();
    object->Properties().SetByName("text_id", "menu/start\\title");
    EXPECT_EQ(visual.GetText(), u"AB");
    EXPECT_EQ(visual.GetTextKey(), "menu/start\\title");
    object->Properties().SetByName("text_id", "menu\\start\\none");
    EXPECT_EQ(visual.GetText(), u"");

    object->Properties().SetByName("text", "\xC3\xA9"); // UTF-8 e acute, not in the font
    for (const char* value : {"1", "true", "yes"}) {
        object->Properties().SetByName("replaceMissingCharacters", value);
        object->ReloadResources();
        Frame();
        const bool replaced = std::string(value) != "yes";
        EXPECT_EQ(visual.GetTextBlock()->GetGlyphCount(), replaced ? 1u : 0u) << value;
    }
}

// A key that names no text is reported once, when a text that shows it is
// drawn: windows built for content the game lacks are never drawn.
TEST_F(TextVisualTest, AMissingKeyIsReportedWhenItsTextIsDrawn) {
    cGameText* shown = Text("");
    cGameText* hidden = Text("");
    hidden->SetVisible(false);
    for (cGameText* object : {shown, hidden})
        object->Properties().SetByName("text_id", "menu\\start\\gone");
    hidden->Properties().SetByName("text_id", "menu\\start\\never");
    EXPECT_EQ(m_log->Count(TextManager::kMissingLine), 0);
    Frame();
    Frame();
    EXPECT_EQ(m_log->Count(TextManager::kMissingLine), 1);
    EXPECT_TRUE(m_log->Contains(std::string(TextManager::kMissingLine) + "menu\\start\\gone"));
}

TEST_F(TextVisualTest, PickingUsesTheOwnersBox) {
    cGameText* object = Text("AA");
    Frame();
    auto* handle = dynamic_cast<cModelHandle*>(object->GetTransform().GetCollisionShape());
    ASSERT_NE(handle, nullptr);
    cTextVisual& visual = object->GetTextVisual();
    EXPECT_EQ(handle->GetShape(), static_cast<cHitShape*>(&visual));
    EXPECT_EQ(&visual.GetHitBox(), &visual.GetBoundingBox());

    const cRay hit{{20, 20, -10}, {0, 0, 2}};
    const cRay miss{{60, 20, -10}, {0, 0, 2}};
    cVector3 point;
    EXPECT_TRUE(visual.IntersectRay(hit, point));
    // The normalised direction times the distance along the ray.
    EXPECT_FLOAT_EQ(point.z, 5.0f);
    EXPECT_FALSE(visual.IntersectRay(miss, point));
    EXPECT_TRUE(visual.IntersectsSegment(cRay{{20, 20, -10}, {0, 0, 20}}));
    EXPECT_FALSE(visual.IntersectsSegment(cRay{{20, 20, -10}, {0, 0, 5}}));
    // The owner's handle asks the visual.
    EXPECT_TRUE(handle->IntersectsRay(cRay{{20, 20, -10}, {0, 0, 20}}));
    EXPECT_FALSE(handle->IntersectsRay(cRay{{60, 20, -10}, {0, 0, 20}}));
}
