#pragma once
// The game panel on a hidden 160 x 120 window (y up) over a small game
// folder of its own: an "interface" scene with every object the panel and
// its resource display drive (block-glyph texts, tabs and build buttons with
// box collisions, motions of known lengths), the in-game menu's scene, a
// catalogue of three kinds, and a progress profile as the current one.
// The recording quest gate is installed; every singleton, the game side
// and the quest gate are gone after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/input/InputManager.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/render/TextRenderer.h"
#include "engine/text/TextManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GamePanel.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PanelPages.h"
#include "game/ui/PanelQuests.h"
#include "platform/window/InputInjection.h"
#include "platform/window/ScancodeTable.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/soundfix/SoundFixtures.h"
#include "tools/texfix/TextureFixtures.h"

namespace ui_test {

// Tabs 16 x 10 along the bottom; build buttons 20 x 20 on the page strip.
inline const char* const kModels = R"(
mesh tab xyz,tex1
part tab_tile
quad 0 0 16 10 0 uv 0 0 1 1
collision tab box 0 0 -1 16 10 1

mesh bbtn xyz,tex1
part button_tile
quad 0 0 20 20 0 uv 0 0 1 1
collision bbtn box 0 0 -1 20 20 1

mesh strip xyz,tex1
part strip_tile
quad 0 0 160 36 0 uv 0 0 1 1

mesh medal xyz,tex1
part medal_tile
quad 0 0 6 6 0 uv 0 0 1 1

mesh line
quad 0 0 40 8

motion still
key 0 move 0 0 0
key 1 move 0 0 0
)";

// The solid textures of the quads above, by name.
inline const std::pair<const char*, uint32_t> kTiles[] = {
    {"tab_tile", 0xFF2060A0}, {"button_tile", 0xFF30A040}, {"strip_tile", 0xFF404040}, {"medal_tile", 0xFFE0C020}};

// The lengths of the motions the tests step through.
constexpr float kIncomeCycle = 3.0f;
constexpr float kPopupPhase = 0.25f;
constexpr float kBagLength = 0.5f;

inline std::string At(float x, float y) {
    return " local=\"1 0 0 0 1 0 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " 0\"";
}
inline std::string Text(const std::string& name, float x, float y, const std::string& extra = "") {
    return "<text name=\"" + name + "\" model=\"m.line\" font_id=\"0\"" + At(x, y) + extra + "/>";
}
inline std::string Motions(std::initializer_list<std::pair<const char*, float>> motions) {
    std::string out;
    for (const auto& [name, length] : motions)
        out += std::string("<add_motion name=\"") + name + "\" first=\"0\" last=\"1\" length=\"" +
               std::to_string(length) + "\"/>";
    return out;
}
inline std::string BuildButton(const std::string& name, float x) {
    return "<button name=\"" + name + "\" model=\"m.bbtn\" collision=\"m.bbtn\"" + At(x, 2) +
           "><object name=\"push\"/><object name=\"lock\"/></button>";
}

inline std::string InterfaceScene() {
    // The panel's own animations ride on its backdrop (a scene's root
    // element gives the panel its children, not a motion).
    std::string s = "<interface><geometry name=\"strip\" model=\"m.strip\" motion=\"m.still\"" + At(0, 12) + ">" +
                    Motions({{"start", 0.5f}, {"income_done", 0.5f}}) + "</geometry>";
    s += "<building_page name=\"page_0\"" + At(0, 12) + ">" + BuildButton("hotel_button_0", 2) +
         BuildButton("hotel_button_1", 26) + "<object name=\"build_info\" ignore=\"true\"/>" +
         "<object name=\"tourist_big_icon\" ignore=\"true\">" + Text("tourist", 100, 24) + "</object></building_page>";
    s += "<building_page name=\"page_1\"" + At(0, 12) + ">" + BuildButton("raiting_button_0", 2) +
         "<object name=\"bag_big_icon\" ignore=\"true\">" + Text("bag", 100, 24) + "</object>" +
         "<object name=\"bag_animated\" ignore=\"true\" motion=\"m.still\">" + Motions({{"tourist_in", kBagLength}}) +
         "</object></building_page>";
    s += "<building_page name=\"page_2\"" + At(0, 12) + ">" + BuildButton("income_button_0", 2) + "</building_page>";
    s += "<construction_page name=\"page_3\"><object name=\"support_info\"/></construction_page>";
    s += "<object name=\"page_4\"><object name=\"material_big_icon\">" + Text("material", 100, 24) +
         "</object><object name=\"no_material\"/></object>";
    s += "<object name=\"page_5\"><object name=\"worker_big_icon\">" + Text("worker", 100, 24) + "</object></object>";
    s += "<object name=\"page_6\"" + At(0, 12) + "><object name=\"special\">" + BuildButton("cb_snowboard", 2) + "</object></object>";
    for (int i = 0; i < 6; ++i)
        s += "<button name=\"button_" + std::to_string(i) + "\" model=\"m.tab\" collision=\"m.tab\"" +
             At(2.0f + 20.0f * i, 0) + "/>";
    s += "<object name=\"back_0\"><object name=\"tourist\">" + Text("tourist", 0, 110) + "</object></object>";
    s += "<object name=\"back_1\"><object name=\"bag_icon\">" + Text("bag", 0, 100) +
         "</object><object name=\"bag_animated\" motion=\"m.still\">" + Motions({{"tourist_in", kBagLength}}) +
         "</object></object>";
    s += "<object name=\"back_2\"/><object name=\"back_3\"/>";
    s += "<object name=\"back_4\"><object name=\"material_icon\">" + Text("material", 50, 110) +
         "</object><object name=\"no_material\"/></object>";
    s += "<object name=\"back_5\"><object name=\"worker_icon\">" + Text("worker", 50, 100) + "</object></object>";
    s += "<object name=\"line\"" + At(0, 60) + "><geometry name=\"gold\" model=\"m.medal\"/>" +
         "<geometry name=\"silver\" model=\"m.medal\"" + At(8, 0) + "/><geometry name=\"bronze\" model=\"m.medal\"" +
         At(16, 0) + "/>" + Text("cur_time", 30, 0) + Text("goal_time", 80, 0) +
         "<object name=\"plus\" motion=\"m.still\">" + Motions({{"plus_show", 0.2f}, {"plus_hide", 0.2f}}) +
         "</object><object name=\"minus\" motion=\"m.still\">" + Motions({{"minus_show", 0.2f}, {"minus_hide", 0.2f}}) +
         "</object></object>";
    s += "<geometry name=\"line_bound\" model=\"m.line\"" + At(0, 60) + "/>";
    s += "<button name=\"start\" model=\"m.tab\" collision=\"m.tab\"" + At(140, 100) + "/>";
    s += "<button name=\"remove\" model=\"m.tab\" collision=\"m.tab\"" + At(140, 86) + "/>";
    s += "<button name=\"menu\" model=\"m.tab\" collision=\"m.tab\"" + At(140, 72) + "/>";
    s += "<object name=\"money_icon\">" + Text("money", 100, 110) + "</object>";
    s += "<text name=\"small_money\" model=\"m.line\" font_id=\"0\" motion=\"m.still\" visible=\"0\"" +
         At(100, 90) + ">" + Motions({{"appear", kPopupPhase}, {"working", kPopupPhase}, {"disappear", kPopupPhase}}) +
         "</text>";
    s += "<object name=\"income_progress\" motion=\"m.still\">" + Motions({{"income", kIncomeCycle}}) + "</object>";
    s += Text("income", 100, 80);
    s += "</interface>";
    return s;
}

inline const char* const kMenuScene = R"(<in_game_options><object name="window_options">
  <button name="restart" model="m.tab"/><button name="map" model="m.tab"/>
  <button name="to_main_menu" model="m.tab"/><button name="options" model="m.tab"/>
  <button name="close" model="m.tab"/>
</object></in_game_options>)";

// Three kinds: two hotels and a rating building; the income button names
// no kind, so its page never has anything to offer.
inline const char* const kCatalogue = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" materials="4" worker="2"/>
  <building name="hotel_button_1" size="2, 2" pad_type="land" materials="10" worker="5"/>
  <building name="raiting_button_0" size="1, 1" pad_type="land" materials="2" worker="1"/>
</building_config>)";

// The quest gate, recording the arrows shown and hidden.
class cRecordingQuests : public iPanelQuests {
public:
    bool IsControlAllowed() const override { return controlAllowed; }
    bool IsWaitingForClick() const override { return waitingForClick; }
    void ShowWorkingArrow(const std::string& arrow, cGameObject* at) override {
        calls.push_back("show " + arrow + " at " + (at ? at->GetName() : "-"));
    }
    void HideWorkingArrow(const std::string& arrow) override { calls.push_back("hide " + arrow); }
    void HideMarkers() override { calls.push_back("markers"); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    bool controlAllowed = true;
    bool waitingForClick = false;
    std::vector<std::string> calls;
};

} // namespace ui_test

class PanelFixture : public DrawFixture {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override {
        DrawFixture::SetUp();
        if (HasFatalFailure())
            return;
        camera->SetPublishPickRay(false); // the tests point the pick ray themselves
        test::MakeDirs(m_dir / "data/textures");
        for (const auto& [name, argb] : ui_test::kTiles)
            test::WriteFile(m_dir / ("data/textures/" + std::string(name) + ".png"),
                            texfix::WritePng(texfix::MakeSolid(4, 4, argb)));
        test::WriteFile(m_dir / "data/interface.rscene", InterfaceText());
        test::WriteFile(m_dir / "data/in_game_options.rscene", MenuText());
        test::WriteFile(m_dir / "data/building_config.xml", ui_test::kCatalogue);
        test::WriteFile(m_dir / "data/hotel_button_0.rscene", "<hotel_button_0><object name=\"body\"/></hotel_button_0>");
        WriteMoreData();
        Open(ui_test::kModels);
        for (int font : {0, 39, 40}) // the plain font, the gain's and the loss's
            cTextRenderer::Instance()->Text().AddFont(font, "fx");
        RegisterPanelPageTypes();
        cBuildingManager::Instance()->LoadConfig();
        profile = std::make_unique<cGameProfile>();
        cGameProfile::s_current = profile.get();
        SetPanelQuests(&quests);
    }
    void TearDown() override {
        SetPanelQuests(nullptr);
        cGameSide::Clear();
        SingletoneBase::DestroyAll(); // the panel goes with the scene
        cGameProfile::s_current = nullptr;
        profile.reset();
        DrawFixture::TearDown();
    }

    virtual std::string InterfaceText() const { return ui_test::InterfaceScene(); }
    virtual std::string MenuText() const { return ui_test::kMenuScene; }
    // Files a derived fixture adds to the game folder before it opens.
    virtual void WriteMoreData() {}
    // From WriteMoreData: a tone of that length as the sound of that name.
    // Effects then play at full volume; a test that listens for them keeps
    // a soundtest::LoopbackSound.
    void WriteSound(const std::string& name, double seconds) {
        cSoundManager::Instance()->SetEffectVolume(100); // sounds are a resource type before the folder opens
        test::MakeDirs(m_dir / "data/sounds");
        const auto tone = soundtest::Tone16(soundtest::kRate, 1, seconds, 660.0, 16000.0);
        test::WriteFile(m_dir / ("data/sounds/" + name + ".wav"),
                        soundfix::MakeWav(soundfix::WavLayout(), soundtest::Bytes(tone)));
    }

    // Builds the panel and puts it under the camera through the re-parent
    // queue, as the game's loader does.
    cGamePanel* MakePanel() {
        panel = new cGamePanel();
        manager->QueueReparent(panel, manager->GetCamera(), cDelegatePtr());
        manager->Update(0.0f);
        return panel;
    }
    // The panel shown, its first phase over, unfrozen: a level in play.
    cGamePanel* ShowPanel() {
        MakePanel();
        panel->Show();
        Steps(40);
        panel->SetFrozen(false);
        return panel;
    }
    cGameObject* Obj(const std::string& path) const { return panel->FindByPath(path); }
    // What a text object shows, and its font; "(none)" / -1 for an object that is no text.
    std::string TextOf(const std::string& path) const {
        auto* text = dynamic_cast<cGameText*>(Obj(path));
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    int FontOf(const std::string& path) const {
        auto* text = dynamic_cast<cGameText*>(Obj(path));
        return text ? text->GetTextVisual().GetFontId() : -1;
    }

    void PointAt(float x, float y) { manager->SetPickRay(cRay(cVector3(x, y, -1000), cVector3(0, 0, 3000))); }
    // One frame: the input pass with the buttons as given, then the update.
    // Each button change is a new input sample, so a frame presses one
    // button at most (a right press leaves the left one up).
    void Step(float dt = kStep, bool left = false, bool right = false) {
        cInputManager* input = cInputManager::Instance();
        if (right) {
            input->SetMouseButton(cInputManager::kMouseRight, true);
        } else {
            if (input->MouseButtons().IsDown(cInputManager::kMouseRight))
                input->SetMouseButton(cInputManager::kMouseRight, false);
            input->SetMouseButton(cInputManager::kMouseLeft, left);
        }
        manager->ProcessInput();
        manager->Update(dt);
    }
    void Steps(int n, float dt = kStep) {
        for (int i = 0; i < n; ++i)
            Step(dt);
    }
    // Presses the left button at (x, y) for one frame and releases it.
    void ClickAt(float x, float y) {
        PointAt(x, y);
        Step(kStep, true);
        Step(kStep, false);
    }
    // One frame with a key going down or up, read as the game reads keys:
    // through SDL's event queue and the input manager.
    void KeyFrame(unsigned char key, bool down) {
        if (!keys) {
            keys = std::make_unique<cInputInjector>(cInputInjector::eDelivery::kQueued);
            EXPECT_TRUE(keys->IsReady());
            EXPECT_TRUE(cInputManager::Instance()->Init(false));
        }
        keys->Key(ScancodeFromKeyCode(key), down);
        keys->Pump();
        cInputManager::Instance()->Update(kStep);
        manager->ProcessInput();
        manager->Update(kStep);
    }
    // Presses a key for one frame and lets it go in the next.
    void TapKey(unsigned char key) {
        KeyFrame(key, true);
        KeyFrame(key, false);
    }
    void SetTexts(const std::string& phrases) {
        cXmlDocument texts;
        const std::string xml = "<set><group name=\"default\"><group name=\"default\">" + phrases + "</group></group></set>";
        cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
        ASSERT_TRUE(texts.Load(in));
        TextManager::Instance()->LoadGroups(texts.GetRoot());
    }

    std::unique_ptr<cGameProfile> profile;
    ui_test::cRecordingQuests quests;
    cGamePanel* panel = nullptr;
    std::unique_ptr<cInputInjector> keys;
};
