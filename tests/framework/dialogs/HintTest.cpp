// Hover hints: the manager following the pointer (moved through the window
// system's queue) over registered targets, and hint windows placing
// themselves beside a target inside the screen.
#include <memory>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameText.h"
#include "engine/text/TextManager.h"
#include "engine/scene/GameWindow.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/TextHintWindow.h"
#include "tests/framework/dialogs/DialogFixture.h"

namespace {

using namespace dialogs_test;

constexpr DrawFixture::Rgb kBubble{0x33, 0x66, 0xCC};

class HintTest : public DialogFixture {
protected:
    void SetUp() override {
        // The game's popups keep their origin at a corner of their box.
        test::MakeDirs(m_dir / "data");
        test::WriteFile(m_dir / "data/corner_hint.rscene",
                        R"(<hint><object name="bubble" local="1 0 0 0 1 0 0 0 1 -6 2 0">
  <geometry name="frame" model="m.bubble" sort="5"/><geometry name="bbox" model="m.bubble"/></object></hint>)");
        DialogFixture::SetUp();
        if (HasFatalFailure())
            return;
        cXmlDocument texts;
        const std::string xml = R"(<set><group name="hints"><group name="bubble">
            <phrase name="short" text="AB"/>
            <phrase name="long" text="A B A B A B A B A B"/></group></group></set>)";
        cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
        ASSERT_TRUE(texts.Load(in));
        TextManager::Instance()->LoadGroups(texts.GetRoot());
        hints = new cHintManager("hints", camera);
    }

    // A green 8 x 8 square centred on (x, y) that hints belong to.
    cGameObject* Target(const std::string& name, float x, float y, cGameObject* parent = nullptr) {
        cGameObject* target = manager->CreateObject("geometry", name, parent ? parent : camera);
        target->SetModel("m.target");
        target->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
        manager->UpdateObject(target);
        return target;
    }
    cTextHintWindow* Window(const std::string& key = "hints\\bubble\\short") {
        auto* window = new cTextHintWindow("hint", camera, "hint", key);
        window->SetAnchorRect(cBoundBox(cVector3(-4, -4, 0), cVector3(4, 4, 0)));
        return window;
    }
    static cVector3 Position(cGameObject* object) {
        const cMatrix& world = object->GetTransform().GetWorldMatrix();
        return cVector3(world.m41, world.m42, world.m43);
    }
    // The pointer onto (x, y) and frames of dt until seconds have passed.
    void Hover(sPoint p, float seconds, float dt = 0.1f) {
        MoveTo(p);
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            Step(dt);
    }

    cHintManager* hints = nullptr;
};

// Makes a text hint window under the camera when a hover asks for one.
class cHintFactory {
public:
    explicit cHintFactory(cGameObject* parent) : m_parent(parent) {}
    void Make(cHintWindow** out) {
        ++made;
        *out = new cTextHintWindow("made", m_parent, "hint", "hints\\bubble\\short");
    }
    cDelegatePtr Delegate() { return MakeDelegate(this, &cHintFactory::Make); }
    int made = 0;

private:
    cGameObject* m_parent;
};

} // namespace

// The screen is 64 x 48 (y up), the bubble 20 x 10 around its origin, the
// target's anchor 8 x 8 around its centre: kind 33 puts the bubble 14 right
// and 9 up of the target.
TEST_F(HintTest, PlacementBesideTheTargetStaysInsideTheScreen) {
    struct sCase {
        const char* what;
        float x, y;     // the target
        int kind;
        bool flip, skipOverlap;
        float fixedX;
        cVector3 offset;
        float wantX, wantY;
    };
    const cVector3 none(0, 0, 0);
    const sCase cases[] = {
        {"room everywhere: above right", 32, 24, 33, true, true, -1, none, 46, 33},
        {"near the top: flipped to the left side", 32, 40, 33, true, true, -1, none, 18, 40},
        {"top edge exactly on the screen's top: flipped", 32, 34, 33, true, true, -1, none, 18, 34},
        {"just below it: stays", 32, 33, 33, true, true, -1, none, 46, 42},
        {"top-left corner: flipped, then to the right side", 6, 40, 33, true, true, -1, none, 20, 40},
        {"near the bottom, below: flipped and clamped up", 32, 2, 34, true, true, -1, none, 18, 5},
        {"near the right edge: clamped left", 58, 24, 33, true, true, -1, none, 54, 33},
        {"near the left edge, left side: clamped right", 4, 24, 16, true, true, -1, none, 10, 24},
        {"near the top without flipping: clamped down", 32, 40, 33, false, true, -1, none, 46, 43},
        {"fixed x", 32, 24, 33, true, true, 30, none, 30, 33},
        {"offset near the right edge: clamped with it", 58, 24, 33, true, true, -1, cVector3(1, -2, 0), 54, 31},
        {"offset past the top: kept inside", 32, 24, 33, false, true, -1, cVector3(0, 20, 0), 46, 43},
        {"offset inside: moves it", 32, 24, 33, true, true, -1, cVector3(-3, 4, 0), 43, 37},
        {"over the target: moved to the left side", 32, 24, 1, true, false, -1, none, 18, 33},
        {"not tested for overlap: stays over it", 32, 24, 1, true, true, -1, none, 32, 33},
        {"kind 0: stays where it is", 32, 24, 0, true, true, -1, none, 7, 7},
    };
    cGameObject* target = Target("target", 0, 0);
    cTextHintWindow* window = Window();
    const cBoundBox box = window->GetBox();
    EXPECT_EQ(box.min.x, -10.0f);
    EXPECT_EQ(box.max.y, 5.0f);
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        target->GetTransform().SetLocalMatrix(MatrixTranslation(c.x, c.y, 0));
        window->GetTransform().SetLocalMatrix(MatrixTranslation(7, 7, 0));
        manager->UpdateObject(window);
        window->SetPlacement(c.kind);
        window->SetFlip(c.flip);
        window->SetSkipOverlapTest(c.skipOverlap);
        window->SetFixedPosition(c.fixedX, -1);
        window->SetOffset(c.offset);
        window->ShowNextTo(target);
        const cVector3 at = Position(window);
        EXPECT_FLOAT_EQ(at.x, c.wantX);
        EXPECT_FLOAT_EQ(at.y, c.wantY);
        EXPECT_EQ(window->GetState(), cGameForm::kAppear);
        window->CloseNow();
        Step();
    }
}

// The game's popups keep their origin at a corner of their box, not its
// centre, so a kind's point alone can put them over the control they explain
// (the bubble's box here runs from (-6, 2) to (14, 12) of its origin). Asked
// to keep clear of the control, the window ends whole on the screen and off
// the control, on the asked-for side when it fits there, else on another.
TEST_F(HintTest, AWindowToldToClearItsControlEndsBesideItInsideTheScreen) {
    struct sCase {
        const char* what;
        float x, y;  // the control, 8 x 8 around its centre
        int kind;
        float tall;  // the control's height in eights
        cVector3 offset;
        float wantX, wantY; // where the window's origin ends
    };
    const cVector3 none(0, 0, 0);
    const sCase cases[] = {
        // Kind 1 puts the origin 12 above the control's centre: the box from
        // 14 to 24 above it clears the 4 above; only the clamp brings it back.
        {"room above: left where the kind puts it", 32, 24, 1, 1, none, 32, 36},
        {"bottom-left corner: clamped right, still above", 2, 4, 1, 1, none, 6, 16},
        {"top edge: clamped down over it, so below", 32, 44, 1, 1, none, 32, 24},
        {"top-right corner: below, clamped left", 62, 44, 1, 1, none, 50, 24},
        {"offset down onto it: above it again", 32, 24, 1, 1, cVector3(0, -14, 0), 32, 30},
        {"below asked, no room below: above", 32, 10, 2, 1, cVector3(0, -6, 0), 32, 16},
        {"no room above or below a tall control: to its right", 32, 24, 1, 3, cVector3(0, -10, 0), 46, 26},
        {"and at the right edge: to its left", 56, 24, 1, 3, cVector3(0, -10, 0), 34, 26},
    };
    cGameObject* target = Target("target", 0, 0);
    auto* window = new cHintWindow("corner", camera);
    ASSERT_TRUE(window->BuildFromScene("corner_hint"));
    ASSERT_FLOAT_EQ(window->GetBox().min.x, -6.0f);
    ASSERT_FLOAT_EQ(window->GetBox().max.y, 12.0f);
    window->SetSkipOverlapTest(false);
    window->SetFlip(false);
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        target->GetTransform().SetLocalMatrix(MatrixScaling(1, c.tall, 1) * MatrixTranslation(c.x, c.y, 0));
        window->SetPlacement(c.kind);
        window->SetOffset(c.offset);
        window->ShowNextTo(target);
        const cVector3 at = Position(window);
        const cBoundBox control = target->GetTransform().GetWorldBox();
        ASSERT_FLOAT_EQ(control.Size().y, 8.0f * c.tall);
        EXPECT_FLOAT_EQ(at.x, c.wantX);
        EXPECT_FLOAT_EQ(at.y, c.wantY);
        const cBoundBox box(window->GetBox().min + at, window->GetBox().max + at);
        EXPECT_GE(box.min.x, 0.0f);
        EXPECT_GE(box.min.y, 0.0f);
        EXPECT_LE(box.max.x, 64.0f);
        EXPECT_LE(box.max.y, 48.0f);
        const bool covers = box.min.x < control.max.x && control.min.x < box.max.x && box.min.y < control.max.y &&
                            control.min.y < box.max.y;
        EXPECT_FALSE(covers) << "window " << box.min.x << "," << box.min.y << " to " << box.max.x << "," << box.max.y;
        window->CloseNow();
        Step();
    }
}

TEST_F(HintTest, BoundsChangeOnlyWhereGivenAndALongTextWrapsInsideTheBubble) {
    cTextHintWindow* window = Window("hints\\bubble\\long");
    window->SetBounds(-1, 100, -1, -1);
    EXPECT_EQ(window->GetBounds().min.y, 100.0f);
    EXPECT_EQ(window->GetBounds().min.x, 0.0f);
    EXPECT_EQ(window->GetBounds().max.x, 64.0f);
    EXPECT_EQ(window->GetBounds().max.y, 48.0f);
    window->SetBounds(0, 0, 64, 48);

    // The long text takes several lines of its 18-point box; the window
    // measures itself by "bbox", so it is placed as a short one is.
    cGameObject* target = Target("target", 58, 24);
    window->ShowNextTo(target);
    Step();
    EXPECT_FLOAT_EQ(Position(window).x, 54.0f);
    auto* text = dynamic_cast<cGameText*>(window->FindDescendant("text"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->GetTextVisual().GetTextBlock(), nullptr);
    const cTextMesh& block = *text->GetTextVisual().GetTextBlock();
    EXPECT_EQ(block.GetGlyphCount(), 10u);
    ASSERT_GT(block.GetLineHeight(), 0.0f);
    EXPECT_GE(block.GetBounds().Size().y, 2.0f * block.GetLineHeight() - 0.5f);
    EXPECT_LE(block.GetBounds().Size().x, 18.0f);
}

TEST_F(HintTest, AShownHintIsDrawnBesideItsTarget) {
    cGameObject* target = Target("target", 20, 20);
    cTextHintWindow* window = Window();
    hints->AddObjectHint(target, {window, cDelegatePtr()});
    hints->SetDelay(0.5f);
    Hover({20, 20}, 0.6f);
    ASSERT_EQ(hints->GetShownWindow(), window);
    Step();
    // Bubble from (24, 24) to (44, 34); its text "AB" in white blocks at its left.
    EXPECT_TRUE(Near(At(40, 26), kBubble));
    EXPECT_TRUE(Near(At(42, 32), kBubble));
    EXPECT_TRUE(Near(At(20, 20), {0x20, 0xA0, 0x40})); // the target
    EXPECT_TRUE(Near(At(46, 30), {0, 0, 0}));
    EXPECT_TRUE(Near(At(23, 30), {0, 0, 0}));
    int lit = 0;
    for (int x = 25; x < 35; ++x)
        for (int y = 25; y < 33; ++y)
            lit += Near(At(x, y), {255, 255, 255}, 8);
    EXPECT_GT(lit, 4);
    // Leaving hides it.
    MoveTo(kNowhere);
    Step();
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(Near(At(40, 26), {0, 0, 0}));
}

TEST_F(HintTest, HoverDelayStartsAgainOnEveryEntry) {
    cGameObject* target = Target("target", 20, 20);
    cTextHintWindow* window = Window();
    hints->AddObjectHint(target, {window, cDelegatePtr()});
    EXPECT_EQ(hints->GetDelay(), 1.0f);
    Hover({20, 20}, 0.8f);
    EXPECT_EQ(hints->GetHoveredTarget(), target);
    EXPECT_EQ(hints->GetShownWindow(), nullptr);
    Hover(kNowhere, 0.3f);
    EXPECT_EQ(hints->GetHoveredTarget(), nullptr);
    Hover({21, 19}, 0.8f); // 1.6 s over it in all, but not at once
    EXPECT_EQ(hints->GetShownWindow(), nullptr);
    Hover({21, 19}, 0.3f);
    EXPECT_EQ(hints->GetShownWindow(), window);
    EXPECT_TRUE(window->IsVisible());
    // Shown once per hover: it stays while the pointer stays.
    Hover({22, 18}, 2.0f);
    EXPECT_EQ(hints->GetShownWindow(), window);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(HintTest, FirstRegisteredOfOverlappingTargetsWinsAndDisabledOnesAreSkipped) {
    cGameObject* first = Target("first", 20, 20);
    cGameObject* second = Target("second", 22, 20);
    cTextHintWindow* window1 = Window();
    cTextHintWindow* window2 = Window();
    hints->AddObjectHint(first, {window1, cDelegatePtr()});
    hints->AddObjectHint(second, {window2, cDelegatePtr()});
    Hover({21, 20}, 1.1f);
    EXPECT_EQ(hints->GetShownWindow(), window1);
    Hover(kNowhere, 0.2f);
    hints->SetHintEnabled(first, false);
    Hover({21, 20}, 1.1f);
    EXPECT_EQ(hints->GetShownWindow(), window2);
    // Disabling the hovered one hides its window; the manager going off too.
    hints->SetHintEnabled(second, false);
    Step();
    EXPECT_FALSE(window2->IsVisible());
    hints->SetHintEnabled(second, true);
    Hover(kNowhere, 0.2f);
    Hover({21, 20}, 1.1f);
    ASSERT_EQ(hints->GetShownWindow(), window2);
    hints->SetEnabled(false);
    Step();
    EXPECT_FALSE(window2->IsVisible());
    EXPECT_EQ(hints->GetHoveredTarget(), nullptr);
}

TEST_F(HintTest, FactoryWindowsAreMadePerHoverAndDeleteThemselves) {
    cHintFactory factory(camera);
    cGameObject* target = Target("target", 20, 20);
    hints->AddObjectHint(target, {nullptr, factory.Delegate()});
    hints->SetHintRect(target, cBoundBox(cVector3(-4, -4, 0), cVector3(4, 4, 0)));
    for (int hover = 1; hover <= 2; ++hover) {
        SCOPED_TRACE(hover);
        Hover({20, 20}, 1.1f);
        cHintWindow* shown = hints->GetShownWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(factory.made, hover);
        EXPECT_FLOAT_EQ(Position(shown).x, 34.0f); // the anchor was copied in
        Hover(kNowhere, 0.3f);
        EXPECT_EQ(hints->GetShownWindow(), nullptr);
        EXPECT_EQ(camera->FindChild("made"), nullptr);
    }
    // An entry without window or factory tracks the hover and shows nothing.
    hints->RegisterHint(target, {});
    Hover({20, 20}, 1.1f);
    EXPECT_EQ(hints->GetHoveredTarget(), target);
    EXPECT_EQ(hints->GetShownWindow(), nullptr);
}

TEST_F(HintTest, TargetsThatGoOrHideTakeTheirHintsWithThem) {
    struct sCase {
        const char* what;
        float hoverSeconds; // 0.5: pending; 1.1: shown
        bool deleteIt;      // else its parent is hidden
    };
    const sCase cases[] = {
        {"deleted while pending", 0.5f, true},
        {"deleted while shown", 1.1f, true},
        {"parent hidden while pending", 0.5f, false},
        {"parent hidden while shown", 1.1f, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* group = new cGameObject("group", camera);
        cGameObject* target = Target("target", 20, 20, group);
        cTextHintWindow* window = Window();
        hints->AddObjectHint(target, {window, cDelegatePtr()});
        Hover({20, 20}, c.hoverSeconds);
        EXPECT_EQ(hints->GetHoveredTarget(), target);
        if (c.deleteIt) {
            delete target;
            EXPECT_TRUE(hints->GetEntries().empty());
        } else {
            group->SetVisible(false);
        }
        Step(0.1f);
        EXPECT_EQ(hints->GetHoveredTarget(), nullptr);
        EXPECT_FALSE(window->IsVisible());
        Hover({20, 20}, 1.5f);
        EXPECT_EQ(hints->GetShownWindow(), nullptr);
        delete group;
        delete window;
        EXPECT_TRUE(hints->GetEntries().empty());
    }
}

TEST_F(HintTest, PinnedHintsShowAtOnceAndHoverResumesAfterwards) {
    cGameObject* target = Target("target", 20, 20);
    cGameObject* other = Target("other", 50, 10);
    cTextHintWindow* window = Window();
    cTextHintWindow* otherWindow = Window();
    hints->AddObjectHint(target, {window, cDelegatePtr()});
    hints->AddObjectHint(other, {otherWindow, cDelegatePtr()});
    hints->ShowHintFor(target, true);
    EXPECT_EQ(hints->GetShownWindow(), window);
    Hover(kNowhere, 0.5f); // pinned: the pointer does not matter
    EXPECT_TRUE(window->IsVisible());
    hints->ShowHintFor(other, true);
    Step();
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(hints->GetShownWindow(), otherWindow);
    hints->ShowHintFor(other, false);
    Hover(kNowhere, 0.2f);
    EXPECT_FALSE(otherWindow->IsVisible());
    hints->HideHint();
    EXPECT_EQ(hints->GetShownWindow(), nullptr);
}

TEST_F(HintTest, WindowsAndTheManagerMayGoInEitherOrder) {
    cHintFactory factory(camera);
    cGameObject* target = Target("target", 20, 20);
    cGameObject* other = Target("other", 50, 10);
    cTextHintWindow* kept = Window();
    hints->AddObjectHint(target, {kept, cDelegatePtr()});
    hints->AddObjectHint(other, {nullptr, factory.Delegate()});
    // A ready-made window deleted by its owner before it was ever shown.
    cGameObject* third = Target("third", 50, 40);
    cTextHintWindow* unused = Window();
    hints->AddObjectHint(third, {unused, cDelegatePtr()});
    delete unused;
    EXPECT_EQ(hints->GetEntries()[2].window, nullptr);

    // A ready-made window that was shown, then deleted by its owner: the
    // entry forgets it and shows nothing more.
    Hover({20, 20}, 1.1f);
    ASSERT_EQ(hints->GetShownWindow(), kept);
    Hover(kNowhere, 0.2f);
    delete kept;
    Hover({20, 20}, 1.1f);
    EXPECT_EQ(hints->GetShownWindow(), nullptr);
    EXPECT_EQ(hints->GetEntries()[0].window, nullptr);

    // The manager goes while a window it made is shown, and while another
    // window it showed lives on: they close and go later without it.
    cTextHintWindow* survivor = Window();
    hints->RegisterHint(target, {survivor, cDelegatePtr()});
    Hover(kNowhere, 0.2f);
    Hover({20, 20}, 1.1f);
    ASSERT_EQ(hints->GetShownWindow(), survivor);
    Hover(kNowhere, 0.2f);
    Hover({50, 10}, 1.1f);
    ASSERT_NE(hints->GetShownWindow(), nullptr);
    EXPECT_EQ(factory.made, 1);
    delete hints;
    hints = nullptr;
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(camera->FindChild("made"), nullptr);
    delete survivor;
    Step(0.1f);
}

// Under an open modal window the targets are out of the pointer's reach:
// a pending hint never shows and a shown one goes.
TEST_F(HintTest, AModalWindowOverTheTargetsSuspendsTheHints) {
    cGameObject* target = Target("target", 20, 20);
    cTextHintWindow* window = Window();
    hints->AddObjectHint(target, {window, cDelegatePtr()});
    auto* modal = new cGameWindow("modal", camera);
    Hover({20, 20}, 0.5f);
    modal->Show();
    Hover({20, 20}, 1.0f);
    EXPECT_EQ(hints->GetShownWindow(), nullptr);
    EXPECT_FALSE(window->IsVisible());
    modal->Close();
    Hover({20, 20}, 1.1f);
    ASSERT_EQ(hints->GetShownWindow(), window);
    modal->Show();
    Step(0.1f);
    Step(0.1f);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(hints->GetHoveredTarget(), nullptr);
}

// An owner that stands still while a window is up over it (as a level
// under its award): its subtree takes input rounds but no updates.
namespace {
class cStandStill : public cGameObject {
public:
    using cGameObject::cGameObject;
    void Update(float dt) override {
        if (!still)
            cGameObject::Update(dt);
    }
    bool still = false;
};
} // namespace

TEST_F(HintTest, AHintGoesAtOnceWhenAWindowTakesTheInputFromAnOwnerStandingStill) {
    auto* owner = new cStandStill("owner", camera);
    auto* own = new cHintManager("own_hints", owner);
    cGameObject* target = Target("target", 20, 20, owner);
    auto* window = new cTextHintWindow("hint", owner, "hint", "hints\\bubble\\short");
    window->SetAnchorRect(cBoundBox(cVector3(-4, -4, 0), cVector3(4, 4, 0)));
    own->AddObjectHint(target, {window, cDelegatePtr()});
    auto* modal = new cGameWindow("modal", camera);
    Hover({20, 20}, 1.1f);
    ASSERT_EQ(own->GetShownWindow(), window);
    ASSERT_TRUE(window->IsVisible());

    owner->still = true;
    modal->Show();
    Step(0.1f);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(own->GetHoveredTarget(), nullptr);

    // Once the window goes and the owner moves again, the hint comes back.
    modal->Close();
    owner->still = false;
    Hover({20, 20}, 1.1f);
    EXPECT_EQ(own->GetShownWindow(), window);
    EXPECT_TRUE(window->IsVisible());
}

// Windows kept under the manager itself go down with it; one whose target
// was given another window since must not call the half-gone manager back.
TEST_F(HintTest, ChildWindowsReplacedForTheirTargetGoQuietlyWithTheManager) {
    cGameObject* target = Target("target", 20, 20);
    auto* first = new cTextHintWindow("first", hints, "hint", "hints\\bubble\\short");
    auto* second = new cTextHintWindow("second", hints, "hint", "hints\\bubble\\short");
    hints->AddObjectHint(target, {first, cDelegatePtr()});
    hints->AddObjectHint(target, {second, cDelegatePtr()});
    ASSERT_EQ(hints->GetEntries().size(), 1u);
    EXPECT_EQ(hints->GetEntries()[0].window, second);
    delete hints; // under the sanitizers a call back into it would stop the test
    hints = nullptr;
    EXPECT_EQ(camera->FindChild("hints"), nullptr);
}
