#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/application/Win32Application.h"
#include "engine/core/Singleton.h"
#include "engine/scene/SceneManager.h"
#include "framework/loading/GameLoading.h"
#include "framework/loading/MessageBoxHooks.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

namespace loading_test {

// One step of a fake loader: it is done at this time of the test's clock
// and leaves this share loaded.
struct sStep {
    double at;
    float share;
};

// A loading screen whose loader steps end at known times of a clock the
// test advances; the test runs the due steps itself, in place of the
// thread, so a table of frames is the same on every run.
class cTimedLoading : public cGameLoading {
public:
    cTimedLoading(std::vector<sStep> steps, const double* clock, bool withLogos)
        : cGameLoading(withLogos, false), m_steps(std::move(steps)), m_clock(clock) {
        SetFrameSleep(std::chrono::milliseconds(0));
    }
    ~cTimedLoading() override { Stop(); }

    using cGameLoading::ThreadStep;

    // The steps the loader thread would have finished by now.
    void RunDueSteps() {
        while (!IsLoadFinished() && m_next < m_steps.size() && m_steps[m_next].at <= *m_clock)
            ThreadStep();
    }

    int loadSteps = 0;
    int finishHandled = 0;

protected:
    void LoadStep() override {
        ++loadSteps;
        const sStep& step = m_steps[m_next++];
        SetProgress(step.share);
        if (m_next == m_steps.size())
            SetLoadFinished();
    }
    void OnLoadFinished() override { ++finishHandled; }

private:
    std::vector<sStep> m_steps;
    size_t m_next = 0;
    const double* m_clock;
};

// The bar of the loading screen's scene: a motion "loading" of that length.
inline void GiveBar(cGameObject* form, float length) {
    auto* player = new scene_test::cFakeMotionPlayer;
    player->lengths[cGameLoading::kProgressName] = length;
    form->Motion().SetPlayer(player);
}

inline sWindowMessage CloseRequest() {
    sWindowMessage message;
    message.type = eWindowMessage::kCloseRequest;
    return message;
}

// A fresh scene per test, the log listened to, and the calls to build and
// close the dialogs counted in place of the dialogs; nothing of it is left
// behind.
class LoadingFixture : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        log.Listen();
        log.Clear();
        manager = cSceneManager::Instance();
        s_created = 0;
        s_closed = 0;
        SetMessageBoxHooks({&CountCreate, &CountClose});
    }
    void TearDown() override {
        SetMessageBoxHooks(DefaultMessageBoxHooks());
        SingletoneBase::DestroyAll();
    }

    // Frames until the loading form is deleted. The loader thread's pace
    // depends on the machine's load, so the wait is bounded by wall time,
    // not by a number of frames; a frame yields a little to the loader.
    void RunFramesUntilDeleted(bool withInput) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (deleted.names.empty() && std::chrono::steady_clock::now() < deadline) {
            if (withInput)
                manager->ProcessInput();
            manager->Update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static void CountCreate() { ++s_created; }
    static void CountClose() { ++s_closed; }
    static inline std::atomic<int> s_created{0};
    static inline std::atomic<int> s_closed{0};

    cSceneManager* manager = nullptr;
    test::LogCapture log;
    scene_test::cEventRecorder completed;
    scene_test::cEventRecorder deleted;
};

} // namespace loading_test
