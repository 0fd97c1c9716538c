#include "engine/scene/RenderQueue.h"

#include <algorithm>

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
    if (object)
        object->CollectRenderList(entries, camera);
    m_device->ApplyLights();
    // Stable: entries equal in every key keep their collection (tree) order,
    // so two frames of one scene draw alike.
    std::stable_sort(entries.begin(), entries.end(), RenderOrderLess);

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
