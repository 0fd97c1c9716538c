// Buttons driven the way a player drives them: mouse events through SDL's
// queue into the input manager, the scene camera's pick ray, the scene's
// input pass. Their looks are read back from the device and their sounds
// heard in the mixed output of a loopback sound device.
#include <string>
#include <vector>

#include "engine/application/Win32Application.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/input/InputManager.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/ButtonServices.h"
#include "engine/scene/GameButton.h"
#include "engine/scene/GameTextButton.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/TextManager.h"
#include "platform/window/SystemWindow.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// "btn": a 24 x 16 quad showing the top-left quarter of the "atlas" texture.
const char* const kModels = R"(
mesh btn xyz,diffuse,tex1
part atlas
address clamp clamp
quad 0 0 24 16 uv 0 0 0.5 0.5
)";

// The atlas: 8 x 8 pixels in four cells of one colour each.
constexpr uint32_t kNormal = 0xFFFF0000;
constexpr uint32_t kHover = 0xFF00FF00;
constexpr uint32_t kPushed = 0xFF0000FF;
constexpr uint32_t kDisabled = 0xFF808080;

// The top row holds normal and hover, the bottom row pushed and disabled. A button showing the
// top-left quarter therefore reaches hover with a texture offset of (0.5, 0), pushed with (0, 0.5)
// and disabled with (0.5, 0.5). Bytes are written lowest first, so kNormal, 0xFFFF0000, is stored
// as 00 00 FF FF: blue, green, red, alpha.
cImage Atlas() {
    cImage image = texfix::MakeSolid(8, 8, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t argb = y < 4 ? (x < 4 ? kNormal : kHover) : (x < 4 ? kPushed : kDisabled);
            for (int i = 0; i < 4; ++i)
                image.Row(y)[x * 4 + i] = static_cast<uint8_t>(argb >> (8 * i));
        }
    return image;
}

// Tones of the sounds, far enough apart to be told apart in the mix.
constexpr double kSelectHz = 500.0;
constexpr double kClickHz = 1200.0;
constexpr double kDingHz = 2000.0;

// The five mouse events of one object, in the order they fired.
class cEventLog {
public:
    // The delegates call into this log, so it has to live for as long as the object can still fire
    // an event.
    void Bind(cGameObject* object) {
        object->BindEvent("on_mouse_over", MakeDelegate(this, &cEventLog::Over));
        object->BindEvent("on_mouse_out", MakeDelegate(this, &cEventLog::Out));
        object->BindEvent("on_mouse_down", MakeDelegate(this, &cEventLog::Down));
        object->BindEvent("on_mouse_up", MakeDelegate(this, &cEventLog::Up));
        object->BindEvent("on_click", MakeDelegate(this, &cEventLog::Click));
        object->BindEvent("on_input", MakeDelegate(this, &cEventLog::Input));
    }
    // The events since the last call, blank-separated, "on_input" left out.
    std::string Take() {
        // Joins and then forgets the events, so each call covers just the time since the one
        // before: "over" and "down" give "over down", and silence gives an empty string. The count
        // in inputs is left alone.
        std::string text;
        for (const std::string& e : seen)
            text += (text.empty() ? "" : " ") + e;
        seen.clear();
        return text;
    }
    // Counted apart from the list because it fires with every input pass that reaches the object
    // and would drown the other events. Tests set it to 0 just before the frame they measure.
    int inputs = 0;

private:
    void Over(cGameObject*) { seen.push_back("over"); }
    void Out(cGameObject*) { seen.push_back("out"); }
    void Down(cGameObject*) { seen.push_back("down"); }
    void Up(cGameObject*) { seen.push_back("up"); }
    void Click(cGameObject*) { seen.push_back("click"); }
    void Input(cGameObject*) { ++inputs; }
    std::vector<std::string> seen;
};

// Records what buttons ask of the framework.
class cServiceLog : public cButtonServices {
public:
    void Report(int id) override { calls.push_back("report " + std::to_string(id)); }
    void ReportWithText(int id, const std::string& text) override {
        calls.push_back("report " + std::to_string(id) + " " + text);
    }
    void OpenLink(int id) override { calls.push_back("link " + std::to_string(id)); }
    // Keeps the delegate instead of calling it, so that a test can give the prompt's answer later,
    // even after the button is deleted. The text is logged in quotes to make an empty one visible.
    bool TryShowRatePrompt(const std::string& text, const cDelegatePtr& d, int level) override {
        calls.push_back("rate prompt \"" + text + "\" " + std::to_string(level));
        done = d;
        return true;
    }
    bool IsRatePromptDisabled() override { return disabled; }

    std::vector<std::string> calls;
    cDelegatePtr done;
    bool disabled = false;
};

class ButtonTest : public DrawFixture {
protected:
    // The sounds and the atlas are written before Open, so they are on disk when the data folder
    // is opened. The services are installed last, as a pointer to a member of this fixture.
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/sounds");
        test::MakeDirs(m_dir / "data/textures");
        WriteTone("button_select", kSelectHz);
        WriteTone("button_click", kClickHz);
        WriteTone("ding", kDingHz);
        test::WriteFile(m_dir / "data/textures/atlas.png", texfix::WritePng(Atlas()));
        // The "sound" type exists before the folder is opened.
        cSoundManager::Instance()->SetEffectVolume(100);
        Open(kModels);
        ASSERT_TRUE(cInputManager::Instance()->Init(false));
        cButtonServices::Install(&services);
    }
    void TearDown() override {
        // Taken out before the base fixture tears down, so the installed pointer is gone well
        // before the services member it points to is destroyed.
        cButtonServices::Install(nullptr);
        DrawFixture::TearDown();
    }

    // The name without folder or extension is what a button's sound property takes: "ding" stands
    // for data/sounds/ding.wav.
    void WriteTone(const std::string& name, double hertz) {
        const std::vector<int16_t> tone = soundtest::Tone16(soundtest::kRate, 1, 0.05, hertz, 16000.0);
        test::WriteFile(m_dir / ("data/sounds/" + name + ".wav"),
                        soundfix::MakeWav(soundfix::WavLayout(), soundtest::Bytes(tone)));
    }

    // A button of the type at (x, y) with its events logged.
    template <class T = cGameButtonBase>
    T* Button(const char* type, const std::string& name, float x, float y, cEventLog* log,
              cGameObject* parent = nullptr) {
        // The type name picks the class at run time. The cast gives null both when nothing was
        // created and when the object is not a T; the failure is recorded and the caller gets
        // null, so a test that goes on must check it first.
        auto* button = dynamic_cast<T*>(manager->CreateObject(type, name, parent ? parent : camera));
        EXPECT_NE(button, nullptr) << type;
        if (!button)
            return nullptr;
        button->SetModel("m.btn");
        button->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
        if (log)
            log->Bind(button);
        manager->UpdateObject(button);
        return button;
    }

    // The player's hand, in design coordinates (y up): the window's pixel
    // rows run downwards.
    void MoveTo(int x, int y) {
        // Remembered because a mouse button event carries a position too: Press sends it from
        // where the hand last went.
        m_x = x;
        m_y = y;
        ASSERT_TRUE(PushMouseMotion(x, kHeight - y));
    }
    void Press(bool down) { ASSERT_TRUE(PushMouseButton(0, down, m_x, kHeight - m_y)); }
    // One frame after each move of the hand: onto the button at (8, 8), off
    // it, the left button down, up.
    void On() {
        // The 24 x 16 quad placed at (8, 8) covers 8 to 32 across and 8 to 24 up, so (20, 16) is
        // its centre and (50, 40) lies clear of it.
        MoveTo(20, 16);
        Step();
    }
    void Off() {
        MoveTo(50, 40);
        Step();
    }
    void Down() {
        Press(true);
        Step();
    }
    void Up() {
        Press(false);
        Step();
    }

    // One frame as the game runs it: events pumped to the application (the
    // sound manager made it) and the input, input read, the input
    // pass, the update and the drawing; then 0.2 s of sound mixed.
    void Step() {
        sWindowMessage message;
        // The queue is emptied before input is read, so all events pushed since the last step fall
        // into one frame. The step that leaves and releases together depends on this.
        while (PollWindowMessage(message))
            cWin32Application::Instance()->HandleMessage(message);
        cInputManager::Instance()->Update(0.0f);
        manager->ProcessInput();
        Frame();
        // Mixed after the input pass, so a sound started in this frame is already in it. The
        // buffer is replaced each time, and Heard and Sound therefore speak only of the latest
        // step.
        m_heard = m_sound.Play(0.2);
    }
    bool Heard(double hertz) const {
        return soundtest::ToneAmplitude(m_heard, 0, m_heard.size(), hertz) > 500.0;
    }
    // Names come in the fixed order select, click, ding, whichever started first, and silence
    // gives an empty string. The result can thus be compared with one literal.
    std::string Sound() const {
        std::string text;
        for (auto [hz, name] : {std::pair{kSelectHz, "select"}, {kClickHz, "click"}, {kDingHz, "ding"}})
            if (Heard(hz)) {
                if (!text.empty())
                    text += ' ';
                text += name;
            }
        return text;
    }

    soundtest::LoopbackSound m_sound;
    cServiceLog services;
    std::vector<int16_t> m_heard;
    int m_x = 0;
    int m_y = 0;
};

// Each value costs one frame. Leaving and releasing has a value of its own because kOff followed
// by kRelease would take two frames and give another result.
enum class eHand { kOn, kOff, kPress, kRelease, kOffAndRelease };

// One move of the hand and what must hold after its frame. "armed" means that a press began on the
// button and has not been released yet, so it survives dragging off. "pushed" is true after the
// press itself but does not return when the hand is dragged back on.
struct sStep {
    const char* what;
    eHand hand;
    const char* events;
    bool hover, pushed, armed;
    uint32_t look;
    const char* sound;
};

// Drops the alpha and splits the rest: kHover, 0xFF00FF00, becomes {0, 255, 0}.
constexpr DrawFixture::Rgb Look(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

} // namespace

// The rows form one continuous gesture on a single button, each starting in the state the row
// before left, so they cannot be reordered freely. Together they show the rule for a release: "up"
// fires if the hand is over the button or the button is armed, and "click" comes before it only if
// both were true when the frame began. A press made elsewhere and dragged onto the button
// therefore ends in "up" alone.
TEST_F(ButtonTest, PointerStatesAndTransitions) {
    cEventLog log;
    cGameButtonBase* button = Button("button", "play", 8, 8, &log);
    ASSERT_NE(button, nullptr);
    const sStep steps[] = {
        {"enter", eHand::kOn, "over", true, false, false, kHover, "select"},
        {"press inside", eHand::kPress, "down", true, true, true, kPushed, "click"},
        {"drag off", eHand::kOff, "out", false, false, true, kNormal, ""},
        {"drag back on", eHand::kOn, "over", true, false, true, kHover, "select"},
        {"release inside: one click", eHand::kRelease, "click up", true, false, false, kHover, ""},
        {"leave", eHand::kOff, "out", false, false, false, kNormal, ""},
        {"press outside", eHand::kPress, "", false, false, false, kNormal, ""},
        {"drag onto it", eHand::kOn, "over", true, false, false, kHover, "select"},
        {"release after a press elsewhere", eHand::kRelease, "up", true, false, false, kHover, ""},
        {"press again", eHand::kPress, "down", true, true, true, kPushed, "click"},
        {"drag off again", eHand::kOff, "out", false, false, true, kNormal, ""},
        {"release outside: no click", eHand::kRelease, "up", false, false, false, kNormal, ""},
        {"release with nothing pressed", eHand::kRelease, "", false, false, false, kNormal, ""},
        {"enter", eHand::kOn, "over", true, false, false, kHover, "select"},
        {"press", eHand::kPress, "down", true, true, true, kPushed, "click"},
        {"leave and release in one frame: it was over it", eHand::kOffAndRelease, "out click up", false, false,
         false, kNormal, ""},
    };
    // Brings the hand to a known place outside; whatever that fires is thrown away before the
    // first row.
    Off();
    log.Take();
    for (const sStep& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.hand) {
        case eHand::kOn: On(); break;
        case eHand::kOff: Off(); break;
        case eHand::kPress: Down(); break;
        case eHand::kRelease: Up(); break;
        case eHand::kOffAndRelease:
            // No Step between the two events, so the frame starts with the button hovered and
            // armed. The release still counts as a click although the hand has already left: "out
            // click up".
            MoveTo(50, 40);
            Up();
            break;
        }
        EXPECT_EQ(log.Take(), s.events);
        EXPECT_EQ(button->IsHover(), s.hover);
        EXPECT_EQ(button->IsPushed(), s.pushed);
        EXPECT_EQ(button->IsArmed(), s.armed);
        // Reads the pixel at the button's centre even when the hand is elsewhere, so the normal
        // look is checked there too.
        EXPECT_TRUE(Near(At(20, 16), Look(s.look)));
        EXPECT_EQ(Sound(), s.sound);
    }
    // Every input pass that reached the button fired its "on_input".
    EXPECT_GT(log.inputs, 0);
}

TEST_F(ButtonTest, WhatKeepsAButtonFromThePointer) {
    // The same enter, press and release is played over the button in each case, and only the
    // enabled one may answer. The faded button differs from the other two deaf ones: it ignores
    // the pointer itself, yet input still gets through to its child.
    struct Case {
        const char* what;
        const char* events; // of the button, for enter, press, release over it
        uint32_t look;
        bool childHearsRelease; // its child takes input in the frame of the release
    } cases[] = {
        {"enabled", "over down click up", kHover, false},
        {"disabled", "", kDisabled, false},
        {"a modal window above it", "", kNormal, false},
        {"faded out", "", kNormal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cEventLog log;
        cGameButtonBase* button = Button("button", "b", 8, 8, &log);
        cEventLog childLog;
        auto* child = new cGameObject("child", button);
        childLog.Bind(child);
        cGameObject* window = nullptr;
        Off();
        const std::string what = c.what;
        if (what == "disabled") {
            // Disabled while hovered, to show that the hover ends at once and not with the next
            // frame. The events of this first entry are dropped by the Take below.
            On();
            ASSERT_TRUE(button->IsHover());
            button->SetEnabled(false);
            EXPECT_FALSE(button->IsHover());
        } else if (what == "a modal window above it") {
            window = new cGameObject("window", camera);
            window->SetModal(true);
        } else if (what == "faded out") {
            // Faded, it does not draw; its look is read off its texture offset.
            button->GetTransform().SetColour(1, 1, 1, 0);
            manager->UpdateObject(button);
        }
        log.Take();
        On();
        Down();
        // Only the release frame is counted. With the button enabled, the click ends the input
        // pass before the child is visited, which is why that case expects no input there.
        childLog.inputs = 0;
        Up();
        EXPECT_EQ(log.Take(), c.events);
        EXPECT_EQ(childLog.inputs > 0, c.childHearsRelease);
        if (what != "faded out") {
            EXPECT_TRUE(Near(At(20, 16), Look(c.look)));
        } else {
            // Both start at -1, which is no offset in use here, so the (0, 0) of the normal cell
            // has to come from the call.
            float u = -1, v = -1;
            button->GetVisual()->GetModel()->GetParts()[0].GetTextureOffset(u, v);
            EXPECT_EQ(std::pair(u, v), std::pair(0.0f, 0.0f));
        }
        // Null in the cases without a window, where delete does nothing.
        delete window;
        delete button;
        // One more frame with the hand away and the left button up, so the next case starts with
        // nothing hovered or held.
        MoveTo(50, 40);
        Up();
    }
}

TEST_F(ButtonTest, AClickEndsTheInputPass) {
    // Two buttons over one place: the first in child order clicks, and the
    // second, visited after it, hears nothing of the release in that frame.
    cEventLog first, second, later;
    Button("button", "first", 8, 8, &first);
    Button("button", "second", 8, 8, &second);
    auto* after = new cGameObject("after", camera);
    later.Bind(after);
    On();
    Down();
    EXPECT_EQ(first.Take(), "over down");
    EXPECT_EQ(second.Take(), "over down");
    // Cleared after the press, since the enter and press frames did reach this object and only the
    // release frame matters.
    later.inputs = 0;
    Up();
    EXPECT_EQ(first.Take(), "click up");
    EXPECT_EQ(second.Take(), "");
    EXPECT_EQ(later.inputs, 0);
    // The next frame visits the later object again: a click cuts short its own pass and nothing
    // more.
    Step();
    EXPECT_GT(later.inputs, 0);
}

TEST_F(ButtonTest, SoundsComeFromTheirPropertiesAndTheType) {
    // Null and an empty string differ here. Null leaves the property unset, so the type's default
    // is heard, while an empty string is set and silences the sound. By default the text button
    // has a click sound but no select sound. A name without a sound file, "missing", gives silence
    // and no failure.
    struct Case {
        const char* type;
        const char* clickSound; // "click_snd", or null to keep the default
        const char* selectSound;
        const char* onEnter;
        const char* onPress;
    } cases[] = {
        {"button", nullptr, nullptr, "select", "click"},
        {"anim_button", nullptr, nullptr, "select", "click"},
        {"button_text", nullptr, nullptr, "", "click"},
        {"button", "ding", "", "", "ding"},
        {"button_text", "missing", "ding", "ding", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.clickSound ? c.clickSound : "-"));
        cGameButtonBase* button = Button(c.type, "b", 8, 8, nullptr);
        if (c.clickSound)
            button->Properties().SetByName("click_snd", c.clickSound);
        if (c.selectSound)
            button->Properties().SetByName("select_snd", c.selectSound);
        // Written only: reading gives nothing back.
        EXPECT_EQ(button->Properties().GetString("click_snd"), "");
        // The text button's hit model is its text box: give it the quad's.
        if (std::string(c.type) == "button_text")
            button->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(24, 16, 0)));
        // The case before ended with the hand over the same place, so it has to leave first for On
        // to be a real entry.
        Off();
        On();
        EXPECT_EQ(Sound(), c.onEnter);
        Down();
        EXPECT_EQ(Sound(), c.onPress);
        Up();
        delete button;
    }
}

TEST_F(ButtonTest, VariantsChooseTheAtlasRowAndAreReported) {
    // With one variant the atlas is read as four state cells. With several, only normal and hover
    // are told apart, along u, which leaves v for the variant's row. The "3" row expects one
    // report from updating and one from clicking, both carrying the button's name and a 0, as in
    // "b_0".
    struct Case {
        const char* variants;
        float normalV, hoverU;
        std::vector<std::string> reports; // after the first update, then after a click
    } cases[] = {
        {"", 0.0f, 0.5f, {}},
        {"3", 0.0f, 0.5f, {"report 2000001 b_0", "report 2000000 b_0"}},
        {"0", 0.0f, 0.5f, {}},
        {"letters", 0.0f, 0.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variants);
        services.calls.clear();
        cGameButtonBase* button = Button("button", "b", 8, 8, nullptr);
        button->Properties().SetByName("variants", c.variants);
        Off();
        const int variants = button->GetVariants();
        // Text that gives no positive number counts as one variant: "", "0" and "letters" all end
        // up as 1.
        EXPECT_EQ(variants, std::string(c.variants) == "3" ? 3 : 1);
        cModelPart& part = button->GetVisual()->GetModel()->GetParts()[0];
        float u = -1, v = -1;
        part.GetTextureOffset(u, v);
        EXPECT_EQ(std::pair(u, v), std::pair(0.0f, c.normalV));
        On();
        part.GetTextureOffset(u, v);
        EXPECT_EQ(std::pair(u, v), std::pair(c.hoverU, 0.0f));
        // Pressed, a button of several variants keeps the look it had.
        Down();
        part.GetTextureOffset(u, v);
        // With one variant the press moves to the cell below normal, (0, 0.5). With three the
        // offset stays at hover, (0.5, 0).
        EXPECT_EQ(std::pair(u, v), variants == 1 ? std::pair(0.0f, 0.5f) : std::pair(c.hoverU, 0.0f));
        Up();
        EXPECT_EQ(services.calls, c.reports);
        // Disabled, a one-variant button shows its disabled cell.
        button->SetEnabled(false);
        part.GetTextureOffset(u, v);
        // The hand is still over the button, so one with several variants keeps the hover cell
        // here and has no disabled look.
        EXPECT_EQ(std::pair(u, v), variants == 1 ? std::pair(0.5f, 0.5f) : std::pair(c.hoverU, 0.0f));
        delete button;
    }
}

TEST_F(ButtonTest, ApiButtonsAskTheFrameworkByTheirNameBeforeOnClick) {
    // Gives the text manager one phrase, addressed by its group names and its own name joined with
    // backslashes: menu\friends\invite.
    cXmlDocument texts;
    const std::string xml = R"(<set><group name="menu"><group name="friends">
        <phrase name="invite" text="Invite"/></group></group></set>)";
    cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
    ASSERT_TRUE(texts.Load(in));
    TextManager::Instance()->LoadGroups(texts.GetRoot());
    // The name decides what is asked, and its case matters: "Subscribe" asks for nothing.
    // "more_games" opens the link before it reports and hides its "mark" child. "invite_friend"
    // also depends on its text id, and reports nothing when that id names no phrase.
    struct Case {
        const char* name;
        const char* textId;
        std::vector<std::string> calls;
    } cases[] = {
        {"subscribe", "", {"report 1000011"}},
        {"more_games", "", {"link 0", "report 1000010"}},
        {"rate", "", {"rate prompt \"\" -1"}},
        {"invite_friend", "menu\\friends\\invite", {"report 1000033"}},
        {"invite_friend", "menu\\friends\\nothing", {}},
        {"Subscribe", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.textId);
        services.calls.clear();
        cEventLog log;
        cGameButtonBase* button = Button("api_button", c.name, 8, 8, &log);
        button->Properties().SetByName("text_id", c.textId);
        auto* mark = new cGameObject("mark", button);
        On();
        Down();
        Up();
        EXPECT_EQ(services.calls, c.calls);
        // The mouse events are the same for every name, including those that ask nothing of the
        // framework.
        EXPECT_EQ(log.Take(), "over down click up");
        EXPECT_EQ(mark->IsVisible(), std::string(c.name) != "more_games");
        delete button;
        Off();
    }
    // "more_games" without a "mark" child still opens the link and reports.
    services.calls.clear();
    // The cast is unchecked and relies on "api_button" creating a cGameApiButton.
    auto* bare = static_cast<cGameApiButton*>(Button("api_button", "more_games", 8, 8, nullptr));
    // Called directly, without a mouse event or a frame, so what is logged comes from the click
    // handler alone.
    bare->OnClick();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"link 0", "report 1000010"}));
    delete bare;
}

TEST_F(ButtonTest, TheRatingPromptsAnswerShowsOrHidesTheButtonWhileItExists) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        auto* rate = static_cast<cGameApiButton*>(Button("api_button", "rate", 8, 8, nullptr));
        rate->SetVisible(!disabled);
        rate->OnClick();
        ASSERT_TRUE(services.done);
        // The flag is set before the answer is given, so that it already holds when the delegate
        // runs.
        services.disabled = disabled;
        InvokeDelegate(services.done, 0);
        EXPECT_EQ(rate->IsVisible(), !disabled);
        // The services still hold this button's delegate, and after the loop it is invoked once
        // more with its button gone.
        delete rate;
    }
    // The prompt may answer after the button is gone.
    InvokeDelegate(services.done, 0);
}

TEST_F(ButtonTest, AnimButtonsPlayTheClipAndMotionOfTheirState) {
    // The visual and the motion player record what they are asked to play.
    class cLoggedAnimButton : public cGameAnimButton {
    public:
        cLoggedAnimButton(cGameObject* parent) : cGameAnimButton("anim", parent) {
            // The visual is a member of this class and not a separate allocation, so the
            // destructor has to detach it before the member dies and the base class is destroyed.
            SetVisual(&visual);
            // The player is handed to the motion object; the pointer kept here is for looking at
            // it and is not deleted by this class.
            Motion().SetPlayer(motion = new scene_test::cFakeMotionPlayer);
            // The player is given a length for each motion the cases can ask for, with and without
            // the suffix.
            for (const char* m : {"normal", "mouse_over", "pushed", "disabled", "normal_1", "mouse_over_1",
                                  "pushed_1", "disabled_1"})
                motion->lengths[m] = 1.0f;
        }
        ~cLoggedAnimButton() override { SetVisual(nullptr); }
        scene_test::cLogVisual visual;
        scene_test::cFakeMotionPlayer* motion = nullptr;
    };
    // A button with one variant uses the bare state names, and one with two expects the suffix
    // "_1" in all four states.
    struct Case {
        const char* variants;
        const char* normal;
        const char* hover;
        const char* pushed;
        const char* disabled;
    } cases[] = {{"1", "normal", "mouse_over", "pushed", "disabled"},
                 {"2", "normal_1", "mouse_over_1", "pushed_1", "disabled_1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variants);
        auto* button = new cLoggedAnimButton(camera);
        // This button gets no model, so it needs a shape of its own to be hit. The box covers 8 to
        // 32 across and 8 to 24 up, the same area as the quad elsewhere, so On and Off work
        // unchanged; its depth from -1 to 1 gives the pick ray something to cross.
        button->GetTransform().SetCollisionShape(
            new scene_test::cBoxShape(cBoundBox(cVector3(8, 8, -1), cVector3(32, 24, 1))));
        button->Properties().SetByName("variants", c.variants);
        Off();
        // Checks that the visual and the motion player were asked for the same name before
        // returning it, so each comparison below covers both.
        auto seen = [&] {
            EXPECT_EQ(button->visual.clip, button->motion->current);
            return button->visual.clip;
        };
        EXPECT_EQ(seen(), c.normal);
        On();
        EXPECT_EQ(seen(), c.hover);
        Down();
        EXPECT_EQ(seen(), c.pushed);
        Up();
        EXPECT_EQ(seen(), c.hover);
        // A clip already playing is not started again.
        button->visual.time = 0.5f;
        button->UpdateView();
        EXPECT_EQ(button->visual.time, 0.5f);
        button->SetEnabled(false);
        EXPECT_EQ(seen(), c.disabled);
        delete button;
    }
}

TEST_F(ButtonTest, TextButtonsShowTheirStatesInFontAndColour) {
    cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
    // Both ids use the same font, so a change of state shows in the id and not in the glyphs.
    text.AddFont(0, "fx");
    text.AddFont(1, "fx");
    auto* button = static_cast<cGameTextButton*>(manager->CreateObject("button_text", "t", camera));
    ASSERT_NE(button, nullptr);
    button->SetModel("m.btn");
    button->GetTransform().SetLocalMatrix(MatrixTranslation(8, 8, 0));
    cPropertyStore& p = button->Properties();
    p.SetByName("text", "AA");
    p.SetByName("font_id", "0");
    // Colours are written in hex with alpha first, while GetColour gives red, green, blue, alpha:
    // "ffff0000" is read back as {1, 0, 0, 1}.
    p.SetByName("color_n", "ffff0000");
    p.SetByName("color_s", "ff00ff00");
    p.SetByName("fontid_s", "1");
    EXPECT_EQ(p.GetString("color_s"), "ff00ff00");
    // Properties never set read back as their defaults, "0" for a colour and "-1" for a font id.
    // The normal state has no font id of its own and so shows font 0 from "font_id". The text
    // itself cannot be read back.
    EXPECT_EQ(p.GetString("color_d"), "0");
    EXPECT_EQ(p.GetString("fontid_n"), "-1");
    EXPECT_EQ(p.GetString("fontid_s"), "1");
    EXPECT_EQ(p.GetString("text"), "");
    auto colour = [&] {
        const float* c = button->GetTransform().GetColour();
        return std::vector<float>(c, c + 4);
    };
    Off();
    EXPECT_EQ(colour(), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(button->GetTextVisual().GetFontId(), 0);
    // A text button is hit on the box of its text and not on the quad, so the hand goes lower than
    // On would put it.
    MoveTo(20, 12);
    Step();
    ASSERT_TRUE(button->IsHover());
    EXPECT_EQ(colour(), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(button->GetTextVisual().GetFontId(), 1);
    // Pressed looks as hovered; disabled with colour 0 keeps the colour it had.
    Down();
    EXPECT_EQ(colour(), (std::vector<float>{0, 1, 0, 1}));
    button->SetEnabled(false);
    EXPECT_EQ(colour(), (std::vector<float>{0, 1, 0, 1}));
    p.SetByName("color_d", "80102030");
    // Applies the new colour at once, without running a frame.
    button->UpdateView();
    // "80102030" splits into alpha 80, red 10, green 20 and blue 30, and the alpha moves to the
    // end.
    const std::vector<float> dim{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 0x80 / 255.0f};
    EXPECT_EQ(colour(), dim);
    delete button;
}

TEST_F(ButtonTest, DebugBoundsFollowTheScenesSwitch) {
    cGameButtonBase* button = Button("button", "b", 8, 8, nullptr);
    // Switching on raises mode 0 to 2 and switching off takes 2 back to 0. Mode 1 was not set by
    // the switch and stays as it is either way.
    struct Case {
        int modeBefore;
        bool on;
        int modeAfter;
    } cases[] = {{0, true, 2}, {2, false, 0}, {1, true, 1}, {1, false, 1}, {2, true, 2}};
    for (const Case& c : cases) {
        button->SetDebugMode(c.modeBefore);
        manager->SetDebugBounds(c.on);
        // The mode is compared after an update of the scene, with no time passing.
        manager->Update(0.0f);
        EXPECT_EQ(button->GetDebugMode(), c.modeAfter) << c.modeBefore << " " << c.on;
    }
    EXPECT_EQ(button->Properties().GetString("check_model"), "false");
    // "yes" is not taken as true, but "1" is; an unset value reads back as "false".
    button->Properties().SetByName("check_model", "yes");
    EXPECT_FALSE(button->GetCheckModel());
    button->Properties().SetByName("check_model", "1");
    EXPECT_TRUE(button->GetCheckModel());
    delete button;
}
