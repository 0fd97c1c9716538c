// Focus groups driven by keys through the window system's event queue and
// by a virtual controller's stick.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"
#include "engine/input/InputManager.h"
#include "engine/scene/GameCheckbox.h"
#include "engine/scene/GameFocusGroup.h"
#include "engine/scene/GameMenuItem.h"
#include "engine/scene/SceneManager.h"
#include "platform/window/InputInjection.h"
#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace scene_test;

namespace {

using Names = std::vector<std::string>;

class FocusGroupTest : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        std::string reason;
        ASSERT_TRUE(m_events.IsReady());
        ASSERT_TRUE(m_pad.IsReady(&reason)) << reason;
        manager = cSceneManager::Instance();
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(true));
        group = static_cast<cGameFocusGroup*>(manager->CreateObject("focus_group", "group", manager->GetRoot()));
        ASSERT_NE(group, nullptr);
        group->BindEvent(cGameFocusGroup::kOnSetFocus, focusLog.Delegate());
    }
    // The input manager lets go of the controller before it is detached.
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // A child whose clips and motions are recorded, with a 10 x 10 box
    // round (x, y).
    cVisualObject* Child(const std::string& name, float x = 0, float y = 0) {
        auto* child = new cVisualObject(name, group);
        child->GetTransform().SetLocalBox(cBoundBox(cVector3(-5, -5, 0), cVector3(5, 5, 0)));
        Place(*child, x, y, 0);
        auto* motion = new cFakeMotionPlayer;
        for (const char* clip : {"normal", "focused", "pushed"})
            motion->AddMotion(clip, 0, 1, 1.0f, false);
        child->Motion().SetPlayer(motion);
        return child;
    }
    static const std::string& Clip(cGameObject* child) {
        static const std::string none = "-";
        auto* object = dynamic_cast<cVisualObject*>(child);
        return object ? object->visual.clip : none;
    }
    static std::string MotionName(cGameObject* child) { return child->Motion().GetPlayer()->GetCurrentMotionName(); }
    std::string Focused() { return group->GetFocused() ? group->GetFocused()->GetName() : "-"; }

    void Key(unsigned char key, bool down) { m_events.Key(ScancodeFromKeyCode(key), down); }
    void Step(float dt = 0.1f) {
        m_events.Pump();
        input->Update(dt);
        manager->ProcessInput();
        manager->Update(dt);
    }
    void Tap(unsigned char key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }

    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    cVirtualPad m_pad{2, 4};
    cSceneManager* manager = nullptr;
    cInputManager* input = nullptr;
    cGameFocusGroup* group = nullptr;
    cEventRecorder focusLog;
};

} // namespace

TEST_F(FocusGroupTest, ListStepsSkipWhatCannotTakeTheFocusAndWrapOnlyWithLoop) {
    Child("a");
    Child("b");
    Child("x")->Properties().SetByName("not_focused", "true");
    Child("y")->SetVisible(false);
    Child("z")->SetEnabled(false);
    Child("c");
    EXPECT_STREQ(group->GetTypeName(), "focus_group");
    struct Case {
        const char* loop;
        const char* from; // "" for no focus
        unsigned char key;
        const char* to;
    } cases[] = {
        {"false", "", kKeyRight, "a"}, {"false", "", kKeyLeft, "c"},   {"false", "a", kKeyRight, "b"},
        {"false", "b", kKeyRight, "c"}, {"false", "c", kKeyLeft, "b"}, {"false", "c", kKeyRight, "c"},
        {"false", "a", kKeyLeft, "a"},  {"true", "c", kKeyRight, "a"}, {"true", "a", kKeyLeft, "c"},
        {"true", "b", kKeyRight, "c"},  {"true", "a", kKeyUp, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop) + " " + c.from + " " + std::to_string(c.key));
        group->Properties().SetByName("loop", c.loop);
        group->Properties().SetByName("focus", c.from);
        EXPECT_EQ(Focused(), *c.from ? c.from : "-");
        focusLog.Take();
        Tap(c.key);
        EXPECT_EQ(Focused(), c.to);
        if (std::string(c.from) != c.to)
            EXPECT_EQ(focusLog.Take(), Names{c.to});
        else
            EXPECT_TRUE(focusLog.Take().empty());
    }
    // A child that cannot take the focus cannot be given it by name either;
    // a name that no child has clears it.
    for (const char* name : {"x", "y", "z", "nothing"}) {
        group->Properties().SetByName("focus", "a");
        group->Properties().SetByName("focus", name);
        EXPECT_EQ(Focused(), std::string(name) == "nothing" ? "-" : "a") << name;
    }
    // "vertical" steps with up and down instead.
    group->Properties().SetByName("focus", "a");
    group->Properties().SetByName("vertical", "true");
    group->Properties().SetByName("loop", "false");
    Tap(kKeyRight);
    EXPECT_EQ(Focused(), "a");
    Tap(kKeyDown);
    EXPECT_EQ(Focused(), "b");
    Tap(kKeyUp);
    EXPECT_EQ(Focused(), "a");
}

TEST_F(FocusGroupTest, TheFocusShowsByTheChildrensClipsAndMotions) {
    cVisualObject* a = Child("a");
    cVisualObject* b = Child("b");
    group->Properties().SetByName("focus", "b");
    group->OnCreated();
    // The whole subtree plays "normal" first, then the named child gets the focus.
    EXPECT_EQ(Clip(a), "normal");
    EXPECT_EQ(MotionName(a), "normal");
    EXPECT_EQ(Clip(b), "focused");
    EXPECT_EQ(MotionName(b), "focused");
    Tap(kKeyLeft);
    EXPECT_EQ(Clip(a), "focused");
    EXPECT_EQ(Clip(b), "normal");
    // A group that is switched off shows its focused child as normal, and
    // back again; focusing it meanwhile does not show it focused.
    group->SetEnabled(false);
    EXPECT_EQ(Clip(a), "normal");
    group->SetFocus(b);
    EXPECT_EQ(Clip(b), "normal");
    EXPECT_EQ(Focused(), "b");
    group->SetEnabled(true);
    EXPECT_EQ(Clip(b), "focused");
    EXPECT_EQ(MotionName(b), "focused");
    // Clearing the focus by hiding the focused child and asking again.
    b->SetVisible(false);
    group->SetFocus(b);
    EXPECT_EQ(Focused(), "-");
    EXPECT_EQ(Clip(b), "normal");
}

TEST_F(FocusGroupTest, AHeldStickStepsEveryHalfSecondAndAHeldKeyOnce) {
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        Child(name);
    group->Properties().SetByName("loop", "true");
    group->Properties().SetByName("focus", "a");
    // The repeat timer starts at 0, and the stick waits until it is below.
    Step(0.15f);
    focusLog.Take();
    struct Case {
        const char* what;
        int axis;
        int value;
        unsigned char key;
        const char* steps; // per 0.15-second frame: x where the focus moved
    } cases[] = {
        {"stick right", 0, 32767, 0, "x...x...x"},
        {"stick left", 0, -32768, 0, "x...x...x"},
        // Up and down are the vertical group's.
        {"stick up", 1, -32768, 0, "........."},
        {"right arrow", 0, 0, kKeyRight, "x........"},
        // Inside the dead zone the stick is at rest.
        {"stick barely right", 0, 2000, 0, "........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key)
            Key(c.key, true);
        else
            m_pad.SetAxis(c.axis, c.value);
        std::string steps;
        for (int frame = 0; frame < 9; ++frame) {
            Step(0.15f);
            steps += focusLog.Take().empty() ? '.' : 'x';
        }
        EXPECT_EQ(steps, c.steps);
        if (c.key)
            Key(c.key, false);
        else
            m_pad.SetAxis(c.axis, 0);
        for (int frame = 0; frame < 4; ++frame)
            Step(0.15f);
        focusLog.Take();
    }
}

TEST_F(FocusGroupTest, FreeControlPicksTheNearestChildInTheDirection) {
    struct Layout {
        const char* name;
        std::map<std::string, std::pair<float, float>> children; // "c" has the focus
        unsigned char key;
        const char* to;
    } layouts[] = {
        {"cross", {{"c", {50, 50}}, {"l", {20, 50}}, {"r", {80, 50}}, {"u", {50, 80}}, {"d", {50, 20}}}, kKeyUp, "u"},
        {"cross", {{"c", {50, 50}}, {"l", {20, 50}}, {"r", {80, 50}}, {"u", {50, 80}}, {"d", {50, 20}}}, kKeyDown, "d"},
        {"cross", {{"c", {50, 50}}, {"l", {20, 50}}, {"r", {80, 50}}, {"u", {50, 80}}, {"d", {50, 20}}}, kKeyLeft, "l"},
        {"cross", {{"c", {50, 50}}, {"l", {20, 50}}, {"r", {80, 50}}, {"u", {50, 80}}, {"d", {50, 20}}}, kKeyRight, "r"},
        // The nearer of two in a row; one more up than right is not to the right.
        {"row", {{"c", {50, 50}}, {"far", {100, 50}}, {"near", {80, 50}}, {"diag", {70, 75}}}, kKeyRight, "near"},
        // Across the direction the distance counts double.
        {"weighted", {{"c", {50, 50}}, {"straight", {100, 50}}, {"aside", {85, 70}}}, kKeyRight, "straight"},
        {"weighted down", {{"c", {50, 50}}, {"straight", {50, 0}}, {"aside", {70, 15}}}, kKeyDown, "straight"},
        // Nothing within max_dist: the focus stays.
        {"distant", {{"c", {50, 50}}, {"r", {120, 50}}}, kKeyRight, "c"},
        // Up and down try the left next.
        {"left only", {{"c", {50, 50}}, {"l", {20, 50}}}, kKeyUp, "l"},
        {"left only", {{"c", {50, 50}}, {"l", {20, 50}}}, kKeyDown, "l"},
        {"right only", {{"c", {50, 50}}, {"r", {80, 50}}}, kKeyUp, "c"},
    };
    group->Properties().SetByName("free_control", "true");
    EXPECT_EQ(group->Properties().GetString("free_control"), "true");
    EXPECT_FLOAT_EQ(group->GetMaxDist(), cGameFocusGroup::kDefaultMaxDist);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::string(l.name) + " " + l.to);
        for (const auto& [name, at] : l.children)
            Child(name, at.first, at.second);
        group->Properties().SetByName("focus", "c");
        manager->Update(0.0f);
        Tap(l.key);
        EXPECT_EQ(Focused(), l.to);
        group->SetFocus(nullptr);
        while (!group->GetChildren().empty())
            delete group->GetChildren().back();
    }
    // A larger max_dist reaches further; without a focus a step focuses the first child.
    group->Properties().SetByName("max_dist", "80");
    Child("c", 50, 50);
    Child("r", 120, 50);
    manager->Update(0.0f);
    Tap(kKeyRight);
    EXPECT_EQ(Focused(), "c");
    Tap(kKeyRight);
    EXPECT_EQ(Focused(), "r");
}

TEST_F(FocusGroupTest, EnterClicksTheFocusedChild) {
    auto* check = static_cast<cGameCheckbox*>(manager->CreateObject("checkbox", "check", group));
    auto* item = static_cast<cGameMenuItem*>(manager->CreateObject("menu_item", "item", group));
    cVisualObject* quitter = Child("quitter");
    cEventRecorder clicks;
    for (cGameObject* child : std::vector<cGameObject*>{check, item, quitter})
        child->BindEvent("on_click", clicks.Delegate());
    // The quitter's handler disables it.
    struct cDisabler {
        cEventRecorder* log;
        void On(cGameObject* object) {
            log->On(object);
            object->SetEnabled(false);
        }
    } disabler{&clicks};
    quitter->BindEvent("on_click", MakeDelegate(&disabler, &cDisabler::On));

    group->SetFocus(check);
    Tap(kKeyEnter);
    // Held, Enter clicks once; the keypad's Enter counts as Enter.
    Key(kKeyPadEnter, true);
    for (int frame = 0; frame < 3; ++frame)
        Step();
    Key(kKeyPadEnter, false);
    Step();
    EXPECT_EQ(clicks.Take(), (Names{"check", "check"}));
    // Clicking fires the event; it is the handler's to change the value.
    EXPECT_FALSE(check->IsChecked());
    group->SetFocus(item);
    Tap(kKeyEnter);
    EXPECT_EQ(clicks.Take(), Names{"item"});

    // The pushed clip plays, then the focused one once it has ended.
    group->SetFocus(quitter);
    quitter->SetEnabled(true);
    quitter->BindEvent("on_click", clicks.Delegate());
    Key(kKeyEnter, true);
    Step();
    EXPECT_EQ(Clip(quitter), "pushed");
    EXPECT_EQ(MotionName(quitter), "pushed");
    quitter->visual.playing = false;
    static_cast<cFakeMotionPlayer*>(quitter->Motion().GetPlayer())->playing = false;
    Key(kKeyEnter, false);
    Step();
    EXPECT_EQ(Clip(quitter), "focused");
    EXPECT_EQ(clicks.Take(), Names{"quitter"});

    // A child whose handler disables it loses the focus after the event.
    quitter->BindEvent("on_click", MakeDelegate(&disabler, &cDisabler::On));
    Tap(kKeyEnter);
    EXPECT_EQ(clicks.Take(), Names{"quitter"});
    EXPECT_EQ(Focused(), "-");
    // Nothing is clicked without a focus.
    Tap(kKeyEnter);
    EXPECT_TRUE(clicks.Take().empty());
}

TEST_F(FocusGroupTest, AFocusedChildThatGoesIsForgotten) {
    Child("a");
    cVisualObject* b = Child("b");
    group->SetFocus(b);
    b->MarkForDeletion();
    manager->Update(0.0f);
    EXPECT_EQ(Focused(), "-");
    Tap(kKeyEnter);
    Tap(kKeyRight);
    EXPECT_EQ(Focused(), "a");
}
