/*
 * Counts the references of a resource and ties loading and unloading to the count leaving and
 * reaching 0. Both happen under the manager's lock, while a further reference to a held resource
 * is added without it. Release and the handles go through the manager instead of calling DecRef
 * themselves.
 */
#include "engine/resources/Resource.h"

#include "engine/core/Lock.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"

cResource::cResource(const std::string& name, const cResourceSource& source) : m_name(name), m_source(source) {}

cResource::~cResource() = default;

void cResource::Register() { ResourceRegistry<cResource>::Register(this); }

void cResource::Unregister() { ResourceRegistry<cResource>::Unregister(this); }

void cResource::Save(cStream& stream) {
    cMemoryStream bytes;
    if (m_source.ReadTo(bytes))
        stream.Write(bytes.GetData(), bytes.GetSize());
}

void cResource::LoadFromXml(const cXmlNode& /*element*/) {}

void cResource::GetInfo(cResourceInfo& info) {
    info.name = m_name;
    info.size = m_source.GetSize();
}

int cResource::AddRef() {
    // A count above 0 only needs to grow, but a release on another thread may
    // take it to 0 meanwhile; then the lock decides who loads.
    int count = m_refCount.load();
    // A failed exchange refreshes count, so the loop retries with the new value or leaves once it
    // is 0.
    while (count > 0) {
        if (m_refCount.compare_exchange_weak(count, count + 1))
            return count + 1;
    }
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    // Another thread may have loaded while this one waited. The count rises only after the load,
    // so the lock-free path cannot hand out a half-loaded resource.
    if (m_refCount.load() == 0)
        LoadFirstReference();
    return m_refCount.fetch_add(1) + 1;
}

void cResource::LoadFirstReference() {
    if (m_source.IsDescribedInXml())
        cResourceManager::Instance()->LoadFromResourceList(*this);
    else
        Load();
}

int cResource::DecRef() {
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    int count = m_refCount.load();
    while (count > 0) {
        // The lock does not stop AddRef from raising the count, hence the exchange.
        if (m_refCount.compare_exchange_weak(count, count - 1)) {
            if (count - 1 == 0)
                Unload();
            return count - 1;
        }
    }
    return 0;
}

int cResource::Release() { return cResourceManager::ReleaseResource(this); }

namespace resource_detail {

int ReleaseThroughManager(cResource* resource) { return cResourceManager::ReleaseResource(resource); }

void EnsureManager() { cResourceManager::Instance(); }

} // namespace resource_detail
