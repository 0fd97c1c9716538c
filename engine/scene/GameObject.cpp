/*
 * Links, refreshes, walks and tears down the nodes of the scene tree. The constructor hangs an
 * object under its parent and forces one refresh; after that, changes of visibility, enabling or
 * parent mark the transform, and UpdateHierarchy carries matrices, colours and effective flags
 * down the tree. Render collection then takes alpha and depth from the digest. Pick tests try kept
 * world boxes before the exact ray test and fall back on a walk while a refresh is outstanding.
 * SetParent and MoveInParent clear m_childListValid, which ends an input or update loop running
 * over that list.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/DebugBoundsDrawer.h"
#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ModelPart.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Visual.h"

// An address that is a multiple of 2 has a zero lowest bit, which leaves that bit free to carry
// the flag.
static_assert(alignof(cGameObject) >= 2, "render entries keep a flag in the object address's lowest bit");
// A new field that the walks do not read for every object belongs in Details, or this limit is
// soon reached.
static_assert(sizeof(cGameObject) <= 64, "the fields the frame walks read fill one cache line");

void* cGameObject::operator new(size_t size) { return ObjectPool::Allocate(size); }

// The destructor is virtual, so size is that of the object's real type even when it is deleted
// through a cGameObject pointer, and it matches the size operator new was given.
void cGameObject::operator delete(void* block, size_t size) { ObjectPool::Free(block, size); }

void* cGameObject::Details::operator new(size_t size) { return ObjectPool::AllocateDetails(size); }

void cGameObject::Details::operator delete(void* block, size_t size) { ObjectPool::FreeDetails(block, size); }

cGameObject::cGameObject(const std::string& name, cGameObject* parent)
    : m_details(new Details(this)) {
    // Records cGameObject as the type that keeps the base hooks. A subclass constructor that makes
    // the same call later overwrites this; one that does not leaves its objects with a different
    // typeid, so IsInputIdle counts them as busy.
    InheritsInputHooks<cGameObject>();
    // Set before SetParent, whose error message prints the name.
    m_details->name = name;
    if (parent)
        SetParent(parent, false);
    // Forced, so the world matrix, colour and effective flags already follow the parent when the
    // constructor returns, without waiting for the next refresh of the tree.
    UpdateHierarchy(true, true);
}

// The order matters. "on_delete" fires first, while the parent, children and properties are still
// in place. By now the subclass part is gone, so virtual calls made from here or from a handler
// reach this class's versions.
cGameObject::~cGameObject() {
    FireEventById(cNameRegistry::kOnDelete);
    SetParent(nullptr, false);
    if (cSceneManager* manager = cSceneManager::Existing()) {
        manager->SetModal(this, false);
        manager->RemovePendingReparents(this);
    }
    m_details->motion.SetPlayer(nullptr);
    m_details->properties.Values().Clear();
    // With the handlers gone, an event fired on this object during the rest of the teardown finds
    // nothing to call.
    m_details->events.clear();
    m_inputHandlerBound = false;
    // Each child's destructor takes it out of this list; from the back that
    // costs nothing.
    while (!m_children.empty())
        delete m_children.back();
    // Last: "on_delete" handlers, here and in the children, may still hand
    // the object to a script.
    if (m_details->scriptHandle != 0)
        ObjectHandles::Forget(this);
    // The children's destructors call RemoveChild on this object, which reaches its transform
    // through the details, so these must outlive the loop above.
    delete m_details;
}

// Properties.

bool cGameObject::SetProperty(int id, const std::string& text) {
    // An id handled here does not reach the visual. For visibility just the exact texts "1" and
    // "true" show the object; other text hides it.
    switch (id) {
    case cNameRegistry::kSort:
        m_sortKey = TextToInt(text);
        return true;
    case cNameRegistry::kVisible:
        SetVisible(text == "1" || text == "true");
        return true;
    case cNameRegistry::kOpaque: {
        bool on = false;
        ParseBool(text, on);
        SetOpaque(on);
        return true;
    }
    case cNameRegistry::kLightRec: {
        bool on = false;
        ParseBool(text, on);
        SetFlag(kFlagLightRec, on);
        return true;
    }
    case cNameRegistry::kCollision:
        SetCollisionModel(text);
        return true;
    default:
        return m_visual ? m_visual->SetProperty(id, text) : false;
    }
}

bool cGameObject::GetProperty(int id, std::string& out) {
    // Mirrors SetProperty except for the collision model, which has no case here, so that id is
    // passed on to the visual. Visible reports the object's own flag, not the effective one that
    // includes its ancestors.
    switch (id) {
    case cNameRegistry::kSort:
        out = IntToText(m_sortKey);
        return true;
    case cNameRegistry::kVisible:
        out = BoolToString(m_visible);
        return true;
    case cNameRegistry::kOpaque:
        out = BoolToString(HasFlag(kFlagOpaque));
        return true;
    case cNameRegistry::kLightRec:
        out = BoolToString(HasFlag(kFlagLightRec));
        return true;
    default:
        return m_visual ? m_visual->GetProperty(id, out) : false;
    }
}

// The object's flag decides how CollectRenderList sorts it, while the material flag decides
// blending. Only the materials of the model present at the time of the call are changed.
void cGameObject::SetOpaque(bool opaque) {
    SetFlag(kFlagOpaque, opaque);
    // The materials of the visual's model draw without blending while solid.
    cModelInstance* model = m_visual ? m_visual->GetModel() : nullptr;
    if (!model)
        return;
    for (cModelPart& part : model->GetParts())
        if (cMaterial* material = part.GetMaterial().Get()) {
            uint32_t flags = material->GetFlags();
            material->SetFlags(opaque ? (flags | cMaterial::kOpaqueWhenSolid) : (flags & ~uint32_t(cMaterial::kOpaqueWhenSolid)));
        }
}

void cGameObject::SetCollisionModel(const std::string& name) {
    // The shape is handed to the transform even when null, which leaves the object without one.
    // The local box is replaced just when the new shape can report a box; otherwise the former box
    // stays.
    cCollisionShape* shape = cCollisionShape::Create(name);
    m_details->transform.SetCollisionShape(shape);
    cBoundBox box;
    if (shape && shape->GetBoundingBox(box))
        m_details->transform.SetLocalBox(box);
}

// Virtual hooks with no base behaviour.

void cGameObject::OnCreated() {}
void cGameObject::PreInput() {}

void cGameObject::PostInput() {}

bool cGameObject::OnInput() {
    // Tests the copied bit first, so an object without a handler skips the event lookup. The false
    // answer lets input go on to the children whether or not a handler ran.
    if (m_inputHandlerBound)
        FireEventById(cNameRegistry::kOnInput);
    return false;
}

void cGameObject::OnEnableChanged() {}

void cGameObject::SetModel(const std::string& name) {
    if (m_visual)
        m_visual->SetModel(name);
}

void cGameObject::OnParentChanged() {}

const char* cGameObject::GetTypeName() const { return "object"; }

void cGameObject::SetVisual(cVisual* visual) {
    // The pointer is stored before Attach, so the visual can already be reached through the object
    // while it attaches. Null just clears the pointer.
    m_visual = visual;
    if (visual)
        visual->Attach(this);
}

// Hierarchy.

bool cGameObject::IsInSubtree(const cGameObject* object) const {
    // Climbs from the given object towards the root, so the cost is its depth and not the size of
    // this subtree. Null gives false.
    for (const cGameObject* o = object; o; o = o->m_details->parent)
        if (o == this)
            return true;
    return false;
}

void cGameObject::RemoveChild(cGameObject* child) {
    m_children.erase(m_children.find_last(child));
    // Stops a walk that is iterating this list at the moment, since the positions after the erased
    // child have shifted.
    m_childListValid = false;
    // Not needed to stay right, but the subtree may have become idle.
    ForgetInputIdle();
    // The subtree's pick box may shrink, or go with the last child.
    m_details->transform.MarkForRefresh();
}

void cGameObject::SetParent(cGameObject* newParent, bool keepWorld) {
    // Setting the same parent again does nothing: the child keeps its place in the list and
    // OnParentChanged is not called.
    if (newParent == m_details->parent)
        return;
    if (newParent && IsInSubtree(newParent)) {
        // The tree would become a loop that no walk or destructor ends.
        LOG_ERR("SetParent: \"%s\" cannot go under \"%s\" inside its own subtree\n", m_details->name.c_str(),
                newParent->m_details->name.c_str());
        return;
    }
    // Read before the links change, because afterwards the world matrix would be worked out under
    // the new parent.
    cMatrix world;
    if (keepWorld)
        world = m_details->transform.GetWorldMatrix();
    // The old parent is left completely before the new one is entered, so the object is in no more
    // than one child list and its transform has no more than one parent.
    if (m_details->parent) {
        m_details->parent->RemoveChild(this);
        m_details->transform.SetParent(nullptr);
    }
    m_details->parent = newParent;
    if (newParent) {
        // The child list's find answers its size when nothing matches, so this appends the object
        // only if it is not listed yet.
        if (newParent->m_children.find(this) == newParent->m_children.size())
            newParent->m_children.push_back(this);
        newParent->m_childListValid = false;
        // The new parent and its ancestors may have kept the answer "idle", and the input pass
        // would then pass over a subtree that now holds a busy object.
        newParent->ForgetInputIdle();
        m_details->transform.SetParent(&newParent->m_details->transform);
    }
    if (keepWorld)
        m_details->transform.SetWorldMatrix(world);
    // The subtree inherits the new parent's colour as well as its placement.
    m_details->transform.SetWorldDirty();
    m_details->transform.SetColourDirty();
    OnParentChanged();
}

// The position in the list is the order in which the walks visit the children, and it decides
// which of several children with the same name FindChild returns. The parent link and the
// transform stay as they are.
void cGameObject::MoveInParent(bool toFront) {
    if (!m_details->parent)
        return;
    auto& list = m_details->parent->m_children;
    list.erase(list.find(this));
    if (toFront)
        list.push_front(this);
    else
        list.push_back(this);
    m_details->parent->m_childListValid = false;
}

// Finders.

cGameObject* cGameObject::FindChild(const std::string& name) const {
    for (cGameObject* child : m_children)
        if (child->m_details->name == name)
            return child;
    return nullptr;
}

cGameObject* cGameObject::FindDescendant(const std::string& name) const {
    for (cGameObject* child : m_children) {
        if (child->m_details->name == name)
            return child;
        if (cGameObject* found = child->FindDescendant(name))
            return found;
    }
    return nullptr;
}

cGameObject* cGameObject::FindByPath(const std::string& path) const {
    // For "a/b" the first round takes "a" (start 0, slash 1) and moves to that child; the second
    // starts at 2, finds no further slash and returns the child "b". There is no backtracking: if
    // the first "a" has no "b", the result is null even when a second "a" has one. A trailing
    // slash makes the last step look for an empty name.
    const cGameObject* at = this;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string head = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        cGameObject* next = at->FindChild(head);
        if (!next || slash == std::string::npos)
            return next;
        at = next;
        start = slash + 1;
    }
}

void cGameObject::FindChildren(std::vector<cGameObject*>& out, const char* const* first,
                               const char* const* last) const {
    // A null name yields a null result, so results keep the positions of the names. They are
    // appended to whatever out already holds.
    for (; first != last; ++first)
        out.push_back(*first ? FindChild(*first) : nullptr);
}

void cGameObject::FindNumbered(std::vector<cGameObject*>& out, const std::string& prefix, int first) const {
    // With prefix "slot" and first 1, children slot1, slot2 and slot4 give the first two: the
    // missing slot3 ends the search. Results are appended to out.
    for (int n = first;; ++n) {
        cGameObject* child = FindChild(prefix + IntToText(n));
        if (!child)
            return;
        out.push_back(child);
        // Ends the loop before ++n would overflow the int.
        if (n == INT32_MAX)
            return;
    }
}

cGameObject* cGameObject::FindChildByProperty(const std::string& property, const std::string& value) const {
    for (cGameObject* child : m_children)
        if (child->m_details->properties.GetString(property) == value)
            return child;
    return nullptr;
}

// State.

void cGameObject::SetVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    // The mark is what makes the next UpdateHierarchy come down here; without it the refresh could
    // turn back at an unchanged ancestor and leave the effective flag stale.
    m_details->transform.MarkForRefresh();
}

void cGameObject::SetEnabled(bool enabled) {
    if (m_enabled != enabled) {
        m_enabled = enabled;
        m_details->transform.MarkForRefresh();
    }
    // Called even when the flag did not change, so an override must cope with repeated calls of
    // the same value.
    OnEnableChanged();
}

void cGameObject::UpdateHierarchy(bool forceWorld, bool forceColour) {
    // A refresh may start in the middle of the tree, so the parent's last effective flags are the
    // starting point. An object without a parent starts from true.
    UpdateHierarchy(forceWorld, forceColour, !m_details->parent || m_details->parent->m_effectiveVisible,
                    !m_details->parent || m_details->parent->m_effectiveEnabled);
}

// The parent's effective flags come down as arguments, so the walk reads
// nothing of an unchanged object beyond its two hot cache lines.
void cGameObject::UpdateHierarchy(bool forceWorld, bool forceColour, bool parentVisible, bool parentEnabled) {
    const bool visible = m_visible && parentVisible;
    const bool enabled = m_enabled && parentEnabled;
    // The flags are compared besides the mark because an ancestor's change alters them without
    // marking this object. If the parent was just hidden, visible becomes false while
    // m_effectiveVisible is still true, and the walk goes on; an object that was already hidden
    // itself sees no difference and may be skipped.
    if (!forceWorld && !forceColour && !m_details->transform.NeedsRefresh() && visible == m_effectiveVisible &&
        enabled == m_effectiveEnabled)
        return;
    m_details->transform.UpdateWorld(forceWorld);
    m_details->transform.UpdateColour(forceColour);
    m_effectiveVisible = visible;
    m_effectiveEnabled = enabled;
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->UpdateHierarchy(forceWorld, forceColour, visible, enabled);
    m_details->transform.RefreshDone();
}

void cGameObject::SetDebugMode(int mode) {
    m_details->debugMode = mode;
    m_debugModeSet = mode != 0;
}

void cGameObject::SetSortKeyTree(int key) {
    m_sortKey = key;
    for (cGameObject* child : m_children)
        child->SetSortKeyTree(key);
}

void cGameObject::SetModal(bool on) {
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->SetModal(this, on);
}

void cGameObject::RaiseWindowLayer() {
    // Forms are shown on the main thread, but a stamp must never repeat.
    static std::atomic<uint64_t> s_lastStamp{0};
    // The increment comes first, so the first stamp is 1 and 0 stays free for objects that are no
    // window.
    m_details->windowStamp = ++s_lastStamp;
    SetFlag(kFlagWindowLayer, true);
}

void cGameObject::KeepWindowLayer() {
    // A window that is already up keeps its stamp, and with it its place among the other windows.
    if (!IsWindowLayer())
        RaiseWindowLayer();
}

void cGameObject::DropWindowLayer() { SetFlag(kFlagWindowLayer, false); }

void cGameObject::MarkForDeletion() {
    cSceneManager* manager = cSceneManager::Existing();
    if (!manager) {
        m_pendingDelete = true;
        return;
    }
    manager->Lock();
    m_pendingDelete = true;
    manager->Unlock();
}

// Events.

void cGameObject::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    const int id = cNameRegistry::Instance()->GetId(event);
    // Unbinding stores an empty handler instead of erasing the entry, which is why FireEventById
    // tests the handler as well as the entry.
    m_details->events[id] = handler;
    if (id == cNameRegistry::kOnInput) {
        m_inputHandlerBound = static_cast<bool>(handler);
        // A kept "idle" answer here or in an ancestor would make the input pass skip the handler
        // just bound.
        ForgetInputIdle();
    }
}

void cGameObject::FireEvent(const std::string& event) { FireEventById(cNameRegistry::Instance()->GetId(event)); }

void cGameObject::FireEventById(int id) {
    auto it = m_details->events.find(id);
    if (it == m_details->events.end() || !it->second)
        return;
    // A handler may rebind its own event; this share keeps it alive until it returns.
    cDelegatePtr handler = it->second;
    // The handler receives the address of this object as an integer.
    handler->Invoke(reinterpret_cast<intptr_t>(this));
}

cDelegatePtr cGameObject::GetEventHandler(const std::string& event) const {
    auto it = m_details->events.find(cNameRegistry::Instance()->GetId(event));
    return it == m_details->events.end() ? cDelegatePtr() : it->second;
}

// Picking.

const cBoundBox cGameObject::s_noPickRayBox = [] {
    cBoundBox all;
    all.min = cVector3(-INFINITY, -INFINITY, -INFINITY);
    all.max = cVector3(INFINITY, INFINITY, INFINITY);
    return all;
}();

cRay cGameObject::GetLocalPickRay() {
    cRay world;
    if (cSceneManager* manager = cSceneManager::Existing())
        world = manager->GetPickRay();
    // Both ends are carried over as points and subtracted, so the object's translation cancels out
    // and its scale stays in the direction. For an object at x = 5 with scale 2, a ray from 9 with
    // direction 4 becomes origin 2, end 4, direction 2. Direction is not normalised, so a fraction
    // along the local ray is the same fraction along the world ray.
    const cMatrix& inverse = m_details->transform.GetInverseWorld();
    cVector3 origin = inverse.TransformCoord(world.origin);
    cVector3 end = inverse.TransformCoord(world.origin + world.direction);
    return cRay(origin, end - origin);
}

// The shape's world box, brought up to date; null when the shape has nothing to hit.
const cBoundBox* cGameObject::ShapeWorldBox(const cCollisionShape& shape) {
    Details& d = *m_details;
    cBoundBox local;
    // A shape that refers to nothing, or to nothing with extent, has nothing to hit.
    if (!shape.GetBoundingBox(local) || local.IsEmpty())
        return nullptr;
    const uint32_t generation = d.transform.GetWorldGeneration();
    // The kept box depends on the world matrix and on the shape's local box, and the shape may be
    // replaced while the object stays still, so both are compared before it is reused.
    if (!d.pickBoxValid || d.pickWorldGeneration != generation || !(d.pickLocalBox.min == local.min) ||
        !(d.pickLocalBox.max == local.max)) {
        d.pickLocalBox = local;
        d.pickWorldGeneration = generation;
        d.pickWorldBox = local;
        d.pickWorldBox.Transform(d.transform.GetWorldMatrix());
        d.pickBoxValid = true;
    }
    return &d.pickWorldBox;
}

bool cGameObject::PickRayMissesShapeBox(const cCollisionShape& shape) {
    // While the world matrix waits for the hierarchy refresh, the local ray (from the fresh inverse) decides.
    if (m_details->transform.IsWorldDirty())
        return false;
    const cBoundBox* box = ShapeWorldBox(shape);
    // Without a box there is nothing to hit, which counts as a sure miss and spares the exact
    // test.
    if (!box)
        return true;
    return BoxesApart(*s_pickRayBox.load(std::memory_order_relaxed), *box);
}

bool cGameObject::GatherPickBoxes(cBoundBox& box) {
    // A stale matrix would give a box in the wrong place. The false answer travels up through all
    // callers, and PickRayMissesTreeBox then drops the half-grown box without keeping it.
    if (m_details->transform.IsWorldDirty())
        return false;
    if (cCollisionShape* shape = m_details->transform.GetCollisionShape())
        if (const cBoundBox* own = ShapeWorldBox(*shape))
            box.AddBox(*own);
    for (cGameObject* child : m_children)
        if (child->m_visible && child->m_enabled && !child->GatherPickBoxes(box))
            return false;
    return true;
}

bool cGameObject::PickRayMissesTreeBox() {
    Details& d = *m_details;
    // Something below changed since the last refresh: the walk decides.
    if (m_children.empty() || d.transform.NeedsRefresh())
        return false;
    const uint32_t generation = d.transform.GetRefreshGeneration();
    // The box is rebuilt at most once per refresh generation. Generation and box are stored
    // together and only after a complete gathering, because HitTestPickRay and PickRayPassesBy
    // trust the box as soon as the generations match.
    if (d.pickTreeGeneration != generation) {
        cBoundBox box;
        if (!GatherPickBoxes(box))
            return false;
        d.pickTreeBox = box;
        d.pickTreeGeneration = generation;
    }
    return BoxesApart(*s_pickRayBox.load(std::memory_order_relaxed), d.pickTreeBox);
}

// Ends at the first hit and tells only that something was hit, not what. The starting object's own
// visible and enabled flags are not looked at; those of the children are.
bool cGameObject::HitTestPickRayTree() {
    if (cCollisionShape* shape = m_details->transform.GetCollisionShape())
        if (!PickRayMissesShapeBox(*shape) && shape->IntersectsRay(GetLocalPickRay()))
            return true;
    for (cGameObject* child : m_children)
        if (child->m_visible && child->m_enabled && child->HitTestPickRayTree())
            return true;
    return false;
}

// Walks.

bool cGameObject::IsInputIdle() {
    if (m_inputIdleKnown)
        return m_inputIdle;
    // Checked at its first walk, once the object is built: while its
    // constructors run, typeid names the base being built.
    bool idle = !m_inputHandlerBound && m_details->inputHooksType && typeid(*this) == *m_details->inputHooksType;
    // Hidden and disabled children are asked too. SetVisible and SetEnabled do not call
    // ForgetInputIdle, so an answer that left such children out would be wrong once they are
    // shown. The loop stops at the first busy child.
    for (size_t i = 0; idle && i < m_children.size(); ++i)
        idle = m_children[i]->IsInputIdle();
    m_inputIdle = idle;
    m_inputIdleKnown = true;
    return idle;
}

void cGameObject::ForgetInputIdle() {
    // All the way up: an ancestor may have kept its answer while a
    // descendant found none yet (a busy object does not ask its children).
    for (cGameObject* o = this; o; o = o->m_details->parent)
        o->m_inputIdleKnown = false;
}

void cGameObject::ProcessInputTree(bool blocked) {
    PreInput();
    if (!blocked) {
        blocked = OnInput();
    } else {
        // While input is blocked, only the top modal object still gets OnInput, and its answer
        // replaces blocked for its children: false opens input again for the modal object's
        // subtree.
        cSceneManager* manager = cSceneManager::Existing();
        if (manager && manager->GetModalTop() == this)
            blocked = OnInput();
    }
    // Set after this object's own hooks, so changes they made to the list do not end the loop
    // below; only changes made while the children are walked do.
    m_childListValid = true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (cSceneManager::IsInputStopped())
            break;
        cGameObject* child = m_children[i];
        // An idle subtree would only have its child lists marked current,
        // and no walk reads that mark before setting it itself.
        if (child->m_visible && child->m_enabled && !child->IsInputIdle())
            child->ProcessInputTree(blocked);
        if (!m_childListValid)
            break;
    }
    // Reached after both breaks as well, so each PreInput of this walk is paired with a PostInput.
    PostInput();
}

void cGameObject::UpdateMotion(float dt) {
    // Not checked for null: Update calls this only while m_hasMotionPlayer says there is a player.
    cMotionPlayerBase* player = m_details->motionPlayer;
    if (player->IsPlaying())
        player->Advance(dt);
    // The player is not touched after the handler: it may set another motion.
    if (player->ConsumeEnd())
        FireEvent(kMotionEndEvent);
}

void cGameObject::Update(float dt) {
    if (m_visual)
        m_visual->Update(dt);
    if (m_hasMotionPlayer)
        UpdateMotion(dt);
    // Stored only when it changes: an unconditional store would dirty the
    // object's line, and a large tree would be written back to memory in
    // full every frame.
    if (!m_childListValid)
        m_childListValid = true;
    for (size_t i = 0; i < m_children.size();) {
        cGameObject* child = m_children[i];
        // Tested before visibility, so a hidden child that is marked gets deleted as well.
        if (child->m_pendingDelete) {
            // Taken out here rather than by its destructor, so removing it
            // does not end this walk.
            m_children.erase(i);
            // With the parent already null, SetParent(nullptr) in the child's destructor returns
            // at once and does not look for the child in this list again. The index is not
            // advanced afterwards, as the next child has moved into this position.
            child->m_details->parent = nullptr;
            child->m_details->transform.SetParent(nullptr);
            delete child;
            continue;
        }
        if (child->m_visible) {
            child->Update(dt);
            // The child's update changed this list, so index i may now stand for another child.
            // The remaining children are left for the next Update.
            if (!m_childListValid)
                return;
        }
        ++i;
    }
}

bool cGameObject::Render() {
    if (HasFlag(kFlagSkipRender))
        return true;
    bool result = m_visual ? m_visual->Draw() : false;
    // Any debug mode but 0 gets the object collected, but only mode 2 draws the bounds, and its
    // result then replaces that of the visual.
    if (m_debugModeSet && m_details->debugMode == 2)
        result = cDebugBoundsDrawer::Instance()->Draw(m_details->transform.GetLocalBox(),
                                                      m_details->transform.GetWorldMatrix(), this);
    return result;
}

void cGameObject::RenderTree() {
    if (!m_visible)
        return;
    if (m_visual)
        m_visual->Draw();
    for (cGameObject* child : m_children)
        if (child->m_visible)
            child->RenderTree();
}

// The virtual entry point. A subclass can override it and call the protected overload with its own
// answer for withVisual.
void cGameObject::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    CollectRenderList(list, camera, true);
}

void cGameObject::CollectRenderList(cRenderList& list, cGraphicsCamera* camera, bool withVisual) {
    if (HasFlag(kFlagSkipRender))
        return;
    float alpha = m_digest.alpha;
    // The children are dropped along with the object, without a look at their own alpha. A debug
    // mode keeps even an invisible object in the list.
    if (alpha <= kInvisibleAlpha && !m_debugModeSet)
        return;
    // True for a window outside its own layer pass: flags 0x100 match, while 0x300 do not, so the
    // window then collects its subtree like a plain object.
    if ((m_flags & (kFlagWindowLayer | kFlagLayerPass)) == kFlagWindowLayer) {
        // The window's whole subtree is drawn later, in a layer of its own.
        list.emplace_back(this, camera, 0, cRenderQueue::kWindowSort, 0.0f);
        return;
    }
    if ((withVisual && m_visual) || HasFlag(kFlagAlwaysCollect) || m_debugModeSet) {
        // An object flagged opaque but faded to alpha 0.95 is under kOpaqueAlpha and enters
        // without the opaque mark, so fading changes its sorting while the flag stays.
        list.emplace_back(this, camera, HasFlag(kFlagOpaque) && alpha > kOpaqueAlpha ? cRenderEntry::kOpaque : 0,
                          m_sortKey, m_digest.depth);
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        // Goes through the virtual overload, so a child type with its own collection takes part;
        // withVisual concerns this object alone.
        cGameObject* child = m_children[i];
        if (child->m_visible)
            child->CollectRenderList(list, camera);
    }
}

void cGameObject::LoadMaterials() {
    if (m_visual)
        m_visual->LoadMaterials();
    // Hidden children are included, unlike in the update and render walks.
    for (cGameObject* child : m_children)
        child->LoadMaterials();
}

void cGameObject::ReloadResources() {
    if (m_visual)
        m_visual->ReloadResources();
}
