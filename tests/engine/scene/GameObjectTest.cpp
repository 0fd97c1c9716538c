/*
 * Checks cGameObject as a node in a tree: finding children, parsing properties, passing flags
 * down, firing events, deleting, updating, drawing, driving clips and motions, and picking. A
 * typical test builds a small tree from heap objects handed to a parent, which deletes them with
 * itself, changes something, runs a pass such as Update, ProcessInputTree or UpdateHierarchy, and
 * compares counters or name lists with fixed expectations. The helper classes report from inside
 * those passes through a counter, a log or a callable, so a test can also change the tree in the
 * middle of a walk. Singletons and shape and motion factories are shared by the whole process, so
 * the fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "engine/scene/Visual.h"

using namespace scene_test;

namespace {

// Runs a callable when an event fires; counts the calls.
class cHandler {
public:
    // Without a callable the handler is a plain counter; OnEvent tests m_fn first because calling
    // an empty std::function throws.
    explicit cHandler(std::function<void(cGameObject*)> fn = {}) : m_fn(std::move(fn)) {}
    void OnEvent(cGameObject* sender) {
        ++calls;
        last = sender;
        if (m_fn)
            m_fn(sender);
    }
    // The delegate is built from the bare this pointer, so the handler has to stay alive for as
    // long as an event it is bound to can still fire. That includes on_delete, which fires while
    // the object is being destroyed.
    cDelegatePtr Delegate() { return MakeDelegate(this, &cHandler::OnEvent); }

    int calls = 0;
    cGameObject* last = nullptr;

private:
    std::function<void(cGameObject*)> m_fn;
};

// An object whose Update runs a callable (a handler inside the walk).
class cHookObject : public cGameObject {
public:
    cHookObject(const std::string& name, cGameObject* parent, std::vector<std::string>* log)
        : cGameObject(name, parent), m_log(log) {}
    void Update(float dt) override {
        // Logged before the callable runs, so an object that changes the tree from its own hook
        // still appears in the list, and the list shows the order in which the walk entered the
        // objects.
        m_log->push_back(GetName());
        if (onUpdate)
            onUpdate();
        // The base Update does the walk over the children, so leaving it out would cut off
        // everything below a hook object.
        cGameObject::Update(dt);
    }
    std::function<void()> onUpdate;

private:
    std::vector<std::string>* m_log;
};

// Input hooks of its own: each PreInput counts.
class cInputHookObject : public cGameObject {
public:
    cInputHookObject(const std::string& name, cGameObject* parent, int* hits)
        : cGameObject(name, parent), m_hits(hits) {}
    // The counter belongs to the test and is shared by several objects, so it adds up the hits of
    // a whole pass.
    void PreInput() override { ++*m_hits; }

private:
    int* m_hits;
};

// Keeps the base input hooks and says so.
class cPlainPart : public cGameObject {
public:
    cPlainPart(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
        // The type argument ties the statement to this one class. cLoudPart runs this same
        // constructor but overrides OnInput, and the input pass still has to call it, as the
        // "subclass with a hook" case below checks.
        InheritsInputHooks<cPlainPart>();
    }
};

// A hook of its own below a type that has none, without saying anything.
class cLoudPart : public cPlainPart {
public:
    cLoudPart(const std::string& name, cGameObject* parent, int* hits) : cPlainPart(name, parent), m_hits(hits) {}
    bool OnInput() override {
        ++*m_hits;
        // Returns the base result, which is false, so counting here does not change how input
        // travels on to the children.
        return cPlainPart::OnInput();
    }

private:
    int* m_hits;
};

// Gives each test a clean set of singletons. They are destroyed before a test as well as after it,
// so state created by something that ran earlier without this fixture does not leak in either. The
// factories are reset in TearDown because a lambda installed by one test would otherwise go on
// making players or shapes for the next.
class GameObjectTest : public testing::Test {
protected:
    void SetUp() override { SingletoneBase::DestroyAll(); }
    void TearDown() override {
        cMotionPlayerBase::SetFactory(nullptr);
        cCollisionShape::SetFactory(nullptr);
        SingletoneBase::DestroyAll();
    }
};

// Turns a list of objects into names for comparison. A null entry becomes "null", so a finder that
// leaves a gap for a missing name can be checked by position.
template <class List>
std::vector<std::string> Names(const List& objects) {
    std::vector<std::string> names;
    for (cGameObject* o : objects)
        names.push_back(o ? o->GetName() : "null");
    return names;
}

} // namespace

// Finders.

TEST_F(GameObjectTest, FindersLookWhereTheyShould) {
    // The tree holds two children with the same name: the first "a" has x and mid, with deep below
    // mid, and the second "a" has b. Next to them stand item1, item2 and item4, with no item3.
    cGameObject root("root", nullptr);
    cGameObject* a1 = new cGameObject("a", &root);
    cGameObject* a2 = new cGameObject("a", &root);
    new cGameObject("x", a1);
    cGameObject* b2 = new cGameObject("b", a2);
    cGameObject* deep = new cGameObject("deep", new cGameObject("mid", a1));
    cGameObject* item1 = new cGameObject("item1", &root);
    cGameObject* item2 = new cGameObject("item2", &root);
    new cGameObject("item4", &root);

    // Among equal names the first child wins, the comparison respects case, and grandchildren are
    // not considered.
    EXPECT_EQ(root.FindChild("a"), a1);
    EXPECT_EQ(root.FindChild("A"), nullptr);
    EXPECT_EQ(root.FindChild("deep"), nullptr);
    // a/b looks only below the first "a", which has no "b".
    EXPECT_EQ(root.FindByPath("a/b"), nullptr);
    EXPECT_EQ(a2->FindByPath("b"), b2);
    EXPECT_EQ(root.FindByPath("a/mid/deep"), deep);
    // The trailing slash is not dropped: it asks for one more step below mid, and no child matches
    // the empty rest.
    EXPECT_EQ(root.FindByPath("a/mid/"), nullptr);
    EXPECT_EQ(root.FindByPath("item2"), item2);
    // Depth first: a1's subtree is searched before a2 is looked at.
    EXPECT_EQ(root.FindDescendant("deep"), deep);
    EXPECT_EQ(root.FindDescendant("b"), b2);
    EXPECT_EQ(root.FindDescendant("a"), a1);

    std::vector<cGameObject*> numbered;
    // Counts up from the given number and stops at the first gap: item1 and item2 are found, item3
    // is missing, so item4 is not reached. Starting at 0 fails on item0 at once and gives an empty
    // list.
    root.FindNumbered(numbered, "item", 1);
    EXPECT_EQ(numbered, (std::vector<cGameObject*>{item1, item2}));
    numbered.clear();
    root.FindNumbered(numbered, "item", 0);
    EXPECT_TRUE(numbered.empty());

    const char* names[] = {"item4", "missing", "a"};
    std::vector<cGameObject*> found;
    // The names come as a begin and end pointer. The result has one entry per name in the same
    // order, with null for "missing", so callers can go by index.
    root.FindChildren(found, names, names + 3);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"item4", "null", "a"}));
}

TEST_F(GameObjectTest, FindChildByPropertyComparesThePropertyText) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", &root);
    a->Properties().SetByName("role", "thumb");
    b->Properties().SetByName("role", "track");
    EXPECT_EQ(root.FindChildByProperty("role", "track"), b);
    EXPECT_EQ(root.FindChildByProperty("role", "Track"), nullptr);
    // Base properties answer through the object: every child is visible.
    EXPECT_EQ(root.FindChildByProperty("visible", "true"), a);
}

// Base properties.

TEST_F(GameObjectTest, BasePropertiesAreParsedByTheObject) {
    // Numbers are read from the front of the text: "12abc" gives 12 and "x1" gives 0. For the
    // flags just "true" in lower case and "1" count as true. An object starts out visible, so the
    // "TRUE" case shows that unknown text clears the flag and does not leave it as it was.
    struct Case {
        const char* name;
        const char* text;
        const char* readBack;
    } cases[] = {
        {"sort", "12abc", "12"},   {"sort", "-7", "-7"},        {"sort", "x1", "0"},
        {"visible", "true", "true"}, {"visible", "TRUE", "false"}, {"visible", "1", "true"},
        {"opaque", "1", "true"},   {"opaque", "yes", "false"},  {"light_rec", "true", "true"},
        {"light_rec", "0", "false"},
    };
    for (const Case& c : cases) {
        cGameObject o("o", nullptr);
        o.Properties().SetByName(c.name, c.text);
        EXPECT_EQ(o.Properties().GetString(c.name), c.readBack) << c.name << "=" << c.text;
        // Handled by the object itself: nothing is stored as text.
        EXPECT_EQ(o.Properties().Values().Find(cNameRegistry::Instance()->GetId(c.name)), nullptr) << c.name;
    }
    cGameObject o("o", nullptr);
    o.Properties().SetByName("opaque", "true");
    o.Properties().SetByName("light_rec", "true");
    // Compares the whole flag word, so a property that set a further bit by mistake would fail
    // here. Visibility is on by default and does not show up in this word.
    EXPECT_EQ(o.GetFlags(), static_cast<uint32_t>(cGameObject::kFlagOpaque | cGameObject::kFlagLightRec));
}

TEST_F(GameObjectTest, AnObjectWithoutVisualHandlesOnlyTheBaseProperties) {
    cGameObject o("o", nullptr);
    std::string out = "unchanged";
    // Relies on the base property ids being consecutive from kSort to kCollision; an id inserted
    // between them has to be handled by the object too.
    for (int id = cNameRegistry::kSort; id <= cNameRegistry::kCollision; ++id)
        EXPECT_TRUE(o.SetProperty(id, "1")) << id;
    EXPECT_FALSE(o.SetProperty(cNameRegistry::kShader, "x"));
    EXPECT_FALSE(o.SetProperty(cNameRegistry::Instance()->GetId("text"), "x"));
    // The collision property can be set but not read back. A failed read returns false and must
    // leave the output string as it was, which the next check confirms.
    EXPECT_FALSE(o.GetProperty(cNameRegistry::kCollision, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(o.Render());
    EXPECT_EQ(o.Animator().GetDuration(), 0.0f);
    EXPECT_EQ(o.Animator().GetClipName(), "");
}

TEST_F(GameObjectTest, OtherPropertiesGoToTheVisual) {
    // A visual that knows a single property. Returning false for other ids matters: that is how
    // "other" comes to be kept as text by the object and can still be read as "8".
    class cPropertyVisual : public cLogVisual {
    public:
        bool SetProperty(int id, const std::string& value) override {
            if (id != cNameRegistry::Instance()->GetId("frame"))
                return false;
            frame = value;
            return true;
        }
        bool GetProperty(int id, std::string& out) override {
            if (id != cNameRegistry::Instance()->GetId("frame"))
                return false;
            out = frame;
            return true;
        }
        std::string frame;
    };
    class cObject : public cGameObject {
    public:
        cObject() : cGameObject("o", nullptr) { SetVisual(&visual); }
        // The visual is a member of this class and is destroyed before the cGameObject base is.
        // Taking it off here keeps the base destructor from working with a pointer to a dead
        // member.
        ~cObject() override { SetVisual(nullptr); }
        cPropertyVisual visual;
    } o;
    o.Properties().SetByName("frame", "7");
    o.Properties().SetByName("other", "8");
    EXPECT_EQ(o.visual.frame, "7");
    EXPECT_EQ(o.Properties().GetString("frame"), "7");
    EXPECT_EQ(o.Properties().GetString("other"), "8");
    EXPECT_EQ(o.visual.GetOwner(), &o);
}

// Flags through the hierarchy.

TEST_F(GameObjectTest, EffectiveFlagsFollowEveryAncestor) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", a);
    a->SetVisible(false);
    a->SetEnabled(false);
    EXPECT_TRUE(b->IsEffectivelyVisible()); // not before the refresh
    // The effective flags are results kept from the last refresh, not computed on request. The
    // refresh combines the flags of a with those of b and leaves b's own flag alone, so b still
    // says it is visible itself.
    root.UpdateHierarchy(false, false);
    EXPECT_FALSE(b->IsEffectivelyVisible());
    EXPECT_FALSE(b->IsEffectivelyEnabled());
    EXPECT_TRUE(b->IsVisible());
    a->SetVisible(true);
    // Visibility and enabling are tracked apart: a is shown again but still disabled, and b takes
    // over exactly that mix.
    root.UpdateHierarchy(false, false);
    EXPECT_TRUE(b->IsEffectivelyVisible());
    EXPECT_FALSE(b->IsEffectivelyEnabled());
}

TEST_F(GameObjectTest, SortKeyTreeReachesEveryDescendant) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", a);
    // The object itself is included but its parent is not, so root keeps 0 while a and b get 5.
    a->SetSortKeyTree(5);
    EXPECT_EQ(root.GetSortKey(), 0);
    EXPECT_EQ(a->GetSortKey(), 5);
    EXPECT_EQ(b->GetSortKey(), 5);
}

// Hierarchy changes.

TEST_F(GameObjectTest, MoveInParentReordersAndSetParentMoves) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", &root);
    cGameObject* c = new cGameObject("c", &root);
    // True moves the child to the front of the list and false to the end; the others keep their
    // order. The order matters because updating and drawing follow it.
    c->MoveInParent(true);
    EXPECT_EQ(Names(root.GetChildren()), (std::vector<std::string>{"c", "a", "b"}));
    c->MoveInParent(false);
    EXPECT_EQ(Names(root.GetChildren()), (std::vector<std::string>{"a", "b", "c"}));
    a->SetParent(b, false);
    EXPECT_EQ(Names(root.GetChildren()), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(a->GetParent(), b);
    // The transform has a parent link of its own, which must change together with the object's;
    // otherwise the object would keep moving with its former parent.
    EXPECT_EQ(a->GetTransform().GetParent(), &b->GetTransform());
    a->SetParent(nullptr, false);
    EXPECT_EQ(a->GetTransform().GetParent(), nullptr);
    EXPECT_TRUE(b->GetChildren().empty());
    // Without a parent nobody deletes a, so the test has to.
    delete a;
}

TEST_F(GameObjectTest, AParentInsideTheOwnSubtreeIsRefused) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", a);
    // Accepting b, or a itself, as the parent would close a loop that is cut off from root, and a
    // walk over the children would not end. The call changes nothing: both old parent links stay.
    a->SetParent(b, false);
    a->SetParent(a, false);
    EXPECT_EQ(a->GetParent(), &root);
    EXPECT_EQ(b->GetParent(), a);
}

// Events.

TEST_F(GameObjectTest, EventsAreBoundAndFiredByName) {
    cGameObject o("o", nullptr);
    cHandler first;
    cHandler second;
    o.FireEvent("on_click"); // nothing bound: nothing happens
    o.BindEvent("on_click", first.Delegate());
    o.FireEvent("on_click");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.last, &o);

    cDelegatePtr held = second.Delegate();
    // An event holds one handler, so this binding replaces the first one. The two references
    // counted next are the local variable and the object's binding.
    o.BindEvent("on_click", held);
    EXPECT_EQ(held.UseCount(), 2);
    o.FireEvent("on_click");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    o.BindEvent("on_click", cDelegatePtr());
    EXPECT_EQ(held.UseCount(), 1); // the replaced handler was released
    o.FireEvent("on_click");
    EXPECT_EQ(second.calls, 1);
}

TEST_F(GameObjectTest, AHandlerMayUnbindItselfWhileItRuns) {
    cGameObject o("o", nullptr);
    // The delegate passed to BindEvent below is a temporary, so the object holds the last
    // reference to it. The handler drops that reference in the middle of its own call, and
    // FireEvent has to get through that without using a released delegate.
    cHandler* handler = new cHandler([](cGameObject* sender) { sender->BindEvent("on_click", cDelegatePtr()); });
    o.BindEvent("on_click", handler->Delegate());
    o.FireEvent("on_click");
    EXPECT_EQ(handler->calls, 1);
    o.FireEvent("on_click");
    EXPECT_EQ(handler->calls, 1);
    delete handler;
}

TEST_F(GameObjectTest, OnInputFiresItsEventAndLetsChildrenThrough) {
    cGameObject o("o", nullptr);
    cHandler handler;
    o.BindEvent("on_input", handler.Delegate());
    // False means the input was not consumed. Running a handler does not change that result.
    EXPECT_FALSE(o.OnInput());
    EXPECT_EQ(handler.calls, 1);
}

// OnInput goes by what was bound to "on_input" last, whatever else is bound
// or unbound around it.
TEST_F(GameObjectTest, OnInputFiresTheOnInputHandlerBoundLast) {
    struct sBind {
        const char* event;
        int handler; // 0 or 1; -1 unbinds
    };
    struct sCase {
        const char* name;
        std::vector<sBind> binds;
        int firstCalls, secondCalls;
    };
    // The first cases cover binding, replacing and unbinding on_input itself. Those with on_click
    // guard against mixing up events: unbinding on_click must not drop the on_input handler, and
    // binding on_click must not make OnInput fire again after on_input was unbound.
    const sCase cases[] = {
        {"nothing bound", {}, 0, 0},
        {"bound", {{"on_input", 0}}, 1, 0},
        {"replaced", {{"on_input", 0}, {"on_input", 1}}, 0, 1},
        {"unbound", {{"on_input", 0}, {"on_input", -1}}, 0, 0},
        {"unbound, then bound again", {{"on_input", 0}, {"on_input", -1}, {"on_input", 1}}, 0, 1},
        {"only another event bound", {{"on_click", 0}}, 0, 0},
        {"another event unbound afterwards", {{"on_input", 0}, {"on_click", -1}}, 1, 0},
        {"another event bound after unbinding", {{"on_input", 0}, {"on_input", -1}, {"on_click", 1}}, 0, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        cHandler handlers[2];
        // Each case needs an object of its own, since a handler left from the case before would
        // still be bound.
        cGameObject o("o", nullptr);
        for (const sBind& b : c.binds)
            o.BindEvent(b.event, b.handler < 0 ? cDelegatePtr() : handlers[b.handler].Delegate());
        EXPECT_FALSE(o.OnInput());
        EXPECT_EQ(handlers[0].calls, c.firstCalls);
        EXPECT_EQ(handlers[1].calls, c.secondCalls);
    }
}

TEST_F(GameObjectTest, AnOnInputHandlerMayUnbindOrMoveItselfWhileItRuns) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", &root);
    root.ProcessInputTree(false); // nothing bound yet: the pass finds nothing to do
    cHandler moved;
    cHandler* mover = new cHandler([&](cGameObject* sender) {
        sender->BindEvent("on_input", cDelegatePtr());
        b->BindEvent("on_input", moved.Delegate());
    });
    // The pass above found nothing to do in this tree, so the binding has to bring a back into the
    // walk.
    a->BindEvent("on_input", mover->Delegate());
    // a's handler binds b's before the walk reaches b, so b's runs in the same pass.
    root.ProcessInputTree(false);
    EXPECT_EQ(mover->calls, 1);
    EXPECT_EQ(moved.calls, 1);
    // The mover unbound itself and stays at one call, while b's handler stays bound and runs a
    // second time. That is also why the mover can be deleted at the end while a still exists.
    root.ProcessInputTree(false);
    EXPECT_EQ(mover->calls, 1);
    EXPECT_EQ(moved.calls, 2);
    delete mover;
}

// The input pass leaves out subtrees where it has nothing to do; whatever
// gives such a subtree something to do reaches the next pass.
TEST_F(GameObjectTest, TheInputPassReachesWhatChangedInASubtreeItHadNothingToDoIn) {
    // root - a - b (plain part) - c
    //                           \ hidden (hooks of its own, not shown)
    // elsewhere - moved - hooked (hooks of its own)
    struct sTree {
        int hits = 0;
        // Counts into the same number as the input hooks, so every case can be checked in one way.
        // It captures this, so an sTree must not be copied or moved.
        cHandler handler{[this](cGameObject*) { ++hits; }};
        cGameObject root{"root", nullptr};
        cGameObject elsewhere{"elsewhere", nullptr};
        cGameObject* a = new cGameObject("a", &root);
        cGameObject* b = new cPlainPart("b", a);
        cGameObject* c = new cGameObject("c", b);
        cGameObject* hidden = new cInputHookObject("hidden", b, &hits);
        cGameObject* moved = new cGameObject("moved", &elsewhere);
        cGameObject* hooked = new cInputHookObject("hooked", moved, &hits);
    };
    struct sCase {
        const char* name;
        std::function<void(sTree&)> change;
    };
    const sCase cases[] = {
        {"an on_input handler bound", [](sTree& t) { t.c->BindEvent("on_input", t.handler.Delegate()); }},
        {"a child with hooks of its own made", [](sTree& t) { new cInputHookObject("d", t.c, &t.hits); }},
        {"a child of a subclass with a hook made", [](sTree& t) { new cLoudPart("d", t.c, &t.hits); }},
        {"a subtree with hooks moved in", [](sTree& t) { t.moved->SetParent(t.c, false); }},
        {"a child with hooks of its own shown", [](sTree& t) { t.hidden->SetVisible(true); }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        sTree tree;
        // Hidden before the first pass, so its hook stays silent and the pass finds nothing to do
        // below root. The hooks below elsewhere do not count either, because that tree is not
        // processed.
        tree.hidden->SetVisible(false);
        tree.root.ProcessInputTree(false);
        EXPECT_EQ(tree.hits, 0);
        c.change(tree);
        tree.root.ProcessInputTree(false);
        // Exactly one: the change must be noticed through c, b and a, and nothing else in the tree
        // may answer. In the case with the moved subtree, for example, the one hit comes from
        // hooked, two levels below c.
        EXPECT_EQ(tree.hits, 1);
    }
}

// Lifetime.

TEST_F(GameObjectTest, DestroyingAnObjectFiresOnDeleteAndDeletesItsChildren) {
    std::vector<std::string> order;
    std::vector<cHandler*> handlers;
    cGameObject root("root", nullptr);
    cGameObject* parent = new cGameObject("parent", &root);
    for (const char* name : {"c1", "c2", "c3"}) {
        cGameObject* child = new cGameObject(name, parent);
        handlers.push_back(new cHandler([&order](cGameObject* o) { order.push_back(o->GetName()); }));
        child->BindEvent("on_delete", handlers.back()->Delegate());
    }
    handlers.push_back(new cHandler([&order](cGameObject* o) { order.push_back(o->GetName()); }));
    parent->BindEvent("on_delete", handlers.back()->Delegate());
    delete parent;
    // The object's own event fires first, while its children still exist, and then the children go
    // from last to first. The handlers read the name, so it must still be valid when on_delete
    // fires.
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "c3", "c2", "c1"}));
    // A destroyed object has to leave its parent's list; otherwise root would delete it a second
    // time.
    EXPECT_TRUE(root.GetChildren().empty());
    for (cHandler* h : handlers)
        delete h;
}

TEST_F(GameObjectTest, MarkedChildrenAreDeletedByTheParentsNextUpdate) {
    std::vector<std::string> updated;
    // Declared before root, and so destroyed after it: c is still alive at the end of the test,
    // and its on_delete calls this handler when root deletes it.
    cHandler deleted;
    cGameObject root("root", nullptr);
    cHookObject* a = new cHookObject("a", &root, &updated);
    cHookObject* b = new cHookObject("b", &root, &updated);
    cHookObject* c = new cHookObject("c", &root, &updated);
    cHookObject* hidden = new cHookObject("hidden", &root, &updated);
    hidden->SetVisible(false);
    for (cGameObject* o : {static_cast<cGameObject*>(a), static_cast<cGameObject*>(b),
                           static_cast<cGameObject*>(c), static_cast<cGameObject*>(hidden)})
        o->BindEvent("on_delete", deleted.Delegate());

    // Inside the walk a marks itself and its later sibling b: a stays in
    // place until the next update, b is deleted when the walk reaches it
    // (and is not updated), and the walk goes on to c.
    a->onUpdate = [&] {
        a->MarkForDeletion();
        b->MarkForDeletion();
    };
    root.Update(0.1f);
    EXPECT_EQ(updated, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(deleted.calls, 1);
    EXPECT_EQ(Names(root.GetChildren()), (std::vector<std::string>{"a", "c", "hidden"}));
    EXPECT_TRUE(a->IsMarkedForDeletion());

    // The next update deletes a before updating anything, and deletes a
    // hidden child that is marked without updating it.
    hidden->MarkForDeletion();
    updated.clear();
    root.Update(0.1f);
    EXPECT_EQ(updated, (std::vector<std::string>{"c"}));
    // One call from b in the first update, then a and the hidden child in this one.
    EXPECT_EQ(deleted.calls, 3);
    EXPECT_EQ(Names(root.GetChildren()), (std::vector<std::string>{"c"}));
}

TEST_F(GameObjectTest, AWalkEndsWhenTheChildListChangesUnderIt) {
    struct Case {
        const char* what;
        std::function<void(cGameObject& root, cGameObject* b)> change;
    } cases[] = {
        {"add", [](cGameObject& root, cGameObject*) { new cGameObject("added", &root); }},
        {"reorder", [](cGameObject&, cGameObject* b) { b->MoveInParent(true); }},
        {"remove", [](cGameObject&, cGameObject* b) { b->SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> updated;
        cGameObject root("root", nullptr);
        cHookObject* a = new cHookObject("a", &root, &updated);
        cHookObject* b = new cHookObject("b", &root, &updated);
        new cHookObject("c", &root, &updated);
        // The change happens while root's walk is at a. The position in the list can no longer be
        // relied on, so the walk stops there, and b and c are not updated in this frame in any of
        // the three cases.
        a->onUpdate = [&] { c.change(root, b); };
        root.Update(0.0f);
        EXPECT_EQ(updated, (std::vector<std::string>{"a"})) << c.what;
        // In the "remove" case b was detached, so root will not delete it.
        if (!b->GetParent())
            delete b;
        // The next frame walks the whole list again.
        a->onUpdate = nullptr;
        updated.clear();
        root.Update(0.0f);
        EXPECT_FALSE(updated.empty()) << c.what;
    }
}

TEST_F(GameObjectTest, UpdateRunsTheVisualTheMotionAndOnlyVisibleChildren) {
    DrawLog log;
    cGameObject root("root", nullptr);
    cVisualObject* shown = new cVisualObject("shown", &root, &log);
    cVisualObject* hidden = new cVisualObject("hidden", &root, &log);
    // Visible itself, but below a hidden parent. The walk does not enter a hidden child, so this
    // one is not updated either.
    cVisualObject* under = new cVisualObject("under", hidden, &log);
    hidden->SetVisible(false);
    auto* player = new cFakeMotionPlayer();
    player->lengths["walk"] = 2.0f;
    shown->Motion().SetPlayer(player);
    shown->Motion().Play("walk");
    root.Update(0.25f);
    EXPECT_EQ(shown->visual.updates, 1);
    EXPECT_FLOAT_EQ(shown->visual.updated, 0.25f);
    EXPECT_EQ(hidden->visual.updates, 0);
    EXPECT_EQ(under->visual.updates, 0);
    EXPECT_FLOAT_EQ(player->time, 0.25f);
    // Stopping keeps the time: a player that still ran would stand at 0.5 after the second update.
    player->Stop();
    root.Update(0.25f);
    EXPECT_FLOAT_EQ(player->time, 0.25f);
}

TEST_F(GameObjectTest, RenderTreeDrawsTheVisibleSubtreeInChildOrder) {
    DrawLog log;
    cVisualObject root("root", nullptr, &log);
    cVisualObject* a = new cVisualObject("a", &root, &log);
    new cVisualObject("a1", a, &log);
    cVisualObject* b = new cVisualObject("b", &root, &log);
    new cVisualObject("b1", b, &log);
    new cGameObject("plain", &root);
    new cVisualObject("c", &root, &log);
    b->SetVisible(false);
    root.RenderTree();
    // A parent is drawn before its children, and siblings in list order. b1 is missing because b
    // is hidden, and the plain object has no visual that could write to the log.
    EXPECT_EQ(log, (DrawLog{"root", "a", "a1", "c"}));

    log.clear();
    a->SetFlag(cGameObject::kFlagSkipRender, true);
    // A skipped object still returns true although nothing is drawn, unlike an object without a
    // visual, whose Render returns false.
    EXPECT_TRUE(a->Render());
    EXPECT_TRUE(log.empty());
}

// Clip control over the subtree.

TEST_F(GameObjectTest, AnimatorDrivesTheVisualsOfTheSubtree) {
    cVisualObject root("root", nullptr);
    cVisualObject* a = new cVisualObject("a", &root);
    cGameObject* plain = new cGameObject("plain", &root);
    cVisualObject* deep = new cVisualObject("deep", plain);
    cVisualObject* hidden = new cVisualObject("hidden", &root);
    hidden->SetVisible(false);
    for (cVisualObject* o : {&root, a, deep, hidden})
        o->visual.duration = 1.0f;
    deep->visual.duration = 3.0f;
    hidden->visual.duration = 5.0f;

    root.Animator().PlayClip("appear");
    for (cVisualObject* o : {&root, a, deep, hidden})
        EXPECT_TRUE(o->visual.IsPlayingClip("appear")) << o->GetName();
    // Largest over every playing visual, hidden ones included.
    EXPECT_FLOAT_EQ(root.Animator().GetDuration(), 5.0f);
    // The plain object has no visual of its own, so the 3 comes from deep below it.
    EXPECT_FLOAT_EQ(plain->Animator().GetDuration(), 3.0f);

    // IsPlaying asks the own visual and then only visible descendants.
    root.Animator().Pause();
    EXPECT_FALSE(root.Animator().IsPlaying());
    // Set on the visual directly, past the animator, so that only this one is playing. Asked from
    // root it is left out because it is hidden; asked directly, its own visual counts.
    hidden->visual.playing = true;
    EXPECT_FALSE(root.Animator().IsPlaying());
    EXPECT_TRUE(hidden->Animator().IsPlaying());
    deep->visual.playing = true;
    EXPECT_TRUE(root.Animator().IsPlayingClip("appear"));
    EXPECT_FALSE(root.Animator().IsPlayingClip("other"));

    // By-name commands reach only visuals whose current clip has that name.
    a->visual.clip = "other";
    root.Animator().ResumeClip("appear");
    EXPECT_TRUE(root.visual.playing);
    EXPECT_FALSE(a->visual.playing);
    // Each visual scales the value by its own duration: 0.5 becomes 1.5 of 3 in deep and 2.5 of 5
    // in hidden. The visual of a now has another clip and stays at 0.
    root.Animator().SetClipTimeNormalizedFor("appear", 0.5f);
    EXPECT_FLOAT_EQ(deep->visual.time, 1.5f);
    EXPECT_FLOAT_EQ(a->visual.time, 0.0f);
    // Progress: the largest time of the clip over its largest duration.
    EXPECT_FLOAT_EQ(root.Animator().GetClipProgress("appear"), 2.5f / 5.0f);
    // With no visual showing the clip there is no duration to divide by, and the answer is 0.
    EXPECT_FLOAT_EQ(root.Animator().GetClipProgress("missing"), 0.0f);
    EXPECT_EQ(root.Animator().GetClipName(), "appear");

    root.Animator().SetClipDuration("appear", 2.0f);
    EXPECT_EQ(deep->visual.durations.size(), 1u);
}

// Motions over the subtree.

TEST_F(GameObjectTest, MotionFacadeDrivesThePlayersOfTheSubtree) {
    // Stands in for loading: the name decides the length of "idle", 4 for long.track and 1 for the
    // others, so later values show which player they came from.
    cMotionPlayerBase::SetFactory([](cTransform&, const std::string& name) -> cMotionPlayerBase* {
        auto* player = new cFakeMotionPlayer();
        player->lengths["idle"] = name == "long.track" ? 4.0f : 1.0f;
        return player;
    });
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* hidden = new cGameObject("hidden", &root);
    hidden->SetVisible(false);
    root.Motion().SetMotion("short.track");
    a->Motion().SetMotion("long.track");
    hidden->Motion().SetMotion("short.track");
    // An ASSERT, because the test goes on to use this pointer and must stop here if it is null.
    ASSERT_NE(a->Motion().GetPlayer(), nullptr);

    root.Motion().Play("idle");
    EXPECT_EQ(a->Motion().GetCurrentAnimationName(), "idle");
    EXPECT_FLOAT_EQ(root.Motion().GetLength(), 4.0f);
    EXPECT_FLOAT_EQ(root.Motion().GetMotionLength("idle"), 4.0f);
    // Seeks each player within its own length: a goes to 2 of 4. The facade then reports the
    // largest time and the largest length, so the progress is 2 / 4.
    root.Motion().SeekMotionNormalized("idle", 0.5f);
    EXPECT_FLOAT_EQ(root.Motion().GetMotionTime("idle"), 2.0f);
    EXPECT_FLOAT_EQ(root.Motion().GetMotionProgress("idle"), 0.5f);

    root.Motion().Stop();
    EXPECT_FALSE(root.Motion().IsPlaying());
    hidden->Motion().Resume();
    EXPECT_FALSE(root.Motion().IsPlaying()); // hidden players do not count
    a->Motion().ResumeMotion("idle");
    EXPECT_TRUE(root.Motion().IsPlayingMotion("idle"));
    EXPECT_FALSE(root.Motion().IsPlayingMotion("run"));

    root.Motion().SetMotionLength("idle", 8.0f);
    EXPECT_FLOAT_EQ(root.Motion().GetMotionLength("idle"), 8.0f);

    Place(*a, 3, 4, 5);
    // The argument decides whether the descendants are included. With false the player of a
    // captures nothing; with true it takes over the place a has at that moment.
    root.Motion().CaptureBasePose(false);
    EXPECT_EQ(static_cast<cFakeMotionPlayer*>(a->Motion().GetPlayer())->captures, 0);
    root.Motion().CaptureBasePose(true);
    EXPECT_EQ(static_cast<cFakeMotionPlayer*>(a->Motion().GetPlayer())->base.GetTranslation(), cVector3(3, 4, 5));

    cGameObject none("none", nullptr);
    EXPECT_EQ(none.Motion().GetCurrentAnimationName(), "");
    EXPECT_FLOAT_EQ(none.Motion().GetMotionProgress("idle"), 0.0f);
}

// Picking.

TEST_F(GameObjectTest, PickRayIsTakenIntoLocalSpaceAndHitsCollisionModels) {
    cSceneManager* manager = cSceneManager::Instance();
    // Must be installed before the collision property is set, since that is when the name is
    // turned into a shape.
    cCollisionShape::SetFactory([](const std::string& name) -> cCollisionShape* {
        if (name != "quad.hit")
            return nullptr;
        return new cBoxShape(cBoundBox(cVector3(-1, -1, -1), cVector3(1, 1, 1)));
    });
    cGameObject* parent = new cGameObject("parent", manager->GetRoot());
    cGameObject* button = new cGameObject("button", parent);
    Place(*parent, 100, 0, 0);
    Place(*button, 0, 50, 0);
    button->Properties().SetByName("collision", "quad.hit");
    EXPECT_EQ(button->GetTransform().GetLocalBox().max, cVector3(1, 1, 1));
    manager->UpdateObject(manager->GetRoot());

    // The ray is a segment whose direction carries its length: z runs from -10 to 10, through the
    // box. The button stands at 100 + 0 and 0 + 50 in the world, so the start becomes 0.5, 0.5 in
    // its own space, and the length of 20 stays.
    manager->SetPickRay(cRay(cVector3(100.5f, 50.5f, -10), cVector3(0, 0, 20)));
    cRay local = button->GetLocalPickRay();
    EXPECT_NEAR(local.origin.x, 0.5f, 1e-4f);
    EXPECT_NEAR(local.origin.y, 0.5f, 1e-4f);
    EXPECT_NEAR(local.direction.z, 20.0f, 1e-4f);
    EXPECT_TRUE(button->HitTestPickRay());
    EXPECT_TRUE(parent->HitTestPickRay()); // through its visible, enabled child
    button->SetEnabled(false);
    EXPECT_FALSE(parent->HitTestPickRay());
    button->SetEnabled(true);

    manager->SetPickRay(cRay(cVector3(0, 0, -10), cVector3(0, 0, 20)));
    EXPECT_FALSE(button->HitTestPickRay());

    // A name the factory refuses leaves no model.
    button->Properties().SetByName("collision", "other");
    EXPECT_EQ(button->GetTransform().GetCollisionShape(), nullptr);
}

// The world-space box that turns far rays away must follow every move of
// the object and every change of its shape's box.
TEST_F(GameObjectTest, PickRayFollowsMovesAndShapeBoxChanges) {
    // Reads its box through a pointer each time it is asked. The test can so change the box
    // without any call to the shape or the transform, and picking has to notice by itself.
    class cGrowingShape : public cBoxShape {
    public:
        explicit cGrowingShape(cBoundBox* box) : cBoxShape(cBoundBox()), m_box(box) {}
        bool IntersectsRay(const cRay& ray) const override { return m_box->IntersectsSegment(ray); }
        bool GetBoundingBox(cBoundBox& out) const override {
            out = *m_box;
            return true;
        }

    private:
        cBoundBox* m_box;
    };
    cSceneManager* manager = cSceneManager::Instance();
    cBoundBox box(cVector3(-1, -1, -1), cVector3(1, 1, 1));
    cGameObject* parent = new cGameObject("parent", manager->GetRoot());
    cGameObject* button = new cGameObject("button", parent);
    button->GetTransform().SetCollisionShape(new cGrowingShape(&box));
    Place(*parent, 100, 0, 0);
    Place(*button, 0, 50, 0);
    manager->UpdateObject(manager->GetRoot());
    const auto hitAt = [&](float x, float y) {
        // The segment runs along z at the given point, so a hit depends on x and y alone.
        manager->SetPickRay(cRay(cVector3(x, y, -10), cVector3(0, 0, 20)));
        return button->HitTestPickRay();
    };
    EXPECT_TRUE(hitAt(100.5f, 50.5f));
    EXPECT_FALSE(hitAt(100.5f, 0.5f));

    // Moved by its parent, refreshed: the old spot misses, the new one hits.
    Place(*parent, 200, 0, 0);
    manager->UpdateObject(manager->GetRoot());
    EXPECT_FALSE(hitAt(100.5f, 50.5f));
    EXPECT_TRUE(hitAt(200.5f, 50.5f));
    // Moved and not refreshed yet: picking already follows the new place.
    Place(*button, 0, 0, 0);
    EXPECT_TRUE(hitAt(200.5f, 0.5f));
    EXPECT_FALSE(hitAt(200.5f, 50.5f));
    manager->UpdateObject(manager->GetRoot());
    EXPECT_TRUE(hitAt(200.5f, 0.5f));

    // The shape's box grows in place (a model swapped in its handle).
    EXPECT_FALSE(hitAt(205.0f, 0.5f));
    // The button stands at x 200, so its box now ends at 210 and not 201, and the ray at 205 hits
    // without a refresh.
    box = cBoundBox(cVector3(-1, -1, -1), cVector3(10, 1, 1));
    EXPECT_TRUE(hitAt(205.0f, 0.5f));

    // With a part it keeps a box around its subtree; once the last part is
    // gone, its own shape decides again, growth in place included.
    cGameObject* part = new cGameObject("part", button);
    manager->UpdateObject(manager->GetRoot());
    EXPECT_FALSE(hitAt(300.0f, 0.5f));
    // Still uses the ray at 300 set by the call just before. It lies outside the kept box, so it
    // is turned away without asking the shape.
    EXPECT_TRUE(button->PickRayPassesBy());
    EXPECT_TRUE(hitAt(205.0f, 0.5f));
    delete part;
    // Moves the end of the box to 220. A box left over from the time with the part would end at
    // 210 and wrongly turn the ray at 215 away.
    box = cBoundBox(cVector3(-1, -1, -1), cVector3(20, 1, 1));
    EXPECT_TRUE(hitAt(215.0f, 0.5f));
}

// A parent keeps one box around its pickable subtree and turns rays that
// miss it away without the walk; the box must follow every change below.
TEST_F(GameObjectTest, ASubtreesPickBoxFollowsEveryChangeBelowIt) {
    // The walk as HitTestPickRay defines it, without any box kept.
    const std::function<bool(cGameObject*)> walkHits = [&](cGameObject* o) {
        if (cCollisionShape* shape = o->GetTransform().GetCollisionShape())
            if (shape->IntersectsRay(o->GetLocalPickRay()))
                return true;
        for (cGameObject* child : o->GetChildren())
            if (child->IsVisible() && child->IsEnabled() && walkHits(child))
                return true;
        return false;
    };
    const auto unitBox = [] { return new cBoxShape(cBoundBox(cVector3(-1, -1, -1), cVector3(1, 1, 1))); };
    struct Parts {
        cGameObject* site;
        cGameObject* building;
        std::map<std::string, cGameObject*> part;
    };
    // At the start a hits at 0 and b at 10. When a moves to 20 the hits are 10 and 20; when the
    // site moves by 20 both parts move along, to 20 and 30; a part at 40 below b ends up at 10 +
    // 40 = 50.
    struct ChangeCase {
        const char* what;
        std::function<void(Parts&)> change;
        std::vector<int> hitsAfter; // probe x (at y 0) that hit once refreshed
    } cases[] = {
        {"a part moves", [](Parts& p) { Place(*p.part["a"], 20, 0, 0); }, {10, 20}},
        {"a part is added",
         [&](Parts& p) {
             auto* e = new cGameObject("e", p.building);
             Place(*e, 50, 0, 0);
             e->GetTransform().SetCollisionShape(unitBox());
         },
         {0, 10, 50}},
        {"a hidden part is shown", [](Parts& p) { p.part["hidden"]->SetVisible(true); }, {0, 10, 30}},
        {"a disabled part is enabled", [](Parts& p) { p.part["disabled"]->SetEnabled(true); }, {0, 10, 40}},
        {"a part gets a shape", [&](Parts& p) { p.part["bare"]->GetTransform().SetCollisionShape(unitBox()); },
         {0, 10, 60}},
        {"a part of a part is added",
         [&](Parts& p) {
             auto* g = new cGameObject("g", p.part["b"]);
             Place(*g, 40, 0, 0);
             g->GetTransform().SetCollisionShape(unitBox());
         },
         {0, 10, 50}},
        {"the building's parent moves", [](Parts& p) { Place(*p.site, 20, 0, 0); }, {20, 30}},
        {"a part comes from elsewhere", [](Parts& p) { p.part["outside"]->SetParent(p.building, true); },
         {0, 10, 70}},
        {"a part is hidden", [](Parts& p) { p.part["a"]->SetVisible(false); }, {10}},
        {"a part is deleted", [](Parts& p) { delete p.part["b"]; }, {0}},
    };
    // The unit boxes reach 1 to each side and stand at multiples of 10, so a probe tells exactly
    // which place is occupied.
    const int probes[] = {0, 10, 20, 30, 40, 50, 60, 70};
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SingletoneBase::DestroyAll();
        cSceneManager* manager = cSceneManager::Instance();
        Parts p;
        p.site = new cGameObject("site", manager->GetRoot());
        p.building = new cGameObject("building", p.site);
        // Four of these have a shape, but hidden and disabled must not count until a case changes
        // that, and bare has no shape yet. The part named outside is made separately because it
        // starts below the scene's root.
        const struct {
            const char* name;
            float x;
            bool shape;
        } layout[] = {{"a", 0, true},         {"b", 10, true},    {"hidden", 30, true},
                      {"disabled", 40, true}, {"bare", 60, false}};
        for (const auto& l : layout) {
            cGameObject* o = p.part[l.name] = new cGameObject(l.name, p.building);
            Place(*o, l.x, 0, 0);
            if (l.shape)
                o->GetTransform().SetCollisionShape(unitBox());
        }
        p.part["hidden"]->SetVisible(false);
        p.part["disabled"]->SetEnabled(false);
        cGameObject* outside = p.part["outside"] = new cGameObject("outside", manager->GetRoot());
        Place(*outside, 70, 0, 0);
        outside->GetTransform().SetCollisionShape(unitBox());
        manager->UpdateObject(manager->GetRoot());
        // Compares two answers for the same ray: walk gets that of the full walk, and the return
        // value is that of the object with its kept box. The box may let a ray through that hits
        // nothing, so the check inside goes one way.
        const auto hitsAt = [&](int x, bool& walk) {
            manager->SetPickRay(cRay(cVector3(static_cast<float>(x), 0.5f, -10), cVector3(0, 0, 20)));
            walk = walkHits(p.building);
            // The kept box alone never turns away a ray that hits.
            EXPECT_FALSE(walk && p.building->PickRayPassesBy()) << "at " << x;
            return p.building->HitTestPickRay();
        };
        // Every probe once, so the box is kept before the change.
        for (int x : probes) {
            bool walk = false;
            EXPECT_EQ(hitsAt(x, walk), walk) << "before, at " << x;
        }
        c.change(p);
        // Picking has to be right between a change and the next refresh too, so the kept box must
        // already count as out of date here.
        for (int x : probes) {
            bool walk = false;
            EXPECT_EQ(hitsAt(x, walk), walk) << "changed, not refreshed, at " << x;
        }
        // The frame's refresh: only what was marked is walked.
        manager->GetRoot()->UpdateHierarchy(false, false);
        std::vector<int> hits;
        for (int x : probes) {
            bool walk = false;
            if (hitsAt(x, walk))
                hits.push_back(x);
            EXPECT_EQ(std::count(hits.begin(), hits.end(), x) == 1, walk) << "refreshed, at " << x;
        }
        // The fixed list is needed as well: comparing with the walk alone would not notice a
        // change that had no effect on either answer.
        EXPECT_EQ(hits, c.hitsAfter);
    }
}

// The visual base.

TEST_F(GameObjectTest, VisualsWithoutGeometryShareTheIdentityAndTheEmptyBox) {
    // Overrides just what is needed to create an object; everything checked below comes from the
    // base classes.
    class cBare : public cNoClipVisual {
    public:
        bool Draw() override { return false; }
        void Update(float) override {}
        void SetModel(const std::string&) override {}
    } one, two;
    // Compares addresses, not values: visuals without geometry refer to one shared matrix and one
    // shared box, so writing through either would change it for the others.
    EXPECT_EQ(&one.GetTransform(), &two.GetTransform());
    EXPECT_EQ(one.GetTransform(), cMatrix());
    EXPECT_EQ(&one.GetBoundingBox(), &two.GetBoundingBox());
    EXPECT_TRUE(one.GetBoundingBox().IsEmpty());
    EXPECT_EQ(one.GetClipName(), "");
    EXPECT_FALSE(one.IsPlaying());
    // The empty name does not match, although GetClipName returns an empty string: having no clip
    // is not the same as having one without a name.
    EXPECT_FALSE(one.IsCurrentClip(""));
    EXPECT_EQ(one.GetClipDuration(), 0.0f);
    EXPECT_TRUE(one.IsPlayingForward());
    EXPECT_EQ(one.GetModel(), nullptr);
    std::string out = "kept";
    EXPECT_FALSE(one.GetProperty(0, out));
    EXPECT_EQ(out, "kept");
}
