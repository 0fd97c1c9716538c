#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <list>

#include "engine/core/Delegate.h"
#include "engine/render/DirectXLight.h"
#include "engine/scene/GameObject.h"
#include "engine/core/Lock.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Ray.h"
#include "engine/scene/RenderQueue.h"
#include "engine/scene/SceneData.h"
#include "engine/core/Singleton.h"

// Owns the scene: the root of the object tree, the render queue that draws
// it, the registry of object types, the scene lock, the modal stack, the
// queue of deferred re-parent requests through which the loading thread
// hands finished subtrees to the main thread, and the frame's pick ray.
//
// Threads: the main thread alone runs the input pass, the update and the
// render (debug builds stop when Update or Render is called from another
// thread) and alone changes the tree under the root. The loading thread
// builds subtrees outside the tree, binds their events and hands them over
// with QueueReparent; from then on they are the queue's, and the main
// thread moves them in at its next Update. The loading thread may delete
// what it built as long as it is not in the tree.
//
// The scene lock (re-entrant) is held by the input pass, the update (so
// every handler called from them runs under it), the queue operations and
// the marking for deletion. It comes first in the lock order: scene lock,
// then the resource manager's lock, then the sound locks, then the log's.
class cSceneManager : public Singletone<cSceneManager> {
public:
    using ObjectFactory = cGameObject* (*)(const std::string& name, cGameObject* parent);
    static constexpr int kBuiltInTypeCount = 32;

    // The manager while it is alive; null before it is made and from the
    // start of its destruction on.
    static cSceneManager* Existing();

    // Object types. A key registered twice keeps both factories; the key
    // then means the later one.
    void RegisterObjectType(const std::string& key, ObjectFactory factory);
    // -1 for a key never registered.
    int GetTypeIndex(const std::string& key) const;
    int GetTypeCount() const { return static_cast<int>(m_factories.size()); }
    // The key registered at an index ("" outside the table).
    const std::string& GetTypeKey(int index) const;
    // The factory's object, appended last to parent's children; null for an
    // index outside the table or a type whose factory is not there yet.
    cGameObject* CreateObject(int typeIndex, const std::string& name, cGameObject* parent);
    cGameObject* CreateObject(const std::string& type, const std::string& name, cGameObject* parent) {
        return CreateObject(GetTypeIndex(type), name, parent);
    }

    // The frame.
    void ProcessInput();
    void ProcessInputTree(cGameObject* object, bool blocked) {
        if (object)
            object->ProcessInputTree(blocked);
    }
    void Update(float dt);
    void Render();
    // One render-queue pass over a subtree into the caller's entry list.
    void RenderSubtree(cGameObject* object, cRenderList& entries, cGraphicsCamera* camera);
    // Refreshes an object's matrices, colours and effective flags at once.
    void UpdateObject(cGameObject* object);

    // Modal stack: while it is not empty only its top and the top's subtree
    // receive input. Setting an object on again moves it to the top; a
    // window layer set on is raised over the other windows as well.
    void SetModal(cGameObject* object, bool on);
    cGameObject* GetModalTop() const { return m_modal.empty() ? nullptr : m_modal.back(); }
    const std::vector<cGameObject*>& GetModalStack() const { return m_modal; }

    // Re-parent queue. Requests are applied in order at the start of the
    // next Update: the object (when not null) moves under newParent, then
    // done is invoked with the object. Requests made while the queue is
    // applied wait for the frame after.
    //
    // A detached object in the queue belongs to the queue until its request
    // is applied: objects still queued when the manager goes are deleted
    // with it, and one whose new parent is deleted first goes with that
    // parent, as its child would have, unless another request still waits
    // to deliver it; its done is not invoked. An object that already has a
    // parent stays with that parent.
    void QueueReparent(cGameObject* object, cGameObject* newParent, const cDelegatePtr& done);
    // Drops every request that names the object as object or new parent
    // (every object's destructor calls it), deleting what the queue alone held.
    void RemovePendingReparents(cGameObject* object);
    size_t GetPendingReparentCount();

    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }
    cCriticalSection& GetLock() { return m_lock; }

    void SetPickRay(const cRay& ray) {
        m_pickRay = ray;
        m_pickRayBox.Reset();
        m_pickRayBox.AddPoint(ray.origin);
        m_pickRayBox.AddPoint(ray.origin + ray.direction);
    }
    const cRay& GetPickRay() const { return m_pickRay; }
    // The box of the pick ray's segment, for quick rejects.
    const cBoundBox& GetPickRayBox() const { return m_pickRayBox; }
    void SetDebugBounds(bool on) { m_debugBounds = on; }
    bool GetDebugBounds() const { return m_debugBounds; }
    bool GetLoadNow() const { return m_loadNow; }
    void SetLoadNow(bool on) { m_loadNow = on; }

    cGameObject* GetRoot() { return &m_root; }
    // The object named "camera" under the root that forms are placed under.
    cGameObject* GetCamera() const { return m_camera; }
    // Where a form or window goes: under the camera, or the root in a scene without one.
    cGameObject* GetFormParent() { return m_camera ? m_camera : &m_root; }
    cRenderQueue& GetRenderQueue() { return m_queue; }

    // Scene lights: one slot per scene light object, in creation order. A
    // slot is marked unused before the render list is collected, its object
    // marks it used when it is collected, and after collection the used
    // lights are applied and the others switched off (the render queue calls
    // both).
    struct sLightSlot {
        cDirectXLight light;
        bool used = false;
    };
    sLightSlot* AddLightSlot();
    // Unlinks the slot; its light goes off with it.
    void RemoveLightSlot(sLightSlot* slot);
    const std::list<sLightSlot>& GetLightSlots() const { return m_lightSlots; }
    void ResetLightUse();
    void ApplyLights();

    // The process-wide input-stop flag: a control that has handled a click
    // sets it, and the input pass visits no further objects this frame.
    static void SetInputStop() { s_inputStop.store(true); }
    static void ClearInputStop() { s_inputStop.store(false); }
    static bool IsInputStopped() { return s_inputStop.load(); }
    // The click of this input pass was taken by a window over the world (a
    // note put away by it) that lets the pass go on: the controls beside it
    // still take the press, the world under them (a level in build mode)
    // does not act on it. Cleared with the stop at the start of every pass.
    static void SetClickTaken() { s_clickTaken.store(true); }
    static bool IsClickTaken() { return s_clickTaken.load(); }

private:
    friend class Singletone<cSceneManager>;
    cSceneManager();
    ~cSceneManager() override;

    struct sReparent {
        cGameObject* object = nullptr;
        cGameObject* newParent = nullptr;
        cDelegatePtr done;
        // Applied, or dropped while the queue was being applied.
        bool settled = false;
    };
    void RegisterBuiltInTypes();
    // True while a request still to be applied names the object as its object.
    bool IsWaiting(const cGameObject* object) const;
    void DeleteUnheld(std::vector<cGameObject*>& objects);
    static void ClearSubtreeReferences(std::vector<sReparent>& requests, cGameObject* object);

    cRenderQueue m_queue;
    std::list<sLightSlot> m_lightSlots;
    cCriticalSection m_lock;
    std::vector<ObjectFactory> m_factories;
    std::vector<std::string> m_typeKeys;
    std::map<std::string, int> m_typeIndex;
    std::vector<sReparent> m_reparents;
    // The requests being applied by Update; a deleted object's entries are
    // settled here too.
    std::vector<sReparent> m_applying;
    cGameObject m_root;
    cGameObject* m_camera = nullptr;
    cRay m_pickRay;
    cBoundBox m_pickRayBox;
    std::vector<cGameObject*> m_modal;
    bool m_loadNow = true;
    bool m_debugBounds = false;

    static inline std::atomic<bool> s_alive{false};
    static inline std::atomic<bool> s_inputStop{false};
    static inline std::atomic<bool> s_clickTaken{false};
};

// The manager's RegisterObjectType.
void RegisterObjectType(const std::string& key, cSceneManager::ObjectFactory factory);
// An object of the node's type named name under parent, built from the
// node; null for a null node or a type that makes no object.
cGameObject* CreateNamedObjectFromNode(const cSceneNode* node, const std::string& name, cGameObject* parent);
// The same with the node's own name; a null node gives a plain object named
// "empty".
cGameObject* CreateObjectFromNode(const cSceneNode* node, cGameObject* parent);
