#include "engine/render/DeviceResource.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace {
// Objects may be destroyed on the loading thread while the main thread walks
// the list, so the list has a lock; it is re-entrant because a callback may
// create or destroy list members.
std::recursive_mutex& ListLock() {
    static std::recursive_mutex lock;
    return lock;
}
std::list<cDeviceResource*>& List() {
    static std::list<cDeviceResource*> list;
    return list;
}

template <class Call>
void Walk(Call call) {
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    auto& list = List();
    for (auto it = list.begin(); it != list.end();) {
        // Step first: the callback may remove its own entry.
        cDeviceResource* resource = *it++;
        call(resource);
    }
}
} // namespace

cDeviceResource::~cDeviceResource() { UnregisterDeviceResource(this); }

bool RegisterDeviceResource(cDeviceResource* resource) {
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    auto& list = List();
    if (!resource || std::find(list.begin(), list.end(), resource) != list.end())
        return false;
    list.push_back(resource);
    return true;
}

bool UnregisterDeviceResource(cDeviceResource* resource) {
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    auto& list = List();
    auto it = std::find(list.begin(), list.end(), resource);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool IsDeviceResourceRegistered(const cDeviceResource* resource) {
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    auto& list = List();
    return std::find(list.begin(), list.end(), resource) != list.end();
}

size_t GetDeviceResourceCount() {
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    return List().size();
}

void LoseDeviceResources() {
    Walk([](cDeviceResource* r) { r->OnLostDevice(); });
}

void ResetDeviceResources() {
    Walk([](cDeviceResource* r) { r->OnResetDevice(); });
}
