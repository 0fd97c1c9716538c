// The popups of the game panel's build buttons (needs, marks and the info
// object the newest popup owns) and the bubbles of hotels and income
// buildings, on the panel fixture's small interface.
#include <cstring>

#include "engine/core/XmlDocument.h"
#include "framework/dialogs/HintManager.h"
#include "game/ui/BuildButtonPopups.h"
#include "game/ui/InfoBubbles.h"
#include "tests/game/ui/PanelFixture.h"

namespace {

// The build buttons of page 0 (hotel_button_2 names no kind) and 1.
constexpr float kPopupButtonY = 24.0f;
// Each point lies 10 units right of the x at which the scene places the button, at a pitch of 24:
// the button at 2 is pointed at 12, hotel_button_2 at 50 is pointed at 60.
float PopupButtonX(int i) { return 12.0f + 24.0f * static_cast<float>(i); }

// Needs and yields the popups show; hotel_button_2 is in no catalogue.
const char* const kKinds = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" materials="4" worker="2" max_people="4" income_0="300"/>
  <building name="hotel_button_1" size="2, 2" pad_type="land" materials="10" worker="5"/>
  <building name="raiting_button_0" size="1, 1" pad_type="land" materials="2" worker="1"/>
  <building name="income_button_0" size="1, 1" pad_type="land" income="80" materials="2" worker="1"/>
</building_config>)";

// Every text sits at 0, 0, one over the other. The tests read strings, fonts and visibility by
// path, so the layout does not matter, but the names must match those the tests look up.
std::string Texts(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* name : names)
        out += ui_test::Text(name, 0, 0);
    return out;
}

// Bubble scenes: the children the popups fill, under "back".
std::string PopupScene(const std::string& root, const std::string& children) {
    // The "back" level is part of the contract: PopupText and PopupShows put "/back/" into each
    // path they build.
    return "<" + root + "><object name=\"back\">" + children + "</object></" + root + ">";
}

// Each test fills the profile or the phrases as it needs and then calls ShowPanel itself, since
// SetUp stops short of showing anything. Build button popups are looked up under hint_manager by
// the button's name, bubbles under the building object they belong to.
class PopupsTest : public PanelFixture {
protected:
    void SetUp() override {
        // The popups' scenes are there before the game folder is opened.
        test::MakeDirs(m_dir / "data");
        // The marks stand in reverse order because the stars fill from upgrade_3 down, as the
        // hotel bubble test checks.
        const std::string stars = "<object name=\"upgrade_3\"/><object name=\"upgrade_2\"/><object name=\"upgrade_1\"/>";
        test::WriteFile(m_dir / "data/button_popup.rscene",
                        PopupScene("button_popup", Texts({"name", "m", "w"}) +
                                                       "<object name=\"no_material\"/><object name=\"no_worker\"/>"));
        test::WriteFile(m_dir / "data/hotel_popup_1.rscene",
                        PopupScene("hotel_popup_1", Texts({"name", "cur_income", "tourist"}) + stars));
        // "plus" is a child of the text "m", not a neighbour, so its path is back/m/plus.
        test::WriteFile(m_dir / "data/income_popup_1.rscene",
                        PopupScene("income_popup_1", Texts({"name"}) + "<text name=\"m\" model=\"m.line\" font_id=\"0\">"
                                                                       "<object name=\"plus\"/></text>" + stars));
        // A fatal assertion inside the base SetUp only leaves that function, so the check after it
        // is what keeps this one from going on with a half-built fixture.
        PanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The needs are drawn in font 29 when the player can meet them and in 31 when not; both
        // numbers must be registered before a popup is shown.
        for (int font : {29, 31})
            cTextRenderer::Instance()->Text().AddFont(font, "fx");
        cXmlDocument kinds;
        cMemoryStream in(kKinds, static_cast<uint32_t>(std::strlen(kKinds)));
        ASSERT_TRUE(kinds.Load(in));
        // The catalogue goes in before the kinds are offered further down. hotel_button_2 is in
        // neither list, which one test relies on to get a button without a kind.
        cBuildingManager::Instance()->LoadConfig(kinds.GetRoot());
        SetTexts(R"(<phrase name="hotel_button_0" text="LODGE"/><phrase name="hotel_button_1" text="BOAT"/>
                    <phrase name="raiting_button_0" text="BENCH"/><phrase name="income_button_0" text="SKI"/>)");
        for (const char* kind : {"hotel_button_0", "hotel_button_1", "raiting_button_0", "income_button_0"})
            cBuildingManager::Instance()->MakeAvailable(kind);
    }

    // Works on the shared scene's text instead of a scene of its own, so a change to the wording
    // of InterfaceScene can break the searches below; Replace then reports the piece it did not
    // find.
    std::string InterfaceText() const override {
        std::string scene = ui_test::InterfaceScene();
        // The shared scene has build_info as an empty element. It is opened up here to hold the
        // three texts, and hotel_button_2 is put in right after it, on the same page.
        Replace(scene, "<object name=\"build_info\" ignore=\"true\"/>",
                "<object name=\"build_info\" ignore=\"true\">" + Texts({"name", "income", "tourist"}) + "</object>" +
                    ui_test::BuildButton("hotel_button_2", 50));
        // The search text stops before the end of the tag, so whatever attributes bag_big_icon has
        // stay as they are and rating_info is slipped in ahead of it.
        Replace(scene, "<object name=\"bag_big_icon\"",
                "<object name=\"rating_info\" ignore=\"true\">" + Texts({"name", "bag"}) +
                    "</object><object name=\"bag_big_icon\"");
        // Matching the closing tag together with the button pins the place to the end of the page
        // that holds income_button_0, so income_info lands inside that page.
        Replace(scene, ui_test::BuildButton("income_button_0", 2) + "</building_page>",
                ui_test::BuildButton("income_button_0", 2) + "<object name=\"income_info\" ignore=\"true\">" +
                    Texts({"name", "income"}) + "</object></building_page>");
        return scene;
    }
    // Changes the first match only. It returns void because ASSERT macros need that; on a miss it
    // leaves the text as it was, and the caller still goes on to its next replacement.
    static void Replace(std::string& text, const std::string& what, const std::string& with) {
        const size_t at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        text.replace(at, what.size(), with);
    }

    // Rests the pointer on the build button of the current page.
    cHintWindow* HoverButton(int i) {
        PointAt(PopupButtonX(i), kPopupButtonY);
        Steps(12); // past the panel's hint delay
        // Null when no popup came up, so the tests assert on the result before they read any text.
        return HintManager()->GetShownWindow();
    }
    cHintManager* HintManager() const { return dynamic_cast<cHintManager*>(Obj("hint_manager")); }
    std::string PopupText(const std::string& kind, const std::string& path) const {
        return TextOf("hint_manager/" + kind + "/back/" + path);
    }
    // A missing object counts as not shown, the same as a hidden one.
    bool PopupShows(const std::string& kind, const std::string& path) const {
        cGameObject* object = Obj("hint_manager/" + kind + "/back/" + path);
        return object && object->IsVisible();
    }
};

// hotel_button_1 needs 10 materials and 5 workers. Having exactly the need is enough: 10 against
// 10 is fine, 9 against 10 is short. Each need is judged by itself, so one mark can show without
// the other.
TEST_F(PopupsTest, AButtonPopupShowsTheNeedsInTheWarningFontWhenShort) {
    ShowPanel();
    const struct {
        const char* what;
        int materials, workers, busy;
        bool noMaterial, noWorker;
    } cases[] = {
        {"enough of both", 10, 5, 0, false, false},
        {"one material short", 9, 5, 0, true, false},
        {"one worker short", 10, 4, 0, false, true},
        // Busy workers still count: the need is against every worker.
        {"every worker busy", 10, 5, 5, false, false},
        {"short of both", 0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile->m_materials = c.materials;
        profile->m_workers = c.workers;
        profile->m_busyWorkers = c.busy;
        // The button is at the same spot in each case, so the pointer has to leave it first;
        // otherwise the next hover would find the popup of the case before, filled from the old
        // profile.
        PointAt(150, 150); // off every button: the last popup fades
        Steps(2);
        ASSERT_NE(HoverButton(1), nullptr);
        EXPECT_EQ(HintManager()->GetShownWindow()->GetName(), "hotel_button_1");
        EXPECT_EQ(PopupText("hotel_button_1", "name"), "BOAT");
        EXPECT_EQ(PopupText("hotel_button_1", "m"), "10");
        EXPECT_EQ(PopupText("hotel_button_1", "w"), "5");
        EXPECT_EQ(PopupShows("hotel_button_1", "no_material"), c.noMaterial);
        EXPECT_EQ(PopupShows("hotel_button_1", "no_worker"), c.noWorker);
        // The font and the mark follow the same condition and are checked together, so one cannot
        // change without the other.
        EXPECT_EQ(FontOf("hint_manager/hotel_button_1/back/m"), c.noMaterial ? 31 : 29);
        EXPECT_EQ(FontOf("hint_manager/hotel_button_1/back/w"), c.noWorker ? 31 : 29);
    }
}

// The popups of a page share one info object, and s_shown names the popup that owns it. A popup
// that fades may hide the object only while it is still the owner.
TEST_F(PopupsTest, TheInfoObjectFollowsTheNewestPopup) {
    ShowPanel();
    cGameObject* info = Obj("page_0/build_info");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsVisible());
    ASSERT_NE(HoverButton(0), nullptr);
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(TextOf("page_0/build_info/name"), "LODGE");
    EXPECT_EQ(TextOf("page_0/build_info/income"), "1200"); // 300 a guest, 4 guests
    EXPECT_EQ(TextOf("page_0/build_info/tourist"), "4");
    auto* first = dynamic_cast<cHintWindow*>(Obj("hint_manager/hotel_button_0"));
    ASSERT_NE(first, nullptr);
    // The second popup comes up before the first has gone.
    auto* second = dynamic_cast<cHintWindow*>(Obj("hint_manager/hotel_button_1"));
    ASSERT_NE(second, nullptr);
    // Shown directly, without the pointer and its delay, so that both popups are up at once and
    // the older one can be faded after the newer has taken the info object over.
    second->ShowNextTo(Obj("page_0/hotel_button_1"));
    first->FadeOut();
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(TextOf("page_0/build_info/name"), "BOAT");
    EXPECT_EQ(cHotelButtonPopup::s_shown, second);
    second->FadeOut();
    EXPECT_FALSE(info->IsVisible());
    EXPECT_EQ(cHotelButtonPopup::s_shown, nullptr);
}

TEST_F(PopupsTest, EachKindOfButtonFillsItsOwnInfoObject) {
    ShowPanel();
    const struct {
        int page;
        const char* button;
        const char* info;
        const char* child;
        const char* shows;
    } cases[] = {
        // A rating kind without "people" brings one tourist.
        {1, "raiting_button_0", "page_1/rating_info", "bag", "1"},
        {2, "income_button_0", "page_2/income_info", "income", "80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Both buttons lie at the same point on their pages, so after the page change the pointer
        // is moved away and back to start a new hover.
        panel->SelectPage(c.page, true);
        PointAt(150, 150);
        Steps(2);
        ASSERT_NE(HoverButton(0), nullptr);
        EXPECT_TRUE(Obj(c.info)->IsVisible());
        EXPECT_EQ(TextOf(std::string(c.info) + "/" + c.child), c.shows);
    }
    // Read after the loop, when page 2 is already selected: an info object keeps its texts after
    // its popup has gone.
    EXPECT_EQ(TextOf("page_1/rating_info/name"), "BENCH");
    EXPECT_EQ(TextOf("page_2/income_info/name"), "SKI");
}

// With no materials and no workers in the profile, a need of 0 is still met, as 0 is not less than
// 0, so neither mark may show.
TEST_F(PopupsTest, AButtonOfNoKindShowsItsNameOnlyWithNoNeeds) {
    profile->m_materials = 0;
    profile->m_workers = 0;
    SetTexts(R"(<phrase name="hotel_button_2" text="NEW"/>)");
    ShowPanel();
    // The level offers no such kind, so its button stays hidden; the popup is asked all the same.
    EXPECT_FALSE(Obj("page_0/hotel_button_2")->IsVisible());
    auto* popup = dynamic_cast<cUpgradeInfoWindow*>(Obj("hint_manager/hotel_button_2"));
    ASSERT_NE(popup, nullptr);
    popup->ShowNextTo(Obj("page_0/hotel_button_2"));
    EXPECT_EQ(popup->GetName(), "hotel_button_2");
    EXPECT_EQ(popup->GetMaterialNeed(), 0);
    EXPECT_EQ(popup->GetWorkerNeed(), 0);
    EXPECT_EQ(PopupText("hotel_button_2", "m"), "0");
    EXPECT_EQ(PopupText("hotel_button_2", "w"), "0");
    EXPECT_FALSE(PopupShows("hotel_button_2", "no_material"));
    EXPECT_FALSE(PopupShows("hotel_button_2", "no_worker"));
    // The name's key is the button's; no yield is made up.
    EXPECT_EQ(PopupText("hotel_button_2", "name"), "NEW");
    EXPECT_EQ(TextOf("page_0/build_info/name"), "NEW");
    EXPECT_EQ(TextOf("page_0/build_info/income"), "");
    EXPECT_EQ(TextOf("page_0/build_info/tourist"), "");
}

// What a hotel or an income building tells its bubble.
struct sFacts : iBubbleFacts {
    // The tests change these fields between two refreshes and expect the bubble to follow, so the
    // bubble has to read them through the pointer it was given. The facts must therefore outlive
    // the bubble's handle.
    int level = 0, income = 0, infoIncome = 0, guests = 0, capacity = 0;
    int table[4] = {0, 0, 0, 0};
    float bonus = 0.0f;
    int GetUpgradeLevel() const override { return level; }
    int GetCurrentIncome() const override { return income; }
    int GetInfoIncome() const override { return infoIncome; }
    // Any level but 0..3 reads past the table.
    int GetIncomeAt(int l) const override { return l >= 0 && l < 4 ? table[l] : -1000000; }
    float GetIncomeBonus() const override { return bonus; }
    int GetGuests() const override { return guests; }
    int GetCapacity() const override { return capacity; }
};

// A hotel that earns shows its income alone. One that earns nothing shows "0/" and the full
// income: the table's value for its level, times the capacity, times one plus the bonus. So 300 *
// 4 gives 1200, and a bonus of 0.5 makes it 1800. When the full income is 0 too, a plain "0" is
// left.
TEST_F(PopupsTest, AHotelBubbleShowsWhatItEarnsAndWhatItCould) {
    SetTexts(R"(<phrase name="hotel_7" text="H7"/>)");
    ShowPanel();
    const struct {
        const char* what;
        int level, income, capacity;
        float bonus;
        const char* shows;
        int stars;
    } cases[] = {
        {"an empty hotel", 0, 0, 4, 0.0f, "0/1200", 0},
        {"one that earns", 1, 75, 4, 0.0f, "75", 1},
        {"full income of 0", 2, 0, 0, 0.0f, "0", 2},
        {"with a bonus", 0, 0, 4, 0.5f, "0/1800", 0},
        {"top level", 3, 0, 2, 0.0f, "0/1000", 3},
        // A script may set any level: the table is read within 0..3.
        {"level beyond the top", 9, 0, 2, 0.0f, "0/1000", 3},
        {"negative level", -4, 0, 4, 0.0f, "0/1200", 0},
    };
    sFacts facts;
    facts.table[0] = 300;
    facts.table[1] = 350;
    facts.table[2] = 400;
    facts.table[3] = 500;
    // The object's name serves twice: it is the phrase key that gives "H7" and the first part of
    // each path below.
    auto* building = new cGameObject("hotel_7", panel);
    auto handle = MakeHotelInfoBubble(building, &facts);
    auto* bubble = dynamic_cast<cHotelInfoBubble*>(handle->GetWindow());
    ASSERT_NE(bubble, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        facts.level = c.level;
        facts.income = c.income;
        facts.capacity = c.capacity;
        facts.bonus = c.bonus;
        facts.guests = 1;
        // Showing the bubble again refreshes its texts and stars from the facts just set.
        bubble->ShowNextTo(building);
        EXPECT_EQ(TextOf("hotel_7/hotel_popup_1/back/cur_income"), c.shows);
        // The guests stay at 1 even where the capacity is 0, and the text is expected to print
        // both as they are, "1 / 0".
        EXPECT_EQ(TextOf("hotel_7/hotel_popup_1/back/tourist"), "1 / " + std::to_string(c.capacity));
        // With one star 4 - s must be at most 1, so only upgrade_3 shows; with two, upgrade_2
        // joins it. Level 9 counts as 3 stars and level -4 as none.
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(bubble->FindByPath("back/upgrade_" + std::to_string(s))->IsVisible(), c.stars >= 4 - s) << s;
    }
    EXPECT_EQ(TextOf("hotel_7/hotel_popup_1/back/name"), "H7");
    // Dropping the handle takes the bubble away with the next update.
    handle.reset();
    Steps(1);
    EXPECT_EQ(Obj("hotel_7/hotel_popup_1"), nullptr);
}

// The second number comes from GetInfoIncome, not from the level table. The "plus" is hidden only
// in the "0/90" form and stays for a plain number, even for "0".
TEST_F(PopupsTest, AnIncomeBubbleShowsWhatTheBuildingEarnsOrWouldEarn) {
    ShowPanel();
    const struct {
        const char* what;
        int income, infoIncome;
        const char* shows;
        bool plus;
    } cases[] = {
        {"earning", 30, 90, "30", true},
        {"idle, would earn", 0, 90, "0/90", false},
        {"nothing at all", 0, 0, "0", true},
    };
    // Declared before the handle, so the handle is destroyed first and the bubble does not outlast
    // the facts it reads.
    sFacts facts;
    auto* building = new cGameObject("ski_2", panel);
    auto handle = MakeIncomeInfoBubble(building, &facts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        facts.income = c.income;
        facts.infoIncome = c.infoIncome;
        // Refreshes the texts through the handle without showing the bubble, so neither the
        // pointer nor any frames are needed between cases.
        handle->UpdateTexts();
        EXPECT_EQ(TextOf("ski_2/income_popup_1/back/m"), c.shows);
        EXPECT_EQ(Obj("ski_2/income_popup_1/back/m/plus")->IsVisible(), c.plus);
    }
}

} // namespace
