/*
 * Drives cApplication from test code, so that each frame's time is chosen by the test and not by a
 * real clock. A test hands RunScript a lambda; Run enters the overridden MessageLoop, which calls
 * that lambda once, and the lambda plays the frames by calling Tick, TickInactive or SetActive.
 * The application calls back into a RecordingHandler, and listeners note activation changes, so
 * results are compared after the script has returned or from inside it where the state during a
 * run matters. Each test builds its own application and recorders, so none depends on another's
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/application/Application.h"

namespace {

// ready and keepRunning are read at each call, so a script can flip them between two frames.
struct RecordingHandler : cApplicationHandler {
    bool ready = true;
    bool keepRunning = true;
    std::vector<float> steps;
    int renders = 0;
    int inactiveUpdates = 0;

    bool IsReady() override { return ready; }
    bool Update(float step) override {
        // Noted before the answer is given, so a frame that ends the loop still leaves its step.
        steps.push_back(step);
        return keepRunning;
    }
    void UpdateInactive() override { ++inactiveUpdates; }
    void Render() override { ++renders; }
};

// An application whose clock and loop the test drives.
class ScriptedApplication : public cApplication {
public:
    double clock = 0.0;
    int activateCalls = 0;
    std::function<void(ScriptedApplication&)> loop;

    double GetTime() override { return clock; }
    int RunScript(cApplicationHandler* handler, std::function<void(ScriptedApplication&)> script) {
        // The script must be stored before Run, because Run does not return until MessageLoop has
        // called it.
        loop = std::move(script);
        return Run(handler);
    }

protected:
    void OnActivate() override { ++activateCalls; }
    int MessageLoop() override {
        // Calling an empty std::function throws, so a Run without a script just falls through to
        // the result.
        if (loop)
            loop(*this);
        // A value other than 0, so that a Run which dropped the loop's result would be noticed.
        return 7;
    }
};

struct ActivationRecorder {
    std::vector<bool> calls;
    void OnActive(bool active) { calls.push_back(active); }
};

struct TickCase {
    const char* name;
    std::vector<double> clock; // one frame per value
    std::vector<float> steps;  // the steps the handler must see
    double lastTime;           // clock of the previous frame afterwards
    double carry;              // remainder carried afterwards
};

} // namespace

TEST(ApplicationTick, StepsFromTheClock) {
    // The clock values are chosen so that exact comparison holds: 0.0625 and 0.09375 are sums of
    // powers of two, with no rounding in float or double. In the third and fourth cases 1.5 is
    // ignored and 2.0 kept, so 2.0625 gives 0.0625 and not 0.5625.
    const TickCase cases[] = {
        {"first frame is zero", {5.0}, {0.0f}, 5.0, 0.0},
        {"gap over the cap gives exactly the float 0.1 and no carry", {1.0, 1.35}, {0.0f, 0.1f}, 1.35, 0.0},
        {"clock going back gives 0 and keeps the last time", {2.0, 1.5}, {0.0f, 0.0f}, 2.0, 0.0},
        {"after going back the step counts from the kept time", {2.0, 1.5, 2.0625}, {0.0f, 0.0f, 0.0625f}, 2.0625, 0.0},
        {"a step just under the cap passes", {0.0 + 1.0, 1.09375}, {0.0f, 0.09375f}, 1.09375, 0.0},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedApplication app;
        RecordingHandler handler;
        app.RunScript(&handler, [&](ScriptedApplication& a) {
            for (double t : c.clock)
                a.Tick(t);
        });
        EXPECT_EQ(handler.steps, c.steps);
        // A frame with a zero step is drawn like any other.
        EXPECT_EQ(handler.renders, static_cast<int>(c.clock.size()));
        EXPECT_EQ(app.GetLastTime(), c.lastTime);
        EXPECT_EQ(app.GetCarry(), c.carry);
    }
}

TEST(ApplicationTick, CarryKeepsTheSumOfStepsOnTheClock) {
    ScriptedApplication app;
    RecordingHandler handler;
    const double frame = 1.0 / 60.0;
    bool carrySeen = false;
    app.RunScript(&handler, [&](ScriptedApplication& a) {
        a.Tick(3.0);
        for (int i = 1; i <= 600; ++i) {
            // Each time is computed from the index, not added up, so the test's own clock gathers
            // no rounding error. 1/60 has no exact float, which is what leaves a remainder to
            // carry.
            a.Tick(3.0 + i * frame);
            carrySeen = carrySeen || a.GetCarry() != 0.0;
        }
    });
    // The opening Tick(3.0) adds a zero step to the 600 frames, which together span 10 seconds.
    ASSERT_EQ(handler.steps.size(), 601u);
    double sum = 0.0;
    for (float s : handler.steps)
        sum += s;
    // Without the carry the float rounding of 1/60 drifts by about 1e-7 over
    // these 600 frames; with it the sum stays within one float rounding.
    EXPECT_TRUE(carrySeen);
    EXPECT_NEAR(sum + app.GetCarry(), 10.0, 1e-12);
    EXPECT_NEAR(sum, 10.0, 1e-8);
}

TEST(ApplicationTick, FirstFrameAfterAnActivationChangeIsZero) {
    ScriptedApplication app;
    RecordingHandler handler;
    app.RunScript(&handler, [&](ScriptedApplication& a) {
        a.Tick(1.0);
        a.Tick(1.05);
        // Both changes fall between two frames, so the next frame is active again and only the
        // restarted clock shows that something happened.
        a.SetActive(false);
        a.SetActive(true);
        a.Tick(1.09); // restarts the clock
        a.Tick(1.125);
        a.SetActive(true); // no change: the clock keeps running
        a.Tick(1.15625);
    });
    ASSERT_EQ(handler.steps.size(), 5u);
    EXPECT_EQ(handler.steps[0], 0.0f);
    EXPECT_FLOAT_EQ(handler.steps[1], 0.05f);
    EXPECT_EQ(handler.steps[2], 0.0f);
    EXPECT_FLOAT_EQ(handler.steps[3], 0.035f);
    EXPECT_FLOAT_EQ(handler.steps[4], 0.03125f);
    // The clock moved 0.15625 in all, but the 0.04 between 1.05 and 1.09 is not counted, which
    // leaves 0.11625.
    EXPECT_FLOAT_EQ(app.GetTotalTime(), 0.05f + 0.035f + 0.03125f);
}

TEST(ApplicationTick, ReadsTheClockWhenNoTimeIsGiven) {
    ScriptedApplication app;
    RecordingHandler handler;
    app.RunScript(&handler, [&](ScriptedApplication& a) {
        a.clock = 10.0;
        a.Tick();
        a.clock = 10.0625;
        a.Tick();
    });
    EXPECT_EQ(handler.steps, (std::vector<float>{0.0f, 0.0625f}));
}

TEST(ApplicationTick, FalseUpdateQuitsButStillRenders) {
    ScriptedApplication app;
    RecordingHandler handler;
    handler.keepRunning = false;
    ActivationRecorder rec;
    app.AddActivationListener(MakeDelegate(&rec, &ActivationRecorder::OnActive));
    app.RunScript(&handler, [&](ScriptedApplication& a) {
        a.Tick(1.0);
        // Checked inside the script, right after the frame whose Update returned false: quitting
        // has already dropped the listener by then.
        EXPECT_TRUE(a.IsQuitting());
        EXPECT_EQ(a.GetActivationListenerCount(), 0u);
    });
    EXPECT_EQ(handler.renders, 1);
}

TEST(ApplicationTick, WithoutAHandlerTheLoopQuits) {
    ScriptedApplication app;
    // The plus turns the lambda into a plain function pointer. The listener is there so that the
    // count of 0 below proves a removal.
    app.AddActivationListener(MakeFunctionDelegate(+[](bool) {}));
    app.Tick(1.0);
    EXPECT_TRUE(app.IsQuitting());
    EXPECT_EQ(app.GetActivationListenerCount(), 0u);

    // A fresh application, since the first is already quitting and could not show that
    // TickInactive quits by itself.
    ScriptedApplication other;
    other.TickInactive();
    EXPECT_TRUE(other.IsQuitting());
}

TEST(ApplicationTick, InactiveFrameUpdatesAndRendersOnlyWhenReadyWithoutMovingTheClock) {
    ScriptedApplication app;
    RecordingHandler handler;
    app.RunScript(&handler, [&](ScriptedApplication& a) {
        a.Tick(1.0);
        handler.ready = false;
        a.TickInactive();
        handler.ready = true;
        a.TickInactive();
        a.Tick(1.0625);
    });
    // UpdateInactive ran in both inactive frames, ready or not; only Render waits for IsReady.
    EXPECT_EQ(handler.inactiveUpdates, 2);
    EXPECT_EQ(handler.renders, 3); // two ticks and the ready inactive frame
    // The last step is measured from 1.0, the last Tick, so inactive frames neither restart the
    // clock nor add a step.
    EXPECT_EQ(handler.steps, (std::vector<float>{0.0f, 0.0625f}));
}

TEST(ApplicationRun, SetsActiveReturnsTheLoopResultAndClearsTheHandler) {
    ScriptedApplication app;
    RecordingHandler handler;
    EXPECT_FALSE(app.IsActive());
    int result = app.RunScript(&handler, [&](ScriptedApplication& a) {
        EXPECT_TRUE(a.IsActive());
        EXPECT_TRUE(a.IsRunning());
        EXPECT_EQ(a.GetHandler(), &handler);
        EXPECT_TRUE(a.IsHandlerReady());
        handler.ready = false;
        // The handler is asked again at each call; its earlier answer is not remembered.
        EXPECT_FALSE(a.IsHandlerReady());
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(app.GetHandler(), nullptr);
    EXPECT_FALSE(app.IsHandlerReady());
}

TEST(ApplicationListeners, AddRemoveAndEquality) {
    ScriptedApplication app;
    ActivationRecorder a, b;
    auto la = MakeDelegate(&a, &ActivationRecorder::OnActive);
    app.AddActivationListener(la);
    // A separately built delegate counts as equal when object and method match, which is also why
    // the removal below works without la.
    app.AddActivationListener(MakeDelegate(&a, &ActivationRecorder::OnActive)); // equal: kept once
    app.AddActivationListener(MakeDelegate(&b, &ActivationRecorder::OnActive));
    EXPECT_EQ(app.GetActivationListenerCount(), 2u);

    app.NotifyActive(true);
    EXPECT_EQ(a.calls, (std::vector<bool>{true}));
    EXPECT_EQ(b.calls, (std::vector<bool>{true}));

    app.RemoveActivationListener(MakeDelegate(&a, &ActivationRecorder::OnActive));
    EXPECT_EQ(app.GetActivationListenerCount(), 1u);
    app.NotifyActive(false);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls, (std::vector<bool>{true, false}));

    app.Quit();
    EXPECT_EQ(app.GetActivationListenerCount(), 0u);
}

TEST(ApplicationListeners, SetActiveTellsListenersOnlyOfChangesWhileRunning) {
    ScriptedApplication app;
    ActivationRecorder rec;
    app.AddActivationListener(MakeDelegate(&rec, &ActivationRecorder::OnActive));

    // Before Run: the state and OnActivate change, the listeners hear nothing.
    app.SetActive(true);
    EXPECT_TRUE(app.IsActive());
    EXPECT_EQ(app.activateCalls, 1);
    EXPECT_TRUE(rec.calls.empty());

    RecordingHandler handler;
    app.RunScript(&handler, [&](ScriptedApplication& a) {
        a.SetActive(true); // unchanged
        a.SetActive(false);
        a.SetActive(true);
        a.NotifyActive(true); // no comparison, no OnActivate
    });
    // One call came before Run, so two more came during it.
    EXPECT_EQ(app.activateCalls, 3);
    // In order: SetActive(false), SetActive(true), then the direct NotifyActive(true), which
    // repeats the current state and is passed on all the same.
    EXPECT_EQ(rec.calls, (std::vector<bool>{false, true, true}));
}

namespace {
// Removes itself while being called.
struct SelfRemover {
    cApplication* app = nullptr;
    cDelegatePtr self;
    int calls = 0;
    void OnActive(bool) {
        ++calls;
        app->RemoveActivationListener(self);
    }
};
} // namespace

TEST(ApplicationListeners, AListenerMayRemoveItselfWhileCalled) {
    ScriptedApplication app;
    SelfRemover remover;
    ActivationRecorder after;
    remover.app = &app;
    remover.self = MakeDelegate(&remover, &SelfRemover::OnActive);
    app.AddActivationListener(remover.self);
    app.AddActivationListener(MakeDelegate(&after, &ActivationRecorder::OnActive));
    app.NotifyActive(true);
    app.NotifyActive(false);
    EXPECT_EQ(remover.calls, 1);
    // The listener behind the removed one still gets the first notification, so shrinking the list
    // during the walk skips nobody.
    EXPECT_EQ(after.calls, (std::vector<bool>{true, false}));
}
