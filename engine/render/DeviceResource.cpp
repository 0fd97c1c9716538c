#include "engine/render/DeviceResource.h"

#include <mutex>
#include <type_traits>

// The list's ends, its length and the places where walks in progress go on.
// Objects may be destroyed on the loading thread while the main thread walks
// the list, so the list has a lock; it is re-entrant because a callback may
// create or destroy list members.
class cDeviceResourceList {
public:
    static cDeviceResourceList& Get();

    std::recursive_mutex& Lock() { return m_lock; }
    size_t Count() const { return m_count; }

    static bool IsListed(const cDeviceResource* resource) { return resource && resource->m_listed; }

    bool Append(cDeviceResource* resource) {
        if (!resource || resource->m_listed)
            return false;
        resource->m_previousResource = m_last;
        resource->m_nextResource = nullptr;
        (m_last ? m_last->m_nextResource : m_first) = resource;
        m_last = resource;
        resource->m_listed = true;
        ++m_count;
        return true;
    }

    bool Remove(cDeviceResource* resource) {
        if (!IsListed(resource))
            return false;
        // A walk about to call this object goes on with the one after it.
        for (Walker* walk = m_walks; walk; walk = walk->outer)
            if (walk->next == resource)
                walk->next = resource->m_nextResource;
        cDeviceResource* previous = resource->m_previousResource;
        cDeviceResource* next = resource->m_nextResource;
        (previous ? previous->m_nextResource : m_first) = next;
        (next ? next->m_previousResource : m_last) = previous;
        resource->m_previousResource = resource->m_nextResource = nullptr;
        resource->m_listed = false;
        --m_count;
        return true;
    }

    template <class Call>
    void Walk(Call call) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        Walker walk(*this);
        while (cDeviceResource* resource = walk.next) {
            // Step first: the callback may remove its own entry.
            walk.next = resource->m_nextResource;
            call(resource);
        }
    }

private:
    // A walk in progress: the object it calls next, and the walk that was
    // going on when a callback started this one.
    struct Walker {
        explicit Walker(cDeviceResourceList& list) : next(list.m_first), outer(list.m_walks), list(list) {
            list.m_walks = this;
        }
        ~Walker() { list.m_walks = outer; }
        Walker(const Walker&) = delete;
        Walker& operator=(const Walker&) = delete;

        cDeviceResource* next;
        Walker* outer;
        cDeviceResourceList& list;
    };

    std::recursive_mutex m_lock;
    cDeviceResource* m_first = nullptr;
    cDeviceResource* m_last = nullptr;
    size_t m_count = 0;
    Walker* m_walks = nullptr;
};

// Nothing to tear down at exit, so objects destroyed after static
// destructors have run (the exit-time singleton pass) can still leave it.
static_assert(std::is_trivially_destructible_v<cDeviceResourceList>);

cDeviceResourceList& cDeviceResourceList::Get() {
    static cDeviceResourceList list;
    return list;
}

namespace {
cDeviceResourceList& List() { return cDeviceResourceList::Get(); }
} // namespace

cDeviceResource::~cDeviceResource() { UnregisterDeviceResource(this); }

bool RegisterDeviceResource(cDeviceResource* resource) {
    std::lock_guard<std::recursive_mutex> lock(List().Lock());
    return List().Append(resource);
}

bool UnregisterDeviceResource(cDeviceResource* resource) {
    std::lock_guard<std::recursive_mutex> lock(List().Lock());
    return List().Remove(resource);
}

bool IsDeviceResourceRegistered(const cDeviceResource* resource) {
    std::lock_guard<std::recursive_mutex> lock(List().Lock());
    return cDeviceResourceList::IsListed(resource);
}

size_t GetDeviceResourceCount() {
    std::lock_guard<std::recursive_mutex> lock(List().Lock());
    return List().Count();
}

void LoseDeviceResources() {
    List().Walk([](cDeviceResource* r) { r->OnLostDevice(); });
}

void ResetDeviceResources() {
    List().Walk([](cDeviceResource* r) { r->OnResetDevice(); });
}
