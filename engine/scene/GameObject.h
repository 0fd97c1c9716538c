#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/ChildList.h"
#include "engine/core/Delegate.h"
#include "engine/math/BoundBox.h"
#include "engine/scene/GameAnimator.h"
#include "engine/scene/GameMotion.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/PropertyStore.h"
#include "engine/math/Ray.h"
#include "engine/scene/RenderQueue.h"
#include "engine/scene/Transform.h"

class cVisual;
class cGraphicsCamera;
struct cSceneNode;

// A node of the scene tree and the base of every scene object type: a name,
// a parent and the children it owns, named text properties, event handlers
// bound by name, a transform, an optional visual that draws it, and clip and
// motion control over its subtree.
//
// Code that runs inside the scene walks (input pass, update, render) never
// deletes an object: it marks it for deletion, and the parent's next Update
// deletes it, or moves it through the scene manager's re-parent queue. The
// walks stop iterating a child list that changed under them.
class cGameObject {
public:
    enum eFlag : uint32_t {
        kFlagAlwaysCollect = 1, // put into the render list even without a visual
        kFlagSkipRender = 2,    // the object and its subtree are neither drawn nor collected
        kFlagLightRec = 4,      // lit by the scene lights
        kFlagOpaque = 0x10,
        // A window (RaiseWindowLayer): drawn over the rest of its pass in a
        // layer of its own (cRenderQueue).
        kFlagWindowLayer = 0x100,
        // Set while the render queue collects a window's own layer, so the
        // window collects its subtree instead of standing in for it.
        kFlagLayerPass = 0x200,
        // Drawn opaque over the whole of its world box (a window's child:
        // the render queue leaves out what lies beneath it in the layers below).
        kFlagCover = 0x400,
    };
    // At or below this effective alpha an object and its subtree are not collected.
    static constexpr float kInvisibleAlpha = 0.0001f;
    // Above this effective alpha an opaque object sorts as opaque.
    static constexpr float kOpaqueAlpha = 0.9999f;
    // Fired by the object's update after its keyframe motion came to its
    // end (once per end; a looping motion has none).
    static constexpr const char* kMotionEndEvent = "on_motion_end";

    // Appended last to the parent's children when a parent is given.
    cGameObject(const std::string& name, cGameObject* parent);
    cGameObject(const cGameObject&) = delete;
    cGameObject& operator=(const cGameObject&) = delete;

    // Objects of every type come from the scene's object pool.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // The base handles sort, visible, opaque, light_rec and collision and
    // hands other ids to the visual; false leaves the text to the store.
    virtual bool SetProperty(int id, const std::string& text);
    virtual bool GetProperty(int id, std::string& out);
    // Called once the object and its subtree are built from a scene node.
    virtual void OnCreated();
    // Called for every visible and enabled object in the input pass.
    virtual void PreInput();
    // Fires "on_input"; true withholds input from the children this frame.
    virtual bool OnInput();
    virtual void OnEnableChanged();
    virtual void SetModel(const std::string& name);
    virtual void OnParentChanged();
    // The object type's registry key.
    virtual const char* GetTypeName() const;
    // Fires "on_delete", leaves the parent, the modal stack and the queued
    // re-parent requests, then deletes the children, last first.
    virtual ~cGameObject();
    // Draws this object alone (the render queue calls it per entry).
    virtual bool Render();
    virtual void CollectRenderList(cRenderList& list, cGraphicsCamera* camera);
    // The visual, the motion, then the visible children; deletes the
    // children marked for deletion.
    virtual void Update(float dt);
    // Draws the visible subtree at once, in child order, unsorted.
    virtual void RenderTree();
    virtual void LoadMaterials();
    virtual void ReloadResources();
    // Called in the input pass once the object's children are through (or
    // the walk ended among them), so an object that changed what its
    // subtree sees (a screen camera's pick ray) can put it back.
    virtual void PostInput();

    const std::string& GetName() const;

    // Hierarchy.
    cGameObject* GetParent() const;
    // True when the object is this one or lies below it.
    bool IsInSubtree(const cGameObject* object) const;
    const cChildList& GetChildren() const { return m_children; }
    // Moves the object under newParent (null detaches it). keepWorld keeps
    // it where it is in the world by recomputing its local matrix. A parent
    // inside the object's own subtree is refused.
    void SetParent(cGameObject* newParent, bool keepWorld);
    void MoveInParent(bool toFront);

    // Finders (exact, byte-wise names).
    cGameObject* FindChild(const std::string& name) const;
    // Depth first in child order; each child before its own subtree.
    cGameObject* FindDescendant(const std::string& name) const;
    // "a/b/c": one direct child per step, the first of that name only.
    cGameObject* FindByPath(const std::string& path) const;
    // FindChild of every name in [first, last), null results included.
    void FindChildren(std::vector<cGameObject*>& out, const char* const* first, const char* const* last) const;
    // prefix + first, prefix + first + 1, ... until a name is missing.
    void FindNumbered(std::vector<cGameObject*>& out, const std::string& prefix, int first) const;
    cGameObject* FindChildByProperty(const std::string& property, const std::string& value) const;

    // State flags.
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    bool IsEffectivelyVisible() const { return m_effectiveVisible; }
    bool IsEnabled() const { return m_enabled; }
    // Stores the flag and calls OnEnableChanged; the effective flag follows
    // at the next hierarchy refresh.
    void SetEnabled(bool enabled);
    bool IsEffectivelyEnabled() const { return m_effectiveEnabled; }
    uint32_t GetFlags() const { return m_flags; }
    bool HasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    void SetOpaque(bool opaque);
    // The collision model the text names; it also gives the local box.
    void SetCollisionModel(const std::string& name);

    // Refreshes world matrices, inherited colours and effective flags of the
    // subtree; a recomputation at an object forces its whole subtree. Unless
    // forced, subtrees where nothing changed since their last refresh are
    // not walked.
    void UpdateHierarchy(bool forceWorld, bool forceColour);

    int GetSortKey() const { return m_sortKey; }
    void SetSortKey(int key) { m_sortKey = key; }
    void SetSortKeyTree(int key);
    int GetDebugMode() const;
    void SetDebugMode(int mode);
    // Pushes the object on the scene's modal stack (or takes it off).
    void SetModal(bool on);

    // Window layers: a window draws over everything of its render pass that
    // is not a window, and over every window raised before it (see
    // cRenderQueue). Raising puts the object over every window there is;
    // Keep raises it only when it is not a window yet; Drop makes it a plain
    // object again, drawn among the others by sort key and depth.
    void RaiseWindowLayer();
    void KeepWindowLayer();
    void DropWindowLayer();
    bool IsWindowLayer() const { return HasFlag(kFlagWindowLayer); }
    // Later raises give larger stamps; 0 for an object that is no window.
    uint64_t GetWindowStamp() const;

    // Deletion by the parent's next Update. Takes the scene lock, so either
    // thread may call it.
    void MarkForDeletion();
    bool IsMarkedForDeletion() const { return m_pendingDelete; }

    // Events: one handler per name; an empty handler unbinds.
    void BindEvent(const std::string& event, const cDelegatePtr& handler);
    void FireEvent(const std::string& event);
    void FireEventById(int id);
    cDelegatePtr GetEventHandler(const std::string& event) const;

    // The scene's pick ray in this object's local space.
    cRay GetLocalPickRay();
    // The local pick ray hits the collision model, or a visible and enabled
    // child's hit test answers true.
    bool HitTestPickRay();
    // True when the box kept around the pickable subtree shows that the pick
    // ray passes it by; false when the ray may hit or no current box is kept
    // (HitTestPickRay then decides). A caller that tests many objects turns
    // most of them away with this alone.
    bool PickRayPassesBy() const;

    // Applies a scene node to this object (model, clip durations, matrix,
    // colour, motion, properties), creates its children from the node's
    // children, and calls OnCreated last, so a child's OnCreated runs before
    // its parent's.
    void BuildFromNode(const cSceneNode* node);
    // Where BuildChildrenFromNode's failure lines say they come from: the
    // source and the lines of "Parent: " and "Create object failed: ".
    struct sBuildReport {
        const char* source;
        int parentLine;
        int failedLine;
    };
    // Creates an object under this one for each child node of node, in order,
    // with the node's name, enabled and visible flags, and builds it from the
    // node. Nodes that must have a shader are left out; a child whose type
    // makes no object is reported and left out.
    void BuildChildrenFromNode(const cSceneNode* node, const sBuildReport& report);

    // The input walk of this object and its visible, enabled children.
    // blocked: an ancestor's input hook answered true or a modal window
    // that is not an ancestor is open.
    void ProcessInputTree(bool blocked);

    cPropertyStore& Properties();
    cTransform& GetTransform();
    const cTransform& GetTransform() const;
    cVisual* GetVisual() const { return m_visual; }
    cGameAnimator& Animator();
    const cGameAnimator& Animator() const;
    cGameMotion& Motion();
    const cGameMotion& Motion() const;

protected:
    // Called by the constructor of a type T whose PreInput, OnInput and
    // PostInput are all this class's own (this fails to compile otherwise).
    // An object whose type is exactly T does nothing in the input pass
    // unless an on_input handler is bound to it, so the pass may leave out
    // a subtree of such objects. A subclass of T is not covered until its
    // own constructor says the same of it.
    template <class T>
    void InheritsInputHooks();
    // Points the object at a visual the subclass owns and attaches it.
    void SetVisual(cVisual* visual);
    // The base collection; withVisual is the subclass's answer to whether
    // its visual has anything to draw.
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera, bool withVisual);

private:
    friend class cGameMotion;
    friend class cSceneManager;
    // The live scene manager's pick ray box; while there is no manager, a
    // box of all space, which no box is apart from, so the walk decides.
    // Every building asks for it in every frame's hover test, so it is one
    // load here rather than a call to the manager, and never null.
    static const cBoundBox s_noPickRayBox;
    static inline std::atomic<const cBoundBox*> s_pickRayBox{&s_noPickRayBox};
    // The segment's own box against the shape's: a pick ray runs nearly
    // straight into the screen, so this turns away almost every object the
    // ray does not pass over, at the price of six comparisons.
    static bool BoxesApart(const cBoundBox& ray, const cBoundBox& box) {
        return ray.max.x < box.min.x || ray.min.x > box.max.x || ray.max.y < box.min.y ||
               ray.min.y > box.max.y || ray.max.z < box.min.z || ray.min.z > box.max.z;
    }
    friend int32_t ObjectHandles::Get(cGameObject* object);
    friend int32_t ObjectHandles::Peek(const cGameObject* object);
    friend void ObjectHandles::Forget(cGameObject* object);
    struct Details;
    // True when the pick ray surely passes the shape by (its world-space box test).
    bool PickRayMissesShapeBox(const cCollisionShape& shape);
    // True when the pick ray surely passes the whole pickable subtree by:
    // the union of its shapes' world boxes, kept until the subtree changes
    // (never for an object without children).
    bool PickRayMissesTreeBox();
    // Grows box by the world boxes of the shapes HitTestPickRay would test;
    // false when one of them waits for the hierarchy refresh.
    bool GatherPickBoxes(cBoundBox& box);
    // The shape's world box, brought up to date; null when it has nothing to hit.
    const cBoundBox* ShapeWorldBox(const cCollisionShape& shape);
    bool HitTestPickRayTree();
    void UpdateHierarchy(bool forceWorld, bool forceColour, bool parentVisible, bool parentEnabled);
    // True when the input pass has nothing to do anywhere in the subtree
    // (the object included, and children shown or not): no object there has
    // input hooks of its own (InheritsInputHooks) or an on_input handler.
    // The answer is kept until ForgetInputIdle.
    bool IsInputIdle();
    // Called when the subtree may have become busier (a child added, an
    // on_input handler bound): this object and every ancestor work out
    // their answer again.
    void ForgetInputIdle();
    void RemoveChild(cGameObject* child);
    void UpdateMotion(float dt);

    // Only what the frame walks read of every object is kept here, so an
    // object without state of its own fills little more than a cache line
    // and a large tree streams through the caches; its visual, a member of
    // the object type, follows right after. Everything else lives in the
    // details, from a separate arena.
    cChildList m_children;
    cVisual* m_visual = nullptr;
    Details* m_details;
    uint32_t m_flags = 0;
    int m_sortKey = 0;
    cTransformDigest m_digest;
    // Written by either thread under the scene lock, so not a bit field
    // shared with the flags below.
    bool m_pendingDelete = false;
    bool m_visible : 1 = true;
    bool m_enabled : 1 = true;
    bool m_childListValid : 1 = true;
    bool m_effectiveVisible : 1 = true;
    bool m_effectiveEnabled : 1 = true;
    // Copies of "the details hold a motion player" and "the debug mode is
    // not 0", kept by their only writers (cGameMotion::SetPlayer and
    // SetDebugMode) so the walks need not read the details.
    bool m_hasMotionPlayer : 1 = false;
    bool m_debugModeSet : 1 = false;
    // A copy of "an on_input handler is bound", kept by BindEvent, so the
    // input pass need not read the details of the many objects without one.
    bool m_inputHandlerBound : 1 = false;
    // IsInputIdle's kept answer, and whether there is one.
    bool m_inputIdleKnown : 1 = false;
    bool m_inputIdle : 1 = false;
};

// The parts of an object that the frame walks do not read.
struct cGameObject::Details {
    explicit Details(cGameObject* owner)
        : transform(&owner->m_digest), motion(owner), properties(owner), animator(owner) {}

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // The union of the pickable subtree's world boxes (see the pick boxes
    // below), as of the transform's refresh generation it was made at (0:
    // never made). First, beside the transform's refresh generation: a
    // frame's hover tests read these of every building, and one cache line
    // then holds all they read.
    uint32_t pickTreeGeneration = 0;
    cBoundBox pickTreeBox;
    cTransform transform;
    cGameObject* parent = nullptr;
    cMotionPlayerBase* motionPlayer = nullptr; // owned; driven through motion
    int debugMode = 0;
    // The order of the raises of windows (GetWindowStamp).
    uint64_t windowStamp = 0;
    // The script handle (ObjectHandles); 0 until a script is given the object.
    int32_t scriptHandle = 0;
    // The type that last said it keeps the base input hooks (InheritsInputHooks).
    const std::type_info* inputHooksType = nullptr;
    // The collision shape's box in world space, as of the world matrix and
    // shape box it was made from: most objects a pick ray passes are far
    // from it, and one world-space box test turns them away before the ray
    // is carried into their space.
    cBoundBox pickLocalBox, pickWorldBox;
    uint32_t pickWorldGeneration = 0;
    bool pickBoxValid = false;
    cGameMotion motion;
    std::string name;
    std::map<int, cDelegatePtr> events;
    cPropertyStore properties;
    cGameAnimator animator;
};

// One box for a whole subtree (a building with its parts) turns a ray that
// passes it by away with one test instead of a walk. Inline, as a frame's
// hover tests run it for every building. The box kept is current exactly
// while the refresh generation is the one it was made at (see
// cTransform::GetRefreshGeneration), so the test reads one generation and
// the box. A box of nothing (no pickable part) is apart from every ray's box
// but that of all space. An object without children keeps no box: its own
// shape's box test does the same.
inline bool cGameObject::HitTestPickRay() {
    const Details& d = *m_details;
    if (d.pickTreeGeneration == d.transform.GetRefreshGeneration()) {
        if (BoxesApart(*s_pickRayBox.load(std::memory_order_relaxed), d.pickTreeBox))
            return false;
    } else if (PickRayMissesTreeBox()) {
        return false;
    }
    return HitTestPickRayTree();
}

inline bool cGameObject::PickRayPassesBy() const {
    const Details& d = *m_details;
    return d.pickTreeGeneration == d.transform.GetRefreshGeneration() &&
           BoxesApart(*s_pickRayBox.load(std::memory_order_relaxed), d.pickTreeBox);
}

template <class T>
void cGameObject::InheritsInputHooks() {
    static_assert(std::is_same_v<decltype(&T::PreInput), void (cGameObject::*)()> &&
                      std::is_same_v<decltype(&T::OnInput), bool (cGameObject::*)()> &&
                      std::is_same_v<decltype(&T::PostInput), void (cGameObject::*)()>,
                  "the type has an input hook of its own");
    m_details->inputHooksType = &typeid(T);
}

inline const std::string& cGameObject::GetName() const { return m_details->name; }
inline cGameObject* cGameObject::GetParent() const { return m_details->parent; }
inline int cGameObject::GetDebugMode() const { return m_details->debugMode; }
inline uint64_t cGameObject::GetWindowStamp() const { return IsWindowLayer() ? m_details->windowStamp : 0; }
inline cPropertyStore& cGameObject::Properties() { return m_details->properties; }
inline cTransform& cGameObject::GetTransform() { return m_details->transform; }
inline const cTransform& cGameObject::GetTransform() const { return m_details->transform; }
inline cGameAnimator& cGameObject::Animator() { return m_details->animator; }
inline const cGameAnimator& cGameObject::Animator() const { return m_details->animator; }
inline cGameMotion& cGameObject::Motion() { return m_details->motion; }
inline const cGameMotion& cGameObject::Motion() const { return m_details->motion; }
