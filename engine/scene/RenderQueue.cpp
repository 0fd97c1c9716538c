#include "engine/scene/RenderQueue.h"

#include <algorithm>
#include <iterator>

#include "engine/scene/GameObject.h"

cRenderDevice::~cRenderDevice() = default;

bool RenderOrderLess(const cRenderEntry& a, const cRenderEntry& b) {
    if (a.sort != b.sort)
        return a.sort < b.sort;
    const uint32_t orderA = a.Order(), orderB = b.Order();
    if (orderA != orderB)
        return orderA > orderB;
    if (orderA & cRenderEntry::kOpaque)
        return a.z < b.z;
    return a.z > b.z;
}

cRenderQueue::cRenderQueue() : m_device(DefaultDevice()) { m_entries.reserve(kReservedEntries); }

void cRenderQueue::SetDevice(cRenderDevice* device) { m_device = device ? device : DefaultDevice(); }

void cRenderQueue::Render(cGameObject* root) {
    m_entries.clear();
    m_lightingAtStart = m_device->GetLighting();
    m_device->ResetLightUse();
    DrawPass(root, m_entries, nullptr);
    m_device->SetLighting(m_lightingAtStart);
}

void cRenderQueue::DrawPass(cGameObject* object, cRenderList& entries, cGraphicsCamera* camera) {
    cRenderList& windows = AcquireList();
    Collect(object, entries, camera, windows);
    DrawEntries(entries);
    DrawWindows(windows);
    ReleaseList();
}

void cRenderQueue::Collect(cGameObject* object, cRenderList& entries, cGraphicsCamera* camera, cRenderList& windows) {
    const size_t first = entries.size();
    if (object)
        object->CollectRenderList(entries, camera);
    m_device->ApplyLights();
    const auto isWindow = [](const cRenderEntry& e) {
        return e.sort == kWindowSort && e.Object()->HasFlag(cGameObject::kFlagWindowLayer);
    };
    const auto collected = entries.begin() + static_cast<std::ptrdiff_t>(first);
    if (std::any_of(collected, entries.end(), isWindow)) {
        std::copy_if(collected, entries.end(), std::back_inserter(windows), isWindow);
        entries.erase(std::remove_if(collected, entries.end(), isWindow), entries.end());
    }
    // Stable: entries equal in every key keep their collection (tree) order,
    // so two frames of one scene draw alike.
    std::stable_sort(entries.begin(), entries.end(), RenderOrderLess);
}

void cRenderQueue::DrawEntries(const cRenderList& entries) {
    // The list may grow while it is drawn (an object collected into the
    // list it is drawn from), so entries are read by index.
    bool lighting = m_device->GetLighting();
    for (size_t i = 0; i < entries.size(); ++i) {
        cRenderEntry entry = entries[i];
        if (entry.camera && entry.camera != m_device->GetCurrentCamera())
            m_device->ApplyCamera(entry.camera);
        if (m_lightingAtStart) {
            bool wanted = entry.Object()->HasFlag(cGameObject::kFlagLightRec) && m_device->GetLightsInUse() > 0;
            if (wanted != lighting) {
                m_device->SetLighting(wanted);
                lighting = wanted;
            }
        }
        entry.Object()->Render();
    }
}

void cRenderQueue::DrawWindows(cRenderList& windows) {
    const auto earlier = [](const cRenderEntry& a, const cRenderEntry& b) {
        return a.Object()->GetWindowStamp() < b.Object()->GetWindowStamp();
    };
    while (!windows.empty()) {
        // The windows found in this one join the list: the earliest raised
        // of all that wait is next.
        const auto next = std::min_element(windows.begin(), windows.end(), earlier);
        const cRenderEntry window = *next;
        windows.erase(next);
        cGameObject* object = window.Object();
        cRenderList& entries = AcquireList();
        object->SetFlag(cGameObject::kFlagLayerPass, true);
        Collect(object, entries, window.camera, windows);
        object->SetFlag(cGameObject::kFlagLayerPass, false);
        m_device->ClearDepth();
        DrawEntries(entries);
        ReleaseList();
    }
}

cRenderList& cRenderQueue::AcquireList() {
    if (m_listsInUse == m_lists.size())
        m_lists.push_back(std::make_unique<cRenderList>());
    cRenderList& list = *m_lists[m_listsInUse++];
    list.clear();
    return list;
}
