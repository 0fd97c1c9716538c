/*
 * Runs the loading screen frame by frame with a fake loader whose steps are due at set times, and
 * checks how the bar, the logos, the completion event and the form's deletion follow. The frame
 * tests move the clock, run the due steps on the same thread and update the scene, so machine
 * speed does not matter. The form frees itself, which makes the recorded on_delete the signal to
 * stop using its pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceSource.h"
#include "tests/framework/loading/LoadingFixture.h"

using namespace loading_test;

namespace {

constexpr float kSlack = 1e-4f;

// A texture that is only a name in the table.
class cNamedTexture : public cResourceTexture {
public:
    using cResourceTexture::cResourceTexture;
    bool Load() override { return true; }
    bool Unload() override { return true; }
};

class GameLoadingTest : public LoadingFixture {
protected:
    // A loading screen without logos, its bar of the length (none for 0),
    // its completion and deletion recorded; the thread's first step (the
    // dialogs) is run at once.
    cTimedLoading* Make(std::vector<sStep> steps, float bar, bool withLogos = false) {
        auto* form = new cTimedLoading(std::move(steps), &clock, withLogos);
        if (bar > 0.0f)
            GiveBar(form, bar);
        form->BindEvent(cGameLoading::kCompleteEvent, completed.Delegate());
        form->BindEvent("on_delete", deleted.Delegate());
        // With the dialogs out of the way, each ThreadStep that RunDueSteps makes stands for one
        // entry of the step table.
        form->ThreadStep();
        return form;
    }

    double clock = 0.0;
};

} // namespace

// The bar counts in seconds and the loading in shares, so the limit is share times bar length.
// With the slow loader and a bar of 1.0, the step at 1.0 allows 0.25; the bar can get there by
// about 1.25 and then has to stand still until the step at 2.0 allows 0.5.
TEST_F(GameLoadingTest, TheBarNeverRunsAheadOfTheLoadingNorFasterThanRealTime) {
    const struct {
        const char* what;
        std::vector<sStep> steps;
        float bar;
        float dt;
    } cases[] = {
        {"steady steps the bar keeps up with", {{0.5, 0.25f}, {1.0, 0.5f}, {1.5, 0.75f}, {2.0, 1.0f}}, 2.0f, 1 / 60.0f},
        {"a jump from a fifth to the whole", {{0.1, 0.2f}, {0.3, 1.0f}}, 3.0f, 1 / 60.0f},
        {"a loader slower than the bar", {{1.0, 0.25f}, {2.0, 0.5f}, {3.0, 0.75f}, {4.0, 1.0f}}, 1.0f, 1 / 60.0f},
        // The game's eight steps, one of which leaves the share as it was.
        {"the game's shares in long frames",
         {{0.2, 0.1f}, {0.3, 0.1f}, {0.5, 0.2f}, {0.6, 0.4f}, {0.9, 0.5f}, {1.0, 0.6f}, {1.2, 0.7f}, {1.3, 1.0f}},
         2.5f,
         0.1f},
        {"frames longer than the whole bar", {{0.05, 0.5f}, {0.6, 1.0f}}, 0.3f, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock = 0.0;
        cTimedLoading* form = Make(c.steps, c.bar);
        double completedAt = -1.0;
        // The frame limit turns a form that never closes into a failed expectation instead of an
        // endless loop.
        for (int frame = 0; frame < 2000 && deleted.names.empty(); ++frame) {
            clock += c.dt;
            form->RunDueSteps();
            const float before = form->GetShownProgress();
            manager->Update(c.dt);
            // The update may have freed the form, so its progress must not be read once the
            // deletion is recorded.
            if (!deleted.names.empty())
                break;
            const float shown = form->GetShownProgress();
            ASSERT_LE(shown, form->GetProgress() * c.bar + kSlack) << "ahead of the loading at " << clock;
            ASSERT_LE(shown - before, c.dt + kSlack) << "faster than real time at " << clock;
            ASSERT_GE(shown, before) << "backwards at " << clock;
            if (completedAt < 0.0 && !completed.names.empty())
                completedAt = clock;
        }
        EXPECT_EQ(completed.Take(), std::vector<std::string>{"loading"});
        EXPECT_EQ(deleted.Take(), std::vector<std::string>{"loading"}) << "the form removes itself";
        // A whole bar of frames at the least; at most a bar after the last
        // step, and a few frames to close.
        EXPECT_GE(completedAt, c.bar - kSlack);
        // For the first row the limit is 2.0 + 2.0 + 3/60, about 4.05 seconds; for the last it is
        // 0.6 + 0.3 + 1.2 = 2.1.
        EXPECT_LE(completedAt, c.steps.back().at + c.bar + 3 * c.dt);
        EXPECT_EQ(s_created.load(), 1) << "the dialogs are built once, first";
        // The rows share one SetUp, so the counter is cleared by hand for the next row.
        s_created = 0;
    }
}

TEST_F(GameLoadingTest, ShownAfterTheLoadingEndedTheBarJumpsToItsEndAndTheFormCloses) {
    cTimedLoading* form = Make({{0.0, 0.5f}, {0.0, 1.0f}}, 2.0f);
    form->RunDueSteps();
    ASSERT_TRUE(form->IsLoadFinished());
    manager->Update(0.0f); // the queued show
    // No time passed in that update, so the bar cannot have run to 2.0; it was put there.
    EXPECT_FLOAT_EQ(form->GetShownProgress(), 2.0f);
    EXPECT_EQ(completed.Take(), std::vector<std::string>{"loading"});
    for (int frame = 0; frame < 5 && deleted.names.empty(); ++frame)
        manager->Update(0.016f);
    EXPECT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
}

TEST_F(GameLoadingTest, WithoutABarTheFormClosesOnceLoadedAndHandlesTheEndOnce) {
    cTimedLoading* form = Make({{0.1, 0.5f}, {0.3, 1.0f}}, 0.0f);
    for (int frame = 0; frame < 100 && deleted.names.empty(); ++frame) {
        clock += 0.05;
        form->RunDueSteps();
        manager->Update(0.05f);
        if (deleted.names.empty()) {
            // Completion must arrive in the very frame of the last step. The clock is a sum of
            // 0.05s, and 1e-9 keeps rounding in the sixth sum, about 0.3, from counting as
            // earlier.
            EXPECT_EQ(completed.names.empty(), clock < 0.3 - 1e-9) << clock;
        }
        // The counter lives in the form, so it is read only while the form exists. Handling the
        // end again in a later frame would push it past 1.
        if (deleted.names.empty() && form->IsLoadFinished() && form->GetState() != cGameForm::kHidden) {
            EXPECT_EQ(form->finishHandled, 1);
        }
    }
    EXPECT_EQ(completed.Take(), std::vector<std::string>{"loading"});
    EXPECT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
}

TEST_F(GameLoadingTest, TheLoaderWaitsForTheLastLogoAfterItsLastStep) {
    cTimedLoading* form = Make({{0.0, 0.5f}, {0.0, 1.0f}}, 1.0f, true);
    ASSERT_EQ(form->GetLogos().size(), 2u);
    // Both steps, then steps that build nothing while a logo is up.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(form->ThreadStep()) << i;
    // The two extra calls must not reach LoadStep, which would read past the end of the step
    // table.
    EXPECT_EQ(form->loadSteps, 2);

    // The logos' scenes are missing: each ends as soon as it works, and the
    // chain goes on to the loading screen, which closes at once (loaded).
    std::vector<std::string> logoEnd;
    bool checkedDisappearing = false, checkedClosed = false;
    for (int frame = 0; frame < 30 && deleted.names.empty(); ++frame) {
        // Read ahead of the update, which may delete the form. Just the changes are kept, so
        // "false", "true" at the end means the property flipped once and did not go back.
        const std::string end = form->Properties().GetString(cGameLogo::kLogoEndProperty);
        if (logoEnd.empty() || logoEnd.back() != end)
            logoEnd.push_back(end);
        manager->Update(0.016f);
        if (!deleted.names.empty())
            break;
        // The log line appears while the last logo is still going, the moment at which the loader
        // must not end yet. The flag limits the check to one frame.
        if (!checkedDisappearing && log.Contains("Loading screen shown")) {
            EXPECT_TRUE(form->ThreadStep()) << "the last logo is still disappearing";
            checkedDisappearing = true;
        }
        if (!checkedClosed && form->GetState() == cGameForm::kClosed) {
            EXPECT_FALSE(form->ThreadStep()) << "no logo shown: the thread ends";
            checkedClosed = true;
        }
    }
    EXPECT_TRUE(checkedDisappearing);
    EXPECT_TRUE(checkedClosed);
    EXPECT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
    EXPECT_EQ(logoEnd, (std::vector<std::string>{"false", "true"}));

    std::vector<std::string> order;
    for (const std::string& line : log.lines)
        for (const char* name : {"Logo shown: studio_logo", "Logo shown: marrowby_logo", "Loading screen shown"})
            if (line.find(name) != std::string::npos)
                order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"Logo shown: studio_logo", "Logo shown: marrowby_logo",
                                               "Loading screen shown"}));
    EXPECT_EQ(s_closed.load(), 2) << "each logo closes the open dialogs as it goes";
}

// With the texture registered, studio_logo gives way to studio_logo_splash and portal_logo is
// added at the end.
TEST_F(GameLoadingTest, ASplashTextureAddsThePortalLogo) {
    const struct {
        const char* what;
        bool splash;
        std::vector<std::string> names;
    } cases[] = {
        {"without", false, {"marrowby_logo", "studio_logo"}},
        {"with", true, {"marrowby_logo", "studio_logo_splash", "portal_logo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cNamedTexture splash("splash", cResourceSource());
        if (c.splash)
            splash.Register();
        std::vector<std::string> names;
        for (const sLogoRecord& record : BuildLogoList()) {
            names.push_back(record.name);
            EXPECT_EQ(record.texture, "");
        }
        if (c.splash)
            splash.Unregister();
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(GameLoadingTest, ClosingTheWindowWhileLoadingStopsTheLoaderRemovesTheFormAndQuits) {
    const struct {
        const char* what;
        bool withLogos;
        int frames;
    } cases[] = {
        {"before the first frame", false, 0},
        {"while the logos play", true, 1},
        {"while the bar runs", false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A row ends with the application quitting, so the next one needs new singletons.
        SetUp();
        // The second step is due at 5.0 and the longest row stops at 1.0, so the loading is
        // unfinished whenever the window closes.
        cTimedLoading* form = Make({{0.5, 0.5f}, {5.0, 1.0f}}, 1.0f, c.withLogos);
        clock = 0.0;
        for (int frame = 0; frame < c.frames; ++frame) {
            clock += 0.1;
            form->RunDueSteps();
            manager->Update(0.1f);
        }
        ASSERT_TRUE(deleted.names.empty());
        cWin32Application* app = cWin32Application::Instance();
        // The form goes inside this call: its deletion is checked with no further update. The
        // pointer is dead from here on, so the frames below use just the manager.
        app->HandleMessage(CloseRequest());
        EXPECT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
        EXPECT_TRUE(app->IsQuitting());
        // Another request before the loop ends reaches no form.
        app->HandleMessage(CloseRequest());
        for (int frame = 0; frame < 3; ++frame)
            manager->Update(0.1f);
        EXPECT_TRUE(completed.Take().empty()) << "no on_complete after a close";
    }
}

TEST(NextBarPosition, OneFrameFurtherButNeverPastTheLoadedShare) {
    const struct {
        float shown, dt, target, next;
    } cases[] = {
        {0.0f, 0.1f, 1.0f, 0.1f}, {0.95f, 0.1f, 1.0f, 1.0f}, {0.5f, 0.1f, 0.2f, 0.2f},
        {0.0f, 0.0f, 1.0f, 0.0f}, {-0.5f, 0.1f, 1.0f, 0.0f}, {0.0f, 0.1f, -1.0f, 0.0f},
        {-2.0f, 0.1f, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " + " << c.dt << " toward " << c.target);
        EXPECT_FLOAT_EQ(NextBarPosition(c.shown, c.dt, c.target), c.next);
    }
}

// The game opens its first dialog (the name entry) when the loading
// completes, while the last logo may still be disappearing: the logos' end
// closes the dialogs before that, never after.
TEST_F(GameLoadingTest, ADialogOpenedOnCompletionOutlivesTheLogosEnd) {
    cTimedLoading* form = Make({{0.0, 0.5f}, {0.0, 1.0f}}, 1.0f, true);
    // Stops right after the second step, so the loading is complete before the first frame, with
    // both logos yet to play.
    while (form->ThreadStep() && form->loadSteps < 2) {
    }
    // Copies the number of closings at the moment of completion; a value still at -1 means the
    // event did not come.
    struct sAtCompletion {
        const std::atomic<int>* closed;
        int value = -1;
        void On(cGameObject*) { value = closed->load(); }
    } atCompletion{&s_closed};
    form->BindEvent(cGameLoading::kCompleteEvent, MakeDelegate(&atCompletion, &sAtCompletion::On));
    for (int frame = 0; frame < 60 && deleted.names.empty(); ++frame)
        manager->Update(0.016f);
    ASSERT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
    ASSERT_GE(atCompletion.value, 0) << "the loading completed";
    EXPECT_EQ(s_closed.load(), atCompletion.value) << "no dialog was closed after the game took over";
    EXPECT_EQ(s_closed.load(), 2) << "each logo closed the dialogs at its end";
}
