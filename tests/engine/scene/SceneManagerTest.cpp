/*
 * Drives the scene manager through its public calls and compares what comes out with exact
 * expected lists. Small object types write each hook they receive into one shared log or count
 * their deletions, and a builder assembles scene tables in memory, so neither a device nor a scene
 * resource is needed. The fixture destroys the singletons around each test, which gives every test
 * a new manager with a fresh root. The cases go from the type table and building from nodes to the
 * input pass, the re-parent queue, and updating and locking. Moves are queued first and take
 * effect in a later Update, so many tests check the state on both sides of that call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/MovieServices.h"
#include "engine/core/NameRegistry.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceSource.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace scene_test;

namespace {

// Every input hook an object sees, in order, across all objects.
std::vector<std::string>& InputLog() {
    // One log shared by all objects, so the order between different objects can be compared and
    // not just the calls within one. SetUp empties it, and tests that run a second pass clear it
    // themselves in between.
    static std::vector<std::string> log;
    return log;
}

// Logs both input hooks and lets a test choose the result. With consumes set, OnInput returns true
// and keeps OnInput from the object's children; with stops set, it ends the whole pass through the
// manager's static flag.
class cInputObject : public cGameObject {
public:
    cInputObject(const std::string& name, cGameObject* parent, bool consumes = false)
        : cGameObject(name, parent), consumes(consumes) {}
    void PreInput() override { InputLog().push_back("pre " + GetName()); }
    bool OnInput() override {
        // Logged before the stop flag is raised, so the object that stops the pass still appears
        // in the log itself.
        InputLog().push_back("input " + GetName());
        if (stops)
            cSceneManager::SetInputStop();
        return consumes;
    }
    bool consumes;
    bool stops = false;
};

// Counts deletions of every object made by CountedObject.
int& Deleted() {
    static int count = 0;
    return count;
}

// Counts in the destructor, so a deletion is seen whoever causes it: the test, a parent taking its
// children along, or the manager dropping a queued object.
class cCountedObject : public cGameObject {
public:
    using cGameObject::cGameObject;
    ~cCountedObject() override { ++Deleted(); }
};

// Records the objects done handlers receive and may run a callable.
class cDone {
public:
    // The callable may be left out. OnDone tests it before the call because calling an empty
    // std::function throws.
    explicit cDone(std::function<void(cGameObject*)> fn = {}) : m_fn(std::move(fn)) {}
    void OnDone(cGameObject* object) {
        // The pointer is recorded before the callable runs and may be null, since a request for a
        // null object still reports. Tests compare these pointers and don't follow them.
        objects.push_back(object);
        if (m_fn)
            m_fn(object);
    }
    // The delegate is bound to this cDone, so the cDone has to be still there when the Update that
    // applies the request runs.
    cDelegatePtr Delegate() { return MakeDelegate(this, &cDone::OnDone); }
    std::vector<cGameObject*> objects;

private:
    std::function<void(cGameObject*)> m_fn;
};

class SceneManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // Must come before Instance(), so that the manager fetched below is a new one and carries
        // nothing over from an earlier test.
        SingletoneBase::DestroyAll();
        InputLog().clear();
        // Zeroed after DestroyAll, because destroying an old manager can itself delete counted
        // objects.
        Deleted() = 0;
        manager = cSceneManager::Instance();
        root = manager->GetRoot();
    }
    void TearDown() override {
        // The factory is set through a static call and not through the manager, so it is cleared
        // by hand. Otherwise the one set in NullNodesAndMotionKeys could reach a later test.
        cMotionPlayerBase::SetFactory(nullptr);
        SingletoneBase::DestroyAll();
    }

    // Both pointers are good only until DestroyAll. A test that calls it itself must not touch
    // them afterwards.
    cSceneManager* manager = nullptr;
    cGameObject* root = nullptr;
};

// A scene built in memory the way a scene resource holds it.
class cSceneBuilder {
public:
    // Entry 0 of both tables is taken by a default matrix and a default colour, so the first one a
    // test adds has index 1.
    cSceneBuilder() { data.matrices.push_back(cMatrix()); data.colours.push_back(cSceneColour()); }

    // Appends a node; children must be added as consecutive nodes later.
    uint32_t Node(const std::string& name, const std::string& type) {
        cSceneNode node;
        node.name = data.AddString(name);
        node.type = data.AddString(type);
        data.nodes.push_back(node);
        // Returns an index and not a pointer, because a later push_back may move the nodes in
        // memory while the index stays right.
        return static_cast<uint32_t>(data.nodes.size() - 1);
    }
    // The range is half open: end is one past the last child. Children at indices 1 to 3 are given
    // as first 1 and end 4.
    void Children(uint32_t parent, uint32_t first, uint32_t end) {
        data.nodes[parent].firstChild = first;
        data.nodes[parent].endChild = end;
    }
    void Property(uint32_t node, const std::string& name, const std::string& value) {
        // An empty range is first moved to the end of the property table, then grows by one with
        // each call. Three calls on the first node give 0..1, 0..2 and 0..3. Since a node has a
        // single unbroken range, all its properties must be added before those of another node.
        if (data.nodes[node].firstProperty == data.nodes[node].endProperty)
            data.nodes[node].firstProperty = data.nodes[node].endProperty =
                static_cast<uint32_t>(data.properties.size());
        data.properties.push_back({data.AddString(name), data.AddString(value)});
        ++data.nodes[node].endProperty;
    }
    // Call it once all records are in place. The node comes out of data, so the builder has to
    // live for as long as the node is being read.
    const cSceneNode* Link() {
        data.LinkRecords();
        return data.GetRoot();
    }
    cSceneData data;
};

// Notes when its OnCreated and OnEnableChanged run.
class cBuiltObject : public cGameObject {
public:
    // The visual is a member and is therefore constructed by the time this body runs, so its
    // address can be handed over here.
    cBuiltObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) { SetVisual(&visual); }
    // The visual is destroyed before the base class destructor runs. Taking it off here keeps the
    // base from holding a pointer to a dead member.
    ~cBuiltObject() override { SetVisual(nullptr); }
    void OnCreated() override { InputLog().push_back("created " + GetName()); }
    void OnEnableChanged() override { InputLog().push_back("enabled " + GetName()); }
    static cGameObject* Create(const std::string& name, cGameObject* parent) { return new cBuiltObject(name, parent); }
    cLogVisual visual;
};

std::vector<std::string> ChildNames(const cGameObject* o) {
    std::vector<std::string> names;
    for (const cGameObject* c : o->GetChildren())
        names.push_back(c->GetName());
    return names;
}

} // namespace

// Types.

TEST_F(SceneManagerTest, TheTypeTableKeepsItsOrderAndIndices) {
    // The position in this array is the expected index, from 0 for "object" to 31 for
    // "dynamic_target_object". Inserting or swapping a type in the table shifts the indices and
    // fails here.
    const char* keys[] = {"object",       "geometry",     "camera",         "camera_ex",   "camera_screen",
                          "button",       "api_button",   "anim_button",    "text",        "flash",
                          "slider",       "checkbox",     "render_target",  "psystem",     "textedit",
                          "editbox",      "button_text",  "menu_item",      "emitter",     "clip_rect",
                          "sound_control", "clear_z",     "texture_animation", "system_text", "radio",
                          "scene_light",  "water2d",      "focus_group",    "subscene",    "subscene_changer",
                          "target_object", "dynamic_target_object"};
    ASSERT_EQ(manager->GetTypeCount(), 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(manager->GetTypeIndex(keys[i]), i) << keys[i];
        EXPECT_EQ(manager->GetTypeKey(i), keys[i]);
    }
    // The game's types follow in registration order; a key registered twice
    // keeps both factories and means the later one.
    RegisterObjectType("touristmetr", &cBuiltObject::Create);
    RegisterObjectType("building_page", &cBuiltObject::Create);
    RegisterObjectType("touristmetr", nullptr);
    // The three registrations take 32, 33 and 34. The name "touristmetr" now finds 34, while 32
    // can still be reached by its number.
    EXPECT_EQ(manager->GetTypeIndex("building_page"), 33);
    EXPECT_EQ(manager->GetTypeIndex("touristmetr"), 34);
    EXPECT_EQ(manager->GetTypeCount(), 35);
    EXPECT_EQ(manager->GetTypeIndex("unknown"), -1);

    cGameObject* plain = manager->CreateObject(0, "plain", root);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetTypeName(), "object");
    EXPECT_EQ(plain->GetParent(), root);
    ASSERT_NE(manager->CreateObject(32, "meter", root), nullptr);
    // Index 34 was registered with a null factory, so it is a valid index that creates nothing.
    // Index 32 just above still has its working factory.
    EXPECT_EQ(manager->CreateObject(34, "meter", root), nullptr);
    test::LogCapture log;
    EXPECT_EQ(manager->CreateObject(-1, "x", root), nullptr);
    // The highest valid index is 34, so 35 is the first one past the end. Both bad indices give
    // null without writing to the log.
    EXPECT_EQ(manager->CreateObject(35, "x", root), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SceneManagerTest, TheSceneHasARootAndACameraUnderIt) {
    EXPECT_EQ(root->GetName(), "root");
    ASSERT_NE(manager->GetCamera(), nullptr);
    EXPECT_EQ(manager->GetCamera()->GetName(), "camera");
    EXPECT_EQ(root->FindChild("camera"), manager->GetCamera());
    EXPECT_TRUE(manager->GetLoadNow());
    EXPECT_FALSE(manager->GetDebugBounds());
    EXPECT_EQ(cNameRegistry::Instance()->GetId("on_input"), cNameRegistry::kOnInput);
}

TEST_F(SceneManagerTest, SubtitleAndMovieFilesAreKeptAsTheirBytes) {
    cResourceManager* resources = cResourceManager::Instance();
    EXPECT_EQ(resources->GetTypeByExtension("srt"), "subtilte");
    RegisterMovieResource();
    EXPECT_EQ(resources->GetTypeByExtension("ogv"), "ogv");
    // CreateResource hands back a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<cResource> subtitle(resources->CreateResource("subtilte", "intro", cResourceSource()));
    std::unique_ptr<cResource> movie(resources->CreateResource("ogv", "intro", cResourceSource()));
    ASSERT_TRUE(subtitle && movie);
    // Packs compress subtitles and store movies, which are compressed already.
    EXPECT_TRUE(subtitle->CanCompress());
    EXPECT_FALSE(movie->CanCompress());
    EXPECT_TRUE(movie->CanSaveUnloaded());
}

// Building from scene nodes.

TEST_F(SceneManagerTest, BuildFromNodeAppliesTheNodeAndBuildsItsChildren) {
    // The type has to be registered before the build, which looks up each node's type by its name.
    RegisterObjectType("built", &cBuiltObject::Create);
    cSceneBuilder b;
    // Nodes are added level by level, giving form 0, its three children 1 to 3 and the grandchild
    // 4. That keeps the children of each parent next to each other, as a child range requires.
    uint32_t form = b.Node("form", "built");
    uint32_t first = b.Node("first", "built");
    uint32_t skipped = b.Node("only_with_shaders", "built");
    uint32_t last = b.Node("last", "built");
    uint32_t grandchild = b.Node("deep", "built");
    b.Children(form, first, last + 1);
    b.Children(first, grandchild, grandchild + 1);
    // In this run a node marked kShaderMustBe is left out and one marked kShaderMustNotBe is
    // built, so form ends up with "first" and "last" but not the node between them.
    b.data.nodes[skipped].shader = cSceneNode::kShaderMustBe;
    b.data.nodes[last].shader = cSceneNode::kShaderMustNotBe;
    b.data.nodes[last].visible = 0;
    b.data.nodes[last].enabled = 0;
    b.data.nodes[form].model = b.data.AddString("menu.gscene");
    b.data.matrices.push_back(MatrixTranslation(10, 20, 30));
    b.data.colours.push_back({0.5f, 0.25f, 1.0f, 0.75f});
    // Index 1 is the matrix pushed just above, because the builder has already filled index 0. The
    // same holds for the colour.
    b.data.nodes[form].matrix = 1;
    b.data.nodes[form].colour = 1;
    b.data.clips.push_back({b.data.AddString("appear"), 1.5f});
    b.data.clips.push_back({b.data.AddString("idle"), 3.0f});
    b.data.nodes[form].firstClip = 0;
    b.data.nodes[form].endClip = 2;
    b.Property(form, "sort", "4");
    b.Property(form, "on_click", "start");
    b.Property(form, "tooltip", "hello");
    const cSceneNode* node = b.Link();


    cGameObject* built = CreateObjectFromNode(node, root);
    ASSERT_NE(built, nullptr);
    auto* object = static_cast<cBuiltObject*>(built);
    EXPECT_EQ(object->GetName(), "form");
    EXPECT_EQ(object->visual.model, "menu.gscene");
    ASSERT_EQ(object->visual.durations.size(), 2u);
    EXPECT_EQ(object->visual.durations[1], (std::pair<std::string, float>("idle", 3.0f)));
    // Read straight after the build with no Update in between, so building must already leave the
    // world matrix and the inherited colour current.
    EXPECT_EQ(object->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(10, 20, 30));
    EXPECT_FLOAT_EQ(object->GetTransform().GetInheritedColour()[3], 0.75f);
    // The "sort" property reaches the sort key as the number 4, while "tooltip" and "on_click" can
    // be read back as text.
    EXPECT_EQ(object->GetSortKey(), 4);
    EXPECT_EQ(object->Properties().GetString("tooltip"), "hello");
    EXPECT_EQ(object->Properties().GetString("on_click"), "start");
    // The "on_click" text is only stored as a property; building does not attach a handler for it.
    EXPECT_FALSE(object->GetEventHandler("on_click"));

    EXPECT_EQ(ChildNames(object), (std::vector<std::string>{"first", "last"}));
    cGameObject* lastObject = object->FindChild("last");
    EXPECT_FALSE(lastObject->IsVisible());
    EXPECT_FALSE(lastObject->IsEnabled());
    EXPECT_NE(object->FindByPath("first/deep"), nullptr);
    // Every object is whole before its OnCreated; children before parents.
    EXPECT_EQ(InputLog(), (std::vector<std::string>{"enabled first", "enabled deep", "created deep", "created first",
                                                    "enabled last", "created last", "created form"}));
}

TEST_F(SceneManagerTest, AChildOfAnUnknownTypeIsLoggedAndSkipped) {
    cSceneBuilder b;
    uint32_t top = b.Node("root_node", "object");
    uint32_t good = b.Node("good", "object");
    uint32_t bad = b.Node("mystery", "no_such_type");
    uint32_t unbuilt = b.Node("later", "button");
    uint32_t after = b.Node("after", "object");
    uint32_t underBad = b.Node("under_bad", "object");
    // The indices are good 1, mystery 2, later 3, after 4 and under_bad 5, so the top node's range
    // is 1..5 and the failing node has a child of its own.
    b.Children(top, good, after + 1);
    b.Children(bad, underBad, underBad + 1);
    (void)unbuilt;
    const cSceneNode* node = b.Link();

    test::LogCapture log;
    // Applies the node to the existing root instead of making a new object. The built children
    // therefore come after the camera, and root keeps its name, as the logged "Parent: root"
    // shows.
    root->BuildFromNode(node);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"camera", "good", "after"}));
    // A node that could not be created takes its whole subtree with it; its children are not moved
    // up to the parent.
    EXPECT_EQ(root->FindDescendant("under_bad"), nullptr);
    auto parents = log.Matching("Parent: ");
    auto failures = log.Matching("Create object failed: ");
    // Two nodes fail and each writes a pair of messages: "mystery" has an unknown type, and
    // "later" has a type that is in the table but yields no object here.
    ASSERT_EQ(parents.size(), 2u);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(parents[0].find("source\\cGameObject(320): Error: Parent: root\n"), std::string::npos) << parents[0];
    EXPECT_NE(failures[0].find("source\\cGameObject(321): Error: Create object failed: mystery, no_such_type \n"),
              std::string::npos)
        << failures[0];
    EXPECT_NE(failures[1].find("Create object failed: later, button \n"), std::string::npos);
}

TEST_F(SceneManagerTest, NodesThatPointBackAreNotFollowed) {
    cSceneBuilder b;
    uint32_t top = b.Node("top", "object");
    uint32_t child = b.Node("child", "object");
    b.Children(top, child, child + 1);
    b.Children(child, top, child + 1); // itself and its parent: would never end
    b.data.nodes[top].endProperty = 1000; // ranges past the tables are cut
    // The clip table is empty, so this range lies outside it at both ends, and the build must
    // still succeed.
    b.data.nodes[top].firstClip = 5;
    b.data.nodes[top].endClip = 900;
    cGameObject* built = CreateObjectFromNode(b.Link(), root);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(ChildNames(built), (std::vector<std::string>{"child"}));
    EXPECT_TRUE(built->FindChild("child")->GetChildren().empty());
}

TEST_F(SceneManagerTest, NullNodesAndMotionKeys) {
    cGameObject* empty = CreateObjectFromNode(nullptr, root);
    EXPECT_EQ(empty->GetName(), "empty");
    // The two calls treat a null node differently: CreateObjectFromNode gives an object named
    // "empty", this one gives null.
    EXPECT_EQ(CreateNamedObjectFromNode(nullptr, "x", root), nullptr);

    // Set before the build so that a player can be made for the node's motion. Names other than
    // "anim.track" get none.
    cMotionPlayerBase::SetFactory([](cTransform&, const std::string& name) -> cMotionPlayerBase* {
        return name == "anim.track" ? new cFakeMotionPlayer() : nullptr;
    });
    cSceneBuilder b;
    uint32_t n = b.Node("moving", "object");
    b.data.nodes[n].motion = b.data.AddString("anim.track");
    // The fifth value is what GetMotionLength returns. For "wave" it is 4 although the two values
    // before it are 0 and 2, so the length is not worked out from their difference.
    b.data.motionKeys.push_back({nullptr, b.data.AddString("wave"), 0.0f, 2.0f, 4.0f, 1});
    b.data.motionKeys.push_back({nullptr, b.data.AddString("bow"), 2.0f, 0.0f, 1.0f, 0});
    b.data.nodes[n].firstMotionKey = 0;
    b.data.nodes[n].endMotionKey = 2;
    cGameObject* moving = CreateNamedObjectFromNode(b.Link(), "renamed", root);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->GetName(), "renamed");
    EXPECT_FLOAT_EQ(moving->Motion().GetMotionLength("wave"), 4.0f);
    EXPECT_FLOAT_EQ(moving->Motion().GetMotionLength("bow"), 1.0f);
}

// The input pass.

TEST_F(SceneManagerTest, InputReachesEveryObjectUntilOneConsumesItForItsSubtree) {
    auto* panel = new cInputObject("panel", root, true);
    // Objects created with a parent belong to the tree and go with it, so the tests don't keep or
    // delete them.
    new cInputObject("panel_button", panel);
    auto* other = new cInputObject("other", root);
    auto* hidden = new cInputObject("hidden", root);
    hidden->SetVisible(false);
    auto* disabled = new cInputObject("disabled", root);
    disabled->SetEnabled(false);
    (void)other;
    manager->ProcessInput();
    // Consuming stops OnInput for panel_button but not its PreInput, and the sibling "other" is
    // not affected. Hidden and disabled objects get neither hook.
    EXPECT_EQ(InputLog(), (std::vector<std::string>{"pre panel", "input panel", "pre panel_button", "pre other",
                                                    "input other"}));
}

TEST_F(SceneManagerTest, WithAModalWindowOnlyItsSubtreeGetsInput) {
    auto* button = new cInputObject("button", root);
    auto* window = new cInputObject("window", root);
    new cInputObject("ok", window);
    auto* after = new cInputObject("after", root);
    (void)button;
    (void)after;
    window->SetModal(true);
    manager->ProcessInput();
    // Objects outside the modal window still get PreInput; just their OnInput is held back.
    EXPECT_EQ(InputLog(), (std::vector<std::string>{"pre button", "pre window", "input window", "pre ok", "input ok",
                                                    "pre after"}));

    // A modal top inside a consuming object still gets its input.
    InputLog().clear();
    window->SetModal(false);
    auto* blocker = new cInputObject("blocker", root, true);
    auto* dialog = new cInputObject("dialog", blocker);
    dialog->SetModal(true);
    manager->ProcessInput();
    // The blocker lies outside the modal subtree, so its own OnInput does not run, while the
    // dialog below it gets both hooks.
    EXPECT_EQ(InputLog(), (std::vector<std::string>{"pre button", "pre window", "pre ok", "pre after", "pre blocker",
                                                    "pre dialog", "input dialog"}));
}

TEST_F(SceneManagerTest, AnInputHookThatChangesItsSiblingsEndsThatWalk) {
    class cAdding : public cInputObject {
    public:
        using cInputObject::cInputObject;
        bool OnInput() override {
            cInputObject::OnInput();
            // The parent here is the panel, whose children are being walked at this moment. This
            // changes the very list the input pass is going through.
            new cGameObject("added", GetParent());
            return false;
        }
    };
    auto* panel = new cInputObject("panel", root);
    new cAdding("adder", panel);
    new cInputObject("skipped", panel);
    new cInputObject("next", root);
    manager->ProcessInput();
    // "skipped" does not even get PreInput, because the walk over the panel's children ends after
    // the adder. The walk over root's children is a different one and goes on to "next".
    EXPECT_EQ(InputLog(), (std::vector<std::string>{"pre panel", "input panel", "pre adder", "input adder", "pre next",
                                                    "input next"}));
}

TEST_F(SceneManagerTest, TheModalStackMovesAWindowToTheTopOnce) {
    cGameObject* a = new cGameObject("a", root);
    cGameObject* b = new cGameObject("b", root);
    a->SetModal(true);
    b->SetModal(true);
    a->SetModal(true);
    // The last entry is the top. The stack goes from a, to a b, and then to b a, as the second
    // call for a moves it instead of adding it twice.
    EXPECT_EQ(manager->GetModalStack(), (std::vector<cGameObject*>{b, a}));
    cGameObject* c = new cGameObject("c", root);
    // Switching modal off for an object that is not on the stack must leave the stack alone.
    c->SetModal(false);
    EXPECT_EQ(manager->GetModalStack(), (std::vector<cGameObject*>{b, a}));
    delete a; // leaves the stack as it goes
    EXPECT_EQ(manager->GetModalTop(), b);
}

TEST_F(SceneManagerTest, TheInputStopFlagEndsThePass) {
    auto* button = new cInputObject("button", root);
    new cInputObject("button_child", button);
    new cInputObject("next", root);
    button->stops = true;
    manager->ProcessInput();
    // The stop is stronger than consuming: neither the child nor the next sibling gets even
    // PreInput.
    EXPECT_EQ(InputLog(), (std::vector<std::string>{"pre button", "input button"}));
    EXPECT_TRUE(cSceneManager::IsInputStopped());
    // Cleared at the start of the next pass.
    button->stops = false;
    InputLog().clear();
    manager->ProcessInput();
    // Three objects with two hooks each. The button consumes nothing, so its child gets both as
    // well.
    EXPECT_EQ(InputLog().size(), 6u);
}

// The re-parent queue.

TEST_F(SceneManagerTest, QueuedMovesAreAppliedInOrderAtTheNextUpdate) {
    cDone done;
    cGameObject* target = new cGameObject("target", root);
    cGameObject* first = new cGameObject("first", nullptr);
    cGameObject* second = new cGameObject("second", nullptr);
    cGameObject* moved = new cGameObject("moved", root);
    // Queued in the opposite order to their creation, so the expected child order can come only
    // from the queue.
    manager->QueueReparent(second, target, done.Delegate());
    manager->QueueReparent(first, target, done.Delegate());
    manager->QueueReparent(moved, target, cDelegatePtr());
    // A request without an object is still counted and applied: it moves nothing and calls its
    // handler with null. The request for "moved" has no handler, so the handler list ends up with
    // three entries for four requests.
    manager->QueueReparent(nullptr, target, done.Delegate());
    EXPECT_EQ(manager->GetPendingReparentCount(), 4u);
    EXPECT_TRUE(target->GetChildren().empty());

    manager->Update(0.0f);
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"second", "first", "moved"}));
    EXPECT_EQ(done.objects, (std::vector<cGameObject*>{second, first, nullptr}));
    EXPECT_EQ(root->FindChild("moved"), nullptr);
    EXPECT_EQ(manager->GetPendingReparentCount(), 0u);
    // Moved objects are refreshed in the same update.
    EXPECT_TRUE(first->IsEffectivelyVisible());
}

TEST_F(SceneManagerTest, RequestsMadeWhileTheQueueIsAppliedWaitForTheNextFrame) {
    cGameObject* target = new cGameObject("target", root);
    cGameObject* later = new cGameObject("later", nullptr);
    cDone chained;
    // This handler adds a request while the queue is being applied. It must wait for the next
    // Update, so a handler that keeps queueing cannot hold one frame for ever.
    cDone first([&](cGameObject*) { manager->QueueReparent(later, target, chained.Delegate()); });
    manager->QueueReparent(new cGameObject("early", nullptr), target, first.Delegate());
    manager->Update(0.0f);
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"early"}));
    EXPECT_TRUE(chained.objects.empty());
    EXPECT_EQ(manager->GetPendingReparentCount(), 1u);
    manager->Update(0.0f);
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"early", "later"}));
    EXPECT_EQ(chained.objects, (std::vector<cGameObject*>{later}));
}

TEST_F(SceneManagerTest, DeletingAQueuedObjectDropsItsRequests) {
    cDone done;
    cGameObject* target = new cGameObject("target", root);
    cGameObject* a = new cGameObject("a", nullptr);
    cGameObject* b = new cGameObject("b", root);
    cGameObject* c = new cGameObject("c", nullptr);
    manager->QueueReparent(a, target, done.Delegate());
    manager->QueueReparent(b, a, done.Delegate());
    manager->QueueReparent(c, target, done.Delegate());
    delete a; // as object and as new parent
    // Deleting a removes two of the three requests, the one that moves a and the one that moves b
    // under it. Only the request for c is left.
    EXPECT_EQ(manager->GetPendingReparentCount(), 1u);
    EXPECT_EQ(b->GetParent(), root); // its move is off; it stays where it was
    // A done handler that deletes a later request's object drops that one too.
    cGameObject* d = new cGameObject("d", nullptr);
    cDone deleting([&](cGameObject*) { delete d; });
    manager->QueueReparent(b, target, deleting.Delegate());
    manager->QueueReparent(d, target, done.Delegate());
    // The queue holds c, b and d in that order. Applying b runs the handler that deletes d, so d's
    // request must be gone before its turn comes. The done list shows c alone.
    manager->Update(0.0f);
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(done.objects, (std::vector<cGameObject*>{c}));
}

// A form the loading thread built waits detached for its parent; when that
// parent goes first, nobody else holds the form, so it goes with its parent
// (as a child of it would have) and its done handler never runs.
TEST_F(SceneManagerTest, AFormWhoseNewParentIsDeletedFirstGoesWithIt) {
    // Each case queues the form under a new parent and then loses that parent in its own way. The
    // checks after the call are the same for all of them.
    struct Case {
        const char* name;
        std::function<void(cSceneManager*, cGameObject* form, const cDelegatePtr& done)> loseParent;
    };
    const Case cases[] = {
        {"parent deleted",
         [](cSceneManager* m, cGameObject* form, const cDelegatePtr& done) {
             cGameObject* parent = new cGameObject("parent", m->GetRoot());
             m->QueueReparent(form, parent, done);
             delete parent;
         }},
        {"parent deleted with its own parent",
         [](cSceneManager* m, cGameObject* form, const cDelegatePtr& done) {
             cGameObject* holder = new cGameObject("holder", m->GetRoot());
             m->QueueReparent(form, new cGameObject("parent", holder), done);
             delete holder;
         }},
        {"parent a queued form the loader dropped",
         [](cSceneManager* m, cGameObject* form, const cDelegatePtr& done) {
             cGameObject* dialog = new cGameObject("dialog", nullptr);
             // The dialog is both the object of one request and the new parent of the next, so
             // deleting it has to clear both.
             m->QueueReparent(dialog, m->GetCamera(), cDelegatePtr());
             m->QueueReparent(form, dialog, done);
             delete dialog;
         }},
        {"parent deleted by an earlier done handler in the same update",
         [](cSceneManager* m, cGameObject* form, const cDelegatePtr& done) {
             cGameObject* parent = new cGameObject("parent", m->GetRoot());
             cDone killer([parent](cGameObject*) { delete parent; });
             // Queued ahead of the form with no object of its own, so that its handler deletes the
             // parent just before the form's request is reached.
             m->QueueReparent(nullptr, m->GetRoot(), killer.Delegate());
             m->QueueReparent(form, parent, done);
             // Update has to run inside the case, since the killer handler ends with this scope.
             m->Update(0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so SetUp does not zero the count between them.
        Deleted() = 0;
        cDone done;
        cGameObject* form = new cCountedObject("form", nullptr);
        new cCountedObject("part", form);
        c.loseParent(manager, form, done.Delegate());
        // The form and its part, already deleted before the Update below. That Update then shows
        // that no request is left to run the handler or delete anything again.
        EXPECT_EQ(Deleted(), 2);
        EXPECT_EQ(manager->GetPendingReparentCount(), 0u);
        manager->Update(0.0f);
        EXPECT_TRUE(done.objects.empty());
        EXPECT_EQ(Deleted(), 2);
    }
}

// A form that a later request will still deliver stays when the parent of
// its earlier request goes (one already in the tree stays with its parent,
// as DeletingAQueuedObjectDropsItsRequests shows).
TEST_F(SceneManagerTest, AFormQueuedAgainOutlivesItsFirstNewParent) {
    cDone done;
    cGameObject* parent = new cGameObject("parent", root);
    cGameObject* form = new cCountedObject("form", nullptr);
    manager->QueueReparent(form, parent, done.Delegate());
    manager->QueueReparent(form, root, done.Delegate());
    // Drops just the request that names this parent. The second one still holds the form, so
    // nothing is deleted and the handler runs once, not twice.
    delete parent;
    EXPECT_EQ(Deleted(), 0);
    EXPECT_EQ(manager->GetPendingReparentCount(), 1u);
    manager->Update(0.0f);
    EXPECT_EQ(form->GetParent(), root);
    EXPECT_EQ(done.objects, (std::vector<cGameObject*>{form}));
}

TEST_F(SceneManagerTest, ObjectsStillQueuedAreDeletedOnceWithTheManager) {
    // One request's object is another's new parent; another waits under a
    // queued object already; one is in the tree and queued to move.
    cGameObject* form = new cCountedObject("form", nullptr);
    cGameObject* part = new cCountedObject("part", nullptr);
    cGameObject* inside = new cCountedObject("inside", form);
    cGameObject* inTree = new cCountedObject("in_tree", root);
    new cCountedObject("plain", root);
    manager->QueueReparent(part, form, cDelegatePtr());
    manager->QueueReparent(form, manager->GetCamera(), cDelegatePtr());
    manager->QueueReparent(inside, root, cDelegatePtr());
    manager->QueueReparent(inTree, form, cDelegatePtr());
    SingletoneBase::DestroyAll();
    // The five are form, part, inside, in_tree and plain. Those that can be reached both through
    // the tree and through the queue must still be deleted a single time.
    EXPECT_EQ(Deleted(), 5);
}

// Update and locking.

#ifndef NDEBUG
// The scene's update and render belong to the main thread; a debug build
// stops at either made from another.
TEST_F(SceneManagerTest, UpdateAndRenderFromAnotherThreadStop) {
    // EXPECT_DEATH runs the statement in a child process, so the stop does not end the test
    // program, and it matches the text against what that process writes to stderr.
    EXPECT_DEATH(std::thread([this] { manager->Update(0.0f); }).join(), "Update called off the main thread");
    EXPECT_DEATH(std::thread([this] { manager->Render(); }).join(), "Render called off the main thread");
}
#endif

TEST_F(SceneManagerTest, UpdateRefreshesTheHierarchyAndDeletesMarkedObjects) {
    cGameObject* parent = new cGameObject("parent", root);
    cGameObject* child = new cGameObject("child", parent);
    Place(*parent, 5, 0, 0);
    parent->GetTransform().SetColour(1, 1, 1, 0.5f);
    child->MarkForDeletion();
    manager->Update(0.1f);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(parent->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(5, 0, 0));
    EXPECT_FLOAT_EQ(parent->GetTransform().GetAlpha(), 0.5f);

    cGameObject* detached = new cGameObject("detached", nullptr);
    Place(*detached, 1, 2, 3);
    // A detached object is not under root, so it is refreshed by passing it in directly. Nothing
    // else owns it, and the test deletes it itself.
    manager->UpdateObject(detached);
    EXPECT_EQ(detached->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(1, 2, 3));
    delete detached;
}

TEST_F(SceneManagerTest, HandlersMayTakeTheSceneLockAgain) {
    class cLocking : public cGameObject {
    public:
        using cGameObject::cGameObject;
        void Update(float dt) override {
            // If the lock could not be taken twice by one thread, an Update called with the scene
            // lock held would hang here.
            cSceneManager::Instance()->Lock();
            MarkForDeletion();
            cSceneManager::Instance()->Unlock();
            cGameObject::Update(dt);
        }
    };
    new cLocking("locking", root);
    manager->Update(0.0f);
    // The object marks itself while it is being updated, so a second Update is allowed before it
    // has to be gone.
    manager->Update(0.0f);
    EXPECT_EQ(root->FindChild("locking"), nullptr);
}
