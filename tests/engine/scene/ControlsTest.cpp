// Sliders, check boxes, radio groups and menu items built from a scene file
// and worked with the mouse through the window system's event queue; the
// pick ray is put where the pointer would be.
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/input/InputManager.h"
#include "engine/render/ModelPart.h"
#include "engine/resources/Resource.h"
#include "engine/scene/GameCheckbox.h"
#include "engine/scene/GameMenuItem.h"
#include "engine/scene/GameSlider.h"
#include "engine/scene/SceneResource.h"
#include "platform/window/InputInjection.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tools/texfix/TextureFixtures.h"

using namespace scene_test;

namespace {

// "track" 0..100 x 0..10; "knob" a 10 x 10 box round its origin; "narrow"
// a track that leaves the knob no travel; "box" a textured 10 x 10 quad.
const char* const kControlModels = R"(
mesh track
quad 0 0 100 10
mesh narrow
quad 0 0 5 10
collision knob box -5 -5 0 5 5 0
mesh box xyz,diffuse,tex1
part white
quad 0 0 10 10 uv 0 0 1 1
)";

// The knob starts at the track's left end: x 0..10, y 0..10. "max" comes
// before "cur", so the value set before the slider is created is 40.
const char* const kControlForm = R"(<form>
  <slider name="slider" max="95" cur="40">
    <geometry name="track" model="m.track" object="tracker"/>
    <object name="knob" collision="m.knob" object="button" local="1 0 0 0 1 0 0 0 1 5 5 0"/>
  </slider>
  <slider name="stuck" local="1 0 0 0 1 0 0 0 1 0 100 0">
    <geometry name="track" model="m.narrow" object="tracker"/>
    <object name="knob" collision="m.knob" object="button" local="1 0 0 0 1 0 0 0 1 5 5 0"/>
  </slider>
  <slider name="bare" local="1 0 0 0 1 0 0 0 1 0 200 0"/>
  <checkbox name="check" model="m.box" local="1 0 0 0 1 0 0 0 1 200 0 0"/>
  <object name="radios">
    <radio name="r0" model="m.box" local="1 0 0 0 1 0 0 0 1 300 0 0" checked="true"/>
    <radio name="r1" model="m.box" local="1 0 0 0 1 0 0 0 1 320 0 0"/>
    <radio name="r2" model="m.box" local="1 0 0 0 1 0 0 0 1 340 0 0"/>
    <object name="label"/>
  </object>
  <!-- A selection beside its item is found when it was made before the item. -->
  <object name="menu">
    <menu_item name="a" model="m.box" local="1 0 0 0 1 0 0 0 1 400 0 0" checked="true">
      <object name="selection"/>
    </menu_item>
    <object name="b_selection"/>
    <menu_item name="b" model="m.box" local="1 0 0 0 1 0 0 0 1 400 20 0"/>
    <menu_item name="c" model="m.box" local="1 0 0 0 1 0 0 0 1 400 40 0"/>
  </object>
</form>)";

using Names = std::vector<std::string>;

class ControlsTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        // The tests aim the pick ray themselves, at places off the small screen.
        camera->SetPublishPickRay(false);
        ASSERT_TRUE(m_events.IsReady());
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        test::WriteFile(m_dir / "data/form.rscene", kControlForm);
        Open(kControlModels);
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));
        cResourcePtr<cSceneResource> scene("form");
        form = CreateObjectFromNode(scene->GetRoot(), camera);
        ASSERT_NE(form, nullptr);
        form->LoadMaterials();
        manager->Update(0.0f);
    }

    template <class T>
    T* Find(const std::string& path) {
        auto* object = dynamic_cast<T*>(form->FindByPath(path));
        EXPECT_NE(object, nullptr) << path;
        return object;
    }
    // The pointer at (x, y), the left button pressed, released or left alone.
    enum class eButton { kNone, kPress, kRelease };
    void Mouse(float x, float y, eButton button = eButton::kNone) {
        manager->SetPickRay(cRay(cVector3(x, y, -100.0f), cVector3(0.0f, 0.0f, 200.0f)));
        if (button != eButton::kNone)
            m_events.Button(eMouseButton::kLeft, button == eButton::kPress);
        m_events.Pump();
        input->Update(0.1f);
        manager->ProcessInput();
        manager->Update(0.1f);
    }
    static std::pair<float, float> Offset(cGameCheckControl* control) {
        float u = -1.0f, v = -1.0f;
        const cModelInstance* model = control->GetModelVisual().GetModel();
        if (model && !model->GetParts().empty())
            model->GetParts()[0].GetTextureOffset(u, v);
        return {u, v};
    }
    static float KnobX(cGameSlider* slider) { return slider->GetButton()->GetTransform().GetLocalMatrix().m41; }

    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    cInputManager* input = nullptr;
    cGameObject* form = nullptr;
    cEventRecorder log;
};

} // namespace

TEST_F(ControlsTest, SliderFindsItsPartsAndPlacesTheValueSetBeforeItWasCreated) {
    cGameSlider* slider = Find<cGameSlider>("slider");
    EXPECT_STREQ(slider->GetTypeName(), "slider");
    EXPECT_EQ(slider->GetTracker(), form->FindByPath("slider/track"));
    EXPECT_EQ(slider->GetButton(), form->FindByPath("slider/knob"));
    // start = track min + knob max; travel = track size less half the knob.
    EXPECT_FLOAT_EQ(slider->GetStart().x, 5.0f);
    EXPECT_FLOAT_EQ(slider->GetTravel().x, 95.0f);
    EXPECT_FLOAT_EQ(slider->GetTravel().y, 5.0f);
    EXPECT_EQ(slider->GetValue(), 40);
    EXPECT_FLOAT_EQ(KnobX(slider), 45.0f);

    // Without parts it says so and works against its own box.
    cGameSlider* bare = Find<cGameSlider>("bare");
    EXPECT_TRUE(m_log->Contains("cGameSlider: Tracker object not found, check the model"));
    EXPECT_TRUE(m_log->Contains("cGameSlider: Button object not found, check the model"));
    bare->Properties().SetByName("cur", "70");
    EXPECT_EQ(bare->Properties().GetString("cur"), "70");
}

TEST_F(ControlsTest, SliderValuesAreClampedAndMoveTheButtonAndTheFill) {
    cGameSlider* slider = Find<cGameSlider>("slider");
    // A part of the subtree with a "fill" clip and motion.
    auto* fill = new cVisualObject("fill", slider);
    fill->visual.duration = 2.0f;
    fill->visual.PlayClip(cGameSlider::kFill);
    auto* motion = new cFakeMotionPlayer;
    motion->AddMotion(cGameSlider::kFill, 0, 1, 1.0f, false);
    fill->Motion().SetPlayer(motion);
    motion->Play(cGameSlider::kFill);
    slider->BindEvent(cGameSlider::kOnChange, log.Delegate());

    struct Case {
        const char* property;
        const char* value;
        int cur;
        float knobX;
    } cases[] = {
        {"cur", "95", 95, 100.0f},
        {"cur", "150", 95, 100.0f},
        {"cur", "-5", 0, 5.0f},
        {"cur", "19", 19, 24.0f},
        // The range changes the value's share, and clamps it at once.
        {"max", "38", 19, 52.5f},
        {"max", "10", 10, 100.0f},
        {"min", "20", 20, 5.0f},
        {"min", "0", 10, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.value);
        slider->Properties().SetByName(c.property, c.value);
        EXPECT_EQ(slider->GetValue(), c.cur);
        EXPECT_EQ(slider->Properties().GetString("cur"), std::to_string(c.cur));
        EXPECT_FLOAT_EQ(KnobX(slider), c.knobX);
        const float share = (c.knobX - 5.0f) / 95.0f;
        EXPECT_NEAR(fill->visual.time, 2.0f * share, 1e-5f);
        EXPECT_NEAR(motion->time, share, 1e-5f);
        EXPECT_EQ(log.Take(), Names{"slider"});
    }
    // An empty range puts everything at the start.
    slider->Properties().SetByName("max", "0");
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_FLOAT_EQ(KnobX(slider), 5.0f);

    // A handler that sets the value again does not fire itself again.
    struct cResetter {
        cGameSlider* slider;
        int calls = 0;
        void On(cGameObject*) {
            ++calls;
            slider->SetValue(0);
        }
    } resetter{slider};
    slider->Properties().SetByName("max", "95");
    slider->BindEvent(cGameSlider::kOnChange, MakeDelegate(&resetter, &cResetter::On));
    slider->SetValue(50);
    EXPECT_EQ(resetter.calls, 1);
    EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(ControlsTest, SliderDragsFollowThePointerAlongTheTravelWhileTheButtonIsHeld) {
    cGameSlider* slider = Find<cGameSlider>("slider");
    cGameSlider* stuck = Find<cGameSlider>("stuck");
    EXPECT_FLOAT_EQ(stuck->GetTravel().x, 0.0f);
    struct Case {
        cGameSlider* slider;
        float y;  // the knob's middle
        float x;  // where the pointer goes while held
        float dy; // and how far off the track
        int value;
    } cases[] = {
        {slider, 5, 30, 0, 25},
        {slider, 5, 80.9f, 0, 75},
        // Past both ends.
        {slider, 5, -40, 0, 0},
        {slider, 5, 300, 0, 95},
        // Off the slider altogether: it is modal while held.
        {slider, 5, 60, 90, 55},
        // No travel: the minimum, without a division by zero.
        {stuck, 105, 8, 0, 0},
        {stuck, 105, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider->GetName() + " to " + std::to_string(c.x));
        c.slider->SetValue(0);
        manager->Update(0.0f);
        const float knob = c.slider->GetButton()->GetTransform().GetWorldMatrix().m41;
        Mouse(knob, c.y, eButton::kPress);
        EXPECT_TRUE(c.slider->IsDragging());
        EXPECT_EQ(manager->GetModalTop(), c.slider);
        Mouse(c.x, c.y + c.dy);
        EXPECT_EQ(c.slider->GetValue(), c.value);
        Mouse(c.x, c.y + c.dy, eButton::kRelease);
        EXPECT_FALSE(c.slider->IsDragging());
        EXPECT_EQ(manager->GetModalTop(), nullptr);
        // Moving after the release changes nothing.
        Mouse(c.x + 20, c.y);
        EXPECT_EQ(c.slider->GetValue(), c.value);
    }
    // A press beside the button does not grab it.
    slider->SetValue(0);
    Mouse(60, 5, eButton::kPress);
    EXPECT_FALSE(slider->IsDragging());
    Mouse(80, 5);
    Mouse(80, 5, eButton::kRelease);
    EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(ControlsTest, CheckboxTogglesOnAReleaseOfAPressOnItAndShowsEachLook) {
    auto* check = Find<cGameCheckbox>("check");
    check->BindEvent(cGameCheckbox::kOnClick, log.Delegate());
    using B = eButton;
    struct Step {
        float x;
        B button;
        bool checked;
        std::pair<float, float> look;
        int clicks;
    } steps[] = {
        {205, B::kNone, false, {0.25f, 0.0f}, 0},  // hover
        {205, B::kPress, false, {0.5f, 0.0f}, 0},  // pushed
        {205, B::kRelease, true, {0.0f, 0.5f}, 1}, // toggled, hovered
        {250, B::kNone, true, {0.75f, 0.0f}, 0},   // normal
        {205, B::kPress, true, {0.25f, 0.5f}, 0},  // pushed
        {205, B::kRelease, false, {0.25f, 0.0f}, 1},
        // Pressed, dragged off and released outside: not toggled.
        {205, B::kPress, false, {0.5f, 0.0f}, 0},
        {250, B::kNone, false, {0.0f, 0.0f}, 0},
        {250, B::kRelease, false, {0.0f, 0.0f}, 0},
        // Pressed outside and released over it: not toggled either.
        {250, B::kPress, false, {0.0f, 0.0f}, 0},
        {205, B::kRelease, false, {0.25f, 0.0f}, 0},
    };
    int at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(at++));
        Mouse(s.x, 5, s.button);
        EXPECT_EQ(check->IsChecked(), s.checked);
        EXPECT_EQ(Offset(check), s.look);
        EXPECT_EQ(log.Take().size(), static_cast<size_t>(s.clicks));
    }
    // Disabled, checked or not.
    struct Disabled {
        bool checked;
        std::pair<float, float> look;
    } disabled[] = {{true, {0.75f, 0.5f}}, {false, {0.5f, 0.5f}}};
    for (const Disabled& d : disabled) {
        check->Properties().SetByName("checked", d.checked ? "true" : "false");
        check->SetEnabled(false);
        EXPECT_EQ(Offset(check), d.look);
        check->SetEnabled(true);
    }
    EXPECT_EQ(check->Properties().GetString("checked"), "false");
}

TEST_F(ControlsTest, RadioButtonsCheckOneOfTheirGroup) {
    auto* radios = Find<cGameObject>("radios");
    cGameRadio* r[3] = {Find<cGameRadio>("radios/r0"), Find<cGameRadio>("radios/r1"), Find<cGameRadio>("radios/r2")};
    for (cGameRadio* radio : r)
        radio->BindEvent(cGameRadio::kOnClick, log.Delegate());
    auto checked = [&] {
        std::string out;
        for (cGameRadio* radio : r)
            out += radio->IsChecked() ? 'x' : '-';
        return out;
    };
    EXPECT_STREQ(r[0]->GetTypeName(), "radio");
    EXPECT_EQ(checked(), "x--");
    // A click on an unchecked one checks it and unchecks the one that was.
    Mouse(325, 5, eButton::kPress);
    Mouse(325, 5, eButton::kRelease);
    EXPECT_EQ(checked(), "-x-");
    EXPECT_EQ(log.Take(), (Names{"r0", "r1"}));
    EXPECT_EQ(Offset(r[1]), std::make_pair(0.0f, 0.5f));
    // Other siblings just keep the text.
    EXPECT_EQ(radios->FindChild("label")->Properties().GetString("radio"), "false");
    // A click on the checked one does nothing, not even look pushed.
    Mouse(325, 5, eButton::kPress);
    EXPECT_FALSE(r[1]->IsPushed());
    Mouse(325, 5, eButton::kRelease);
    EXPECT_EQ(checked(), "-x-");
    EXPECT_TRUE(log.Take().empty());
    // Through the properties: "radio" and "checked" are one value.
    r[2]->Properties().SetByName("radio", "true");
    EXPECT_EQ(checked(), "--x");
    EXPECT_EQ(r[2]->Properties().GetString("checked"), "true");
    EXPECT_EQ(log.Take(), (Names{"r1", "r2"}));
    r[2]->Properties().SetByName("checked", "false");
    EXPECT_EQ(checked(), "---");
    EXPECT_EQ(log.Take(), Names{"r2"});
}

TEST_F(ControlsTest, MenuItemsFormAGroupAndShowTheirSelection) {
    cGameMenuItem* items[3] = {Find<cGameMenuItem>("menu/a"), Find<cGameMenuItem>("menu/b"),
                               Find<cGameMenuItem>("menu/c")};
    for (cGameMenuItem* item : items)
        item->BindEvent(cGameMenuItem::kOnClick, log.Delegate());
    cGameObject* aSelection = form->FindByPath("menu/a/selection");
    cGameObject* bSelection = form->FindByPath("menu/b_selection");
    EXPECT_EQ(items[0]->GetSelection(), aSelection);
    EXPECT_EQ(items[1]->GetSelection(), bSelection);
    EXPECT_EQ(items[2]->GetSelection(), nullptr);
    auto state = [&] {
        std::string out;
        for (cGameMenuItem* item : items)
            out += item->IsChecked() ? 'x' : '-';
        return out + (aSelection->IsVisible() ? " a" : " -") + (bSelection->IsVisible() ? "b" : "-");
    };
    EXPECT_EQ(state(), "x-- a-");

    // Checking one through "checked" hides the others' selections; no event.
    items[1]->Properties().SetByName("checked", "true");
    EXPECT_EQ(state(), "-x- -b");
    EXPECT_EQ(items[0]->Properties().GetString("menu_select"), "false");
    EXPECT_TRUE(log.Take().empty());

    // A release over an item selects it wherever the press was, and clicks
    // even when it was selected already; a press alone does nothing.
    Mouse(405, 45, eButton::kPress);
    EXPECT_EQ(state(), "-x- -b");
    Mouse(405, 45, eButton::kRelease);
    EXPECT_EQ(state(), "--x --");
    Mouse(405, 5, eButton::kPress);
    Mouse(405, 45, eButton::kRelease);
    EXPECT_EQ(state(), "--x --");
    EXPECT_EQ(log.Take(), (Names{"c", "c"}));
    EXPECT_TRUE(items[2]->IsHovered());

    // The outline of its box follows the scene's debug bounds.
    manager->SetDebugBounds(true);
    manager->Update(0.0f);
    EXPECT_EQ(items[0]->GetDebugMode(), 2);
    manager->SetDebugBounds(false);
    manager->Update(0.0f);
    EXPECT_EQ(items[0]->GetDebugMode(), 0);
}
