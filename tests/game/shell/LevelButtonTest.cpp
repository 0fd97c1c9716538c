// The location button: its atlas cell for every state, the "passed"
// property, and which press-and-release pairs make a click.
#include "tests/game/shell/MapFixture.h"

namespace {

using LevelButtons = MapFixture;

// Counts a button's events. Bind hands out delegates that hold this object's address, so it must
// stay in place while the button can fire; assigning a fresh value zeroes the counts and keeps the
// bindings.
struct sButtonEvents {
    int clicks = 0, downs = 0, ups = 0;
    void Click(cGameObject*) { ++clicks; }
    void Down(cGameObject*) { ++downs; }
    void Up(cGameObject*) { ++ups; }
    void Bind(cGameObject* button) {
        button->BindEvent("on_click", MakeDelegate(this, &sButtonEvents::Click));
        button->BindEvent("on_mouse_down", MakeDelegate(this, &sButtonEvents::Down));
        button->BindEvent("on_mouse_up", MakeDelegate(this, &sButtonEvents::Up));
    }
};

// Puts a button at (100, 100) under the camera. With the test's model (140, 130) lies on it, while
// (10, 10) and (20, 130) miss it.
cLevelButton* MakeButton(cSceneManager* manager) {
    auto* button = new cLevelButton("location1", manager->GetCamera());
    button->SetModel("m.loc");
    button->GetTransform().SetLocalMatrix(MatrixTranslation(100, 100, 0));
    button->LoadMaterials();
    manager->UpdateObject(button);
    return button;
}

void PartOffset(cLevelButton* button, float& u, float& v) {
    button->GetModelVisual().GetModel()->GetParts()[0].GetTextureOffset(u, v);
}

// The cells are a quarter of the texture apart in u and half in v. Being disabled outweighs being
// passed: both disabled rows expect (0, 0.5).
TEST_F(LevelButtons, EachStateShowsItsAtlasCell) {
    cLevelButton* button = MakeButton(manager);
    const struct {
        const char* what;
        bool passed;
        bool over, down, enabled;
        float u, v;
    } cases[] = {
        {"normal", false, false, false, true, 0.0f, 0.0f},
        {"hover", false, true, false, true, 0.25f, 0.0f},
        {"pressed", false, true, true, true, 0.5f, 0.0f},
        {"disabled", false, false, false, false, 0.0f, 0.5f},
        {"passed normal", true, false, false, true, 0.75f, 0.0f},
        {"passed hover", true, true, false, true, 0.25f, 0.5f},
        {"passed pressed", true, true, true, true, 0.5f, 0.5f},
        {"passed disabled", true, false, false, false, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts enabled, with the pointer away and the mouse button up, so that no
        // hover or press is carried over from the row before.
        button->SetEnabled(true);
        PointAt(10, 10); // away, button up
        Step();
        button->Properties().SetByName("passed", c.passed ? "true" : "false");
        PointAt(c.over ? 140.0f : 10.0f, c.over ? 130.0f : 10.0f);
        Step(c.down);
        // Disabling comes after the step, and the offset is read with no further step, so the cell
        // has to be right at once.
        button->SetEnabled(c.enabled);
        // No cell has the offset -1, so a value left unwritten fails the check.
        float u = -1, v = -1;
        PartOffset(button, u, v);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
        Step(false);
    }
}

TEST_F(LevelButtons, PassedIsOnlyOneOrTrue) {
    cLevelButton* button = MakeButton(manager);
    // One button takes the texts in turn, so "yes" after "true" must set the property back to
    // false, not leave it as it was.
    for (const auto& [text, passed] : {std::pair{"1", true}, {"true", true}, {"yes", false}, {"0", false},
                                       {"false", false}, {"", false}}) {
        button->Properties().SetByName("passed", text);
        EXPECT_EQ(button->IsPassed(), passed) << text;
    }
}

TEST_F(LevelButtons, OnlyAPressAndAReleaseOverTheButtonClick) {
    cLevelButton* button = MakeButton(manager);
    sButtonEvents events;
    events.Bind(button);
    // The release is reported in all three rows, even when the press began outside; a click needs
    // both ends over the button.
    const struct {
        const char* what;
        float pressX, releaseX;
        int clicks, downs, ups;
    } cases[] = {
        {"inside to inside", 140, 140, 1, 1, 1},
        {"outside to inside", 20, 140, 0, 0, 1},
        {"inside to outside", 140, 20, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events = sButtonEvents();
        // The pointer rests one step before the press, then moves with the mouse button still
        // held, so that press, move and release each fall in a step of their own.
        PointAt(c.pressX, 130);
        Step();
        Step(true);
        PointAt(c.releaseX, 130);
        Step(true);
        Step(false);
        EXPECT_EQ(events.clicks, c.clicks);
        EXPECT_EQ(events.downs, c.downs);
        EXPECT_EQ(events.ups, c.ups);
        EXPECT_FALSE(button->IsPressed());
    }
}

} // namespace
