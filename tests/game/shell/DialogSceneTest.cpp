// Dialog scenes opened by scripts: speakers line by line, the command
// words, the gate flag, the callback, and what the levels map's CloseAll
// leaves behind.
#include "engine/scene/GameText.h"
#include "game/shell/DialogScene.h"
#include "game/shell/DocumentForm.h"
#include "tests/game/shell/StoryFixture.h"

namespace {

using namespace story_test;

constexpr const char* kStrings = R"(<group>
  <group name="texts"><talk><line name="ann" text="not a dialog"/></talk></group>
  <group name="dialogs"><dialogs>
    <talk name="talk">
      <line name="ann" text="Hello"/>
      <line name="ann" text="Again"/>
      <line name="bob" text="Hi"/>
      <line name=" command " text="@animation@spin"/>
      <line name="command" text="@wait"/>
      <line name="command" text="@dance@"/>
      <line name="command" text="@music@no_such_tune"/>
      <line name="nobody" text="Lost"/>
      <line name="ann" text="Bye"/>
      <line name="command" text="@wait_click"/>
    </talk>
    <talk name="short"><line name="ann" text="One"/></talk>
    <talk name="wait"><line name="command" text="@wait_click"/><line name="ann" text="After"/></talk>
  </dialogs></group>
</group>)";

class DialogSceneTest : public StoryFixture {
protected:
    void SetUp() override {
        m_strings = kStrings;
        StoryFixture::SetUp();
    }
    cDialogScene* Open(const char* dialog) {
        Run(std::string("show_dialog('") + dialog + "', 'done')");
        return FindScreen<cDialogScene>(dialog);
    }
    static std::string SaidBy(cGameObject* speaker) {
        auto* text = speaker ? dynamic_cast<cGameText*>(speaker->FindChild("text")) : nullptr;
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    static bool Shows(cGameObject* speaker, const char* motion) { return speaker->Motion().IsPlayingMotion(motion); }
};

} // namespace

TEST_F(DialogSceneTest, SpeakersTalkLineByLineAndCommandsRunThenTheCallerIsCalledOnce) {
    cDialogScene* scene = Open("talk");
    ASSERT_NE(scene, nullptr);
    cGameObject* ann = scene->FindChild("ann");
    cGameObject* bob = scene->FindChild("bob");
    EXPECT_TRUE(dialogs->IsDialogRunning());
    EXPECT_EQ(manager->GetModalTop(), scene);

    Advance(0.1f);
    EXPECT_EQ(scene->GetSpeaker(), ann);
    EXPECT_EQ(SaidBy(ann), "Hello");
    EXPECT_TRUE(Shows(ann, "show"));
    // A click while the speaker still comes in is not taken.
    Click(kNowhere);
    Advance(0.1f);
    EXPECT_EQ(scene->GetLineIndex(), 1u);
    Advance(0.5f);
    Click(kNowhere);
    Advance(0.01f);
    // The same speaker again: only the text changes, the rest starts anew.
    EXPECT_EQ(SaidBy(ann), "Again");
    EXPECT_FALSE(Shows(ann, "hide"));
    EXPECT_NEAR(scene->GetCountdown(), cDialogScene::kLineSeconds, 0.05f);

    // Ten seconds pass without a click: the next speaker comes, the first goes.
    Advance(9.9f, 10);
    EXPECT_EQ(scene->GetLineIndex(), 2u);
    Advance(0.2f);
    EXPECT_EQ(scene->GetSpeaker(), bob);
    EXPECT_TRUE(Shows(ann, "hide"));
    EXPECT_TRUE(Shows(bob, "show"));

    // bob has no text object: his line still rests its time. Then the
    // commands run in one update up to the wait, which holds while "spin" plays.
    Advance(10.5f, 10);
    EXPECT_TRUE(scene->IsWaiting());
    EXPECT_EQ(scene->GetSpeaker(), nullptr);
    EXPECT_TRUE(scene->FindChild("wheel")->Motion().IsPlayingMotion("spin"));
    EXPECT_EQ(scene->GetLineIndex(), 5u);
    Advance(1.5f, 6);
    // The unknown word is logged and skipped, the music without a sound
    // plays nothing; the speaker who is not in the scene rests 10 seconds.
    EXPECT_FALSE(scene->IsWaiting());
    EXPECT_EQ(m_log->Count("unknown command \"dance\""), 1);
    EXPECT_EQ(scene->GetLineIndex(), 8u);
    EXPECT_EQ(scene->GetSpeaker(), nullptr);
    Advance(10.0f, 10);
    Advance(0.1f);
    EXPECT_EQ(SaidBy(ann), "Bye");
    EXPECT_EQ(Calls(), "");

    // After the last speaker, the final wait_click ends the dialog an update
    // later without a click.
    Advance(10.0f, 10);
    Advance(0.1f, 3);
    EXPECT_EQ(Calls(), "done;");
    EXPECT_FALSE(dialogs->IsDialogRunning());
    EXPECT_NE(manager->GetModalTop(), scene);
    Advance(1.0f, 5);
    EXPECT_EQ(Calls(), "done;");
    EXPECT_FALSE(scene->IsVisible());
    // Closed scenes stay until the map removes them.
    EXPECT_EQ(FindScreen<cDialogScene>("talk"), scene);
}

TEST_F(DialogSceneTest, WaitClickHoldsUntilAClickAndAFinalSpeakerEndsAtOnce) {
    cDialogScene* scene = Open("wait");
    ASSERT_NE(scene, nullptr);
    Advance(30.0f, 10);
    EXPECT_EQ(scene->GetLineIndex(), 1u);
    EXPECT_EQ(scene->GetSpeaker(), nullptr);
    Click(kNowhere);
    Advance(0.1f);
    EXPECT_EQ(SaidBy(scene->FindChild("ann")), "After");
    // The last line was a speaker: no rest for it, the scene closes.
    EXPECT_EQ(scene->GetLineIndex(), 2u);
    Advance(0.1f);
    EXPECT_EQ(Calls(), "done;");
}

TEST_F(DialogSceneTest, ACoveringModalWindowStopsTheScenesTime) {
    cDialogScene* scene = Open("talk");
    ASSERT_NE(scene, nullptr);
    Advance(0.1f);
    ASSERT_EQ(scene->GetLineIndex(), 1u);
    auto* cover = new cGameWindow("cover", camera);
    cover->Show();
    Advance(20.0f, 10);
    EXPECT_EQ(scene->GetLineIndex(), 1u);
    EXPECT_EQ(scene->GetCountdown(), cDialogScene::kLineSeconds);
    EXPECT_TRUE(Shows(scene->FindChild("ann"), "show"));
    cover->Close();
    Advance(10.5f, 10);
    EXPECT_EQ(scene->GetLineIndex(), 2u);
}

TEST_F(DialogSceneTest, AnUnknownDialogIsLoggedAndMakesNothing) {
    const size_t before = camera->GetChildren().size();
    Run("show_dialog('missing', 'done') show_dialog(' short ', 'done')");
    EXPECT_EQ(camera->GetChildren().size(), before);
    EXPECT_EQ(m_log->Count("No dialog is named \"missing\""), 1);
    EXPECT_EQ(m_log->Count("No dialog is named \" short \""), 1);
    EXPECT_TRUE(dialogs->GetOpenForms().empty());
    EXPECT_FALSE(dialogs->IsDialogRunning());
    Advance(1.0f);
    EXPECT_EQ(Calls(), "");
}

TEST_F(DialogSceneTest, EveryOpenScreenKeepsTheGateShutUntilItClosesOrTheMapClearsThem) {
    // "wait" holds for a click, which the document over it takes.
    cDialogScene* scene = Open("wait");
    ASSERT_NE(scene, nullptr);
    Advance(0.1f);
    Run("show_document('letter', 'done')");
    auto* letter = FindScreen<cDocumentForm>("letter");
    ASSERT_NE(letter, nullptr);
    Advance(0.1f);
    // The document closes over the dialog: the dialog still runs.
    Click(kBesidePage);
    EXPECT_EQ(Calls(), "done;");
    EXPECT_TRUE(dialogs->IsDialogRunning());
    EXPECT_EQ(dialogs->GetOpenForms().size(), 2u);

    // The map clears them: nothing stays modal meanwhile, and nobody is called.
    dialogs->CloseAll();
    EXPECT_FALSE(dialogs->IsDialogRunning());
    EXPECT_TRUE(dialogs->GetOpenForms().empty());
    EXPECT_EQ(manager->GetModalTop(), nullptr);
    Advance(0.1f);
    EXPECT_EQ(FindScreen<cDialogScene>("wait"), nullptr);
    EXPECT_EQ(FindScreen<cDocumentForm>("letter"), nullptr);
    EXPECT_EQ(Calls(), "done;");
}

TEST_F(DialogSceneTest, AScriptUnloadedMeanwhileIsNotCalledBack) {
    cScriptInterface* other = cScriptServer::Instance()->CreateInterface();
    ASSERT_TRUE(other->Run("function done() error('called') end show_dialog('short', 'done')"));
    cDialogScene* scene = FindScreen<cDialogScene>("short");
    ASSERT_NE(scene, nullptr);
    cScriptServer::ReleaseInterface(other);
    Advance(0.1f);
    Advance(10.0f, 10);
    EXPECT_FALSE(dialogs->IsDialogRunning());
    EXPECT_FALSE(m_log->Contains("called"));
}
