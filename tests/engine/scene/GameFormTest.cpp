/*
 * Takes a form through its numbered states, 0 hidden, 1 appear, 2 working, 3 disappear and 4
 * closed, and checks what moves it from one to the next. Show and Close switch the state at once,
 * while the steps between wait for an update that finds the phase's clips and motions at rest. The
 * fixture's form writes its state changes, closing and deletion to a log that the tests empty
 * between steps, and a child object stands in for the form's artwork. Tests end a phase by
 * clearing a playing flag by hand and then running a frame. Later tests cover event binding, modal
 * windows, drawing order and sounds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/scene/GameForm.h"
#include "engine/scene/GameWindow.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "engine/core/Singleton.h"
#include "tools/soundfix/SoundFixtures.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/system/SystemThread.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// A visual that plays only the clips it has.
class cClipVisual : public cLogVisual {
public:
    // Sets the flag after the base call, so the clip list has the last word on it. A clip that is
    // not listed is still recorded by name but counts as over already, which lets the form leave
    // the phase at its next update.
    void PlayClip(const std::string& name) override {
        cLogVisual::PlayClip(name);
        playing = clips.count(name) > 0;
    }
    // Empty by default, so a test that lists nothing gets phases that last one update.
    std::set<std::string> clips;
};

class cClipObject : public cGameObject {
public:
    cClipObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) { SetVisual(&visual); }
    // The visual is a member and is destroyed before the base class destructor runs, so it is
    // detached here to leave the base no pointer to a dead object.
    ~cClipObject() override { SetVisual(nullptr); }
    cClipVisual visual;
};

// A form that notes its state changes, closings and deletion.
class cNotingForm : public cGameForm {
public:
    cNotingForm(const std::string& name, cGameObject* parent, std::vector<std::string>* log)
        : cGameForm(name, parent), m_log(log) {}
    // Writes through the pointer while the form is being destroyed, so the log must outlive the
    // form. The name is still readable because the base part goes last.
    ~cNotingForm() override { m_log->push_back(GetName() + " deleted"); }
    void OnStateChanged(int state) override { m_log->push_back(GetName() + " " + std::to_string(state)); }
    void OnClosed() override { m_log->push_back(GetName() + " closed"); }

private:
    std::vector<std::string>* m_log;
};

class GameFormTest : public testing::Test {
protected:
    // Starts from fresh singletons so that no scene objects or modal stack carry over from an
    // earlier test. The form needs the new manager's root as its parent, and the part needs the
    // form.
    void SetUp() override {
        SingletoneBase::DestroyAll();
        manager = cSceneManager::Instance();
        form = new cNotingForm("form", manager->GetRoot(), &log);
        part = new cClipObject("part", form);
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // The states the form went through since the last call.
    std::vector<std::string> Taken() {
        // Swapping leaves the log empty, so each check sees new entries only. Closing and deletion
        // notes come out along with the states, in the order they happened.
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    void Frame() { manager->Update(0.1f); }

    std::vector<std::string> log;
    cSceneManager* manager = nullptr;
    cNotingForm* form = nullptr;
    cClipObject* part = nullptr;
};

} // namespace

// The part has no clips here, so nothing holds a phase back: Show logs 1 and one frame later the
// form is at 2.
TEST_F(GameFormTest, WithoutClipsEachPhaseEndsAtTheNextUpdate) {
    EXPECT_EQ(form->GetState(), cGameForm::kHidden);
    EXPECT_FALSE(form->IsVisible()) << "a form starts hidden";
    form->Show();
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(Taken(), std::vector<std::string>{"form 1"});
    Frame();
    EXPECT_EQ(Taken(), std::vector<std::string>{"form 2"});
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kWorking) << "a form keeps working until it is closed";
    form->Close();
    Frame();
    // Close itself logs 3. The frame then finds nothing playing, calls OnClosed and only after
    // that reports state 4, so a closing handler runs before the closed state is announced.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"form 3", "form closed", "form 4"}));
    EXPECT_FALSE(form->IsVisible());
    // Hidden, its parent no longer updates it; its own next update ends the close.
    form->Update(0.1f);
    EXPECT_EQ(Taken(), std::vector<std::string>{"form 0"});
    EXPECT_EQ(part->visual.clip, "disappear") << "each phase started its clip on the subtree";
}

// A phase ends only when both the child's clip and the form's own motion have stopped. Each is
// stopped in turn, with a frame after each, to show that one alone is not enough.
TEST_F(GameFormTest, PhasesLastWhileTheirClipsOrMotionsPlay) {
    // The clip is the child's visual; the motion the form's own player.
    part->visual.clips = {"appear", "working", "disappear"};
    auto* player = new cFakeMotionPlayer();
    player->lengths = {{"appear", 1.0f}, {"disappear", 1.0f}};
    form->Motion().SetPlayer(player);

    form->Show();
    EXPECT_EQ(part->visual.clip, "appear");
    EXPECT_TRUE(part->visual.playing);
    EXPECT_EQ(player->current, "appear");
    Frame();
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kAppear);
    // Stops the clip alone; the motion still holds the form in the appear state through the next
    // frame.
    part->visual.playing = false;
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kAppear) << "the motion still plays";
    player->playing = false;
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kWorking);
    EXPECT_EQ(part->visual.clip, "working");
    part->visual.playing = false;
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kWorking) << "the end of the working clip does not close the form";

    form->Close();
    EXPECT_EQ(part->visual.clip, "disappear");
    EXPECT_EQ(player->current, "disappear");
    part->visual.playing = false;
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);
    player->playing = false;
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kClosed);
}

// Closing early goes from 1 straight to 3: the working state is never entered, and the disappear
// clip replaces the appear clip that was still playing.
TEST_F(GameFormTest, ClosingWhileAppearingStartsTheDisappearPhase) {
    part->visual.clips = {"appear", "disappear"};
    form->Show();
    EXPECT_TRUE(part->visual.playing);
    form->Close();
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);
    EXPECT_EQ(part->visual.clip, "disappear");
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);
    part->visual.playing = false;
    Frame();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"form 1", "form 3", "form closed", "form 4"}));
    // Shown again from the closed state, it appears again.
    form->Show();
    // Show leads from 4 directly to 1, without an update to pass through 0 first.
    EXPECT_EQ(form->GetState(), cGameForm::kAppear);
    EXPECT_TRUE(form->IsVisible());
}

// The appear clip is not listed, so the first frame moves on to working and starts that clip. The
// second frame finds it playing and stays; once the flag is cleared, the third moves to disappear.
TEST_F(GameFormTest, WithoutKeepWorkingTheWorkingPhaseEndsWithItsClips) {
    form->SetKeepWorking(false);
    part->visual.clips = {"working"};
    EXPECT_FALSE(form->GetKeepWorking());
    form->Show();
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kWorking);
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kWorking) << "the working clip plays";
    part->visual.playing = false;
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);

    // With nothing to play it works for one update only.
    delete part;
    // Show also works in the middle of disappearing. One frame ends the appear phase and the next
    // ends the working phase.
    form->Show();
    Frame();
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);
}

TEST_F(GameFormTest, UnknownStatesAreLoggedAndChangeNothing) {
    form->Show();
    // Drops the "form 1" entry from Show, so an empty log below means that no state change was
    // reported.
    Taken();
    // The states run from 0 to 4, so 5 and -1 are the nearest values outside on either side.
    for (int state : {5, 99, -1}) {
        SCOPED_TRACE(state);
        test::LogCapture lines;
        form->SelectState(state);
        const auto found = lines.Matching("cGameForm::SelectState : unknown state " + std::to_string(state) + " received");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(form->GetState(), cGameForm::kAppear);
        EXPECT_TRUE(Taken().empty());
    }
    // The line names the form's source file and line at the message level.
    test::LogCapture lines;
    form->SelectState(5);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0], cLog::FormatLine(GetSystemThreadId(), cLog::kMessage, "source\\cGameForm", 104,
                                               "cGameForm::SelectState : unknown state 5 received"));
}

TEST_F(GameFormTest, AFormWithDeleteOnCloseIsGoneAfterTheFrameThatFollowsItsClose) {
    form->SetDeleteOnClose(true);
    form->Show();
    Frame();
    form->Close();
    Frame();
    EXPECT_EQ(form->GetState(), cGameForm::kClosed);
    EXPECT_TRUE(form->IsMarkedForDeletion());
    // Closing only marks the form; it stays in the tree until the next frame. After that frame the
    // form pointer is dangling, so the checks go by name and by the log.
    EXPECT_EQ(manager->GetRoot()->FindChild("form"), form);
    Frame();
    EXPECT_EQ(manager->GetRoot()->FindChild("form"), nullptr);
    EXPECT_EQ(Taken(), (std::vector<std::string>{"form 1", "form 2", "form 3", "form closed", "form 4", "form deleted"}));
}

TEST_F(GameFormTest, EventsBoundThroughTheFormCloseIt) {
    auto* ok = new cGameObject("ok", part);
    new cGameObject("cancel", part);
    form->Show();
    Frame();
    // The first lookup takes a path from the form, while FindDescendantAndBind takes a bare name
    // and finds it at any depth, here a grandchild. A path that leads nowhere is passed over, and
    // a name not found gives null.
    form->FindAndBind("part/ok", "on_click", form->MakeCloseHandler());
    form->FindAndBind("part/missing", "on_click", form->MakeCloseHandler());
    EXPECT_EQ(form->FindDescendantAndBind("cancel", "on_click", form->MakeCloseHandler()), part->FindChild("cancel"));
    EXPECT_EQ(form->FindDescendantAndBind("nothing", "on_click", form->MakeCloseHandler()), nullptr);
    ok->FireEvent("on_click");
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);
    // Brings the form back from disappearing to working, so that the second button's close can be
    // told from the first's.
    form->Show();
    Frame();
    part->FindChild("cancel")->FireEvent("on_click");
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear);
}

TEST_F(GameFormTest, WindowsAreModalWhileShown) {
    auto* first = new cGameWindow("first", manager->GetRoot());
    auto* second = new cGameWindow("second", manager->GetRoot());
    first->Show();
    EXPECT_EQ(manager->GetModalStack(), std::vector<cGameObject*>{first});
    second->Show();
    EXPECT_EQ(manager->GetModalStack(), (std::vector<cGameObject*>{first, second}));
    // Closing the lower one takes it off at once; the other stays on top.
    first->Close();
    EXPECT_EQ(manager->GetModalStack(), std::vector<cGameObject*>{second});
    EXPECT_EQ(first->GetState(), cGameForm::kDisappear);
    // Showing the first window again puts it above the second. Showing the second then moves its
    // entry up instead of adding another, giving first, second.
    first->Show();
    EXPECT_EQ(manager->GetModalTop(), first);
    second->Show();
    EXPECT_EQ(manager->GetModalStack(), (std::vector<cGameObject*>{first, second})) << "shown again: on top, once";
    delete second;
    EXPECT_EQ(manager->GetModalStack(), std::vector<cGameObject*>{first});
    first->Close();
    EXPECT_TRUE(manager->GetModalStack().empty());
}

TEST_F(GameFormTest, AFormOnScreenIsAWindowLayerInTheOrderOfShowingAndOfTheModalStack) {
    auto* hint = new cGameForm("hint", manager->GetRoot());
    auto* dialog = new cGameWindow("dialog", manager->GetRoot());
    auto* backdrop = new cGameForm("level", manager->GetRoot());
    backdrop->SetBackdrop(true);
    backdrop->Show();
    EXPECT_FALSE(backdrop->IsWindowLayer()) << "a backdrop draws with the scene";
    EXPECT_FALSE(hint->IsWindowLayer()) << "hidden";

    hint->Show();
    dialog->Show();
    EXPECT_TRUE(hint->IsWindowLayer());
    EXPECT_LT(hint->GetWindowStamp(), dialog->GetWindowStamp()) << "shown later: over it";
    Frame();
    EXPECT_LT(hint->GetWindowStamp(), dialog->GetWindowStamp()) << "working keeps the place";
    hint->Show();
    EXPECT_GT(hint->GetWindowStamp(), dialog->GetWindowStamp()) << "shown again: on top";
    // The hint was on top after being shown again; making the dialog modal gives it a higher stamp
    // than the hint's without another Show.
    dialog->SetModal(true);
    EXPECT_GT(dialog->GetWindowStamp(), hint->GetWindowStamp()) << "the top of the modal stack is on top";

    // Closing: still drawn over the scene while it disappears, then a plain
    // object again.
    dialog->Close();
    // The stamp outlasts Close and drops to 0 only when the closed state is reached a frame later.
    EXPECT_TRUE(dialog->IsWindowLayer());
    Frame();
    EXPECT_EQ(dialog->GetState(), cGameForm::kClosed);
    EXPECT_FALSE(dialog->IsWindowLayer());
    EXPECT_EQ(dialog->GetWindowStamp(), 0u);
    hint->SetBackdrop(true);
    EXPECT_FALSE(hint->IsWindowLayer()) << "made a backdrop while shown";
}

TEST_F(GameFormTest, SoundsPlayOnShowAndClose) {
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.Path());
    test::MakeDirs(dir / "sounds");
    const std::string wav =
        soundfix::MakeWav(soundfix::WavLayout(), soundfix::Pcm16Bytes(soundfix::Tone16(44100, 1, 0.5, 440.0, 8000.0)));
    for (const char* name : {"sounds/open.wav", "sounds/shut.wav", "sounds/tune.wav"})
        test::WriteFile(dir / name, wav);
    // The sound manager makes the sound type known before the folder opens.
    cSoundManager::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("sounds"));

    // Silent forms do not start the sound system.
    form->SetShowSound("missing");
    EXPECT_FALSE(form->GetShowSound());
    form->Show();
    form->Close();
    // Asks IsCreated because Instance would create the player and spoil the check.
    EXPECT_FALSE(cSoundPlayer::IsCreated());

    form->SetShowSound("open");
    form->SetCloseSound("shut");
    form->SetShowMusic("tune");
    ASSERT_TRUE(form->GetShowSound() && form->GetCloseSound() && form->GetShowMusic());
    form->Show();
    cSoundPlayer* player = cSoundPlayer::Instance();
    EXPECT_EQ(player->GetEffectCount(), 1u);
    EXPECT_EQ(player->GetMusicCount(), 1u);
    // Each started source holds a reference beside the form's handle until
    // the player gives finished ones back.
    EXPECT_EQ(form->GetShowSound()->GetRefCount(), 2);
    EXPECT_EQ(form->GetShowMusic()->GetRefCount(), 2);
    EXPECT_EQ(form->GetCloseSound()->GetRefCount(), 1);
    form->Close();
    // No frame has run since Show, so the opening sound still counts beside the closing one.
    EXPECT_EQ(player->GetEffectCount(), 2u);
    EXPECT_EQ(form->GetCloseSound()->GetRefCount(), 2);
}
