#pragma once
#include <cstddef>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class cGameObject;
class cGraphicsCamera;

// One collected object. The sort key and depth are taken when the object
// is collected, so sorting reads only the entries. A frame writes one entry
// per visible object and the sort moves them about, so the entry is kept to
// 24 bytes: the opaque bit rides in the lowest bit of the object's address.
struct cRenderEntry {
    static constexpr uint32_t kOpaque = 0x80000000u;

    cRenderEntry() = default;
    // order: kOpaque or 0.
    cRenderEntry(cGameObject* object, cGraphicsCamera* camera, uint32_t order, int sort, float z)
        : camera(camera), sort(sort), z(z), m_object(Pack(object, order)) {}

    cGameObject* Object() const { return reinterpret_cast<cGameObject*>(m_object & ~uintptr_t(1)); }
    void SetObject(cGameObject* object) { m_object = Pack(object, Order()); }
    // Bit 31: opaque (opaque flag and effective alpha above 0.9999); the
    // other bits are 0.
    uint32_t Order() const { return (m_object & 1) ? kOpaque : 0; }
    void SetOrder(uint32_t order) { m_object = Pack(Object(), order); }

    // The camera the object was collected under; null keeps the camera that
    // is current on the device.
    cGraphicsCamera* camera = nullptr;
    int sort = 0;  // the object's sort key
    float z = 0.0f; // z of the object's world translation

private:
    // Objects are at least 2-byte aligned (checked where they are defined).
    static uintptr_t Pack(cGameObject* object, uint32_t order) {
        return reinterpret_cast<uintptr_t>(object) | ((order & kOpaque) ? 1 : 0);
    }
    uintptr_t m_object = 0;
};

using cRenderList = std::vector<cRenderEntry>;

struct cScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct cPixelRows {
    int top = 0, bottom = 0;
};

// True when a is drawn before b: smaller sort key first; within a key
// opaque before transparent; then opaque front to back (smaller z first),
// transparent back to front.
bool RenderOrderLess(const cRenderEntry& a, const cRenderEntry& b);

// What the queue needs of the device and of the scene lights. The graphics
// device's adapter is the default; tests and tools may put their own.
class cRenderDevice {
public:
    virtual ~cRenderDevice();
    virtual bool GetLighting() = 0;
    virtual void SetLighting(bool on) = 0;
    // How many device lights are in use.
    virtual int GetLightsInUse() = 0;
    virtual cGraphicsCamera* GetCurrentCamera() = 0;
    // Makes the camera current on the device.
    virtual void ApplyCamera(cGraphicsCamera* camera) = 0;
    // Marks every scene light unused before collecting.
    virtual void ResetLightUse() = 0;
    // Applies the lights used by the collected objects, disables the others.
    virtual void ApplyLights() = 0;
    // Clears the depth buffer of the current target, before a window layer.
    virtual void ClearDepth() = 0;
    // The object's world box as the camera (null: the current one) shows it,
    // in picture pixels (x right, y down, edges unrounded); false when the
    // device cannot tell.
    virtual bool ScreenRectOf(cGameObject* object, cGraphicsCamera* camera, cScreenRect& rect);
    // The picture's width and height in pixels; false when there is none.
    virtual bool PictureSize(int& width, int& height);
    // Keeps the draws that follow inside the rows [top, bottom) of the
    // picture (its width whole); null lifts the limit.
    virtual void LimitDrawing(const cPixelRows* rows);
};

// The per-frame collect, sort and draw of the scene. Objects never draw in
// tree order: every visible object is collected into a flat list, the list
// is sorted (stably, so frames are deterministic), and each object's Render
// runs in that order. Camera and render-target objects run nested passes
// over their subtrees with entry lists of their own.
//
// What draws over what: sort keys and depths order the objects of one
// layer, and a window (cGameObject::RaiseWindowLayer: every form on screen
// that is not a backdrop, cGameForm) is a layer of its own. A pass draws
// its plain objects first, then its windows one by one, the earliest
// raised first, each with the depth buffer cleared before it: so no object
// of the scene below, whatever its sort key or depth, covers a window, and
// a window raised later (the top of the modal stack last) covers the
// earlier ones. A window inside another window's subtree is drawn after
// its container, in the same order among all the pass's windows.
//
// A window's children flagged cGameObject::kFlagCover (shown and fully
// opaque) that span the picture's width along its top or bottom edge hide
// those rows: the plain objects of the outermost pass are drawn only
// between them, as nothing of theirs would show there.
class cRenderQueue {
public:
    // Room for a busy frame's entries from the start; a larger frame grows
    // the list once and it keeps that room. Reserved memory is no free
    // memory: the heap's pages the start faults in ahead are resident
    // whether a list fills them or not.
    static constexpr size_t kReservedEntries = 4096;
    static constexpr size_t kReservedTargetEntries = 1024;
    // The sort key of the entry a window's subtree is collected as.
    static constexpr int kWindowSort = INT_MIN;

    cRenderQueue();
    cRenderQueue(const cRenderQueue&) = delete;
    cRenderQueue& operator=(const cRenderQueue&) = delete;

    // The frame's pass over the root; restores the device's lighting after it.
    void Render(cGameObject* root);
    // Collects the object's subtree into entries (appending), applies the
    // scene lights, sorts entries and draws them.
    void DrawPass(cGameObject* object, cRenderList& entries, cGraphicsCamera* camera);

    // Null restores the default device.
    void SetDevice(cRenderDevice* device);
    cRenderDevice* GetDevice() const { return m_device; }
    const cRenderList& GetEntries() const { return m_entries; }
    bool GetLightingAtFrameStart() const { return m_lightingAtStart; }

    static cRenderDevice* DefaultDevice();

private:
    // Collects the object into entries, moving the windows' entries to
    // windows, and sorts entries.
    void Collect(cGameObject* object, cRenderList& entries, cGraphicsCamera* camera, cRenderList& windows);
    void DrawEntries(const cRenderList& entries);
    // The rows the windows' covers leave to the plain objects; false when
    // they leave all of them.
    bool UncoveredRows(const cRenderList& windows, cPixelRows& rows);
    // Draws the windows, and the windows found in them, in the order of
    // their raising.
    void DrawWindows(cRenderList& windows);
    // Entry lists for the windows of nested passes, reused from frame to
    // frame: one per pass or window being drawn.
    cRenderList& AcquireList();
    void ReleaseList() { --m_listsInUse; }

    std::vector<std::unique_ptr<cRenderList>> m_lists;
    size_t m_listsInUse = 0;
    cRenderList m_entries;
    cRenderDevice* m_device;
    bool m_lightingAtStart = true;
    // A pass has limited the drawing to the rows its windows leave uncovered.
    bool m_limited = false;
    std::vector<cScreenRect> m_covers;
    // The sort's merge buffer, kept from frame to frame.
    cRenderList m_sortScratch;
};
