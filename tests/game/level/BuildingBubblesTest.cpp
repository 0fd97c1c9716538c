// The bubbles of hotels and income buildings on the level stub, made by the
// game's popup factory from the sample game's own bubble scenes: what they
// show while the player points at a building, how they follow guests,
// upgrades and breakdowns, where they go, and that they go with their
// building.
#include <memory>
#include <string>

#include <cstdlib>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameText.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/core/StringUtils.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/HintWindow.h"
#include "game/ui/InfoBubbles.h"
#include "game/ui/PopupFactory.h"
#include "tests/game/level/support/SceneReadBack.h"
#include "tests/game/level/EarningFixture.h"
#include "tests/support/FontFixture.h"

namespace {

// The meshes the bubble scenes name, as plain quads of the right sizes.
const char* const kBubbleModels[][2] = {
    {"dialogs", R"(
mesh bubble xyz,tex1
part house_tile
quad 0 0 240 64 0 uv 0 0 1 1

mesh bubble_border xyz,tex1
part house_tile
quad -2 -2 242 66 0 uv 0 0 1 1
)"},
    {"panel", R"(
mesh popup_box
quad 0 0 160 40

mesh number_box
quad 0 0 110 30

mesh icon xyz,tex1
part house_tile
quad 0 0 20 20 0 uv 0 0 1 1
)"},
    {"map", R"(
mesh coin xyz,tex1
part house_tile
quad 0 0 20 20 0 uv 0 0 1 1
)"},
};

// A frame is 1/60 s; the building's hint waits a second.
constexpr int kHintFrames = 70;

class BuildingBubbles : public EarningFixture {
protected:
    void WriteMoreContent() override {
        EarningFixture::WriteMoreContent();
        for (const auto& [file, text] : kBubbleModels) {
            gscenefix::cGSceneBuilder builder;
            std::string error;
            ASSERT_TRUE(gscenefix::BuildFromText(text, builder, &error)) << error;
            ASSERT_TRUE(builder.WriteFile(m_dir / ("data/models/" + std::string(file) + ".gscene"), &error)) << error;
        }
        test::WriteFixtureFont(m_dir / "data");
        // The game's own bubbles, as the sample game ships them.
        for (const char* scene : {"hotel_popup_1", "income_popup_1"})
            WriteFile(std::string("data/") + scene + ".rscene",
                      test::ReadFile(test::SourceDir() + "/data/ui/" + scene + ".rscene"));
    }
    void SetUp() override {
        EarningFixture::SetUp();
        if (HasFatalFailure())
            return;
        cGameSide::Get().popups = &factory;
        side.panel.frozen = false;
        for (int font : {0, 1}) // the bubbles' name and numbers
            cTextRenderer::Instance()->Text().AddFont(font, "fx");
        const std::string xml = R"(<set><group name="default"><group name="default">
            <phrase name="hotel_button_0" text="Lodge"/><phrase name="income_button_0" text="Ski school"/>
            </group></group></set>)";
        cXmlDocument texts;
        cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
        ASSERT_TRUE(texts.Load(in));
        TextManager::Instance()->LoadGroups(texts.GetRoot());
    }

    static cHintWindow* BubbleOf(cBuilding* building, const char* scene) {
        return dynamic_cast<cHintWindow*>(building->FindChild(scene));
    }
    // The building's own hints (its first manager is the repair sign's).
    static cHintManager* HintsOf(cBuilding* building) {
        return dynamic_cast<cHintManager*>(building->FindChild("hints"));
    }
    static std::string TextOf(cHintWindow* bubble, const std::string& path) {
        auto* text = dynamic_cast<cGameText*>(bubble->FindByPath("back/" + path));
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    static bool Shows(cHintWindow* bubble, const std::string& path) {
        cGameObject* object = bubble->FindByPath("back/" + path);
        return object && object->IsVisible();
    }
    // Which of "upgrade_3", "upgrade_2", "upgrade_1" show: the stars of the level.
    static int Stars(cHintWindow* bubble) {
        return Shows(bubble, "upgrade_3") + Shows(bubble, "upgrade_2") + Shows(bubble, "upgrade_1");
    }
    // The pointer rests on the building's centre for past the hint's delay.
    void RestOn(cBuilding* building) {
        const cMatrix& world = building->GetTransform().GetWorldMatrix();
        PointAt(world.m41, world.m42);
        Frames(kHintFrames);
    }
    void PointAway() {
        PointAt(-500.0f, -500.0f);
        Frames(2);
    }

    cActionPopupFactory factory;
};

TEST_F(BuildingBubbles, PointingAtAHotelShowsItsNameIncomeAndGuests) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 2); // 4 places, 5 a guest at level 0
    ASSERT_NE(hotel, nullptr);
    cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->IsVisible());
    Frames(kHintFrames);
    EXPECT_FALSE(bubble->IsVisible()) << "the pointer is elsewhere";

    RestOn(hotel);
    EXPECT_TRUE(hotel->IsHovered());
    ASSERT_TRUE(bubble->IsVisible());
    EXPECT_EQ(HintsOf(hotel)->GetShownWindow(), bubble);
    EXPECT_EQ(TextOf(bubble, "name"), "Lodge");
    EXPECT_EQ(TextOf(bubble, "cur_income"), "10");
    EXPECT_EQ(TextOf(bubble, "tourist"), "2 / 4");
    EXPECT_EQ(Stars(bubble), 0);

    // A guest moves in while the bubble is up: it shows him at once.
    hotel->InsertTourist();
    EXPECT_EQ(TextOf(bubble, "cur_income"), "15");
    EXPECT_EQ(TextOf(bubble, "tourist"), "3 / 4");

    PointAway();
    EXPECT_FALSE(bubble->IsVisible()) << "the pointer left the hotel";
}

TEST_F(BuildingBubbles, TheBubblesTextsAreDrawn) {
    // Built in play, long after the forms took their fonts.
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 2);
    RestOn(hotel);
    ASSERT_TRUE(BubbleOf(hotel, "hotel_popup_1")->IsVisible());
    const std::vector<uint32_t> pixels = test::DrawAndReadBack(kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // The block glyphs in the texts' colour (1 0.2 0.12 0.05 in the scene).
    const int want[3] = {51, 31, 13};
    int inked = 0;
    for (uint32_t argb : pixels) {
        const int got[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                            static_cast<int>(argb & 0xFF)};
        inked += std::abs(got[0] - want[0]) <= 4 && std::abs(got[1] - want[1]) <= 4 && std::abs(got[2] - want[2]) <= 4;
    }
    // "Lodge" alone is five blocks of 6 x 8.
    EXPECT_GE(inked, 5 * 6 * 8);
}

TEST_F(BuildingBubbles, AnUpgradedHotelShowsItsStarsAndTheIncomeOfItsLevel) {
    side.shell.researchLevels["hotel_button_0"] = 3;
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 3);
    cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(hotel->StartUpgrade());
    RestOn(hotel);
    EXPECT_FALSE(bubble->IsVisible()) << "no bubble while the upgrade runs";
    ASSERT_GT(FramesUntil([&] { return !hotel->IsUpgrading(); }, 60 * 30), 0);
    RestOn(hotel);
    ASSERT_TRUE(bubble->IsVisible());
    EXPECT_EQ(Stars(bubble), 1);
    EXPECT_TRUE(Shows(bubble, "upgrade_3"));
    EXPECT_EQ(TextOf(bubble, "cur_income"), "30"); // 10 a guest at level 1

    // Levels set by the level's settings or its script.
    const struct {
        int level, stars;
        const char* income;
    } cases[] = {{2, 2, "45"}, {3, 3, "60"}, {0, 0, "15"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        hotel->SetLevel(c.level);
        PointAway();
        RestOn(hotel);
        EXPECT_EQ(Stars(bubble), c.stars);
        EXPECT_EQ(TextOf(bubble, "cur_income"), c.income);
    }
}

TEST_F(BuildingBubbles, AHotelThatEarnsNothingShowsWhatItWouldEarnFull) {
    const struct {
        const char* what;
        int guests;
        bool broken;
        const char* income;
        const char* tourists;
    } cases[] = {
        {"empty", 0, false, "0/20", "0 / 4"}, // 5 a guest, 4 places
        {"broken", 3, true, "0/20", "3 / 4"},
        {"full", 4, false, "20", "4 / 4"},
    };
    int column = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cHotelBuilding* hotel = Hotel("hotel_button_0", column, c.guests);
        column += 3;
        cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
        ASSERT_NE(bubble, nullptr);
        if (c.broken)
            hotel->Break();
        RestOn(hotel);
        ASSERT_TRUE(bubble->IsVisible());
        EXPECT_EQ(TextOf(bubble, "cur_income"), c.income);
        EXPECT_EQ(TextOf(bubble, "tourist"), c.tourists);
        PointAway();
    }
}

TEST_F(BuildingBubbles, ABreakdownUnderThePointerShowsAtOnce) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 2);
    cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
    RestOn(hotel);
    ASSERT_TRUE(bubble->IsVisible());
    EXPECT_EQ(TextOf(bubble, "cur_income"), "10");
    hotel->Break();
    EXPECT_EQ(TextOf(bubble, "cur_income"), "0/20");
}

TEST_F(BuildingBubbles, ABuildingUnderConstructionShowsNoBubbleUntilItStands) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2);
    cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
    hotel->StartConstruction();
    RestOn(hotel);
    EXPECT_FALSE(bubble->IsVisible());
    ASSERT_GT(FramesUntil([&] { return hotel->GetState() == cBuilding::kWorking; }, 60 * 30), 0);
    PointAway();
    RestOn(hotel);
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_EQ(TextOf(bubble, "tourist"), "0 / 4");
}

TEST_F(BuildingBubbles, AnIncomeBuildingShowsWhatItEarnsFromTheGuestsInRange) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 3);
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0); // 20 a guest in range
    ASSERT_NE(school, nullptr);
    cHintWindow* bubble = BubbleOf(school, "income_popup_1");
    ASSERT_NE(bubble, nullptr);
    RestOn(school);
    ASSERT_TRUE(bubble->IsVisible());
    EXPECT_EQ(TextOf(bubble, "name"), "Ski school");
    EXPECT_EQ(TextOf(bubble, "m"), "60");
    EXPECT_TRUE(Shows(bubble, "m/plus"));
    EXPECT_EQ(Stars(bubble), 0);

    // While it is up: another guest in range, then a breakdown, a repair-free
    // loss of the guests and the building changing hands.
    const struct {
        const char* what;
        void (*change)(cHotelBuilding*, cIncomeBuilding*);
        const char* shows;
        bool plus;
    } cases[] = {
        {"a guest arrives", [](cHotelBuilding* h, cIncomeBuilding*) { h->InsertTourist(); }, "80", true},
        {"broken", [](cHotelBuilding*, cIncomeBuilding* s) { s->Break(); }, "0/80", false},
        {"guests gone", [](cHotelBuilding* h, cIncomeBuilding*) { h->SetGuests(0); }, "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(hotel, school);
        Frames(2);
        ASSERT_TRUE(bubble->IsVisible());
        EXPECT_EQ(TextOf(bubble, "m"), c.shows);
        EXPECT_EQ(Shows(bubble, "m/plus"), c.plus);
    }
}

TEST_F(BuildingBubbles, TheBubbleHangsInFrontAboveThePanelAsTheBuildingsHoverHint) {
    side.panel.areaTop = 30.0f;
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 1);
    cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->GetTransform().GetLocalMatrix().m43, -1200.0f);
    EXPECT_EQ(bubble->GetPlacement(), 1);
    EXPECT_EQ(bubble->GetBounds().min.y, 30.0f);
    EXPECT_EQ(bubble->GetBounds().max.x, static_cast<float>(kWidth)) << "the other bounds stay the screen's";
    EXPECT_FALSE(bubble->IsEnabled()) << "pointing at the bubble is not pointing at the building";
    const cHintEntry* entry = nullptr;
    for (const cHintEntry& e : HintsOf(hotel)->GetEntries())
        if (e.target == hotel)
            entry = &e;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->window, bubble);

    RestOn(hotel);
    ASSERT_TRUE(bubble->IsVisible());
    const cMatrix& world = bubble->GetTransform().GetWorldMatrix();
    EXPECT_GE(world.m42 + bubble->GetBox().min.y, 30.0f) << "the bubble's lower edge keeps off the panel";
    EXPECT_FLOAT_EQ(world.m43, hotel->GetTransform().GetWorldMatrix().m43 - 1200.0f);
}

// A building under the top bar: its bubble, which would go above it up to
// the screen's edge, stays below the bar (it covered the clock).
TEST_F(BuildingBubbles, TheBubbleOfABuildingUnderTheTopBarStaysBelowTheBar) {
    const float ceiling = static_cast<float>(kHeight) - 10.0f;
    side.panel.areaCeiling = ceiling;
    cHotelBuilding* high = Hotel("hotel_button_0", 6, 1);
    cHintWindow* bubble = BubbleOf(high, "hotel_popup_1");
    ASSERT_NE(bubble, nullptr);
    RestOn(high);
    ASSERT_TRUE(bubble->IsVisible());
    const cMatrix& world = bubble->GetTransform().GetWorldMatrix();
    EXPECT_LE(world.m42 + bubble->GetBox().max.y, ceiling + 0.01f) << "the bubble's upper edge keeps off the top bar";
}

TEST_F(BuildingBubbles, ABubbleGoesWithItsBuildingEvenWhileShown) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 2);
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0);
    RestOn(hotel);
    cHintWindow* bubble = BubbleOf(hotel, "hotel_popup_1");
    ASSERT_TRUE(bubble->IsVisible());
    const int32_t handles[] = {ObjectHandles::Get(bubble), ObjectHandles::Get(BubbleOf(school, "income_popup_1"))};
    hotel->MarkForDeletion();
    school->MarkForDeletion();
    Frames(2);
    for (int32_t handle : handles)
        EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    // A hotel whose bubble went first keeps working without it.
    cHotelBuilding* other = Hotel("hotel_button_0", 6, 1);
    cHintWindow* otherBubble = BubbleOf(other, "hotel_popup_1");
    ASSERT_NE(otherBubble, nullptr);
    otherBubble->MarkForDeletion();
    Frames(1);
    other->InsertTourist();
    other->RefreshPanel();
    RestOn(other);
    EXPECT_EQ(other->GetGuests(), 2);
}

} // namespace
