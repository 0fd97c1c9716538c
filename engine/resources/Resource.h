#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/ResourceSource.h"

class cStream;
class cXmlNode;

struct cResourceInfo {
    std::string name;
    uint32_t size = 0;
};

// Base of every resource. A resource exists from the opening of the resource
// file that holds it until the resource manager goes; it is loaded while it
// has references: the first reference loads it, the last release unloads it.
class cResource {
public:
    cResource(const std::string& name, const cResourceSource& source);
    virtual ~cResource();
    cResource(const cResource&) = delete;
    cResource& operator=(const cResource&) = delete;

    virtual bool Load() = 0;
    virtual bool Unload() = 0;
    // Enter the resource in, or remove it from, its type's registry.
    virtual void Register();
    virtual void Unregister();
    // Writes the form kept in packs; the base writes the raw source bytes.
    virtual void Save(cStream& stream);
    // Loads from the element of a resource list that describes the resource.
    virtual void LoadFromXml(const cXmlNode& element);
    virtual void GetInfo(cResourceInfo& info);
    virtual bool CanCompress() const { return true; }
    virtual bool CanSaveUnloaded() const { return true; }
    virtual const char* GetTypeName() const = 0;

    // Adds a reference; the first one loads (under the manager's lock).
    // Answers the new count.
    int AddRef();
    // Removes a reference under the manager's lock; the last one unloads. A
    // count of 0 stays 0. Answers the count after the call.
    int DecRef();
    // Gives the reference back through the manager (-1 once it is gone).
    int Release();
    int GetRefCount() const { return m_refCount.load(); }

    const std::string& GetName() const { return m_name; }
    cResourceSource& GetSource() { return m_source; }
    const cResourceSource& GetSource() const { return m_source; }

private:
    void LoadFirstReference();

    // Atomic so that a reference taken outside the lock is never lost against
    // a release on another thread; loads and unloads happen under the lock.
    std::atomic<int> m_refCount{0};
    std::string m_name;
    cResourceSource m_source;
};

namespace resource_detail {
// The manager's release (null or after its end: -1, no effect).
int ReleaseThroughManager(cResource* resource);
// Makes sure the resource manager exists before a handle looks a name up.
void EnsureManager();
} // namespace resource_detail

// The name table of one resource class. Classes that do not register
// themselves elsewhere share the table of cResource. The tables are filled
// while resource files open at start-up and read afterwards without a lock.
template <class T>
class ResourceRegistry {
public:
    using Map = std::unordered_map<std::string, T*>;

    // The table lives to the end of the process, so a resource going away
    // late can always take its name out.
    static Map& GetMap() {
        static Map* map = new Map();
        return *map;
    }

    // A name already present is reported once and then taken over: the last
    // registration of a name wins.
    static void Register(T* resource) {
        Map& map = GetMap();
        const std::string& name = resource->GetName();
        auto it = map.find(name);
        if (it != map.end()) {
            if (!name.empty())
                LOG_WARN("Duplicated: %15s  \"%s\"", resource->GetTypeName(), name.c_str());
            it->second = resource;
        } else {
            map.emplace(name, resource);
        }
    }

    // Removes the name only while it still means this resource, so taking
    // out a resource that lost its name to a later one keeps the later one.
    static void Unregister(T* resource) {
        Map& map = GetMap();
        auto it = map.find(resource->GetName());
        if (it != map.end() && it->second == resource)
            map.erase(it);
    }

    // The resource of the name with one reference added (the caller gives it
    // back with Release), or null.
    static T* Find(const std::string& name) {
        if (name.empty())
            return nullptr;
        Map& map = GetMap();
        auto it = map.find(name);
        if (it == map.end())
            return nullptr;
        it->second->AddRef();
        return it->second;
    }
};

// A handle that owns one reference of the resource it points to.
template <class T>
class cResourcePtr {
public:
    cResourcePtr() = default;
    explicit cResourcePtr(const std::string& name) { SetByName(name); }
    cResourcePtr(const cResourcePtr& other) : m_resource(other.m_resource) {
        if (m_resource)
            m_resource->AddRef();
    }
    cResourcePtr& operator=(const cResourcePtr& other) {
        Assign(other.m_resource);
        return *this;
    }
    ~cResourcePtr() { Reset(); }

    cResourcePtr& operator=(const char* name) {
        SetByName(name ? std::string(name) : std::string());
        return *this;
    }

    // Looks the name up in the registry of T; an empty or unknown name leaves
    // the handle empty. The new resource is referenced before the old one is
    // released, so naming the held resource again never unloads it.
    void SetByName(const std::string& name) {
        resource_detail::EnsureManager();
        T* found = ResourceRegistry<T>::Find(name);
        Assign(found);
        if (found)
            found->Release();
    }

    void Reset() {
        T* old = m_resource;
        m_resource = nullptr;
        if (old)
            resource_detail::ReleaseThroughManager(old);
    }

    T* Get() const { return m_resource; }
    T* operator->() const { return m_resource; }
    T& operator*() const { return *m_resource; }
    explicit operator bool() const { return m_resource != nullptr; }

private:
    void Assign(T* resource) {
        if (resource)
            resource->AddRef();
        T* old = m_resource;
        m_resource = resource;
        if (old)
            resource_detail::ReleaseThroughManager(old);
    }

    T* m_resource = nullptr;
};

// Releases every non-null resource of a range through the manager.
template <class It>
void ReleaseResources(It first, It last) {
    for (; first != last; ++first)
        if (*first)
            resource_detail::ReleaseThroughManager(*first);
}

// Releases every element, frees the storage and leaves the vector empty.
template <class T>
void ClearResourceVector(std::vector<T*>& resources) {
    ReleaseResources(resources.begin(), resources.end());
    std::vector<T*>().swap(resources);
}

template <class T>
void ClearResourcePtrVector(std::vector<cResourcePtr<T>>& handles) {
    std::vector<cResourcePtr<T>>().swap(handles);
}
