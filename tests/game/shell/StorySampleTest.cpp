// The game's own story content (data/texts/strings.xml, the story scenes in
// data/ui, the sample art and the baked fonts) on the 1024 x 768 design
// screen, drawn at half size on a hidden window and clicked as a player
// would. With PELLORIN_STORY_SHOTS=folder the frames worth looking at are
// written there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Folders.h"
#include "engine/core/Singleton.h"
#include "engine/input/InputManager.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "framework/loading/FrameworkUtils.h"
#include "game/shell/DialogLines.h"
#include "game/shell/DialogManager.h"
#include "game/shell/DialogScene.h"
#include "game/shell/DocumentForm.h"
#include "game/shell/GameTexts.h"
#include "game/shell/QuestDialogForm.h"
#include "game/shell/ScreenShot.h"
#include "platform/window/InputInjection.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/scenec/SampleContent.h"

namespace {

// The window is half the design screen: one pixel is two design points.
constexpr int kWindowWidth = 512;
constexpr int kWindowHeight = 384;

struct sDesignPoint {
    int x, y; // design points, y up
};
// Plain parchment of each speaker's card, of the banner and of the letter.
constexpr sDesignPoint kMiraCard{340, 130};
constexpr sDesignPoint kTomasCard{844, 130};
// The opening dialog's cards stand clear of the map's first location.
constexpr sDesignPoint kIntroMiraCard{480, 130};
constexpr sDesignPoint kIntroTomasCard{844, 130};
constexpr sDesignPoint kFirstLocation{200, 150};
constexpr sDesignPoint kBanner{300, 633};
constexpr sDesignPoint kPrompt{300, 363};
constexpr sDesignPoint kBesideEverything{512, 500};
// The letter's OK button, and the second answer of the right-hand bubble.
constexpr sDesignPoint kLetterOk{512, 316};
constexpr sDesignPoint kOnLetterPage{300, 300};
constexpr sDesignPoint kAskNo{860, 162};

class StorySampleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_game = new test::TempDir();
        const std::filesystem::path data = *s_game / "data";
        test::MakeDirs(data / "ui");
        test::MakeDirs(data / "texts");
        for (const char* scene : {"intro", "outro", "letter", "ask_r", "ask_l", "note_r"})
            std::filesystem::copy_file(test::SourceDir() + "/data/ui/" + scene + ".rscene",
                                       data / ("ui/" + std::string(scene) + ".rscene"));
        for (const char* file : {"texts/texts.xml", "texts/strings.xml"})
            std::filesystem::copy_file(test::SourceDir() + "/data/" + file, data / file);
        // The game's texts and fonts without its software cursor: the cursor
        // brings the application, whose window (none here) would then own
        // the pointer's position.
        std::string config = test::ReadFile(test::SourceDir() + "/data/game_config.xml");
        const size_t cursors = config.find("<cursors>"), end = config.find("</cursors>");
        ASSERT_TRUE(cursors != std::string::npos && end != std::string::npos);
        config.erase(cursors, end + std::strlen("</cursors>") - cursors);
        test::WriteFile(data / "game_config.xml", config);
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", data, &error))
            << error;
        ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, data, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete s_game;
        s_game = nullptr;
    }

    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        m_device = std::make_unique<test::HiddenDevice>(kWindowWidth, kWindowHeight);
        ASSERT_TRUE(m_device->IsReady());
        ASSERT_TRUE(m_events.IsReady());
        // The scene's resource types are known before the folder is read.
        manager = cSceneManager::Instance();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(*s_game / "data"));
        const std::string language = Language();
        if (language != "en") {
            SetLanguage(language);
            ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(test::SourceDir() + "/localization." + language));
        }
        ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups(language)));
        ASSERT_TRUE(LoadLanguageTexts(language));
        auto* camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
        camera->UpdateCameraMatrix();
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));
        dialogs = cDialogManager::Instance();
        script = cScriptServer::Instance()->CreateInterface();
        ASSERT_TRUE(script->Run("calls = '' function note(what) calls = calls .. what .. ';' end\n"
                                "function done() note('done') end function yes() note('yes') end\n"
                                "function no() note('no') end function get() return calls end"));
    }
    void TearDown() override {
        if (script)
            cScriptServer::ReleaseInterface(script);
        m_log.reset();
        SingletoneBase::DestroyAll();
        m_device.reset();
        SetCommandLineLanguage("");
    }
    // The language the game is started in; its pack is opened beside data/.
    virtual std::string Language() const { return "en"; }

    std::string Calls() {
        script->Call("get");
        std::string calls;
        script->PopString(calls);
        return calls;
    }
    // One frame: input, update, drawing, read-back.
    void Step(float dt = 0.0f) {
        m_events.Pump();
        input->Update(dt);
        manager->ProcessInput();
        manager->Update(dt);
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->BeginFrame();
        manager->Render();
        ASSERT_TRUE(m_frame.Capture());
        g->EndFrame();
    }
    void Advance(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            Step(seconds / static_cast<float>(frames));
    }
    void Click(sDesignPoint p) {
        const int x = p.x / 2, y = kWindowHeight - p.y / 2;
        m_events.Motion(x, y, 0, 0);
        Step();
        m_events.Button(eMouseButton::kLeft, true, x, y);
        Step();
        m_events.Button(eMouseButton::kLeft, false, x, y);
        Step();
    }
    // The parchment shows there (the dimmed screen and the clear colour are dark).
    bool Bright(sDesignPoint p) const {
        const uint32_t argb = m_frame.GetPixels()[static_cast<size_t>((kWindowHeight - 1 - p.y / 2) * kWindowWidth + p.x / 2)];
        return ((argb >> 16) & 0xFF) > 150 && ((argb >> 8) & 0xFF) > 130;
    }
    void Shot(const char* name) const {
        if (const char* folder = std::getenv("PELLORIN_STORY_SHOTS")) {
            EXPECT_TRUE(m_frame.WritePng(std::string(folder) + "/" + name + ".png"));
        }
    }
    static std::string Said(cGameObject* speaker) {
        auto* text = dynamic_cast<cGameText*>(speaker->FindChild("text"));
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }

    static inline test::TempDir* s_game = nullptr;
    std::unique_ptr<test::LogCapture> m_log;
    std::unique_ptr<test::HiddenDevice> m_device;
    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    cScreenShot m_frame;
    cSceneManager* manager = nullptr;
    cInputManager* input = nullptr;
    cDialogManager* dialogs = nullptr;
    cScriptInterface* script = nullptr;
};

} // namespace

TEST_F(StorySampleTest, TheOpeningDialogPlaysBothSpeakersAndEveryCommandThenCallsBackOnce) {
    ASSERT_TRUE(script->Run("show_dialog('intro', 'done')"));
    auto* intro = dynamic_cast<cDialogScene*>(manager->GetCamera()->FindChild("intro"));
    ASSERT_NE(intro, nullptr);
    cGameObject* mira = intro->FindChild("mira");
    cGameObject* tomas = intro->FindChild("tomas");
    ASSERT_TRUE(mira && tomas);

    Advance(0.1f);
    Advance(0.5f);
    EXPECT_EQ(intro->GetSpeaker(), mira);
    EXPECT_EQ(Said(mira).rfind("Welcome to Pellorin!", 0), 0u);
    EXPECT_TRUE(Bright(kIntroMiraCard));
    EXPECT_FALSE(Bright(kIntroTomasCard));
    // The map's first location, which the hosts talk about, stays in sight.
    EXPECT_FALSE(Bright(kFirstLocation));
    Shot("intro_mira");

    Click(kBesideEverything);
    Advance(0.1f);
    Advance(0.5f);
    EXPECT_EQ(intro->GetSpeaker(), tomas);
    EXPECT_FALSE(Bright(kIntroMiraCard));
    EXPECT_TRUE(Bright(kIntroTomasCard));

    // The banner comes in while the script waits for it.
    Click(kBesideEverything);
    Advance(0.1f);
    EXPECT_TRUE(intro->IsWaiting());
    Advance(1.0f, 2);
    EXPECT_TRUE(Bright(kBanner));
    EXPECT_EQ(intro->GetSpeaker(), mira);
    Advance(0.5f);
    Shot("intro_banner");

    // The bell is not rung by the dialog itself: its wait ends at once.
    Click(kBesideEverything);
    Advance(0.1f, 2);
    EXPECT_EQ(intro->GetSpeaker(), tomas);
    EXPECT_EQ(Said(tomas).find("walk you to the map"), std::string::npos) << "the dialog is played on the map";
    Advance(0.5f);
    Click(kBesideEverything);
    Advance(0.1f);
    Advance(0.5f);
    EXPECT_EQ(Said(mira), "Good luck, and keep the guests happy!");
    EXPECT_FALSE(Bright(kPrompt)) << "no word of a click while a speaker talks";
    Click(kBesideEverything);
    // The wait for a click has no speaker: the prompt says what to do.
    Advance(0.1f);
    Advance(20.0f, 4);
    EXPECT_EQ(intro->GetSpeaker(), nullptr);
    EXPECT_TRUE(Bright(kPrompt)) << "the prompt to click";
    Shot("intro_prompt");
    EXPECT_EQ(Calls(), "");
    Advance(0.5f);
    Click(kBesideEverything);
    Advance(1.0f, 4);
    EXPECT_EQ(Calls(), "done;");
    EXPECT_FALSE(dialogs->IsDialogRunning());
    Advance(1.0f, 4);
    EXPECT_FALSE(Bright(kIntroMiraCard));
    EXPECT_EQ(Calls(), "done;");
    EXPECT_TRUE(m_log->Matching("not found").empty());
    EXPECT_TRUE(m_log->Matching("unknown command").empty());
}

TEST_F(StorySampleTest, TheClosingDialogRestsOnItsLastSpeakerUntilAClick) {
    ASSERT_TRUE(script->Run("show_dialog('outro', 'done')"));
    auto* outro = dynamic_cast<cDialogScene*>(manager->GetCamera()->FindChild("outro"));
    ASSERT_NE(outro, nullptr);
    Advance(0.1f);
    Advance(0.5f);
    EXPECT_TRUE(Bright(kMiraCard));
    Click(kBesideEverything);
    Advance(0.1f);
    Advance(0.5f);
    EXPECT_EQ(outro->GetSpeaker(), outro->FindChild("tomas"));
    EXPECT_TRUE(Bright(kTomasCard));
    Advance(5.0f, 2);
    EXPECT_EQ(Calls(), "");
    Click(kBesideEverything);
    Advance(0.1f, 3);
    EXPECT_EQ(Calls(), "done;");
    // A second close asks for nothing more.
    outro->Close();
    Advance(1.0f, 2);
    EXPECT_EQ(Calls(), "done;");
}

TEST_F(StorySampleTest, TheLetterAndAQuestionAreAnsweredWithTheMouse) {
    auto* ask = new cQuestDialogForm("ask_r");
    ask->SetParent(manager->GetCamera(), false);
    ask->SetMessage("quests\\tutorial\\ask", script);
    ask->AddAnswer("yes");
    ask->AddAnswer("no");
    ask->Show();
    Advance(0.1f, 2);
    auto* message = dynamic_cast<cGameText*>(ask->FindByPath("back/message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(ToUtf8(message->GetTextVisual().GetText()), "Shall I show you where the first huts go?");
    Shot("ask_r");
    Click(kAskNo);
    // The button answers once its press has played.
    Advance(0.5f, 2);
    EXPECT_EQ(Calls(), "no;");

    ASSERT_TRUE(script->Run("show_document('letter', 'done')"));
    Advance(0.1f, 2);
    EXPECT_TRUE(dialogs->IsDialogRunning());
    Shot("letter");
    Click(kOnLetterPage);
    Advance(0.5f, 2);
    EXPECT_TRUE(dialogs->IsDialogRunning());
    Click(kLetterOk);
    Advance(0.5f, 2);
    EXPECT_EQ(Calls(), "no;done;");
    EXPECT_FALSE(dialogs->IsDialogRunning());
    EXPECT_TRUE(m_log->Matching("not found").empty());
}

namespace {

// The game started with "-loc de": the German pack opened beside data/.
class GermanStorySampleTest : public StorySampleTest {
protected:
    std::string Language() const override { return "de"; }
};

} // namespace

// A German player's story is German: the pack's own dialogs replace the
// shared English ones, the commands still run, and nothing is reported
// twice (a second "strings" would be).
TEST_F(GermanStorySampleTest, TheStoryDialogsSpeakThePacksLanguage) {
    ASSERT_TRUE(script->Run("show_dialog('intro', 'done')"));
    auto* intro = dynamic_cast<cDialogScene*>(manager->GetCamera()->FindChild("intro"));
    ASSERT_NE(intro, nullptr);
    cGameObject* mira = intro->FindChild("mira");
    ASSERT_NE(mira, nullptr);
    Advance(0.1f);
    Advance(0.5f);
    EXPECT_EQ(intro->GetSpeaker(), mira);
    EXPECT_EQ(Said(mira).rfind("Willkommen auf Pellorin!", 0), 0u) << Said(mira);
    Shot("intro_mira_de");

    // Every spoken line of every dialog is the pack's, none the shared one.
    cDialogMap english;
    cResourcePtr<cXmlResource> shared(cDialogManager::kStringsResource);
    ASSERT_TRUE(shared);
    ReadDialogs(&shared->GetDocument().GetRoot(), english);
    ASSERT_EQ(dialogs->GetDialogs().size(), english.size());
    for (const auto& [name, lines] : english) {
        SCOPED_TRACE(name);
        const std::vector<cDialogLine>* own = dialogs->FindDialog(name);
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(own->size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].IsCommand()) {
                EXPECT_NE((*own)[i].text, lines[i].text) << ToUtf8(lines[i].text);
            }
        }
    }
    EXPECT_TRUE(m_log->Matching("Duplicated").empty());
    EXPECT_TRUE(m_log->Matching("holds no dialogs").empty());
}
