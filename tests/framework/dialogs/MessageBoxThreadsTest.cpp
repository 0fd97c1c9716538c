// The loading thread's first step: the shared dialogs are built on a second
// thread from their scene resources and handed over through the scene
// manager's re-parent queue while the main thread runs frames; once they
// have arrived the main thread shows and answers them.
#include <atomic>
#include <thread>

#include "engine/scene/SceneResource.h"
#include "framework/dialogs/MessageBoxOk.h"
#include "tests/framework/dialogs/DialogFixture.h"

namespace {

using namespace dialogs_test;

class MessageBoxThreadsTest : public DialogFixture {};

} // namespace

TEST_F(MessageBoxThreadsTest, DialogsBuiltOnAnotherThreadArriveWhileFramesRun) {
    // A screen the main thread keeps drawing and giving input meanwhile.
    cResourcePtr<cSceneResource> screenScene("mb_yn");
    cGameObject* screen = CreateObjectFromNode(screenScene->GetRoot(), camera);
    ASSERT_NE(screen, nullptr);

    std::atomic<bool> built{false};
    std::thread loader([&] {
        CreateMessageBoxes();
        // A second call, as a loader that restarts its first step would make.
        CreateMessageBoxes();
        built.store(true);
    });
    int frames = 0;
    bool shownEarly = false;
    // The Ok box may arrive before the other two; a show is early only
    // while the Ok box itself has not arrived under the camera.
    auto okArrived = [&] {
        for (cGameObject* child : camera->GetChildren())
            if (dynamic_cast<cMessageBoxOk*>(child))
                return true;
        return false;
    };
    while (!built.load() || !AreMessageBoxesReady()) {
        shownEarly |= !okArrived() && ShowOkBox(u"early", u"early");
        MoveTo({frames % 64, 20});
        // Joined before any assertion, so a failure is reported, not a
        // terminate on a joinable thread.
        if (++frames == 10000)
            break;
    }
    loader.join();
    ASSERT_LT(frames, 10000);
    EXPECT_FALSE(shownEarly);
    EXPECT_EQ(manager->GetPendingReparentCount(), 0u);

    // Each arrived once, under the scene camera, with its scene built.
    int dialogs = 0;
    for (cGameObject* child : camera->GetChildren())
        if (auto* dialog = dynamic_cast<cDialogForm*>(child)) {
            ++dialogs;
            EXPECT_TRUE(dialog->IsBuilt()) << dialog->GetName();
        }
    EXPECT_EQ(dialogs, 3);

    cAnswers answers;
    ASSERT_TRUE(ShowEditBox(u"Name", u"", "", answers.Handler("accept"), answers.Handler("cancel"), cDelegatePtr()));
    Type("Ivo");
    Tap(kKeyEnter);
    Settle();
    EXPECT_EQ(answers.Take(), "accept");
    EXPECT_EQ(GetEditBoxText(), "Ivo");
}
