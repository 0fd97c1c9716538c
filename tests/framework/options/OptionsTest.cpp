// The options window, the link table and the rating prompt as a player
// meets them: controls clicked and keys pressed through the window
// system's queue on a hidden window's device. Links go to a recording
// opener; analytics to a listener.
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/ShellOpen.h"
#include "engine/core/XmlDocument.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"
#include "engine/sound/WavFormatReader.h"
#include "engine/scene/CursorManager.h"
#include "engine/scene/GameSlider.h"
#include "engine/text/TextManager.h"
#include "framework/options/FrameworkButtonServices.h"
#include "framework/options/GameOptions.h"
#include "framework/options/Links.h"
#include "framework/options/RatePrompt.h"
#include "framework/reporting/ReportEvent.h"
#include "framework/reporting/ReportingAPI.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/framework/dialogs/DialogFixture.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace {

using namespace dialogs_test;

// Drives the options window, the link table and the rating prompt through scenes written as text,
// with every control at a known place so that a click is just a fixed point. The fixture writes
// the scenes, the box model and the event table to the data folder, then hooks the shell opener
// and the analytics listener. An action therefore leaves its traces in the configuration, in the
// recorded links and events, and in the window's own state, and the tests compare these. The
// rating tests reuse that fixture and add a delegate that records the result code of each answer.
std::vector<std::string> g_opened;
// A plain function, so that its address can go to SetShellOpener; that is why the targets land in
// a global and not in the fixture. It reports success without starting anything.
bool RecordOpen(const std::string& target) {
    g_opened.push_back(target);
    return true;
}

// Controls are 8 x 8 boxes; their lower left corners (design points, y up).
inline const char* const kOptionModels = R"(
mesh box
quad 0 0 8 8
)";

// The local matrix is an identity rotation followed by the position: x 2, y 14 ends it with "1 2
// 14 0". The model name "o.box" is the mesh "box" in the file o.gscene that SetUp builds. Nothing
// is escaped, so names must be plain text and inner must be well-formed markup.
std::string Control(const char* type, const char* name, int x, int y, const std::string& inner = std::string()) {
    return std::string("<") + type + " name=\"" + name + R"(" model="o.box" local="1 0 0 0 1 0 0 0 1 )" +
           std::to_string(x) + " " + std::to_string(y) + " 0\">" + inner + "</" + type + ">";
}
// The slider has no matrix of its own, so x places the minus button directly and the plus button
// 10 further right. With boxes 8 wide that leaves a gap of 2 between them.
std::string Slider(const char* name, int x) {
    return std::string("<slider name=\"") + name + "\">" + Control("button", "minus", x, 26) +
           Control("button", "plus", x + 10, 26) + "</slider>";
}
// The positions here and the click points below belong together: a control that moves needs its
// point moved as well. The names matter too, since the tests look controls up by paths such as
// "window_options/music/plus".
std::string OptionsScene() {
    return "<options><object name=\"window_options\">" + Control("checkbox", "fullscreen", 2, 38) +
           Control("checkbox", "widescreen", 12, 38) + Control("checkbox", "hardware_cursor", 22, 38) +
           Control("checkbox", "system_cursor", 32, 38) + Control("checkbox", "low_quality", 42, 38) +
           Slider("sound", 2) + Slider("music", 32) +
           Control("button", "close", 2, 14) + Control("button", "support", 12, 14) +
           Control("button", "tell_a_friend", 22, 14) + Control("button", "more_games", 42, 14) +
           "</object></options>";
}
std::string RatingScene() {
    return "<rating><object name=\"window_rating\">" + Control("button", "rate_now", 2, 14) +
           Control("button", "no", 12, 14) + Control("button", "remind", 22, 14) +
           Control("button", "cancel", 32, 14) + "</object></rating>";
}

// One event of each token: the options' closing tokens and the rating
// answer's table event.
inline const char* const kEventTable = R"(<events>
  <event id="1000100" name="options closed"><param name="volume">
    <value id="1000026" val="sound"/><value id="1000027" val="music"/><value id="1000028" val="both"/>
  </param></event>
  <event id="1000010" name="rated @N@"><param name="answer">
    <value id="1000090" val="yes"/><value id="1000091" val="later"/><value id="1000092" val="no"/>
  </param><param name="level" optional="true"><value id="1000093" val="at @N@"/></param></event>
</events>)";

// Each point lies 2 right of and 2 above its box's lower left corner, well inside the 8 x 8 box:
// the full-screen box at (2, 38) is clicked at (4, 40).
constexpr sPoint kFullscreen{4, 40};
constexpr sPoint kWidescreen{14, 40};
constexpr sPoint kSoundMinus{4, 28}, kSoundPlus{14, 28}, kMusicMinus{34, 28}, kMusicPlus{44, 28};
constexpr sPoint kClose{4, 16}, kSupport{14, 16}, kTellAFriend{24, 16}, kMoreGames{44, 16};
// These share places with the options' bottom row, {4, 16} being both kClose and kRateNow. That
// works because the rating tests never open the options window.
constexpr sPoint kRateNow{4, 16}, kRateNo{14, 16}, kRemind{24, 16}, kRateCancel{34, 16};

class OptionsTest : public DialogFixture {
protected:
    // Order matters here: files first, then the base fixture, then the hooks and settings, and the
    // dialogs last.
    void SetUp() override {
        // The scenes and the controls' box model are in place before the
        // fixture opens the folder.
        test::MakeDirs(m_dir / "data/models");
        test::WriteFile(m_dir / "data/options.rscene", OptionsScene());
        // Written from a member and not from RatingScene() directly, so that a derived fixture can
        // put another scene in place before SetUp runs.
        test::WriteFile(m_dir / "data/rating.rscene", ratingScene);
        test::WriteFile(m_dir / "data/flurry_engine_events.xml", kEventTable);
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(kOptionModels, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(m_dir / "data/models/o.gscene", &error)) << error;
        DialogFixture::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself, and the code
        // below needs the fixture complete.
        if (HasFatalFailure())
            return;
        // The list is global and outlives each test, so links recorded by the test before must go.
        g_opened.clear();
        SetShellOpener(&RecordOpen);
        // The listener captures this fixture, which is why TearDown has to take it off again.
        SetAnalyticsListener([this](const sSentEvent& e) { sent.push_back(e); });
        // The short name is read only once for the links, so it has to be set before a test first
        // touches the link table.
        cConfig::Instance()->SetString(cConfig::kShortName, "Pell");
        // Comes after the base SetUp and after the event file was written, since the table is
        // loaded from the test's data folder.
        ReportingAPI::Instance()->LoadEventTables();
        MakeDialogs();
    }
    void TearDown() override {
        // Both hooks go before the base TearDown, so that an event sent while the dialogs close
        // cannot reach a fixture that is being taken apart.
        SetAnalyticsListener(nullptr);
        SetShellOpener(nullptr);
        DialogFixture::TearDown();
    }

    // One frame runs before Show and one after it, so the window has already had a frame on screen
    // when the caller clicks. Settings meant to affect the opening must be made before this call.
    cGameOptions* OpenOptions() {
        auto* options = new cGameOptions("options", camera);
        Step();
        options->Show();
        Step();
        return options;
    }
    // Looks through all events since the last clear, so a test that wants to know what one action
    // sent clears the list just before it.
    bool Sent(const std::string& name) const {
        for (const sSentEvent& e : sent)
            if (e.name == name)
                return true;
        return false;
    }
    // Gives the stored text, not a parsed value: volumes compare as "0.600000" and switches as
    // "true" or "false".
    std::string Setting(const char* key) { return cConfig::Instance()->GetString(key); }

    std::vector<sSentEvent> sent;
    // Read in SetUp, so a change is of use only from a derived constructor.
    std::string ratingScene = RatingScene();
};

// The volumes are cut to whole percents, not rounded: 0.735 is 73.5 percent and comes back as
// 0.730000, while 0.5 changes only in its number of decimals.
TEST_F(OptionsTest, ShowingWritesVolumesBackInWholePercentsAndEscapeReportsBoth) {
    cConfig::Instance()->SetString(cConfig::kSoundVolume, "0.735");
    cConfig::Instance()->SetString(cConfig::kMusicVolume, "0.5");
    cGameOptions* options = OpenOptions();
    EXPECT_EQ(Setting(cConfig::kSoundVolume), "0.730000");
    EXPECT_EQ(Setting(cConfig::kMusicVolume), "0.500000");
    cAnswers closed;
    options->BindEvent(cGameOptions::kOnClose, closed.Handler("close"));
    // Opening the window may have sent events of its own; from here on the list holds what Escape
    // causes.
    sent.clear();
    Tap(kKeyEscape);
    EXPECT_TRUE(Sent("options closed")) << "token 1000028";
    // Must be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().values, (ReportValues{{"volume", "both"}}));
    EXPECT_EQ(closed.Take(), "close");
    EXPECT_NE(options->GetState(), cGameForm::kWorking);
}

// A step is 0.1 and the result is held between 0 and 1: 0.95 plus a step stops at 1, 0.03 minus a
// step stops at 0, and 1.0 stays where it is.
TEST_F(OptionsTest, PlusAndMinusStepByTenWithinTheRange) {
    struct sCase {
        const char* key;
        const char* start;
        sPoint button;
        const char* want;
    };
    const sCase cases[] = {
        {cConfig::kSoundVolume, "0.95", kSoundPlus, "1.000000"},  {cConfig::kSoundVolume, "0.03", kSoundMinus, "0.000000"},
        {cConfig::kMusicVolume, "0.5", kMusicPlus, "0.600000"},   {cConfig::kMusicVolume, "0.5", kMusicMinus, "0.400000"},
        {cConfig::kMusicVolume, "1.0", kMusicPlus, "1.000000"},
    };
    cGameOptions* options = OpenOptions();
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + c.start);
        cConfig::Instance()->SetString(c.key, c.start);
        // The same window serves all rows. Showing it again makes it take up the start value that
        // was just written to the configuration behind its back.
        options->Show();
        Step();
        Click(c.button);
        EXPECT_EQ(Setting(c.key), c.want);
    }
}

// A music track playing while the player presses the music buttons: the
// gain handed to OpenAL follows each press at once, the sounds' stays. The
// sound manager brings the application object, which takes the window
// system's queue over, so the buttons fire the click event a click fires
// (the clicks themselves are the table above).
TEST_F(OptionsTest, MusicButtonsChangeThePlayingMusicsGainAtOnce) {
    // Stands before the sound manager is first asked for, so that the manager finds the loopback
    // device.
    soundtest::LoopbackSound device;
    cSoundManager* sound = cSoundManager::Instance();
    // Makes a WAV file in memory and probes it. The reader ends up owned by the caller's pointer,
    // and the return value is only a borrowed view of it.
    auto reader = [](std::unique_ptr<cSoundFormatReader>& keep) {
        const std::string bytes = soundfix::MakeWav(
            soundfix::WavLayout(), soundtest::Bytes(soundtest::Tone16(soundtest::kRate, 1, 0.5, 440.0, 16000.0)));
        cOwnedPtr<cStream> stream(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
        keep.reset(cWavFormatReader::Probe(stream));
        return keep.get();
    };
    // Both readers live to the end of the test and so outlast the sources, which are released in
    // the last two lines.
    std::unique_ptr<cSoundFormatReader> musicReader, effectReader;
    cSoundSource* music = sound->CreateSourceForReader(reader(musicReader), musicReader.get(), true);
    cSoundSource* effect = sound->CreateSourceForReader(reader(effectReader), effectReader.get(), false);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effect, nullptr);
    // Looped so that neither tone can run out while the buttons are pressed.
    music->SetLoop(true);
    effect->SetLoop(true);
    cConfig::Instance()->SetString(cConfig::kMusicVolume, "0.5");
    cConfig::Instance()->SetString(cConfig::kSoundVolume, "0.5");
    music->Play(0.0f);
    effect->Play(0.0f);
    device.Step(0.05);
    // The starting point for the steps below, checked first so that a wrong gain later can be put
    // down to the buttons.
    ASSERT_FLOAT_EQ(music->GetCurrentGain(), 0.5f);

    cGameOptions* options = OpenOptions();
    cGameObject* plus = options->FindByPath("window_options/music/plus");
    cGameObject* minus = options->FindByPath("window_options/music/minus");
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);
    // No frame and no device step comes between the event and the checks, so the new gain has to
    // be set inside the click handler itself.
    plus->FireEvent("on_click");
    EXPECT_EQ(Setting(cConfig::kMusicVolume), "0.600000");
    EXPECT_FLOAT_EQ(sound->GetChannelVolume(true), 0.6f);
    EXPECT_FLOAT_EQ(music->GetCurrentGain(), 0.6f);
    minus->FireEvent("on_click");
    minus->FireEvent("on_click");
    // Two presses down from 0.6 give 0.4, while the effect, created with false as its last
    // argument, keeps the sound volume of 0.5.
    EXPECT_FLOAT_EQ(music->GetCurrentGain(), 0.4f);
    EXPECT_FLOAT_EQ(effect->GetCurrentGain(), 0.5f);
    sound->ReleaseSource(music);
    sound->ReleaseSource(effect);
}

// The cursor manager brings the application object with it, which takes
// the window system's queue over; the boxes are ticked here the way a
// click ticks them (their "checked" changes and fires "on_click").
TEST_F(OptionsTest, CursorBoxesSwitchTheCursorManager) {
    cCursorManager* cursors = cCursorManager::Instance();
    // Both switches start on, otherwise the checks after showing could not tell whether the window
    // had turned them off.
    cConfig::Instance()->SetBool(cConfig::kHardwareCursor, true);
    cConfig::Instance()->SetBool(cConfig::kSystemCursor, true);
    cGameOptions* options = OpenOptions();
    // Both boxes in the scene: showing turns both switches off.
    EXPECT_FALSE(cursors->GetHardwareCursor());
    EXPECT_FALSE(cursors->GetSystemCursor());
    struct sCase {
        const char* box;
        bool tick;
        bool hardware, system;
    };
    // The hardware box still shows ticked from the showing: unticking it
    // agrees with the switch and changes nothing.
    const sCase cases[] = {{"system_cursor", true, false, true},
                           {"hardware_cursor", false, false, true},
                           {"hardware_cursor", true, true, false}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.tick ? " ticked" : " unticked"));
        cGameObject* box = options->FindByPath(std::string("window_options/") + c.box);
        ASSERT_NE(box, nullptr);
        box->Properties().SetByName("checked", c.tick ? "true" : "false");
        Step();
        EXPECT_EQ(cursors->GetHardwareCursor(), c.hardware);
        EXPECT_EQ(cursors->GetSystemCursor(), c.system);
        // The configuration has to follow the manager in every row, including the one that changes
        // nothing.
        EXPECT_EQ(cConfig::Instance()->GetBool(cConfig::kHardwareCursor), c.hardware);
        EXPECT_EQ(cConfig::Instance()->GetBool(cConfig::kSystemCursor), c.system);
    }
}

TEST_F(OptionsTest, FullScreenResetsTheDeviceAndTheWindowKeepsDrawing) {
    std::vector<bool> modes;
    // This handler only notes which kind of mode was asked for and leaves the window alone.
    g->SetDisplayModeHandler([&](int, int, int, int, bool full) { modes.push_back(full); });
    cConfig::Instance()->SetBool(cConfig::kVideoWindow, true);
    // Stored as on while the game runs in a window. The box must then be disabled and unticked,
    // yet the stored choice must survive, as the first click on full screen proves.
    cConfig::Instance()->SetBool(cConfig::kVideoWidescreen, true);
    cGameOptions* options = OpenOptions();
    cGameObject* wide = options->FindByPath("window_options/widescreen");
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(wide->IsEnabled());
    EXPECT_EQ(wide->Properties().GetString("checked"), "false");

    // The first click goes to full screen and the second one back, so the device is reset in both
    // directions.
    Click(kFullscreen);
    EXPECT_EQ(Setting(cConfig::kVideoWindow), "false");
    EXPECT_FALSE(g->GetCurrentSettings().window);
    EXPECT_TRUE(wide->IsEnabled());
    EXPECT_EQ(wide->Properties().GetString("checked"), "true") << "the stored wide-screen choice returns";
    ASSERT_FALSE(modes.empty());
    EXPECT_TRUE(modes.back());

    Click(kFullscreen);
    EXPECT_EQ(Setting(cConfig::kVideoWindow), "true");
    EXPECT_TRUE(g->GetCurrentSettings().window);
    EXPECT_FALSE(wide->IsEnabled());
    EXPECT_TRUE(g->IsDeviceReady());
    Frame();
    // The point (5, 41) lies inside the full-screen box, which covers 2 to 10 across and 38 to 46
    // up, so a near white pixel means that the box's model survived both resets.
    EXPECT_TRUE(Near(At(5, 41), {255, 255, 255}, 40)) << "the full-screen box is still drawn";
}

TEST_F(OptionsTest, AModeTheDisplayCannotTakeKeepsThePreviousOne) {
    // The window system gives a full-screen window a size no back buffer
    // can have; windowed sizes are granted.
    g->SetDisplayModeHandler([this](int x, int y, int w, int h, bool full) {
        GfxSetDisplayMode(m_window, x, y, full ? 40000 : w, full ? 40000 : h, false);
    });
    cConfig::Instance()->SetBool(cConfig::kVideoWindow, true);
    cGameOptions* options = OpenOptions();
    Click(kFullscreen);
    EXPECT_TRUE(m_log->Contains("cannot take that video mode"));
    // A refused mode has to be undone in three places: the stored setting, the device's settings
    // and the tick the click had put in the box.
    EXPECT_EQ(Setting(cConfig::kVideoWindow), "true");
    EXPECT_TRUE(g->GetCurrentSettings().window);
    EXPECT_EQ(options->FindByPath("window_options/fullscreen")->Properties().GetString("checked"), "false");
    EXPECT_TRUE(g->IsDeviceReady());
    Frame();
    EXPECT_TRUE(Near(At(5, 41), {255, 255, 255}, 40)) << "the window still draws";
}

// Low quality stands for an 800 x 600 mode: the choice, the texture
// quality and the cursor change only when the display takes that mode.
// Here the window system gives the first full-screen window after the
// click a size no back buffer can have; the mode before is granted again.
TEST_F(OptionsTest, LowQualityIsKeptOnlyWithTheModeItStandsFor) {
    bool refuseNext = false;
    g->SetDisplayModeHandler([this, &refuseNext](int x, int y, int w, int h, bool full) {
        const bool bad = full && refuseNext;
        // The flag is used up by the first full-screen call and survives windowed ones. With it
        // set, that call gets 40000 x 40000, and the next one, which brings the previous mode
        // back, gets the size it asked for.
        refuseNext = refuseNext && !full;
        GfxSetDisplayMode(m_window, x, y, bad ? 40000 : w, bad ? 40000 : h, false);
    });
    // Nothing clears the log between the two passes, so the pass that expects no refusal message
    // has to come first.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "full screen: the display refuses the mode" : "windowed: the display takes it");
        cConfig::Instance()->SetBool(cConfig::kVideoWindow, !refused);
        cConfig::Instance()->SetBool(cConfig::kLowQuality, false);
        cConfig::Instance()->SetString(cConfig::kVideoWidth, "1024");
        cConfig::Instance()->SetString(cConfig::kVideoHeight, "768");
        cGameOptions* options = OpenOptions();
        cGameObject* box = options->FindByPath("window_options/low_quality");
        ASSERT_NE(box, nullptr);
        // Taken before the box is ticked, since a refused mode must leave both as they were.
        const int format = g->GetDefaultTextureFormat();
        const bool hardware = cCursorManager::Instance()->GetHardwareCursor();
        // Ticking the box is what its click does; the box reports it.
        refuseNext = refused;
        box->Properties().SetByName("checked", "true");
        // No frame runs after the tick, so the mode change and a possible return from it have to
        // be finished inside SetByName.
        EXPECT_EQ(m_log->Contains("cannot take that video mode"), refused);
        EXPECT_EQ(cConfig::Instance()->GetBool(cConfig::kLowQuality), !refused);
        EXPECT_EQ(Setting(cConfig::kVideoWidth), refused ? "1024" : "800");
        EXPECT_EQ(box->Properties().GetString("checked"), refused ? "false" : "true");
        EXPECT_EQ(cCursorManager::Instance()->GetHardwareCursor(), refused ? hardware : true);
        if (refused) {
            // Checked only for the refusal; when the mode is taken, the texture quality is allowed
            // to change.
            EXPECT_EQ(g->GetDefaultTextureFormat(), format);
        }
        EXPECT_TRUE(g->IsDeviceReady());
        // Each pass creates its own window, so this one is closed and settled before the next
        // opens at the same place.
        options->Close();
        Settle();
    }
}

TEST_F(OptionsTest, LinksOpenOnlyThroughTheSafeShellOpen) {
    const std::map<int, std::string>& links = cLinks::Instance()->GetLinks();
    EXPECT_EQ(links.at(cLinks::kMoreGames), std::string(cLinks::kShortenerBase) + "Pell-More");
    EXPECT_EQ(links.at(cLinks::kRate), std::string(cLinks::kShortenerBase) + "Pell-Rate");
    // Changed after the table was built: the old name must stay in use.
    cConfig::Instance()->SetString(cConfig::kShortName, "Other");
    EXPECT_EQ(cLinks::GetShortName(), "Pell") << "read once";
    // An id without a link opens nothing. The lookup with at() would throw on a missing key, so
    // the last check also requires that 7 has an entry and that it is empty.
    cLinks::Instance()->Open(7);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(cLinks::Instance()->GetLinks().at(7), "");

    OpenOptions();
    Click(kMoreGames);
    EXPECT_EQ(g_opened, (std::vector<std::string>{links.at(cLinks::kMoreGames)}));

    struct sCase {
        const char* support;
        bool opened;
    };
    // Web and mail addresses go to the opener. A file address, a bare path and an empty text must
    // not reach it.
    const sCase cases[] = {{"https://help.example/pellorin", true},
                           {"mailto:help@example.org", true},
                           {"file:///etc/passwd", false},
                           {"/usr/bin/xterm", false},
                           {"", false}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.support);
        g_opened.clear();
        sent.clear();
        cXmlDocument texts;
        // The address goes into the attribute as it stands, so a row containing a quote, an
        // ampersand or an angle bracket would break the markup and fail the load below.
        const std::string xml = std::string(R"(<set><group name="default"><group name="tell_a_friend"><phrase name="support" text=")") +
            c.support + R"("/></group></group></set>)";
        cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
        ASSERT_TRUE(texts.Load(in));
        // Loaded after the window was opened, so the support button has to look its phrase up at
        // the time of the click.
        TextManager::Instance()->LoadGroups(texts.GetRoot());
        Click(kSupport);
        EXPECT_EQ(g_opened, c.opened ? std::vector<std::string>{c.support} : std::vector<std::string>{});
        // The tap is reported even when the address is refused.
        EXPECT_TRUE(Sent("Support tapped"));
    }
}

// The button has to take the same way out as closing does: the close event fires and the form
// leaves its working state.
TEST_F(OptionsTest, TellAFriendClosesTheWindow) {
    cGameOptions* options = OpenOptions();
    cAnswers closed;
    options->BindEvent(cGameOptions::kOnClose, closed.Handler("close"));
    Click(kTellAFriend);
    EXPECT_EQ(closed.Take(), "close");
    EXPECT_NE(options->GetState(), cGameForm::kWorking);
}

// --- rating prompt ------------------------------------------------------------------

class RatePromptTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        state = cRatePromptState::Instance();
    }
    // The delegate is bound to this fixture, so each result a prompt hands out is appended to
    // results in order.
    cDelegatePtr Recorder() { return MakeDelegate(this, &RatePromptTest::OnResult); }
    void OnResult(int result) { results.push_back(result); }
    // Shows, lets the window arrive and answers with the action.
    void Answer(const std::function<void()>& act) {
        Step();
        Step();
        act();
        Settle();
    }

    cRatePromptState* state = nullptr;
    // The codes as the answers below give them: 0 for rating now, 1 for no, 2 for later, which
    // cancel and Escape also count as.
    std::vector<int> results;
};

TEST_F(RatePromptTest, TheGameTriggerAsksOncePerLevelAndNeverAfterRating) {
    struct sCase {
        const char* what;
        int level;
        bool shown;
        int highest;
    };
    // Each prompt that shows is answered "later" before the next row.
    const sCase cases[] = {
        {"level 5", 5, true, 5},         {"level 3 after 5", 3, false, 5}, {"level 5 again", 5, false, 5},
        {"not a level", -1, true, 5},    {"level 6", 6, true, 6},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(state->TryShow(Recorder(), c.level), c.shown);
        EXPECT_EQ(state->GetHighestLevel(), c.highest);
        if (c.shown) {
            EXPECT_FALSE(state->TryShow(Recorder(), -1)) << "one prompt at a time";
            EXPECT_FALSE(state->ShowFromMenu());
            Answer([this] { Click(kRemind); });
        }
    }
    // Three rows showed a prompt, so there are three results; the calls refused while a prompt was
    // open added none.
    EXPECT_EQ(results, (std::vector<int>{2, 2, 2}));
    ASSERT_TRUE(state->TryShow(Recorder(), 7));
    Answer([this] { Click(kRateNow); });
    EXPECT_TRUE(state->IsDisabled());
    // Level 8 is above the 7 just asked for, so only the rating can be what holds the prompt back.
    EXPECT_FALSE(state->TryShow(Recorder(), 8));
    EXPECT_FALSE(state->TryShow(Recorder(), -1));
    EXPECT_TRUE(state->ShowFromMenu()) << "the menu asks whatever was answered";
}

TEST_F(RatePromptTest, EachAnswerReachesTheHandlerAnalyticsAndTheStore) {
    const std::string rateLink = cLinks::Instance()->GetLinks().at(cLinks::kRate);
    struct sCase {
        const char* what;
        bool fromMenu;
        std::function<void()> answer;
        int result;
        ReportValues raw;
        // Rating sets disabled and opens the link, and a plain no sets declined. The three ways of
        // putting it off set neither.
        bool disabled, declined, linkOpened;
    };
    const sCase cases[] = {
        {"rate now", false, [this] { Click(kRateNow); }, 0, {}, true, false, true},
        {"rate from the menu", true, [this] { Click(kRateNow); }, 0, {{"button", "yes"}}, true, false, true},
        {"no", false, [this] { Click(kRateNo); }, 1, {{"button", "no"}}, false, true, false},
        {"remind", false, [this] { Click(kRemind); }, 2, {{"button", "later"}}, false, false, false},
        {"cancel", true, [this] { Click(kRateCancel); }, 2, {{"button", "later"}}, false, false, false},
        {"Escape", false, [this] { Tap(kKeyEscape); }, 2, {{"button", "later"}}, false, false, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset alone is not enough between rows, because it keeps a refusal; reading a store
        // block is what clears the "no" of an earlier row.
        state->Reset(wstring16());
        cMemoryStream cleared;
        // A fresh store: nothing declined yet.
        const uint8_t bytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
        cMemoryStream in(bytes, sizeof(bytes));
        ASSERT_TRUE(state->Read(wstring16(), in, 0));
        results.clear();
        sent.clear();
        g_opened.clear();
        if (c.fromMenu) {
            // ShowFromMenu takes no handler, so the recorder has to be set beforehand.
            state->SetResultHandler(Recorder());
            ASSERT_TRUE(state->ShowFromMenu());
        } else {
            // With -1 the highest level plays no part, so the prompt shows in each of these rows.
            ASSERT_TRUE(state->TryShow(Recorder(), -1));
        }
        Answer(c.answer);
        EXPECT_EQ(results, std::vector<int>{c.result});
        // Without this flag the loop would pass silently if the event had never been sent.
        bool rawSeen = false;
        for (const sSentEvent& e : sent)
            if (e.name == cRatePromptState::kAnsweredEvent) {
                rawSeen = true;
                EXPECT_EQ(e.values, c.raw);
            }
        EXPECT_TRUE(rawSeen);
        EXPECT_EQ(state->IsDisabled(), c.disabled);
        EXPECT_EQ(state->IsDeclined(), c.declined);
        EXPECT_EQ(g_opened, c.linkOpened ? std::vector<std::string>{rateLink} : std::vector<std::string>{});
        EXPECT_FALSE(state->IsActive());
    }
}

class EmptyRatePromptTest : public RatePromptTest {
protected:
    // Done in the constructor because GoogleTest runs it before SetUp, which writes the member to
    // the scene file.
    EmptyRatePromptTest() { ratingScene = "<rating/>"; }
};

TEST_F(EmptyRatePromptTest, APromptWithoutASceneAnswersNoAtOnce) {
    // TryShow still reports success although there is no window to show. The answer then arrives
    // with no action at all, and counts as a refusal just like a click on the button.
    ASSERT_TRUE(state->TryShow(Recorder(), 4));
    Answer([] {});
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_TRUE(state->IsDeclined());
}

TEST_F(RatePromptTest, TheStoreRoundTripsAndAResetKeepsARefusal) {
    ASSERT_TRUE(state->TryShow(Recorder(), 9));
    Answer([this] { Click(kRateNo); });
    cMemoryStream out;
    ASSERT_TRUE(state->Write(wstring16(), out));
    // Writing left the position at the end, so the stream is rewound before the bytes are read
    // back.
    out.Seek(0, 0);
    std::vector<uint8_t> bytes(6);
    ASSERT_EQ(out.Read(bytes.data(), 6), 6u);
    // The level 9 leads the block with its low byte first, and the refusal shows up as the 1 in
    // the last byte.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 0, 0, 0, 0, 1}));
    // The level falls back to -1 while the refusal stays; reading the saved block then brings the
    // 9 back.
    state->Reset(wstring16());
    EXPECT_EQ(state->GetHighestLevel(), -1);
    EXPECT_TRUE(state->IsDeclined());
    cMemoryStream in(bytes.data(), 6);
    ASSERT_TRUE(state->Read(wstring16(), in, 0));
    EXPECT_EQ(state->GetHighestLevel(), 9);
    // One byte less than the six a block has, which Read must report as a failure.
    cMemoryStream shortBlock(bytes.data(), 5);
    EXPECT_FALSE(state->Read(wstring16(), shortBlock, 0));
}

TEST_F(RatePromptTest, TheApiButtonsReachTheFrameworkThroughItsServices) {
    // Constructing the object is enough to register it, as the next check shows, and it stays on
    // the stack for the whole test.
    cFrameworkButtonServices services;
    EXPECT_EQ(cButtonServices::Get(), &services);
    services.OpenLink(cLinks::kMoreGames);
    EXPECT_EQ(g_opened, (std::vector<std::string>{cLinks::Instance()->GetLinks().at(cLinks::kMoreGames)}));
    EXPECT_TRUE(services.TryShowRatePrompt(std::string(), Recorder(), 2));
    Answer([this] { Click(kRateNow); });
    EXPECT_TRUE(services.IsRatePromptDisabled());
    EXPECT_EQ(results, std::vector<int>{0});
}

} // namespace
