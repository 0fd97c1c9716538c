#include "engine/scene/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/scene/GameObject.h"

cRenderDevice::~cRenderDevice() = default;

bool cRenderDevice::ScreenRectOf(cGameObject*, cGraphicsCamera*, cScreenRect&) { return false; }

bool cRenderDevice::PictureSize(int&, int&) { return false; }

void cRenderDevice::LimitDrawing(const cPixelRows*) {}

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

namespace {

// std::stable_sort's order under RenderOrderLess, without the heap buffer
// it asks for on every call: short runs sorted by insertion, then merged
// in passes between the list and a buffer the queue keeps. Both steps take
// equal entries in their list order, so the order is the stable one.
void StableSort(cRenderList& entries, cRenderList& scratch) {
    const size_t n = entries.size();
    if (n < 2)
        return;
    constexpr size_t kRun = 16;
    cRenderEntry* data = entries.data();
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(lo + kRun, n);
        for (size_t i = lo + 1; i < hi; ++i) {
            const cRenderEntry entry = data[i];
            size_t j = i;
            for (; j > lo && RenderOrderLess(entry, data[j - 1]); --j)
                data[j] = data[j - 1];
            data[j] = entry;
        }
    }
    if (n <= kRun)
        return;
    if (scratch.size() < n)
        scratch.resize(n);
    cRenderEntry* from = data;
    cRenderEntry* to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, RenderOrderLess);
        }
        std::swap(from, to);
    }
    if (from != data)
        std::copy(from, from + n, data);
}

} // namespace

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
    // The outermost limit holds: a nested pass draws beneath the same windows.
    cPixelRows rows;
    const bool limit = !m_limited && UncoveredRows(windows, rows);
    if (limit) {
        m_device->LimitDrawing(&rows);
        m_limited = true;
    }
    DrawEntries(entries);
    if (limit) {
        m_device->LimitDrawing(nullptr);
        m_limited = false;
    }
    DrawWindows(windows);
    ReleaseList();
}

bool cRenderQueue::UncoveredRows(const cRenderList& windows, cPixelRows& rows) {
    int width = 0, height = 0;
    if (windows.empty() || !m_device->PictureSize(width, height))
        return false;
    m_covers.clear();
    for (const cRenderEntry& window : windows) {
        for (cGameObject* child : window.Object()->GetChildren()) {
            cScreenRect rect;
            if (child->HasFlag(cGameObject::kFlagCover) && child->IsVisible() &&
                !child->HasFlag(cGameObject::kFlagSkipRender) &&
                child->GetTransform().GetAlpha() > cGameObject::kOpaqueAlpha &&
                m_device->ScreenRectOf(child, window.camera, rect) && rect.left <= 0.0f &&
                rect.right >= static_cast<float>(width))
                m_covers.push_back(rect);
        }
    }
    // Rows whose pixel centres a cover may miss by rounding stay drawn.
    float top = 0.0f, bottom = static_cast<float>(height);
    for (bool grew = true; grew;) {
        grew = false;
        for (const cScreenRect& r : m_covers) {
            if (r.top <= top && r.bottom > top) {
                top = r.bottom;
                grew = true;
            }
            if (r.bottom >= bottom && r.top < bottom) {
                bottom = r.top;
                grew = true;
            }
        }
    }
    rows.top = std::clamp(static_cast<int>(std::floor(top)), 0, height);
    rows.bottom = std::clamp(static_cast<int>(std::ceil(bottom)), rows.top, height);
    return rows.top > 0 || rows.bottom < height;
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
    StableSort(entries, m_sortScratch);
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
