// The shared dialogs as a screen uses them: opened from a button of a test
// screen, answered with the mouse and the keys through the window system's
// queue, each answer reaching the handler the caller bound, once.
#include <functional>
#include <memory>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/scene/GameText.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/OkMessageBox.h"
#include "framework/notices/OkMessage.h"
#include "tests/framework/dialogs/DialogFixture.h"

namespace {

using namespace dialogs_test;

// A screen with an "open" button whose click runs whatever the test set.
class cTestScreen {
public:
    explicit cTestScreen(cGameObject* parent) : m_form(new cGameForm("screen", parent)) {
        cSceneManager* manager = cSceneManager::Instance();
        cGameObject* open = manager->CreateObject("button", "open", m_form);
        open->SetModel("m.btn");
        open->GetTransform().SetLocalMatrix(MatrixTranslation(46, 38, 0));
        open->BindEvent("on_click", MakeDelegate(this, &cTestScreen::OnOpen));
        manager->UpdateObject(m_form);
        m_form->Show();
    }
    std::function<void()> open;
    int opened = 0;

private:
    void OnOpen(cGameObject*) {
        ++opened;
        if (open)
            open();
    }
    cGameForm* m_form;
};

class MessageBoxTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (HasFatalFailure())
            return;
        MakeDialogs();
        screen = std::make_unique<cTestScreen>(camera);
    }
    // What a text object of the dialog shows.
    static wstring16 ShownText(cDialogForm* dialog, const char* path) {
        auto* text = dynamic_cast<cGameText*>(dialog->FindByPath(path));
        return text ? text->GetTextVisual().GetText() : u"(none)";
    }
    cDialogForm* Open(std::function<void()> show, cDialogForm* dialog) {
        screen->open = std::move(show);
        Click(kOpenButton);
        return dialog;
    }

    std::unique_ptr<cTestScreen> screen;
    cAnswers answers;
    cAnswers edits;
};

} // namespace

TEST_F(MessageBoxTest, EachDialogAnswersTheRightHandlerOnceByMouseAndKeys) {
    const auto ok = [this] { ShowOkBoxWithHandler(u"Note", u"Saved", answers.Handler("ok")); };
    const auto yesNo = [this] {
        ShowYesNoBox(u"Quit", u"Really?", answers.Handler("yes"), answers.Handler("no"));
    };
    const auto edit = [this] {
        ShowEditBox(u"Name", u"Your name", "", answers.Handler("accept"), answers.Handler("cancel"),
                    edits.Handler("edit"));
    };
    struct sCase {
        const char* what;
        std::function<void()> show;
        cDialogForm* dialog;
        std::function<void()> answer;
        const char* heard;
        const char* text; // the edit box's text afterwards, or null
        bool edited;      // "on_edit" ran
    };
    const sCase cases[] = {
        {"ok: button", ok, OkBox(), [this] { Click(kOkButton); }, "ok", nullptr, false},
        {"ok: Enter", ok, OkBox(), [this] { Tap(kKeyEnter); }, "ok", nullptr, false},
        {"ok: keypad Enter", ok, OkBox(), [this] { Tap(kKeyPadEnter); }, "ok", nullptr, false},
        {"ok: Escape", ok, OkBox(), [this] { Tap(kKeyEscape); }, "ok", nullptr, false},
        {"yes/no: yes", yesNo, YesNoBox(), [this] { Click(kYesButton); }, "yes", nullptr, false},
        {"yes/no: no", yesNo, YesNoBox(), [this] { Click(kNoButton); }, "no", nullptr, false},
        {"yes/no: Enter", yesNo, YesNoBox(), [this] { Tap(kKeyEnter); }, "yes", nullptr, false},
        {"yes/no: Escape", yesNo, YesNoBox(), [this] { Tap(kKeyEscape); }, "no", nullptr, false},
        {"edit: typed, then ok", edit, EditBox(),
         [this] {
             Type("Mia");
             Click(kOkButton);
         },
         "accept", "Mia", true},
        {"edit: typed with blanks, then Enter", edit, EditBox(),
         [this] {
             Type(" Ola  ");
             Tap(kKeyEnter);
         },
         "accept", "Ola", true},
        {"edit: blanks only, Enter does nothing, Escape cancels", edit, EditBox(),
         [this] {
             Type("   ");
             Tap(kKeyEnter);
             ASSERT_TRUE(EditBox()->IsOpen());
             Click(kOkButton); // disabled: nothing
             ASSERT_TRUE(EditBox()->IsOpen());
             Tap(kKeyEscape);
         },
         "cancel", "", true},
        {"edit: cancel button", edit, EditBox(), [this] { Click(kCancelButton); }, "cancel", "", false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.dialog, nullptr);
        Open(c.show, c.dialog);
        ASSERT_TRUE(c.dialog->IsOpen());
        EXPECT_EQ(manager->GetModalTop(), c.dialog);
        c.answer();
        Settle();
        EXPECT_EQ(answers.Take(), c.heard);
        EXPECT_FALSE(c.dialog->IsVisible());
        EXPECT_EQ(manager->GetModalTop(), nullptr);
        if (c.text) {
            EXPECT_EQ(GetEditBoxText(), c.text);
            EXPECT_EQ(!edits.Take().empty(), c.edited);
        }
    }
    EXPECT_EQ(screen->opened, static_cast<int>(std::size(cases)));
}

TEST_F(MessageBoxTest, TextsGoToTheirObjectsAndEveryShowReplacesTheHandlers) {
    ASSERT_TRUE(ShowYesNoBox(u"Τίτλος", u"Text", answers.Handler("yes 1"), answers.Handler("no 1")));
    EXPECT_EQ(ShownText(YesNoBox(), cMessageBoxYesNo::kTitlePath), u"Τίτλος");
    EXPECT_EQ(ShownText(YesNoBox(), cMessageBoxYesNo::kTextPath), u"Text");
    Tap(kKeyEscape);
    Settle();
    ASSERT_TRUE(ShowYesNoBox(u"Second", u"Again", answers.Handler("yes 2"), cDelegatePtr()));
    Tap(kKeyEscape); // "on_no" now has no handler: nothing runs
    Settle();
    EXPECT_EQ(answers.Take(), "no 1");
    ASSERT_TRUE(ShowOkBoxWithHandler(u"A", u"B", answers.Handler("ok 1")));
    Settle();
    Tap(kKeyEnter);
    Settle();
    ASSERT_TRUE(ShowOkBox(u"A", u"B")); // clears the handler
    Tap(kKeyEnter);
    Settle();
    EXPECT_EQ(answers.Take(), "ok 1");

    // By text keys, chained.
    cXmlDocument texts;
    const std::string xml = R"(<set><group name="dialogs"><group name="save">
        <phrase name="title" text="Saved"/><phrase name="text" text="All done"/></group></group></set>)";
    cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
    ASSERT_TRUE(texts.Load(in));
    TextManager::Instance()->LoadGroups(texts.GetRoot());
    cMessageBox().OkByTextIds("dialogs\\save\\title", "dialogs\\save\\text").YesNo(u"Q", u"Q", {}, {});
    EXPECT_EQ(ShownText(OkBox(), cMessageBoxOk::kTitlePath), u"Saved");
    EXPECT_EQ(ShownText(OkBox(), cMessageBoxOk::kTextPath), u"All done");
    EXPECT_TRUE(OkBox()->IsOpen());
    EXPECT_TRUE(YesNoBox()->IsOpen());
    EXPECT_EQ(manager->GetModalTop(), YesNoBox());
}

// The framework's own Ok messages (a damaged profile list, the cheat
// switch) come up in the shared Ok box: text keys looked up, literal texts
// as they are.
TEST_F(MessageBoxTest, FrameworkOkMessagesShowInTheOkBox) {
    cXmlDocument texts;
    const std::string xml = R"(<set><group name="profile"><group name="damaged">
        <phrase name="title" text="Profiles"/><phrase name="text" text="A profile was damaged"/></group></group></set>)";
    cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
    ASSERT_TRUE(texts.Load(in));
    TextManager::Instance()->LoadGroups(texts.GetRoot());
    InstallOkMessageBox();
    struct {
        sOkMessage message;
        std::u16string title, text;
    } const cases[] = {
        {{"profile\\damaged\\title", "profile\\damaged\\text", eMessageText::kTextKeys}, u"Profiles",
         u"A profile was damaged"},
        {{"Cheats", "Cheat mode is on", eMessageText::kLiteral}, u"Cheats", u"Cheat mode is on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.title);
        // The message's own action runs with the player's answer, not before.
        int answered = 0;
        sOkMessage message = c.message;
        message.onOk = [&answered] { ++answered; };
        ShowOkMessage(message);
        EXPECT_TRUE(OkBox()->IsOpen());
        EXPECT_EQ(ShownText(OkBox(), cMessageBoxOk::kTitlePath), c.title);
        EXPECT_EQ(ShownText(OkBox(), cMessageBoxOk::kTextPath), c.text);
        Settle();
        EXPECT_EQ(answered, 0);
        Tap(kKeyEnter);
        Settle();
        EXPECT_EQ(answered, 1);
        EXPECT_FALSE(OkBox()->IsOpen());
    }
    SetOkMessageHandler({});
}

// A show request while the dialog appears or works is dropped; one that
// comes while it disappears shows it again with the newest handlers. Either
// way one answer runs exactly one handler once.
TEST_F(MessageBoxTest, ShownAgainWhileOpenOrClosingRunsOneHandlerOnce) {
    ASSERT_TRUE(ShowOkBoxWithHandler(u"1", u"1", answers.Handler("first")));
    EXPECT_FALSE(ShowOkBoxWithHandler(u"2", u"2", answers.Handler("second")));
    Step();
    EXPECT_EQ(OkBox()->GetState(), cGameForm::kWorking);
    EXPECT_FALSE(ShowOkBoxWithHandler(u"3", u"3", answers.Handler("third")));
    Tap(kKeyEnter);
    Settle();
    EXPECT_EQ(answers.Take(), "first");

    ASSERT_TRUE(ShowYesNoBox(u"1", u"1", answers.Handler("yes old"), answers.Handler("no old")));
    Step();
    CloseMessageBoxes();
    EXPECT_EQ(YesNoBox()->GetState(), cGameForm::kDisappear);
    ASSERT_TRUE(ShowYesNoBox(u"2", u"2", answers.Handler("yes new"), answers.Handler("no new")));
    Tap(kKeyEscape);
    Settle();
    EXPECT_EQ(answers.Take(), "no new");
}

// Two answers in one frame (a button released and a key) answer once: the
// first one the input pass meets, the dialog's keys before its buttons.
TEST_F(MessageBoxTest, TwoAnswersInOneFrameRunOneHandler) {
    const auto ok = [this] { ShowOkBoxWithHandler(u"", u"", answers.Handler("ok")); };
    const auto yesNo = [this] { ShowYesNoBox(u"", u"", answers.Handler("yes"), answers.Handler("no")); };
    const auto edit = [this] {
        ShowEditBox(u"", u"", "Kai", answers.Handler("accept"), answers.Handler("cancel"), cDelegatePtr());
    };
    struct sCase {
        const char* what;
        std::function<void()> show;
        sPoint button;
        unsigned char key; // Enter answers as it goes down, Escape as it goes up
        const char* heard;
    };
    const sCase cases[] = {
        {"ok: button and Enter", ok, kOkButton, kKeyEnter, "ok"},
        {"ok: button and Escape", ok, kOkButton, kKeyEscape, "ok"},
        {"yes/no: no and Enter", yesNo, kNoButton, kKeyEnter, "yes"},
        {"yes/no: yes and Escape", yesNo, kYesButton, kKeyEscape, "no"},
        {"edit: ok and Enter", edit, kOkButton, kKeyEnter, "accept"},
        {"edit: ok and Escape", edit, kOkButton, kKeyEscape, "cancel"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        MoveTo(c.button);
        const bool onRelease = c.key == kKeyEscape;
        ButtonEvent(c.button, true);
        if (onRelease)
            Key(c.key, true);
        Step();
        // The frame of both answers.
        ButtonEvent(c.button, false);
        Key(c.key, !onRelease);
        Step();
        if (!onRelease)
            Key(c.key, false);
        Settle();
        EXPECT_EQ(answers.Take(), c.heard);
        MoveTo(kNowhere);
    }
}

namespace {

// A caller that answers by showing the dialog again with a handler of its
// own, or by deleting itself.
class cCaller {
public:
    explicit cCaller(int* alive) : m_alive(alive) { ++*m_alive; }
    ~cCaller() { --*m_alive; }
    void ShowAgain(cGameObject*) {
        ++calls;
        ShowOkBoxWithHandler(u"again", u"again", MakeDelegate(this, &cCaller::DeleteSelf));
    }
    void DeleteSelf(cGameObject*) { delete this; }
    void ShowOther(cGameObject*) {
        ++calls;
        ShowYesNoBox(u"other", u"other", MakeDelegate(this, &cCaller::DeleteSelf), cDelegatePtr());
    }
    int calls = 0;

private:
    int* m_alive;
};

} // namespace

TEST_F(MessageBoxTest, HandlersMayShowDialogsAgainAndDeleteTheirCaller) {
    int alive = 0;
    auto* caller = new cCaller(&alive);
    // The handler replaces itself in the slot it was called from.
    ASSERT_TRUE(ShowOkBoxWithHandler(u"1", u"1", MakeDelegate(caller, &cCaller::ShowAgain)));
    Tap(kKeyEnter);
    EXPECT_EQ(caller->calls, 1);
    EXPECT_TRUE(OkBox()->IsOpen());
    EXPECT_EQ(manager->GetModalTop(), OkBox());
    Settle();
    Tap(kKeyEnter); // the caller deletes itself from its handler
    Settle();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(OkBox()->IsOpen());

    caller = new cCaller(&alive);
    ASSERT_TRUE(ShowOkBoxWithHandler(u"1", u"1", MakeDelegate(caller, &cCaller::ShowOther)));
    Tap(kKeyEnter);
    EXPECT_EQ(manager->GetModalTop(), YesNoBox());
    Settle();
    Tap(kKeyEnter);
    Settle();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(manager->GetModalTop(), nullptr);
}

TEST_F(MessageBoxTest, CloseMessageBoxesClosesOnlyVisibleDialogsAndCallsNoHandler) {
    CloseMessageBoxes();
    for (cDialogForm* dialog : {static_cast<cDialogForm*>(OkBox()), static_cast<cDialogForm*>(YesNoBox()),
                                static_cast<cDialogForm*>(EditBox())})
        EXPECT_EQ(dialog->GetState(), cGameForm::kHidden);
    ASSERT_TRUE(ShowOkBoxWithHandler(u"", u"", answers.Handler("ok")));
    ASSERT_TRUE(ShowYesNoBox(u"", u"", answers.Handler("yes"), answers.Handler("no")));
    ASSERT_TRUE(ShowEditBox(u"", u"", "x", answers.Handler("accept"), answers.Handler("cancel"), cDelegatePtr()));
    CloseMessageBoxes();
    EXPECT_EQ(manager->GetModalTop(), nullptr);
    // The closed showings answer nothing, even to keys while they fade.
    Tap(kKeyEscape);
    Settle();
    EXPECT_EQ(answers.Take(), "");
    EXPECT_FALSE(OkBox()->IsVisible());
}

TEST_F(MessageBoxTest, EditFieldChangesFollowTheTrimmedText) {
    ASSERT_TRUE(ShowEditBox(u"", u"", "", answers.Handler("accept"), cDelegatePtr(), edits.Handler("edit")));
    cEditBoxDialog* box = EditBox();
    cGameObject* ok = box->FindByPath(cEditBoxDialog::kOkPath);
    EXPECT_FALSE(ok->IsEnabled());
    EXPECT_EQ(edits.Take(), ""); // the caller's text is not a change by the player
    Type(" \t");
    EXPECT_EQ(edits.Take(), "edit");
    EXPECT_FALSE(box->HasText());
    Type("Lu");
    EXPECT_EQ(edits.Take(), "edit");
    EXPECT_TRUE(box->HasText());
    EXPECT_TRUE(ok->IsEnabled());
    EXPECT_EQ(GetEditBoxText(), "Lu");
    Tap(kKeyEnter);
    Settle();
    EXPECT_EQ(answers.Take(), "accept");

    // A prefilled name can be accepted at once.
    ASSERT_TRUE(ShowEditBox(u"", u"", "  Pia\x01", answers.Handler("accept 2"), cDelegatePtr(), cDelegatePtr()));
    EXPECT_TRUE(ok->IsEnabled());
    EXPECT_EQ(GetEditBoxText(), "Pia");
    Tap(kKeyEnter);
    Settle();
    EXPECT_EQ(answers.Take(), "accept 2");
}

TEST(MessageBoxTrim, RemovesBlanksAndControlCharactersAtBothEnds) {
    const std::pair<wstring16, wstring16> cases[] = {
        {u"", u""},       {u"   ", u""},        {u"\t\n a b \r", u"a b"},
        {u"x", u"x"},     {u"\x1F" u"x\x20", u"x"}, {u"\u00A0x", u"\u00A0x"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(TrimWhitespace(in), want);
}

// Dialogs are usable only once they have arrived in the tree; a dialog
// without its scene still shows and answers.
class MessageBoxArrivalTest : public DialogFixture {
protected:
    void SetUp() override {
        m_writeScenes = false;
        DialogFixture::SetUp();
    }
};

TEST_F(MessageBoxArrivalTest, ShowsWaitForArrivalAndEmptyDialogsStillAnswer) {
    cAnswers answers;
    EXPECT_FALSE(ShowOkBox(u"", u""));
    CreateMessageBoxes();
    EXPECT_FALSE(AreMessageBoxesReady());
    EXPECT_FALSE(ShowOkBoxWithHandler(u"", u"", answers.Handler("early")));
    EXPECT_EQ(manager->GetPendingReparentCount(), 3u);
    CreateMessageBoxes(); // nothing more is made while they wait
    EXPECT_EQ(manager->GetPendingReparentCount(), 3u);
    Step();
    ASSERT_TRUE(AreMessageBoxesReady());
    EXPECT_TRUE(m_log->Contains("Dialog scene not found: mb_ok"));
    cMessageBoxOk* box = Find<cMessageBoxOk>(cMessageBoxOk::kFormName);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsBuilt());
    EXPECT_EQ(box->GetParent(), manager->GetCamera());
    ASSERT_TRUE(ShowOkBoxWithHandler(u"t", u"t", answers.Handler("ok")));
    Tap(kKeyEscape);
    Settle();
    EXPECT_EQ(answers.Take(), "ok");
    EXPECT_EQ(GetEditBoxText(), "");
}

// The dialogs go with the scene; the service then has none and shows nothing.
TEST_F(MessageBoxArrivalTest, DialogsDeletedWithTheSceneAreForgotten) {
    MakeDialogs();
    SingletoneBase::DestroyAll();
    EXPECT_FALSE(AreMessageBoxesReady());
    EXPECT_FALSE(ShowOkBox(u"", u""));
    CloseMessageBoxes();
    EXPECT_EQ(GetEditBoxText(), "");
}
