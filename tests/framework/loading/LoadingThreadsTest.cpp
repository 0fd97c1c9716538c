// The loader on its own thread: it builds subtrees outside the scene and
// hands them over through the re-parent queue while the main thread runs
// frames over the logos and the loading screen; and a window closed at any
// moment of that ends the loader before the form goes.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/dialogs/MessageBox.h"
#include "tests/framework/loading/LoadingFixture.h"

using namespace loading_test;

namespace {

constexpr int kPieces = 40;
constexpr int kPartsPerPiece = 10;

// Receives the pieces on the main thread.
class cArrivals {
public:
    void OnArrived(cGameObject* piece) {
        order.push_back(piece->GetName());
        parentsRight += piece->GetParent() == cSceneManager::Instance()->GetCamera();
    }
    std::vector<std::string> order;
    int parentsRight = 0;
};

// A loader that builds one piece (a small subtree) per step and queues it
// under the scene camera.
class cHandOverLoading : public cGameLoading {
public:
    cHandOverLoading(cArrivals* arrivals, bool withLogos) : cGameLoading(withLogos, false), m_arrivals(arrivals) {
        SetFrameSleep(std::chrono::milliseconds(0));
    }
    ~cHandOverLoading() override { Stop(); }

protected:
    void LoadStep() override {
        // Each piece takes a moment, as real building does.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto* piece = new cGameObject("piece" + std::to_string(m_built), nullptr);
        for (int p = 0; p < kPartsPerPiece; ++p)
            new cGameObject("part" + std::to_string(p), piece);
        cSceneManager* manager = cSceneManager::Instance();
        manager->QueueReparent(piece, manager->GetCamera(), MakeDelegate(m_arrivals, &cArrivals::OnArrived));
        ++m_built;
        SetProgress(static_cast<float>(m_built) / kPieces);
        if (m_built == kPieces)
            SetLoadFinished();
    }
    void OnLoadFinished() override { ++finishHandled; }

public:
    int finishHandled = 0;

private:
    cArrivals* m_arrivals;
    int m_built = 0; // loader thread
};

class LoadingThreadsTest : public LoadingFixture {};

} // namespace

TEST_F(LoadingThreadsTest, PiecesBuiltOnTheLoaderArriveInOrderAndTheScreenEndsAfterThem) {
    cArrivals arrivals;
    auto* form = new cHandOverLoading(&arrivals, true);
    GiveBar(form, 0.2f);
    form->BindEvent(cGameLoading::kCompleteEvent, completed.Delegate());
    form->BindEvent("on_delete", deleted.Delegate());
    form->Resume();
    RunFramesUntilDeleted(true);
    ASSERT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
    EXPECT_EQ(completed.Take(), std::vector<std::string>{"loading"});
    ASSERT_EQ(arrivals.order.size(), static_cast<size_t>(kPieces));
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ(arrivals.order[static_cast<size_t>(i)], "piece" + std::to_string(i));
    EXPECT_EQ(arrivals.parentsRight, kPieces);
    EXPECT_EQ(s_created.load(), 1);
    EXPECT_TRUE(log.Contains("Loading screen shown"));
}

TEST_F(LoadingThreadsTest, TheLoadersFirstStepBuildsTheSharedDialogs) {
    SetMessageBoxHooks(DefaultMessageBoxHooks());
    cArrivals arrivals;
    auto* form = new cHandOverLoading(&arrivals, true);
    form->BindEvent("on_delete", deleted.Delegate());
    form->Resume();
    RunFramesUntilDeleted(false);
    ASSERT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
    EXPECT_TRUE(AreMessageBoxesReady());
    EXPECT_EQ(arrivals.order.size(), static_cast<size_t>(kPieces));
}

TEST_F(LoadingThreadsTest, ClosingTheWindowAtAnyMomentOfTheLoadingEndsCleanly) {
    // The seed is printed, so a failing moment can be replayed.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int closedWhileLoading = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        SetUp();
        cArrivals arrivals;
        auto* form = new cHandOverLoading(&arrivals, run % 2 == 0);
        GiveBar(form, 0.1f);
        form->BindEvent(cGameLoading::kCompleteEvent, completed.Delegate());
        form->BindEvent("on_delete", deleted.Delegate());
        form->Resume();
        // Frames of a few milliseconds: the loading takes some tens of them.
        const int frames = std::uniform_int_distribution<int>(0, 40)(random);
        for (int frame = 0; frame < frames && deleted.names.empty(); ++frame) {
            manager->Update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const bool ended = !deleted.names.empty();
        // Once the loading has ended, closing is the game's business: the
        // loading screen has taken its own handler away.
        if (!ended && !form->IsFinishHandled()) {
            ++closedWhileLoading;
            cWin32Application::Instance()->HandleMessage(CloseRequest());
            EXPECT_EQ(deleted.Take(), std::vector<std::string>{"loading"});
            EXPECT_TRUE(cWin32Application::Instance()->IsQuitting());
        }
        // Pieces still queued go with the scene (ASan reports any that do not).
        SingletoneBase::DestroyAll();
        deleted.Take();
        completed.Take();
    }
    EXPECT_GT(closedWhileLoading, 5);
}
