// The scroll list as a player moves it: presses, drags and flicks of the
// mouse and the arrow keys through the window system's queue, the row
// settling on an item through its scroll parent only.
#include <cmath>
#include <functional>
#include <vector>

#include "framework/menus/ScrollList3D.h"
#include "tests/framework/menus/MenuFixture.h"

namespace {

using namespace menus_test;

constexpr float kStep = 30.0f; // items stand this far apart along x
constexpr int kItems = 4;

// A pointer path: where the pointer goes and how long the frame lasts.
struct sMove {
    int x;
    float dt;
};

class ScrollList3DTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure())
            return;
        list = new cScrollList3D("list", camera);
        row = new cGameObject("row", list);
        std::vector<cGameObject*> items;
        for (int i = 0; i < kItems; ++i) {
            items.push_back(new cGameObject("item_" + std::to_string(i), row));
            items.back()->GetTransform().SetLocalMatrix(MatrixTranslation(kStep * static_cast<float>(i), 5, 0));
        }
        list->SetItems(items);
        list->SetScrollParent(row);
        list->Show();
        Step();
    }
    float RowX() const { return row->GetTransform().GetLocalMatrix().m41; }
    // Jumps the row to item index at once, as a page choice would.
    void StandAt(int index) {
        list->ScrollTo(index, 0.0f);
        ASSERT_EQ(list->GetCurrent(), index);
    }
    void Drag(int pressX, const std::vector<sMove>& path) {
        const int y = 24;
        MoveTo({pressX, y});
        ButtonEvent({pressX, y}, true);
        Step(0.01f);
        for (const sMove& m : path) {
            m_events.Motion(m.x, kHeight - y, 0, 0);
            Step(m.dt);
        }
        // Released in a frame without time: the animation has not started.
        ButtonEvent({path.empty() ? pressX : path.back().x, y}, false);
        Step();
    }
    // Frames until the animation ends; the time it took.
    float RunOut() {
        float spent = 0.0f;
        for (int i = 0; i < 400 && list->IsAnimating(); ++i) {
            Step(0.005f);
            spent += 0.005f;
        }
        return spent;
    }

    cScrollList3D* list = nullptr;
    cGameObject* row = nullptr;
};

TEST_F(ScrollList3DTest, DragsSettleByDistanceAndSpeed) {
    struct sCase {
        const char* what;
        int start;        // the current item before the drag
        int pressX;
        std::vector<sMove> path;
        int settled;      // the current item afterwards
        bool animates;
        int ease;         // 0 linear, 1 decelerating
        float duration;   // nominal animation time
    };
    const sCase cases[] = {
        // Under the threshold: nothing moves, the press is a click.
        {"short press", 1, 40, {{31, 0.1f}, {22, 0.1f}}, 1, false, 0, 0.0f},
        // 20 to start the drag, then 18 more slowly: past half an item.
        {"slow drag past half", 0, 60,
         {{40, 0.15f}, {37, 0.15f}, {34, 0.15f}, {31, 0.15f}, {28, 0.15f}, {25, 0.15f}, {22, 0.15f}},
         1, true, 0, 0.3f * (30.0f - 18.0f) / 30.0f},
        // Slowly, less than half an item: back where it was, slowing down.
        {"slow drag under half", 1, 60, {{40, 0.3f}, {37, 0.3f}, {35, 0.3f}, {35, 0.3f}}, 1, true, 1, 0.15f},
        // A quick flick of 5 after the start: one item in its direction.
        {"flick left", 1, 60, {{38, 0.01f}, {33, 0.01f}}, 2, true, 0, 0.3f * (30.0f - 5.0f) / 30.0f},
        {"flick right", 1, 10, {{32, 0.01f}, {37, 0.01f}}, 0, true, 0, 0.3f * (30.0f - 5.0f) / 30.0f},
        // A flick past either end slides back onto the end item.
        {"flick at the first towards the previous", 0, 10, {{32, 0.01f}, {40, 0.01f}}, 0, true, 1, 0.15f},
        {"flick at the last towards the next", 3, 60, {{38, 0.01f}, {30, 0.01f}}, 3, true, 1, 0.15f},
        // A slow drag of almost two items lands on the nearest.
        {"slow long drag", 0, 63,
         {{43, 0.3f}, {38, 0.3f}, {33, 0.3f}, {28, 0.3f}, {23, 0.3f}, {18, 0.3f}, {13, 0.3f}, {8, 0.3f},
          {4, 0.3f}, {4, 0.3f}},
         1, true, 0, 0.3f * (30.0f - 39.0f) / -30.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(0);
        StandAt(c.start);
        const float before = RowX();
        Drag(c.pressX, c.path);
        EXPECT_FALSE(list->IsPressed());
        EXPECT_EQ(list->IsAnimating(), c.animates);
        if (c.animates) {
            EXPECT_EQ(list->GetEaseMode(), c.ease);
            EXPECT_NEAR(list->GetAnimationDuration(), c.duration, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(RowX(), before);
        }
        RunOut();
        EXPECT_FALSE(list->IsAnimating());
        EXPECT_EQ(list->GetCurrent(), c.settled);
        EXPECT_NEAR(RowX(), -kStep * static_cast<float>(c.settled), 1e-3f);
    }
}

// The decelerating return covers the share of the way that remains in
// proportion to itself: after its nominal 0.15 s about 1/e of the way is
// left, and the last 5 % run out at a constant 0.05 of real time.
TEST_F(ScrollList3DTest, DeceleratingReturnSlowsTowardsItsEnd) {
    StandAt(1);
    Drag(60, {{40, 0.3f}, {30, 0.3f}, {30, 0.3f}});
    ASSERT_TRUE(list->IsAnimating());
    ASSERT_EQ(list->GetEaseMode(), 1);
    ASSERT_NEAR(RowX(), -kStep - 10.0f, 1e-3f);
    for (int i = 0; i < 30; ++i)
        Step(0.005f);
    EXPECT_TRUE(list->IsAnimating());
    EXPECT_NEAR(-kStep - RowX(), 10.0f * 0.3617f, 0.05f); // 10 x (1 - 0.005 / 0.15)^30
    const float spent = 0.15f + RunOut();
    EXPECT_NEAR(spent, 0.15f * (std::log(20.0f) + 1.0f), 0.03f);
    EXPECT_NEAR(RowX(), -kStep, 1e-3f);
}

TEST_F(ScrollList3DTest, ArrowKeysMoveOneItemAndStopAtBothEnds) {
    struct sCase {
        const char* what;
        int start;
        std::function<void()> keys;
        int settled;
    };
    const auto both = [this] {
        Key(kKeyRight, true);
        Key(kKeyLeft, true);
        Step();
        Key(kKeyRight, false);
        Key(kKeyLeft, false);
        Step();
    };
    const sCase cases[] = {
        {"right", 1, [this] { Tap(kKeyRight); }, 2},
        {"left", 1, [this] { Tap(kKeyLeft); }, 0},
        {"right at the last", 3, [this] { Tap(kKeyRight); }, 3},
        {"left at the first", 0, [this] { Tap(kKeyLeft); }, 0},
        {"both: right wins", 1, both, 2},
        {"both at the last: left", 3, both, 2},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(0);
        StandAt(c.start);
        c.keys();
        if (c.settled != c.start) {
            EXPECT_TRUE(list->IsAnimating());
            EXPECT_FLOAT_EQ(list->GetAnimationDuration(), list->GetSnapDuration());
        }
        RunOut();
        EXPECT_EQ(list->GetCurrent(), c.settled);
        EXPECT_NEAR(RowX(), -kStep * static_cast<float>(c.settled), 1e-3f);
    }
}

TEST_F(ScrollList3DTest, PressesAndKeysDuringAnAnimationAreIgnored) {
    Tap(kKeyRight);
    ASSERT_TRUE(list->IsAnimating());
    // A drag that would flick back, and another key: both refused.
    Drag(10, {{32, 0.001f}, {40, 0.001f}});
    Tap(kKeyRight);
    RunOut();
    EXPECT_EQ(list->GetCurrent(), 1);
    EXPECT_NEAR(RowX(), -kStep, 1e-3f);
    EXPECT_FALSE(list->IsPressed());
}

TEST_F(ScrollList3DTest, DisablingMidDragSettlesTheDrag) {
    MoveTo({60, 24});
    ButtonEvent({60, 24}, true);
    Step(0.01f);
    for (int x : {40, 36, 30})
        m_events.Motion(x, kHeight - 24, 0, 0), Step(0.3f);
    ASSERT_TRUE(list->IsDragging());
    list->SetEnabled(false);
    EXPECT_FALSE(list->IsPressed());
    EXPECT_TRUE(list->IsAnimating());
    RunOut();
    EXPECT_EQ(list->GetCurrent(), 0);
    EXPECT_NEAR(RowX(), 0.0f, 1e-3f);
}

} // namespace
