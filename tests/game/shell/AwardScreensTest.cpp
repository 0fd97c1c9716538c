// Awards on screen and the technologies screen over the map fixture's
// small map: the award window and room with the flight of a new award and
// the room's bubbles; the spec buildings bought level by level, standing
// on the map as their level's model.
#include <fstream>
#include <sstream>

#include "engine/scene/SceneManager.h"
#include "platform/window/InputInjection.h"
#include "platform/window/ScancodeTable.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/Awards.h"
#include "game/shell/AwardWindow.h"
#include "game/shell/TechnologiesForm.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/game/shell/MapFixture.h"

namespace {

// Two award pictures and buttons in the room, every award in the window.
std::string WindowScene() {
    std::string s = "<window_awards><object name=\"awards\">";
    for (int i = 0; i < kAwardCount; ++i)
        s += "<object name=\"" + AwardIdToName(i) +
             "\" local=\"1 0 0 0 1 0 0 0 1 500 400 -20\"><object name=\"label\" text=\"99\"/></object>";
    return s + "</object><object name=\"parent\"><object name=\"description\"/><object name=\"ok\"/></object>"
               "</window_awards>";
}

const char* const kRoomScene = R"(<room_awards><object name="podlogka">
  <object name="20hut" local="1 0 0 0 1 0 0 0 1 100 600 -10"><object name="label" text="99"/></object>
  <object name="60saved" local="1 0 0 0 1 0 0 0 1 300 600 -10"/>
  <geometry name="20hut_button" model="m.loc" local="1 0 0 0 1 0 0 0 1 100 600 0"/>
  <object name="60saved_button" local="1 0 0 0 1 0 0 0 1 300 600 0"/></object>
  <object name="bubble" local="1 0 0 0 1 0 0 0 1 0 0 -30"><object name="up"/><object name="down"/>
    <object name="bubble_title"/><object name="bubble_description"/></object>
  <object name="ok"/></room_awards>)";

const char* const kBalance = R"(<awards_balance>
  <award type="hotel_button" name="20hut" count="2" bubble_arrow_up="1"/>
  <award type="saved_tourists" name="60saved" count="1" bubble_arrow_up="TRUE"/></awards_balance>)";

// Three spec buildings; "eff" is named like a part of the effect's name.
const char* const kButtons = R"(<upgrade_buttons><spec_building name="str"/><spec_building name="tour"/>
  <spec_building name="eff"/></upgrade_buttons>)";

std::string CityScene() {
    std::string s = "<city>";
    for (const char* spec : {"str", "tour", "eff"})
        s += std::string("<object name=\"") + spec +
             "\"><object name=\"title\"/><object name=\"cost\"/><object name=\"no_stars\"/></object>";
    return s + R"(<object name="zaplatka"><object name="bubble"><object name="title"/><object name="description"/>
      </object><object name="stars"><object name="research_points"/></object></object><object name="close"/></city>)";
}

// Models of every level but tour's third.
std::string TechnologiesScene() {
    std::string s = "<technologies>";
    for (const char* spec : {"str", "tour", "eff"})
        for (int level = 0; level <= 3; ++level)
            if (std::string(spec) != "tour" || level != 3)
                s += std::string("<object name=\"") + spec + "_" + std::to_string(level) + "\" local=\"1 0 0 0 1 0 0 0 1 " +
                     std::to_string(200 + 100 * level) + " 300 -5\"/>";
    return s + "</technologies>";
}

class ShellScreens : public MapFixture {
protected:
    void SetUp() override {
        test::MakeDirs(m_dir / "data/sounds");
        WriteFile("data/window_awards.rscene", WindowScene());
        WriteFile("data/room_awards.rscene", kRoomScene);
        WriteFile("data/awards_balance.xml", kBalance);
        WriteFile("data/upgrade_buttons.xml", kButtons);
        WriteFile("data/city.rscene", CityScene());
        WriteFile("data/technologies.rscene", TechnologiesScene());
        WriteFile("data/bonus_sfx.rscene", "<bonus_sfx><object name=\"spark\"/></bonus_sfx>");
        test::WriteFile(m_dir / "data/sounds/award.wav",
                        soundfix::MakeWav(soundfix::WavLayout(),
                                          soundtest::Bytes(soundtest::Tone16(soundtest::kRate, 1, 2.0, 523, 8000.0))));
        MapFixture::SetUp();
        if (HasFatalFailure())
            return;
        cSoundManager::Instance()->SetEffectVolume(100);
    }
    // The window and the room as the loader makes them, under the camera.
    void MakeAwardWindows() {
        room = new cAwardRoom(nullptr);
        room->SetParent(manager->GetCamera(), false);
        window = new cAwardWindow(nullptr);
        window->SetParent(manager->GetCamera(), false);
        window->SetRoom(room);
    }
    std::string TextId(cGameObject* object) const { return object->Properties().GetString("text_id"); }

    soundtest::LoopbackSound m_sound;
    cAwardWindow* window = nullptr;
    cAwardRoom* room = nullptr;
};

using AwardScreens = ShellScreens;

TEST(AwardFlightTest, AFlightArcsOverTheLineAndLandsOnTheTarget) {
    const struct {
        const char* what;
        cVector3 from, to;
    } cases[] = {
        {"to the right", {0, 0, -20}, {300, 0, -20}},
        {"up and left", {400, 100, 0}, {100, 500, 0}},
        {"short", {10, 10, 0}, {10.5f, 10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cGameObject object("award", nullptr);
        object.GetTransform().SetWorldMatrix(MatrixTranslation(c.from.x, c.from.y, c.from.z));
        cAwardFlight flight;
        flight.Start(&object, c.to);
        ASSERT_TRUE(flight.IsFlying());
        // Half way it stands the arc's height above the straight line.
        const cVector3 middle = flight.PositionAt(cAwardFlight::kDuration / 2.0f);
        EXPECT_NEAR(middle.x, (c.from.x + c.to.x) / 2.0f, 0.01f);
        EXPECT_NEAR(middle.y, (c.from.y + c.to.y) / 2.0f + cAwardFlight::kArcHeight, 0.01f);
        EXPECT_FLOAT_EQ(middle.z, c.from.z);
        int steps = 0;
        for (; flight.IsFlying() && steps < 100; ++steps)
            flight.Step(1.0f / 60.0f);
        // 0.8 s of 60 frames a second, give or take the rounding of the sum.
        EXPECT_GE(steps, 48);
        EXPECT_LE(steps, 49);
        EXPECT_TRUE(flight.TakeLanded());
        EXPECT_FALSE(flight.TakeLanded()) << "a landing is reported once";
        const cMatrix& at = object.GetTransform().GetWorldMatrix();
        EXPECT_EQ(cVector3(at.m41, at.m42, at.m43), c.to);
    }
}

TEST(AwardFlightTest, AFlightOfNoLengthLandsAtOnce) {
    for (const cVector3 to : {cVector3(50, 60, 0), cVector3(50, 60, -1), cVector3(50.0005f, 60, 0)}) {
        cGameObject object("award", nullptr);
        object.GetTransform().SetWorldMatrix(MatrixTranslation(50, 60, 0));
        cAwardFlight flight;
        flight.Start(&object, to);
        EXPECT_FALSE(flight.IsFlying());
        EXPECT_TRUE(flight.TakeLanded());
        const cMatrix& at = object.GetTransform().GetWorldMatrix();
        EXPECT_EQ(cVector3(at.m41, at.m42, at.m43), to) << "no 0/0 on the way";
    }
}

TEST_F(AwardScreens, ANewAwardShowsThenFliesIntoTheRoomAndTheRoomContinues) {
    MakeAwardWindows();
    struct sCloses {
        std::vector<cGameObject*> senders;
        void On(cGameObject* sender) { senders.push_back(sender); }
    } closes;
    const cDelegatePtr onClose = MakeDelegate(&closes, &sCloses::On);
    profile->AddAward(1);
    window->ShowAwardThen(onClose, 1);
    Step();
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(room->IsVisible());
    EXPECT_EQ(window->GetShownAward(), window->FindByPath("awards/20hut"));
    EXPECT_EQ(TextId(window->FindByPath("parent/description")), "awards\\20hut_descr");
    EXPECT_TRUE(cSoundPlayer::Instance()->IsEffectPlaying(cSoundHandle("award")));
    // The room's close does not continue until the window's OK.
    EXPECT_FALSE(room->GetEventHandler(cAwardRoom::kCloseEvent));

    window->FindByPath("parent/ok")->FireEvent("on_click");
    EXPECT_FALSE(window->FindByPath("awards/20hut")->IsVisible());
    cGameObject* picture = room->FindPicture("20hut");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsVisible());
    cGameObject* flying = room->FindByPath("podlogka/20hutfly");
    ASSERT_NE(flying, nullptr);
    EXPECT_TRUE(room->GetFlight().IsFlying());
    for (int i = 0; i < 49; ++i)
        Step();
    EXPECT_FALSE(room->GetFlight().IsFlying());
    EXPECT_TRUE(picture->IsVisible());
    const cMatrix& at = flying->GetTransform().GetWorldMatrix();
    // The picture stands 11 units in front of the room, which stands in front of a level.
    EXPECT_EQ(cVector3(at.m41, at.m42, at.m43), cVector3(100, 600, cAwardRoom::kDepth - 11));

    EXPECT_TRUE(closes.senders.empty());
    room->FindChild("ok")->FireEvent("on_click");
    EXPECT_EQ(closes.senders, std::vector<cGameObject*>{room});
}

// A close handler continues the one award it came with, and the room's OK
// continues it also when no picture flies (an id outside the table).
TEST_F(AwardScreens, TheCloseHandlerRunsOnceForItsOwnAward) {
    MakeAwardWindows();
    struct sCloses {
        int count = 0;
        void On(cGameObject*) { ++count; }
    } closes;
    const cDelegatePtr onClose = MakeDelegate(&closes, &sCloses::On);
    auto closeBoth = [&] {
        window->OnOk(nullptr);
        room->FindChild("ok")->FireEvent("on_click");
    };
    const struct {
        const char* what;
        int award;
        bool then;
        int closes;
    } steps[] = {
        {"an award with a handler", 1, true, 1},
        {"a plain award after it", 4, false, 1},
        {"a plain one again", 1, false, 1},
        {"a handler with no picture", 0, true, 2},
        {"a plain award after that", 4, false, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.then)
            window->ShowAwardThen(onClose, step.award);
        else
            window->ShowAward(step.award);
        closeBoth();
        EXPECT_EQ(closes.count, step.closes);
    }
}

// The room opened from the map hides the research tree until its close
// handler runs: an award shown meanwhile must leave that handler in place.
TEST_F(AwardScreens, AnAwardWhileTheRoomIsOpenKeepsTheRoomsCloseHandler) {
    MakeAwardWindows();
    struct sCloses {
        int count = 0;
        void On(cGameObject*) { ++count; }
    } closes;
    room->Show();
    room->BindEvent(cAwardRoom::kCloseEvent, MakeDelegate(&closes, &sCloses::On));
    Steps(3);
    window->ShowAward(4);
    window->OnOk(nullptr);
    room->FindChild("ok")->FireEvent("on_click");
    EXPECT_EQ(closes.count, 1);
}

// Each award's figure is its rule's: the balance's counts, the golds the
// gold award asks of this game's locations (the map fixture has one), ten
// awards for the last.
TEST_F(AwardScreens, EachAwardShowsTheFigureOfItsRule) {
    MakeAwardWindows();
    const std::pair<const char*, const char*> figures[] = {{"20hut", "2"}, {"60saved", "1"}, {"10gold", "1"},
                                                           {"all_cups", "10"}};
    for (const auto& [award, figure] : figures) {
        SCOPED_TRACE(award);
        EXPECT_EQ(window->FindByPath(std::string("awards/") + award + "/label")->Properties().GetString("text"), figure);
    }
    EXPECT_EQ(room->FindByPath("podlogka/20hut/label")->Properties().GetString("text"), "2");
    window->ShowAward(1);
    window->OnOk(nullptr);
    cGameObject* flying = room->GetFlight().GetObject();
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->FindChild("label")->Properties().GetString("text"), "2") << "the copy that flies too";
}

TEST_F(AwardScreens, AnAwardOutsideTheTableShowsNoPictureAndFliesNothing) {
    MakeAwardWindows();
    for (int award : {0, 12, -3}) {
        SCOPED_TRACE(award);
        window->ShowAward(award);
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetShownAward(), nullptr);
        window->OnOk(nullptr);
        EXPECT_FALSE(room->GetFlight().IsFlying());
        EXPECT_FALSE(room->GetEventHandler(cAwardRoom::kCloseEvent));
    }
    EXPECT_EQ(AwardIdToName(11), "");
    EXPECT_EQ(AwardIdToName(-1), "");
}

TEST_F(AwardScreens, TheRoomShowsEarnedAwardsWithTheirBubbles) {
    MakeAwardWindows();
    profile->AddAward(4);
    room->Show();
    EXPECT_FALSE(room->FindPicture("20hut")->IsVisible());
    EXPECT_TRUE(room->FindPicture("60saved")->IsVisible());
    cGameObject* bubble = room->FindChild("bubble");
    ASSERT_NE(bubble, nullptr);
    const struct {
        const char* button;
        bool up; // "TRUE" is not a true arrow
    } cases[] = {{"20hut_button", true}, {"60saved_button", false}, {"20hut_button", true}};
    cSceneManager::Instance()->UpdateObject(room);
    const float roomDepth = room->GetTransform().GetWorldMatrix().m43;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        cGameObject* button = room->FindByPath(std::string("podlogka/") + c.button);
        button->FireEvent("on_mouse_over");
        EXPECT_TRUE(bubble->IsVisible());
        EXPECT_EQ(bubble->FindChild("up")->IsVisible(), c.up);
        EXPECT_EQ(bubble->FindChild("down")->IsVisible(), !c.up);
        const std::string award = std::string(c.button).substr(0, std::string(c.button).rfind('_'));
        EXPECT_EQ(TextId(bubble->FindChild("bubble_description")), "awards\\" + award + "_descr");
        EXPECT_EQ(room->GetBubble().GetAward(), award);
        // Its place in the room: in front of the floor it hovers over.
        EXPECT_FLOAT_EQ(bubble->GetTransform().GetWorldMatrix().m43, roomDepth - 30.0f);
        // Over the button's own origin, wherever its picture reaches: the
        // room's scene puts each origin where its bubble should point.
        EXPECT_FLOAT_EQ(bubble->GetTransform().GetWorldMatrix().m41, c.up ? 100.0f : 300.0f);
    }
    // Leaving a button the bubble no longer shows leaves it.
    room->FindByPath("podlogka/60saved_button")->FireEvent("on_mouse_out");
    EXPECT_TRUE(bubble->IsVisible());
    room->FindByPath("podlogka/20hut_button")->FireEvent("on_mouse_out");
    EXPECT_FALSE(bubble->IsVisible());
}

class Technologies : public ShellScreens {
protected:
    void SetUp() override {
        ShellScreens::SetUp();
        if (HasFatalFailure())
            return;
        std::ifstream in(m_dir / "data/map.rscene");
        std::stringstream text;
        text << in.rdbuf();
        std::string map = text.str();
        map.insert(map.find("<object name=\"shadow\">"), "<object name=\"build_parent\"/>");
        WriteFile("data/map.rscene", map);
    }
    cTechnologiesForm* MakeTechnologies(bool withMap = true) {
        if (withMap)
            MakeMap();
        form = new cTechnologiesForm(nullptr);
        form->SetParent(manager->GetCamera(), false);
        if (withMap)
            form->SetBuildParent(map->FindByPath(std::string(cLevelMapForm::kZoomParent) + "/build_parent"));
        form->CreateUpgradeEffect();
        return form;
    }
    void SetLevel(const std::string& spec, int level) { profile->m_researchLevels[spec] = level; }
    cGameObject* Button(const std::string& spec) const { return form->FindChild(spec); }
    std::vector<std::string> ItemNames() const {
        std::vector<std::string> names;
        for (cGameObject* item : form->GetItems())
            names.push_back(item->GetName());
        return names;
    }
    cTechnologiesForm* form = nullptr;
};

TEST_F(Technologies, ButtonsNameAndPriceTheNextLevel) {
    MakeTechnologies();
    const struct {
        const char* what;
        int level, points;
        bool shown, enabled;
        const char* title;
        const char* cost;
    } cases[] = {
        {"a point short", 0, 9, true, false, "str_1", "10"},
        {"just enough", 0, 10, true, true, "str_1", "10"},
        {"locked prices the first level", -1, 10, true, true, "str_0", "10"},
        {"second level", 1, 25, true, true, "str_2", "20"},
        {"top level", 3, 100, false, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevel("str", c.level);
        profile->m_researchPoints = c.points;
        form->RefreshButtons();
        cGameObject* button = Button("str");
        EXPECT_EQ(button->IsVisible(), c.shown);
        EXPECT_EQ(form->FindByPath("zaplatka/stars/research_points")->Properties().GetString("text"),
                  std::to_string(c.points));
        if (!c.shown)
            continue;
        EXPECT_EQ(button->IsEnabled(), c.enabled);
        EXPECT_EQ(button->FindChild("no_stars")->IsVisible(), !c.enabled);
        EXPECT_EQ(TextId(button->FindChild("title")), c.title);
        EXPECT_EQ(button->FindChild("cost")->Properties().GetString("text"), c.cost);
    }
}

TEST_F(Technologies, APurchaseAfterTheGuardReplacesTheMapModelAndPlaysTheEffect) {
    MakeTechnologies();
    SetLevel("str", 0);
    SetLevel("tour", 0);
    SetLevel("eff", 0);
    profile->m_researchPoints = 35;
    form->RefreshItems();
    EXPECT_TRUE(ItemNames().empty()) << "nothing stands before location 3";
    form->Show();
    Steps(5);
    ASSERT_EQ(form->GetState(), cGameForm::kWorking);
    Button("str")->FireEvent("on_click");
    EXPECT_EQ(profile->m_researchPoints, 35) << "too soon after the show";
    Steps(30);
    Button("str")->FireEvent("on_click");
    EXPECT_EQ(profile->m_researchPoints, 25);
    EXPECT_EQ(profile->GetResearchState("str"), 1);
    EXPECT_EQ(ItemNames(), std::vector<std::string>{"str_1"});
    cGameObject* effect = form->GetUpgradeEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsVisible());
    const cMatrix& at = effect->GetTransform().GetLocalMatrix();
    EXPECT_EQ(cVector3(at.m41, at.m42, at.m43), cVector3(300, 300, -15));
    // Again at once: the guard holds; after it, the next level replaces the model.
    Button("str")->FireEvent("on_click");
    EXPECT_EQ(profile->GetResearchState("str"), 1);
    Steps(31);
    Button("str")->FireEvent("on_click");
    EXPECT_EQ(profile->GetResearchState("str"), 2);
    EXPECT_EQ(ItemNames(), std::vector<std::string>{"str_2"});
    cGameObject* replaced = form->GetBuildParent()->FindChild("str_1");
    EXPECT_TRUE(!replaced || replaced->IsMarkedForDeletion());
    // Short of points nothing changes.
    Steps(31);
    Button("str")->FireEvent("on_click");
    EXPECT_EQ(profile->GetResearchState("str"), 2);
    EXPECT_EQ(profile->m_researchPoints, 5);
}

// Only its Close button leaves the screen: the map's panel and buttons come
// back through that button's handler, so a key must not close it behind it.
TEST_F(Technologies, EscapeLeavesTheScreenOpen) {
    MakeTechnologies();
    form->Show();
    Steps(5);
    ASSERT_EQ(form->GetState(), cGameForm::kWorking);
    cInputInjector keys(cInputInjector::eDelivery::kQueued);
    ASSERT_TRUE(keys.IsReady());
    ASSERT_TRUE(cInputManager::Instance()->Init(false));
    for (const bool down : {true, false}) {
        keys.Key(ScancodeFromKeyCode(kKeyEscape), down);
        keys.Pump();
        cInputManager::Instance()->Update(kStep);
        Step();
    }
    Steps(60);
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(form->GetState(), cGameForm::kWorking);
}

TEST_F(Technologies, ModelsFollowTheLevelsAndNeverTakeTheEffectForOne) {
    MakeTechnologies();
    SetCup(3, 1);
    SetLevel("str", 3);
    SetLevel("tour", 3); // no model of that level
    SetLevel("eff", 0);
    form->RefreshItems();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"str_3", "eff_0"}));
    // "eff" is in "app_effect": the effect is not its model.
    ASSERT_NE(form->GetUpgradeEffect(), nullptr);
    EXPECT_FALSE(form->GetUpgradeEffect()->IsMarkedForDeletion());
    form->RefreshItems();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"str_3", "eff_0"}));
    EXPECT_EQ(form->FindItem("eff"), form->GetBuildParent()->FindChild("eff_0"));
}

// The map is one for the whole run: a player who has not reached location 3
// sees none of the models the player before them had, even those of a level
// both players share.
TEST_F(Technologies, ANewPlayerSeesNoneOfTheModelsOfThePlayerBefore) {
    MakeTechnologies();
    SetCup(3, 1);
    for (const char* spec : {"str", "tour", "eff"})
        SetLevel(spec, 0);
    form->RefreshItems();
    ASSERT_EQ(ItemNames(), (std::vector<std::string>{"str_0", "tour_0", "eff_0"}));
    profile->m_locationResults.clear();
    form->RefreshItems();
    EXPECT_TRUE(ItemNames().empty());
    for (const char* spec : {"str", "tour", "eff"})
        EXPECT_EQ(form->FindItem(spec), nullptr) << spec;
    // Once the new player reaches location 3 the models come back.
    SetCup(3, 1);
    form->RefreshItems();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"str_0", "tour_0", "eff_0"}));
}

TEST_F(Technologies, WithoutABuildParentNothingStandsOnTheMap) {
    MakeTechnologies(false);
    SetCup(3, 1);
    SetLevel("str", 1);
    form->RefreshItems();
    EXPECT_TRUE(form->GetItems().empty());
    EXPECT_EQ(form->GetUpgradeEffect(), nullptr);
    EXPECT_EQ(form->FindItem("str"), nullptr);
}

} // namespace
