/*
 * Checks in which order a render queue draws a tree of objects and what it asks of the device
 * around those draws. The fixture joins a queue to a recording device and lets the device and the
 * test objects write to one shared log, so a list of strings shows draws, depth clears and drawing
 * limits in the sequence they happened. The first tests compare entries on their own; later ones
 * follow collection, sorting, lighting, cameras and nested passes through a frame. The last group
 * covers raised windows, which draw after the plain objects, each behind a depth clear of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/RenderQueue.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace scene_test;

namespace {

// Leaves object and camera null, since the order of two entries is decided by sort key, opaque bit
// and depth.
cRenderEntry Entry(int sort, bool opaque, float z) {
    return cRenderEntry(nullptr, nullptr, opaque ? cRenderEntry::kOpaque : 0, sort, z);
}

// Records what the queue asks of the device; lighting and camera state as
// a device keeps them.
class cRecordingDevice : public cRenderDevice {
public:
    bool GetLighting() override { return lighting; }
    void SetLighting(bool on) override {
        lighting = on;
        calls.push_back(on ? "lighting on" : "lighting off");
    }
    int GetLightsInUse() override { return lights; }
    cGraphicsCamera* GetCurrentCamera() override { return camera; }
    void ApplyCamera(cGraphicsCamera* c) override {
        camera = c;
        calls.push_back("camera");
    }
    void ResetLightUse() override { calls.push_back("reset lights"); }
    void ApplyLights() override { calls.push_back("apply lights"); }
    void ClearDepth() override {
        calls.push_back("clear depth");
        // The mark goes into the draw log too, because calls holds no draws and could not show
        // between which two objects the clear fell.
        if (draws)
            draws->push_back("|");
    }

    // World x and y are picture pixels here.
    bool ScreenRectOf(cGameObject* object, cGraphicsCamera*, cScreenRect& rect) override {
        const cBoundBox& box = object->GetTransform().GetWorldBox();
        // An object with an empty box has no place in the picture, and rect is then left unset.
        if (box.IsEmpty())
            return false;
        rect = {box.min.x, box.min.y, box.max.x, box.max.y};
        return true;
    }
    bool PictureSize(int& w, int& h) override {
        w = pictureWidth;
        h = pictureHeight;
        // With the default size of 0 by 0 this answers false; the test of the covers is the one
        // that sets a size.
        return w > 0 && h > 0;
    }
    void LimitDrawing(const cPixelRows* rows) override {
        // Null rows lift the limit. The bottom row is the first one not drawn, so "limit 0-60"
        // leaves rows 0 to 59.
        if (draws)
            draws->push_back(rows ? "limit " + std::to_string(rows->top) + "-" + std::to_string(rows->bottom) : "lift");
    }

    bool lighting = false;
    int lights = 0;
    int pictureWidth = 0, pictureHeight = 0;
    cGraphicsCamera* camera = nullptr;
    // Grows over all frames of a test unless the test clears it; Frame empties just the draw log.
    std::vector<std::string> calls;
    // Where depth clears are noted among the draws ("|").
    DrawLog* draws = nullptr;
};

// An object that notes the device's lighting when it draws.
class cLitObject : public cVisualObject {
public:
    cLitObject(const std::string& name, cGameObject* parent, DrawLog* log, cRecordingDevice* device)
        : cVisualObject(name, parent, log), m_device(device) {}
    bool Render() override {
        // Taken at the moment of drawing, because the queue puts the device's lighting back by the
        // end of the frame and a later look would miss the change.
        litWhenDrawn = m_device->lighting;
        return cVisualObject::Render();
    }
    bool litWhenDrawn = false;

private:
    cRecordingDevice* m_device;
};

class RenderQueueTest : public testing::Test {
protected:
    void SetUp() override {
        queue.SetDevice(&device);
        // The same log that Add hands to the objects, which puts device marks and draws in one
        // sequence.
        device.draws = &log;
    }

    // The depth z is the object's place along the z axis, so it reaches the entry only after the
    // hierarchy has been updated.
    cVisualObject* Add(const std::string& name, cGameObject* parent, int sort, bool opaque, float z) {
        auto* o = new cVisualObject(name, parent, &log);
        o->SetSortKey(sort);
        o->SetOpaque(opaque);
        Place(*o, 0, 0, z);
        return o;
    }
    // Updates the hierarchy first, so that places and colours set since the last frame have
    // reached the world and inherited values the queue works from. Clearing the log lets a second
    // call be compared with the same expected list.
    void Frame() {
        root.UpdateHierarchy(false, false);
        log.clear();
        queue.Render(&root);
    }

    // Members are destroyed in reverse order, so root goes first, while the log and device that
    // objects under it point to still exist.
    DrawLog log;
    cRecordingDevice device;
    cRenderQueue queue;
    cGameObject root{"root", nullptr};
};

} // namespace

TEST(RenderOrder, AnEntryKeepsItsObjectAndOrderApart) {
    cGameObject object("o", nullptr);
    cRenderEntry e(&object, nullptr, cRenderEntry::kOpaque, 3, 1.5f);
    EXPECT_EQ(e.Object(), &object);
    EXPECT_EQ(e.Order(), cRenderEntry::kOpaque);
    // Changes one half and reads both, then does the same the other way round: neither setter may
    // disturb what the other one stored.
    e.SetOrder(0);
    EXPECT_EQ(e.Object(), &object);
    EXPECT_EQ(e.Order(), 0u);
    e.SetOrder(cRenderEntry::kOpaque);
    cGameObject other("p", nullptr);
    e.SetObject(&other);
    EXPECT_EQ(e.Object(), &other);
    EXPECT_EQ(e.Order(), cRenderEntry::kOpaque);
    // With 64-bit pointers, object, camera, sort key and depth take 8 + 8 + 4 + 4 = 24 bytes, so
    // the order bits must share space with one of them.
    EXPECT_EQ(sizeof(cRenderEntry), 24u);
}

TEST(RenderOrder, SortKeyThenOpaqueFirstThenDepth) {
    // Depth runs in opposite directions on the two sides of the opaque bit: opaque entries go near
    // to far, transparent ones far to near, since blending needs what lies behind to be drawn
    // already.
    struct Case {
        const char* what;
        cRenderEntry a, b;
        bool aFirst, bFirst;
    } cases[] = {
        {"smaller key first, even transparent before opaque", Entry(1, false, 0), Entry(2, true, 0), true, false},
        {"larger key later whatever the depth", Entry(3, true, -100), Entry(2, true, 100), false, true},
        {"opaque before transparent within a key", Entry(0, true, 100), Entry(0, false, -100), true, false},
        {"opaque: nearer first", Entry(0, true, 1), Entry(0, true, 2), true, false},
        {"transparent: farther first", Entry(0, false, 1), Entry(0, false, 2), false, true},
        {"negative keys sort below zero", Entry(-5, false, 0), Entry(0, false, 0), true, false},
        {"equal in every key: neither first", Entry(4, true, 7), Entry(4, true, 7), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderOrderLess(c.a, c.b), c.aFirst) << c.what;
        // Asked both ways round, because sorting needs a strict order: two entries may never each
        // come before the other, and equal ones must give false twice.
        EXPECT_EQ(RenderOrderLess(c.b, c.a), c.bFirst) << c.what;
    }
}

TEST_F(RenderQueueTest, DrawsInSortOrderAndKeepsTreeOrderForEqualKeys) {
    // Added in an order that differs from the drawing order, so a queue that just followed the
    // tree would fail. At key 0 the opaque pair comes out at depths 10, 50 and the transparent
    // pair at 50, 10; "late" is nearest of all but has key 1.
    Add("t_far", &root, 0, false, 50);
    Add("o_far", &root, 0, true, 50);
    Add("late", &root, 1, true, -50);
    Add("t_near", &root, 0, false, 10);
    Add("o_near", &root, 0, true, 10);
    Add("first", &root, -1, false, 0);
    // Equal in all keys: collection (tree) order, every frame.
    for (const char* name : {"e1", "e2", "e3", "e4", "e5"})
        Add(name, &root, 2, false, 0);
    Frame();
    DrawLog expected = {"first", "o_near", "o_far", "t_far", "t_near", "late", "e1", "e2", "e3", "e4", "e5"};
    EXPECT_EQ(log, expected);
    // Drawn again unchanged: sorting the first frame must not disturb the tree order that the
    // equal entries rely on.
    Frame();
    EXPECT_EQ(log, expected);
}

// More entries than one sorted run: the runs are merged, and entries equal
// in every key still come in tree order across the runs.
TEST_F(RenderQueueTest, AFrameOfManyEntriesKeepsTreeOrderForEqualKeys) {
    // A copy of each object's sort keys plus its place in the tree, from which the expected order
    // is worked out without the queue.
    struct sAdded {
        std::string name;
        int sort;
        bool opaque;
        float z;
        size_t index;
    };
    std::vector<sAdded> added;
    for (size_t i = 0; i < 70; ++i) {
        // The remainders make keys repeat far apart in the tree. Objects 0 and 60 are both opaque
        // with sort key -2 and depth 0, and objects 1 and 41 are both transparent with sort key 0
        // and depth 1, so their order must survive the merging of runs.
        const sAdded a{"n" + std::to_string(i), static_cast<int>(i * 7 % 5) - 2, i % 3 == 0,
                       static_cast<float>(i * 13 % 4), i};
        Add(a.name, &root, a.sort, a.opaque, a.z);
        added.push_back(a);
    }
    // Sort key, opaque first, opaque near to far and the rest far to near, then tree order.
    std::sort(added.begin(), added.end(), [](const sAdded& a, const sAdded& b) {
        if (a.sort != b.sort)
            return a.sort < b.sort;
        if (a.opaque != b.opaque)
            return a.opaque;
        if (a.z != b.z)
            return a.opaque ? a.z < b.z : a.z > b.z;
        // Makes the order total. std::sort does not keep equal elements in place, so without this
        // last key the expected list itself would not be fixed.
        return a.index < b.index;
    });
    DrawLog expected;
    for (const sAdded& a : added)
        expected.push_back(a.name);
    Frame();
    EXPECT_EQ(log, expected);
    Frame();
    EXPECT_EQ(log, expected);
}

TEST_F(RenderQueueTest, CollectionFollowsFlagsAlphaAndVisibility) {
    cVisualObject* faint = Add("faint", &root, 0, false, 0);
    Add("under_faint", faint, 0, false, 0);
    // An alpha of 0.0001 is still too little: the object and what lies below it are left out. The
    // 0.00011 of the next object is enough.
    faint->GetTransform().SetColour(1, 1, 1, 0.0001f);
    cVisualObject* barely = Add("barely", &root, 0, false, 0);
    barely->GetTransform().SetColour(1, 1, 1, 0.00011f);
    cVisualObject* debug = Add("debug", &root, 0, false, 0);
    debug->GetTransform().SetColour(1, 1, 1, 0.0f);
    // Debug mode gets an object collected in spite of its zero alpha, but does nothing for its
    // children.
    debug->SetDebugMode(1);
    Add("under_debug", debug, 0, false, 0); // inherits alpha 0: culled
    cVisualObject* skipped = Add("skipped", &root, 0, false, 0);
    Add("under_skipped", skipped, 0, false, 0);
    // Cuts off the whole subtree, as hiding does, and not just the object itself.
    skipped->SetFlag(cGameObject::kFlagSkipRender, true);
    cVisualObject* hidden = Add("hidden", &root, 0, false, 0);
    Add("under_hidden", hidden, 0, false, 0);
    hidden->SetVisible(false);
    // Has neither a visual nor a flag, so it makes no entry of its own, yet its children are still
    // reached.
    cGameObject* plain = new cGameObject("plain", &root);
    Add("under_plain", plain, 0, false, 0);
    cGameObject* always = new cGameObject("always", &root);
    always->SetFlag(cGameObject::kFlagAlwaysCollect, true);
    Frame();

    // The queue keeps the frame's list after drawing, so what was collected can be compared apart
    // from what was drawn.
    std::vector<std::string> collected;
    for (const cRenderEntry& e : queue.GetEntries())
        collected.push_back(e.Object()->GetName());
    EXPECT_EQ(collected, (std::vector<std::string>{"barely", "debug", "under_plain", "always"}));
    // An object without a visual is collected but draws nothing.
    EXPECT_EQ(log, (DrawLog{"barely", "debug", "under_plain"}));
}

TEST_F(RenderQueueTest, OpaqueBitNeedsTheFlagAndAlphaAboveTheThreshold) {
    // The alpha has to be above 0.9999, not equal to it. An object flagged opaque that has faded
    // slightly is thus sorted with the transparent ones.
    struct Case {
        bool opaque;
        float alpha;
        bool opaqueBit;
    } cases[] = {
        {true, 1.0f, true}, {true, 0.9999f, false}, {true, 0.99991f, true}, {false, 1.0f, false},
    };
    for (const Case& c : cases) {
        cGameObject scene("scene", nullptr);
        cVisualObject* o = new cVisualObject("o", &scene);
        o->SetOpaque(c.opaque);
        // Set on the parent, so the bit must follow the alpha that comes down the tree. The update
        // below is what carries it to the child.
        scene.GetTransform().SetColour(1, 1, 1, c.alpha); // inherited, not own
        scene.UpdateHierarchy(false, false);
        cRenderList list;
        scene.CollectRenderList(list, nullptr);
        // The scene object has no visual and makes no entry, which leaves the child alone at index
        // 0; the assert protects that access.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ((list[0].Order() & cRenderEntry::kOpaque) != 0, c.opaqueBit) << c.alpha;
    }
}

TEST_F(RenderQueueTest, LightingFollowsLightRecOnlyWhenLitAtFrameStart) {
    // Three things must hold for a lit draw: the object has the flag, lighting was on when the
    // frame began, and at least one light is in use.
    struct Case {
        const char* what;
        bool lightingAtStart;
        int lights;
        bool litExpected;
    } cases[] = {
        {"off at frame start: drawn unlit", false, 2, false},
        {"on but no light in use: drawn unlit", true, 0, false},
        {"on with lights: drawn lit", true, 1, true},
    };
    for (const Case& c : cases) {
        cGameObject scene("scene", nullptr);
        auto* lit = new cLitObject("lit", &scene, &log, &device);
        lit->SetFlag(cGameObject::kFlagLightRec, true);
        auto* unlit = new cLitObject("unlit", &scene, &log, &device);
        scene.UpdateHierarchy(false, false);
        device.lighting = c.lightingAtStart;
        device.lights = c.lights;
        // Renders the case's own scene directly, since Frame would draw the fixture's root
        // instead.
        queue.Render(&scene);
        EXPECT_EQ(lit->litWhenDrawn, c.litExpected) << c.what;
        // Without the flag the object is drawn unlit even in the row where lighting was on, so the
        // queue has to switch it off between the two.
        EXPECT_FALSE(unlit->litWhenDrawn) << c.what;
        EXPECT_EQ(device.lighting, c.lightingAtStart) << c.what << ": restored after the frame";
    }
}

TEST_F(RenderQueueTest, CamerasAreAppliedOnlyWhenTheyChange) {
    // Stand-ins: the queue compares and hands on camera pointers only.
    auto* camA = reinterpret_cast<cGraphicsCamera*>(0x1000);
    auto* camB = reinterpret_cast<cGraphicsCamera*>(0x2000);
    cRenderList entries;
    // The index is also the sort key, which fixes the drawing order: three entries with the first
    // camera, two with the second, then one with none.
    for (int i = 0; i < 6; ++i) {
        cRenderEntry e;
        e.SetObject(Add(std::string("o").append(std::to_string(i)), &root, i, false, 0));
        e.camera = i < 3 ? camA : (i < 5 ? camB : nullptr);
        entries.push_back(e);
    }
    // Cleared so that the first recorded call belongs to this pass.
    device.calls.clear();
    cGameObject empty("empty", nullptr);
    // The empty root adds nothing to draw, so the pass works on the prepared entries and their
    // cameras stay as set above.
    queue.DrawPass(&empty, entries, nullptr);
    int applied = 0;
    for (const std::string& call : device.calls)
        applied += call == "camera";
    // One call for each run of equal cameras, not one for each of the five entries that have a
    // camera.
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(device.camera, camB); // a null camera keeps the current one
    // A pass of its own starts with applying the lights; the reset of light use belongs to a whole
    // frame.
    EXPECT_EQ(device.calls.front(), "apply lights");
}

TEST_F(RenderQueueTest, ANestedPassLeavesTheOuterListAlone) {
    // An object that runs a pass of its own subtree while it is drawn.
    class cTargetObject : public cVisualObject {
    public:
        cTargetObject(cGameObject* parent, DrawLog* log, cRenderQueue* queue)
            : cVisualObject("target", parent, log), m_queue(queue) {}
        bool Render() override {
            cVisualObject::Render();
            // DrawPass also draws what the list already holds, as the camera test relies on, so
            // entries of an earlier frame must go first.
            m_entries.clear();
            m_queue->DrawPass(&inner, m_entries, nullptr);
            return true;
        }
        // Has no parent, so neither the collection from root nor the update in Frame reaches its
        // objects.
        cGameObject inner{"inner", nullptr};
        // The nested pass gets a list of its own, because the queue is still walking the frame's
        // list when Render is called.
        cRenderList m_entries;

    private:
        cRenderQueue* m_queue;
    };
    Add("before", &root, 0, false, 0);
    auto* target = new cTargetObject(&root, &log, &queue);
    target->SetSortKey(1);
    Add("after", &root, 2, false, 0);
    // Added before in_a but with the larger key, which shows that the nested pass sorts its
    // entries too.
    Add("in_b", &target->inner, 1, false, 0);
    Add("in_a", &target->inner, 0, false, 0);
    // Needed here because Frame updates the tree under root alone, and inner is not part of it.
    target->inner.UpdateHierarchy(false, false);
    Frame();
    EXPECT_EQ(log, (DrawLog{"before", "target", "in_a", "in_b", "after"}));
    // The outer list still holds before, target and after, while the two inner objects went to the
    // target's list.
    EXPECT_EQ(queue.GetEntries().size(), 3u);
    EXPECT_EQ(target->m_entries.size(), 2u);
}

TEST_F(RenderQueueTest, TheFrameListIsEmptiedAndKeepsItsCapacity) {
    Add("a", &root, 0, false, 0);
    Frame();
    Frame();
    // One entry after two frames: the list is emptied before it is filled again.
    EXPECT_EQ(queue.GetEntries().size(), 1u);
    EXPECT_GE(queue.GetEntries().capacity(), cRenderQueue::kReservedEntries);
    // The calls were not cleared between the frames, so this is the opening request of the first
    // one.
    EXPECT_EQ(device.calls.front(), "reset lights");
}

// Windows: what draws over what, whatever the sort keys and depths.
class RenderQueueWindows : public RenderQueueTest {
protected:
    // A level with its objects in front (depth -300) and late in the sort.
    void SetUp() override {
        // This override replaces the base version, so the device and log have to be connected by
        // calling it.
        RenderQueueTest::SetUp();
        level = Add("level", &root, 0, false, 0);
        Add("building", level, 90, true, -300);
    }
    // Makes a plain object with one child; it becomes a window only when a test raises it. The
    // button's key is one higher, so it draws right after its parent both inside a window's own
    // layer and among the plain objects of these tests.
    cVisualObject* Window(const std::string& name, cGameObject* parent, int sort) {
        cVisualObject* w = Add(name, parent, sort, false, 0);
        Add(name + "_button", w, sort + 1, false, 0);
        return w;
    }
    cVisualObject* level = nullptr;
};

TEST_F(RenderQueueWindows, EachWindowDrawsAfterThePlainObjectsInTheOrderOfItsRaising) {
    struct Case {
        // Raising a window again moves it instead of adding it twice: a, b, a gives b, then a.
        // Dropping one returns it to its sort key, so after "-a" it stands between level with key
        // 0 and building with key 90.
        const char* what;
        std::vector<const char*> raised; // in this order; "-name" drops it
        DrawLog expected;
    } cases[] = {
        {"no window: sort keys alone", {}, {"level", "b", "b_button", "a", "a_button", "building"}},
        {"a window over the level's late, near objects",
         {"a"},
         {"level", "b", "b_button", "building", "|", "a", "a_button"}},
        {"raised later draws later, whatever its sort key",
         {"b", "a"},
         {"level", "building", "|", "b", "b_button", "|", "a", "a_button"}},
        {"raising again puts it on top", {"a", "b", "a"}, {"level", "building", "|", "b", "b_button", "|", "a", "a_button"}},
        {"a dropped window draws among the plain objects again",
         {"a", "b", "-a"},
         {"level", "a", "a_button", "building", "|", "b", "b_button"}},
    };
    for (const Case& c : cases) {
        cGameObject* scene = new cGameObject("scene", &root);
        // The keys are chosen against the raising order: b with key 1 sorts before a with key 5,
        // so the result after raising a last cannot be told by keys alone, and with no window the
        // keys give level, b, a, building.
        std::map<std::string, cVisualObject*> windows{{"a", Window("a", scene, 5)}, {"b", Window("b", scene, 1)}};
        for (const char* name : c.raised) {
            // Adding 1 to the pointer skips the minus sign, so "-a" looks up "a".
            if (name[0] == '-')
                windows[name + 1]->DropWindowLayer();
            else
                windows[name]->RaiseWindowLayer();
        }
        Frame();
        EXPECT_EQ(log, c.expected) << c.what;
        // Takes the raised windows out of root, so the next case starts with level and building
        // alone.
        delete scene;
    }
}

TEST_F(RenderQueueWindows, AWindowInsideAnotherDrawsAfterItsContainerInRaiseOrder) {
    cVisualObject* panel = Window("panel", &root, 30);
    cVisualObject* hint = Window("hint", panel, 0);
    cVisualObject* dialog = Window("dialog", &root, 0);
    // The hint was shown first, its panel later; the dialog last.
    hint->RaiseWindowLayer();
    // Raised after its hint, the panel would cover it if the raising order were all that counted;
    // a window never draws before the one that contains it.
    panel->RaiseWindowLayer();
    dialog->RaiseWindowLayer();
    Frame();
    EXPECT_EQ(log, (DrawLog{"level", "building", "|", "panel", "panel_button", "|", "hint", "hint_button", "|", "dialog",
                            "dialog_button"}));
    // A window raised between the panel and its hint covers the panel, and
    // the hint covers it.
    dialog->RaiseWindowLayer();
    hint->RaiseWindowLayer();
    // The latest raises are now panel, dialog, hint. Being inside the panel only keeps the hint
    // behind it in the order, not next to it, so the dialog can come between.
    Frame();
    EXPECT_EQ(log, (DrawLog{"level", "building", "|", "panel", "panel_button", "|", "dialog", "dialog_button", "|", "hint",
                            "hint_button"}));
}

TEST_F(RenderQueueWindows, AWindowIsCollectedOnlyWhereItsObjectWouldBe) {
    cVisualObject* hidden = Window("hidden", &root, 0);
    hidden->RaiseWindowLayer();
    // Hidden after it was raised: the raise does not bring an object back that the tree walk
    // leaves out.
    hidden->SetVisible(false);
    cVisualObject* faded = Window("faded", &root, 0);
    faded->RaiseWindowLayer();
    faded->GetTransform().SetColour(1, 1, 1, 0.0f);
    cVisualObject* underHidden = Window("under_hidden", level, 0);
    underHidden->RaiseWindowLayer();
    // Hides the window through its parent, and takes the building out of the frame as well.
    level->SetVisible(false);
    Frame();
    // Not even a depth clear is recorded, so a window that is left out starts no layer.
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
    EXPECT_TRUE(queue.GetEntries().empty());
}

TEST_F(RenderQueueWindows, AWindowKeepsTheCameraItWasCollectedUnder) {
    auto* camera = reinterpret_cast<cGraphicsCamera*>(0x1000);
    cVisualObject* window = Window("window", level, 0);
    window->RaiseWindowLayer();
    root.UpdateHierarchy(false, false);
    cRenderList entries;
    // Starts from no camera, so the one found afterwards must have been applied by the pass.
    device.camera = nullptr;
    // Called directly rather than through Frame, because the pass takes the camera as an argument;
    // hence the separate update above.
    queue.DrawPass(&root, entries, camera);
    EXPECT_EQ(device.camera, camera);
    EXPECT_EQ(log, (DrawLog{"level", "building", "|", "window", "window_button"}));
    // The flag must not outlast the pass.
    EXPECT_FALSE(window->HasFlag(cGameObject::kFlagLayerPass)) << "the window's own pass is over";
}

// The plain objects are drawn only between the windows' opaque covers that
// span the picture along its top or bottom edge; the limit is lifted before
// the windows draw. Rows a cover's edge only partly covers stay drawn.
TEST_F(RenderQueueWindows, PlainObjectsAreDrawnOnlyBetweenTheCoversAlongTheEdges) {
    // The defaults describe a cover that counts, so the later rows each spoil one condition and
    // expect no limit.
    struct Cover {
        float left, top, right, bottom;
        bool visible = true;
        float alpha = 1.0f;
        bool flagged = true;
    };
    // With covers of 0 to 10.5 and 59.5 to 80, rows 10 and 59 are only partly covered and stay,
    // which gives 10-60. Bars are joined whatever their order: 0 to 10 touches the edge and 10 to
    // 20 continues it, giving 20-80. When the covers overlap in the middle, the limit is the empty
    // range 80-80.
    struct Case {
        const char* what;
        std::vector<Cover> covers;
        const char* limit; // null: none
    } cases[] = {
        {"a strip along the bottom", {{0, 60, 100, 80}}, "limit 0-60"},
        {"a bar on top and a strip below, edges between rows", {{0, 0, 100, 10.5f}, {-5, 59.5f, 105, 80}},
         "limit 10-60"},
        {"two bars stacked on top", {{0, 10, 100, 20}, {0, 0, 100, 10}}, "limit 20-80"},
        {"covers meeting in the middle", {{0, 0, 100, 50}, {0, 40, 100, 80}}, "limit 80-80"},
        {"narrower than the picture", {{1, 60, 100, 80}}, nullptr},
        {"a band touching no edge", {{0, 30, 100, 40}}, nullptr},
        {"hidden", {{0, 60, 100, 80, false}}, nullptr},
        {"see-through", {{0, 60, 100, 80, true, 0.5f}}, nullptr},
        {"not flagged", {{0, 60, 100, 80, true, 1.0f, false}}, nullptr},
    };
    device.pictureWidth = 100;
    device.pictureHeight = 80;
    for (const Case& c : cases) {
        cVisualObject* window = Add("window", &root, 0, false, 0);
        window->RaiseWindowLayer();
        for (const Cover& cover : c.covers) {
            // Made without a log, so the covers leave no names in the draw list. They affect the
            // result only through the limit.
            auto* o = new cVisualObject("cover", window);
            // The window sits at x and y 0, so these local corners are also the world ones that
            // the device reads as picture pixels.
            o->GetTransform().SetLocalBox(
                cBoundBox(cVector3(cover.left, cover.top, 0), cVector3(cover.right, cover.bottom, 0)));
            o->SetFlag(cGameObject::kFlagCover, cover.flagged);
            o->SetVisible(cover.visible);
            o->GetTransform().SetColour(1, 1, 1, cover.alpha);
        }
        Frame();
        DrawLog expected{"level", "building", "|", "window"};
        if (c.limit) {
            expected.insert(expected.begin(), c.limit);
            // After the first insertion the list is limit, level, building, "|", window. Position
            // 3 is the depth clear, so "lift" lands before it and the window is drawn without a
            // limit.
            expected.insert(expected.begin() + 3, "lift");
        }
        EXPECT_EQ(log, expected) << c.what;
        // Also removes its covers from the frame, so they cannot narrow the limit of the next
        // case.
        delete window;
    }
}
