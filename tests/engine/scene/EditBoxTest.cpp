// Edit boxes built from a scene file and typed into through the window
// system's real event queue: keys and text go into the queue, the input
// manager samples them, the scene's input pass hands them to the boxes.
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/input/InputManager.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/Resource.h"
#include "engine/scene/GameEditBox.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/window/InputInjection.h"
#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"
#include "platform/window/SystemWindow.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tools/soundfix/SoundFixtures.h"

namespace {

const char* const kModels = R"(
mesh box
quad 0 0 40 10
)";

// Two boxes, "upper" first in the tree; "lower" takes any character and pastes.
const char* const kForm = R"(<form>
  <editbox name="upper" model="m.box" local="1 0 0 0 1 0 0 0 1 4 30 0" font_id="1" sound="click"/>
  <editbox name="lower" model="m.box" local="1 0 0 0 1 0 0 0 1 4 5 0" font_id="1" allow_paste="true"
           allow_any_char="1"/>
</form>)";

// Font 1: letters, "_" and two Hebrew letters, each advancing 8.
std::string EditFont() {
    std::string xml = R"(<resource name="ed" type="font" space="4"><texture name="fx_page0"/>)";
    std::vector<int> chars = {'_', 0x05D0, 0x05D1};
    for (int c = 'a'; c <= 'z'; ++c)
        chars.push_back(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        chars.push_back(c);
    for (int c : chars)
        xml += "<symbol char=\"" + std::to_string(c) + R"(" rect="2 2 8 10" left="1" right="1"/>)";
    return xml + "</resource>";
}

class EditBoxTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        // The tests aim the pick ray themselves, at places off the small screen.
        camera->SetPublishPickRay(false);
        ASSERT_TRUE(m_events.IsReady());
        std::string error;
        // The clipboard belongs to the window system.
        ASSERT_TRUE(InitWindowSystem("plr", error)) << error;
        test::MakeDirs(m_dir / "data/sounds");
        test::WriteFile(m_dir / "data/sounds/click.wav",
                        soundfix::MakeWav(soundfix::WavLayout(),
                                          soundfix::Pcm16Bytes(soundfix::Tone16(22050, 1, 0.05, 440.0, 8000.0))));
        test::WriteFile(m_dir / "data/form.rscene", kForm);
        cSoundManager::Instance();
        Open(kModels, EditFont());
        cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
        text.AddFont(0, "fx");
        text.AddFont(1, "ed");
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));

        cResourcePtr<cSceneResource> scene("form");
        form = CreateObjectFromNode(scene->GetRoot(), camera);
        ASSERT_NE(form, nullptr);
        upper = dynamic_cast<cGameEditBox*>(form->FindChild("upper"));
        lower = dynamic_cast<cGameEditBox*>(form->FindChild("lower"));
        ASSERT_TRUE(upper && lower);
        for (cGameEditBox* box : {upper, lower}) {
            // Whoever shows a form gives its texts their fonts.
            box->ReloadResources();
            box->BindEvent(cGameEditBox::kOnChange, changes[box == lower].Delegate());
            box->BindEvent(cGameEditBox::kOnEnter, enters[box == lower].Delegate());
        }
        manager->UpdateObject(form);
    }
    void TearDown() override {
        DrawFixture::TearDown();
        DestroyGameWindow();
    }

    void Key(unsigned char key, bool down) { m_events.Key(ScancodeFromKeyCode(key), down); }
    // A key that types: down, then the text the keyboard gives for it.
    void Press(unsigned char key, const std::string& text) {
        Key(key, true);
        m_events.Text(text);
    }
    // One frame: events in, input sampled, the input pass, the update.
    void Step(float dt = 0.1f) {
        m_events.Pump();
        input->Update(dt);
        manager->ProcessInput();
        manager->Update(dt);
    }
    void Click(float x, float y) {
        manager->SetPickRay(cRay(cVector3(x, y, -100.0f), cVector3(0.0f, 0.0f, 200.0f)));
        m_events.Button(eMouseButton::kLeft, true);
        Step();
        m_events.Button(eMouseButton::kLeft, false);
        Step();
    }
    static int Count(const scene_test::cEventRecorder& recorder) { return static_cast<int>(recorder.names.size()); }
    size_t Played() const { return cSoundPlayer::IsCreated() ? cSoundPlayer::Instance()->GetEffectCount() : 0; }

    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    cInputManager* input = nullptr;
    cGameObject* form = nullptr;
    cGameEditBox* upper = nullptr;
    cGameEditBox* lower = nullptr;
    scene_test::cEventRecorder changes[2];
    scene_test::cEventRecorder enters[2];
};

} // namespace

TEST_F(EditBoxTest, TypedKeysAppendTheirTextAndPlayTheSound) {
    EXPECT_STREQ(upper->GetTypeName(), "editbox");
    EXPECT_EQ(upper->GetMaxLength(), cGameEditBox::kDefaultMaxLength);
    Press(kKeyH, "H");
    Step();
    Key(kKeyH, false);
    Step();
    Press(kKeyI, "i");
    Step();
    EXPECT_EQ(upper->GetText(), u"Hi");
    EXPECT_EQ(upper->Properties().GetString("text"), "Hi");
    EXPECT_EQ(Count(changes[0]), 2);
    EXPECT_EQ(Played(), 2u);
    // The first box the input pass reached took the keyboard; the other stays as it was.
    EXPECT_TRUE(upper->HasFocus());
    EXPECT_EQ(lower->GetText(), u"");
    EXPECT_EQ(Count(changes[1]), 0);
}

// At a normal pace the next key goes down before the last is up, and
// several letters share a frame: each arrives once, in the order typed. A
// held key types again only with the system's own repeat.
TEST_F(EditBoxTest, EveryTypedLetterArrivesInOrderAndAHeldKeyTypesWithTheSystemsRepeat) {
    Press(kKeyM, "M");
    Step();
    Press(kKeyI, "i");
    Key(kKeyM, false);
    Press(kKeyA, "a");
    Key(kKeyI, false);
    Step();
    EXPECT_EQ(upper->GetText(), u"Mia");
    std::string typedAt;
    for (int frame = 0; frame < 8; ++frame) {
        const size_t before = upper->GetText().size();
        if (frame == 4 || frame == 5) {
            m_events.Key(ScancodeFromKeyCode(kKeyA), true, true);
            m_events.Text("a");
        }
        Step();
        typedAt += upper->GetText().size() > before ? 'x' : '.';
    }
    EXPECT_EQ(typedAt, "....xx..");
    EXPECT_EQ(upper->GetText(), u"Miaaa");
    // A letter typed in the frame Backspace goes down still arrives.
    Key(kKeyA, false);
    Key(kKeyBackspace, true);
    Press(kKeyB, "b");
    Step();
    EXPECT_EQ(upper->GetText(), u"Miaab");
}

TEST_F(EditBoxTest, BackspaceDeletesAtOnceThenEveryQuarterSecondAndNothingOnAnEmptyText) {
    upper->SetText(u"abcde");
    const int changesBefore = Count(changes[0]);
    Key(kKeyBackspace, true);
    std::string deletedAt;
    for (int frame = 0; frame < 7; ++frame) {
        const size_t before = upper->GetText().size();
        Step();
        deletedAt += upper->GetText().size() < before ? 'x' : '.';
    }
    EXPECT_EQ(deletedAt, "x..x..x");
    EXPECT_EQ(upper->GetText(), u"ab");
    EXPECT_EQ(Count(changes[0]) - changesBefore, 3);
    EXPECT_EQ(Played(), 3u);
    Key(kKeyBackspace, false);
    Step();
    // Backspace at the start of the text.
    upper->SetText(u"");
    const int emptyChanges = Count(changes[0]);
    for (int press = 0; press < 2; ++press) {
        Key(kKeyBackspace, true);
        Step();
        Key(kKeyBackspace, false);
        Step();
    }
    EXPECT_EQ(upper->GetText(), u"");
    EXPECT_EQ(Count(changes[0]), emptyChanges);
    EXPECT_EQ(Played(), 3u);
}

// Quick presses that fall into one frame each delete, in order with the
// letters typed between them; the system's repeat of a held key does not
// count again (the box repeats on its own).
TEST_F(EditBoxTest, EveryBackspacePressCountsAlsoSeveralInOneFrame) {
    upper->SetText(u"abcdef");
    for (int press = 0; press < 3; ++press) {
        Key(kKeyBackspace, true);
        Key(kKeyBackspace, false);
    }
    Step();
    EXPECT_EQ(upper->GetText(), u"abc");
    Press(kKeyX, "x");
    Key(kKeyX, false);
    Key(kKeyBackspace, true);
    Key(kKeyBackspace, false);
    Press(kKeyY, "y");
    Key(kKeyY, false);
    Step();
    EXPECT_EQ(upper->GetText(), u"abcy");
    Key(kKeyBackspace, true);
    m_events.Key(ScancodeFromKeyCode(kKeyBackspace), true, true);
    Step(0.01f);
    EXPECT_EQ(upper->GetText(), u"abc");
    Key(kKeyBackspace, false);
    Step();
}

// A box given a width takes no character that would run past it, typed or
// pasted; deleting makes room again.
TEST_F(EditBoxTest, ABoxWithAWidthTakesNoCharacterThatWouldRunPastIt) {
    upper->Properties().SetByName("max_width", "24"); // three letters of font 1
    for (const auto& [key, letter] : {std::pair{kKeyA, "a"}, {kKeyB, "b"}, {kKeyC, "c"}, {kKeyD, "d"}}) {
        Press(key, letter);
        Key(key, false);
        Step();
    }
    EXPECT_EQ(upper->GetText(), u"abc");
    Key(kKeyBackspace, true);
    Key(kKeyBackspace, false);
    Press(kKeyE, "ef");
    Key(kKeyE, false);
    Step();
    EXPECT_EQ(upper->GetText(), u"abe");
}

TEST_F(EditBoxTest, EnterFiresOncePerPressAndLeavesTheText) {
    upper->SetText(u"name");
    for (int press = 0; press < 2; ++press) {
        Key(kKeyEnter, true);
        for (int frame = 0; frame < 4; ++frame)
            Step();
        Key(kKeyEnter, false);
        Step();
    }
    // The keypad's Enter counts too.
    Key(kKeyPadEnter, true);
    Step();
    Key(kKeyPadEnter, false);
    Step();
    EXPECT_EQ(Count(enters[0]), 3);
    EXPECT_EQ(upper->GetText(), u"name");
}

TEST_F(EditBoxTest, WhatIsAcceptedOfTypedText) {
    struct Case {
        const char* maxLength;
        const char* allowAnyChar;
        const char* typed;
        const char16_t* text;
        bool sound;
    } cases[] = {
        {"22", "false", "abcd", u"abcd", true},
        {"3", "false", "abcd", u"abc", true},
        // Nothing beyond a limit of zero or less, and never a negative size.
        {"0", "false", "abcd", u"", true},
        {"-5", "false", "abcd", u"", true},
        // The caret character only where any character is allowed.
        {"22", "false", "_", u"", false},
        {"22", "true", "a_", u"a_", true},
        // No glyph in the font, or a control character.
        {"22", "false", "#\t\x7f", u"", false},
        {"22", "false", "\xd7\x90x", u"\u05D0x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.maxLength) + " " + c.allowAnyChar + " " + c.typed);
        upper->SetText(u"");
        upper->Properties().SetByName("max_length", c.maxLength);
        upper->Properties().SetByName("allow_any_char", c.allowAnyChar);
        const int changesBefore = Count(changes[0]);
        const size_t playedBefore = Played();
        Press(kKeyQ, c.typed);
        Step();
        Key(kKeyQ, false);
        Step();
        EXPECT_EQ(upper->GetText(), std::u16string(c.text));
        // on_change comes also when every character was refused.
        EXPECT_EQ(Count(changes[0]) - changesBefore, 1);
        EXPECT_EQ(Played() - playedBefore, c.sound ? 1u : 0u);
    }
}

TEST_F(EditBoxTest, CtrlVPastesTheClipboardCutAtTheLimitWithoutControlCharacters) {
    // Thirty letters with a tab and a line break among them.
    ASSERT_TRUE(SetClipboardUtf8("abcdefghij\tklmnopqrst\nuvwxyzABCD"));
    struct Case {
        cGameEditBox* box;
        const char16_t* text;
    } cases[] = {
        {lower, u"abcdefghijklmnopqrstuv"},
        // Without allow_paste the keys type what they give.
        {upper, u"v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->GetName());
        c.box->TakeFocus();
        Key(kKeyLeftCtrl, true);
        Press(kKeyV, "v");
        Step();
        Key(kKeyV, false);
        Key(kKeyLeftCtrl, false);
        Step();
        EXPECT_EQ(c.box->GetText(), std::u16string(c.text));
    }
}

TEST_F(EditBoxTest, OnlyTheFocusedBoxTypesAndAClickMovesTheFocus) {
    Press(kKeyA, "a");
    Step();
    Key(kKeyA, false);
    Step();
    // A click on the lower box (y 5..15) gives it the keyboard.
    Click(20, 10);
    EXPECT_TRUE(lower->HasFocus());
    Press(kKeyB, "b");
    Step();
    Key(kKeyB, false);
    Step();
    EXPECT_EQ(upper->GetText(), u"a");
    EXPECT_EQ(lower->GetText(), u"b");
    // A click beside both boxes leaves the focus where it is.
    Click(60, 24);
    EXPECT_TRUE(lower->HasFocus());

    // A hidden holder gives the focus up to the first box that can use it.
    lower->SetVisible(false);
    manager->Update(0.0f);
    Press(kKeyC, "c");
    Step();
    Key(kKeyC, false);
    Step();
    EXPECT_TRUE(upper->HasFocus());
    EXPECT_EQ(upper->GetText(), u"ac");

    // So does a holder outside the open modal window.
    lower->SetVisible(true);
    lower->SetModal(true);
    manager->Update(0.0f);
    Press(kKeyD, "d");
    Step();
    EXPECT_EQ(lower->GetText(), u"bd");
    EXPECT_EQ(upper->GetText(), u"ac");
    lower->SetModal(false);

    // A box that goes takes the focus with it.
    delete lower;
    lower = nullptr;
    EXPECT_EQ(cGameEditBox::GetFocused(), nullptr);
}

TEST_F(EditBoxTest, TheCaretBlinksAndCentredTextMovesByHalfItsWidthWhileItShows) {
    struct Case {
        const char* alignment;
        bool moves;
    } cases[] = {{"", false}, {"l", false}, {"c", true}, {"r", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto* box = static_cast<cGameEditBox*>(manager->CreateObject("textedit", "box", camera));
        EXPECT_STREQ(box->GetTypeName(), "textedit");
        box->SetModel("m.box");
        box->GetTransform().SetLocalMatrix(MatrixTranslation(4, 20, 0));
        box->Properties().SetByName("font_id", "1");
        box->Properties().SetByName("alignment", c.alignment);
        box->OnCreated();
        box->ReloadResources();
        box->SetText(u"ab");
        if (c.moves)
            EXPECT_GT(box->GetCaretWidth(), 0.0f);
        else
            EXPECT_EQ(box->GetCaretWidth(), 0.0f);
        // Shown from the first update on, for half a second, then hidden for half a second.
        std::string shown;
        for (int frame = 0; frame < 8; ++frame) {
            box->Update(0.2f);
            shown += box->IsCaretShown() ? 's' : 'h';
            const float x = box->GetTransform().GetLocalMatrix().m41;
            const wstring16& text = box->GetTextVisual().GetText();
            EXPECT_EQ(text, box->IsCaretShown() ? u"ab_" : u"ab");
            EXPECT_FLOAT_EQ(x, box->IsCaretShown() ? 4.0f + box->GetCaretWidth() * 0.5f : 4.0f);
        }
        EXPECT_EQ(shown, "ssshhhss");
        delete box;
    }
}

TEST_F(EditBoxTest, RightToLeftLettersAreShownInDisplayOrder) {
    upper->SetText(u"ab \u05D0\u05D1");
    upper->Update(0.0f);
    ASSERT_FALSE(upper->IsCaretShown());
    EXPECT_EQ(upper->GetTextVisual().GetText(), u"\u05D1\u05D0ab ");
    EXPECT_EQ(upper->GetText(), u"ab \u05D0\u05D1");
}

TEST_F(EditBoxTest, ABoxMadeByCodeStaysWhereItWasPlaced) {
    auto* box = static_cast<cGameEditBox*>(manager->CreateObject("editbox", "made", camera));
    box->GetTransform().SetLocalMatrix(MatrixTranslation(7, 9, 0));
    for (int frame = 0; frame < 3; ++frame) {
        box->Update(0.6f);
        EXPECT_FLOAT_EQ(box->GetTransform().GetLocalMatrix().m41, 7.0f);
        EXPECT_FLOAT_EQ(box->GetTransform().GetLocalMatrix().m42, 9.0f);
    }
}
