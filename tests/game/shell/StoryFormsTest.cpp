// Documents and quest bubbles as a player meets them: pages closed by their
// button or a click beside them, bubbles answered by their buttons or, with
// none, by any click.
#include <memory>
#include <vector>

#include "engine/input/InputManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneManager.h"
#include "game/level/QuestManager.h"
#include "game/shell/DocumentForm.h"
#include "game/shell/QuestDialogForm.h"
#include "game/shell/QuestLink.h"
#include "game/ui/PlayerGate.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/game/shell/StoryFixture.h"

namespace {

using namespace story_test;

class DocumentFormTest : public StoryFixture {
protected:
    cDocumentForm* Open(const char* scene) {
        Run(std::string("show_document('") + scene + "', 'done')");
        Advance(0.1f);
        return FindScreen<cDocumentForm>(scene);
    }
};

class QuestDialogTest : public StoryFixture {
protected:
    // A bubble as the quest side makes it: under the camera, a message, the
    // answers, shown.
    cQuestDialogForm* Bubble(const char* scene, const std::vector<const char*>& answers) {
        auto* form = new cQuestDialogForm(scene);
        form->SetParent(camera, false);
        form->SetMessage("quests\\greeting", script);
        for (const char* answer : answers)
            form->AddAnswer(answer);
        form->Show();
        Advance(0.1f);
        return form;
    }
    bool IsOpen(const cGameForm* form) const {
        return form->GetState() == cGameForm::kAppear || form->GetState() == cGameForm::kWorking;
    }
    test::FakeGameSide side;
};

// The gate of the map screens as the game installs it, over the real
// quest manager (with a quest of its own) and the dialog manager.
class PlayerGateTest : public StoryFixture {
protected:
    void SetUp() override {
        StoryFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Read once the script server knows its file type.
        test::MakeDirs(m_dir / "quests");
        test::WriteFile(m_dir / "quests/host.lua", R"(
function on_init() char_quest("mira", "host") end
function on_character_click(who) quest_progress("host", "heard " .. who) end
function on_level_start(level) return level == "location2" end
)");
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(m_dir / "quests"));
        quests = cQuestManager::Instance();
        InstallPlayerGate();
    }
    void TearDown() override {
        RemovePlayerGate();
        StoryFixture::TearDown();
    }
    test::FakeGameSide side;
    cQuestManager* quests = nullptr;
};

} // namespace

TEST_F(PlayerGateTest, TheGateAsksTheQuestsAndTheStoryScreens) {
    side.profile.m_activeQuests = {"host"};
    quests->Reset();
    quests->Update(0.0f);
    ASSERT_TRUE(quests->IsLoaded("host"));
    EXPECT_TRUE(cPlayerGate::AllowsInput());

    // A click on a character on the panel reaches the quests listed for it.
    cPlayerGate::ClickCharacter("mira");
    cPlayerGate::ClickCharacter("tomas");
    EXPECT_EQ(side.profile.m_questProgress["host"], "heard mira");
    EXPECT_FALSE(cPlayerGate::OfferLevelStart("location1"));
    EXPECT_TRUE(cPlayerGate::OfferLevelStart("location2")) << "the quest takes that location";

    Run("allow_control(false)");
    EXPECT_FALSE(cPlayerGate::AllowsInput());
    Run("allow_control(true)");
    EXPECT_TRUE(cPlayerGate::AllowsInput());

    // A story screen holds the map until the map clears it away.
    Run("show_document('letter', 'done')");
    EXPECT_TRUE(cPlayerGate::IsDialogRunning());
    EXPECT_FALSE(cPlayerGate::AllowsInput());
    cPlayerGate::CloseDialogs();
    EXPECT_FALSE(cPlayerGate::IsDialogRunning());
    EXPECT_TRUE(dialogs->GetOpenForms().empty());
    EXPECT_TRUE(cPlayerGate::AllowsInput());
}

TEST_F(DocumentFormTest, ClosesOnItsOkOrBesideThePageAndCallsBackOnce) {
    struct sCase {
        const char* what;
        sPoint click;
        bool closes;
    };
    const sCase cases[] = {
        {"on the page", kOnPage, false},
        {"on ok", kPageOk, true},
        {"beside the page", kBesidePage, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cDocumentForm* letter = Open("letter");
        ASSERT_NE(letter, nullptr);
        EXPECT_TRUE(dialogs->IsDialogRunning());
        Click(c.click);
        Click(c.click);
        EXPECT_EQ(Calls(), c.closes ? "done;" : "");
        EXPECT_EQ(dialogs->IsDialogRunning(), !c.closes);
        dialogs->CloseAll();
        Run("calls = ''");
        Advance(0.1f);
    }
}

TEST_F(DocumentFormTest, AScreenWithoutAPageClosesOnAnyClick) {
    test::WriteFile(m_dir / "data/plain_note.rscene", "<plain_note><object name=\"frame\"/></plain_note>");
    cDocumentForm* note = Open("plain_note");
    ASSERT_NE(note, nullptr);
    Click(kOnPage);
    EXPECT_EQ(Calls(), "done;");
    EXPECT_FALSE(dialogs->IsDialogRunning());
}

TEST_F(QuestDialogTest, EachAnswerButtonRunsItsFunctionAndClosesTheBubble) {
    struct sCase {
        sPoint click;
        std::vector<const char*> answers;
        const char* calls;
    };
    const sCase cases[] = {
        {kFirstAnswer, {"yes", "no"}, "yes;"},
        {kSecondAnswer, {"yes", "no"}, "no;"},
        // A button past the answers only closes.
        {kSecondAnswer, {"yes"}, ""},
    };
    for (const sCase& c : cases) {
        cQuestDialogForm* ask = Bubble("ask_r", c.answers);
        SCOPED_TRACE(c.calls);
        EXPECT_EQ(ask->GetAnswerButtons().size(), 2u);
        auto* message = dynamic_cast<cGameText*>(ask->FindByPath("back/message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetTextVisual().GetTextKey(), "quests\\greeting");
        // Clicks beside the buttons do nothing.
        Click(kNowhere);
        EXPECT_TRUE(IsOpen(ask));
        Click(c.click);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_FALSE(IsOpen(ask));
        Run("calls = ''");
        ask->MarkForDeletion();
        Advance(0.1f);
    }
}

TEST_F(QuestDialogTest, ABubbleWithoutButtonsClosesOnAClickAfterItCameUp) {
    struct sCase {
        std::vector<const char*> answers;
        const char* calls;
    };
    // Without answers nothing is called.
    for (const sCase& c : {sCase{{"yes"}, "yes;"}, sCase{{}, ""}}) {
        SCOPED_TRACE(c.calls);
        auto* note = new cQuestDialogForm("note_r");
        note->SetParent(camera, false);
        note->SetMessage("quests\\note", script);
        for (const char* answer : c.answers)
            note->AddAnswer(answer);
        // The click that brings the bubble up does not close it.
        MoveTo(kNowhere);
        ButtonEvent(kNowhere, true);
        note->Show();
        Step();
        ButtonEvent(kNowhere, false);
        Step();
        EXPECT_TRUE(IsOpen(note));
        Click(kNowhere);
        EXPECT_FALSE(IsOpen(note));
        EXPECT_EQ(Calls(), c.calls);
        Run("calls = ''");
        note->MarkForDeletion();
        Advance(0.1f);
    }
}

// A control beside a note (the button it points at) counts the presses
// that reach it.
class cPressCounter : public cGameObject {
public:
    using cGameObject::cGameObject;
    bool OnInput() override {
        const cInputManager* input = cInputManager::InstanceIfCreated();
        presses += input && input->MouseButtons().IsPressed(cInputManager::kMouseLeft);
        return cGameObject::OnInput();
    }
    int presses = 0;
};

// The click that puts a note away is the note's: it is marked as taken, so
// the level under it places nothing with it (a lodge under "You found them
// all"). The pass goes on: the button the note points at (Start, the
// Lodge button, the menu) still takes the same click.
TEST_F(QuestDialogTest, TheClickThatPutsANoteAwayIsTakenYetReachesTheButtonBeside) {
    auto* note = new cQuestDialogForm("note_r");
    note->SetParent(camera, false);
    note->SetMessage("quests\\note", script);
    note->Show();
    Advance(0.1f);
    auto* button = new cPressCounter("level_start", camera);
    // Whether the press's frame marked the click as taken.
    auto clickTaken = [this] {
        MoveTo(kNowhere);
        ButtonEvent(kNowhere, true);
        Step();
        const bool taken = cSceneManager::IsClickTaken();
        ButtonEvent(kNowhere, false);
        Step();
        return taken;
    };
    EXPECT_TRUE(clickTaken()) << "the level must not take the note's click";
    EXPECT_FALSE(IsOpen(note));
    EXPECT_EQ(button->presses, 1) << "the button the note points at takes the click that put it away";
    EXPECT_FALSE(clickTaken()) << "with the note gone the next click is the level's";
    EXPECT_EQ(button->presses, 2);
}

TEST_F(QuestDialogTest, ABubbleWithoutItsSceneIsNotMade) {
    EXPECT_EQ(cQuestDialogForm::Create("no_such_bubble"), nullptr);
    EXPECT_TRUE(m_log->Contains("Story screen scene not found: no_such_bubble"));
    std::unique_ptr<cQuestDialogForm> ask(cQuestDialogForm::Create("ask_r"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->GetAnswerButtons().size(), 2u);
}

TEST_F(QuestDialogTest, TheInGameMenuHoldsTheBubbleAndManualStopKeepsItUp) {
    cQuestDialogForm* note = Bubble("note_r", {"yes"});
    side.panel.menu.visible = true;
    Click(kNowhere);
    EXPECT_TRUE(IsOpen(note));
    side.panel.menu.visible = false;

    // Stopped by hand: the answer runs, the bubble stays for the quest to close.
    note->SetManualStop(true);
    Click(kNowhere);
    EXPECT_EQ(Calls(), "yes;");
    EXPECT_TRUE(IsOpen(note));
    note->Close();
    EXPECT_FALSE(IsOpen(note));
}
