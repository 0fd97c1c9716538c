/*
 * Two owning pointers that delete what they hold. Copying a cSharedPtr copies its object and count
 * pointers and adds one to the count; Release takes one off, and the call that brings it to zero
 * deletes both. A move hands the pair over with its count unchanged. cOwnedPtr deletes its object
 * when destroyed or given another, unless Detach gave it up first.
 */
#pragma once
#include <atomic>
#include <cstddef>
#include <utility>

// Reference-counted pointer with a separately allocated count. The count is
// atomic: shares of delegates and values cross between the loading, sound and
// main threads.
template <class T>
class cSharedPtr {
public:
    cSharedPtr() = default;
    cSharedPtr(std::nullptr_t) {}
    // Starts a new count, so a raw pointer may go into only one cSharedPtr; further shares are
    // copied from that one. Null gets no count.
    explicit cSharedPtr(T* object) : m_object(object), m_count(object ? new std::atomic<int>(1) : nullptr) {}

    cSharedPtr(const cSharedPtr& other) : m_object(other.m_object), m_count(other.m_count) { AddRef(); }
    // Shares the count across types, for example derived to base. The last share deletes through
    // its own T, so a base type used this way needs a virtual destructor.
    template <class U>
    cSharedPtr(const cSharedPtr<U>& other) : m_object(other.m_object), m_count(other.m_count) { AddRef(); }
    cSharedPtr(cSharedPtr&& other) noexcept : m_object(other.m_object), m_count(other.m_count) {
        other.m_object = nullptr;
        other.m_count = nullptr;
    }
    ~cSharedPtr() { Release(); }

    cSharedPtr& operator=(const cSharedPtr& other) {
        if (this == &other)
            return *this;
        // Take the other's share first so assigning a share of the same
        // object can never drop the count to zero in between.
        other.AddRef();
        Release();
        m_object = other.m_object;
        m_count = other.m_count;
        return *this;
    }
    cSharedPtr& operator=(cSharedPtr&& other) noexcept {
        if (this != &other) {
            Release();
            m_object = other.m_object;
            m_count = other.m_count;
            other.m_object = nullptr;
            other.m_count = nullptr;
        }
        return *this;
    }

    void Reset(T* object = nullptr) {
        Release();
        m_object = object;
        m_count = object ? new std::atomic<int>(1) : nullptr;
    }

    void Release() {
        if (m_count) {
            // fetch_sub gives the old count, so the last share sees 1 - 1 = 0 and just one thread
            // deletes.
            if (m_count->fetch_sub(1) - 1 <= 0) {
                delete m_object;
                delete m_count;
            }
        }
        m_object = nullptr;
        m_count = nullptr;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    int UseCount() const { return m_count ? m_count->load() : 0; }

    template <class U>
    bool operator==(const cSharedPtr<U>& other) const { return m_object == other.m_object; }

private:
    template <class U>
    friend class cSharedPtr;

    void AddRef() const {
        if (m_count)
            m_count->fetch_add(1);
    }

    // Both members are null or both are set. Only the count is atomic: threads that use the same
    // cSharedPtr variable while one of them changes it need their own locking.
    T* m_object = nullptr;
    std::atomic<int>* m_count = nullptr;
};

template <class T, class... Args>
cSharedPtr<T> MakeShared(Args&&... args) {
    return cSharedPtr<T>(new T(std::forward<Args>(args)...));
}

// Single owner, no count.
template <class T>
class cOwnedPtr {
public:
    cOwnedPtr() = default;
    explicit cOwnedPtr(T* object) : m_object(object) {}
    ~cOwnedPtr() { delete m_object; }
    cOwnedPtr(const cOwnedPtr&) = delete;
    cOwnedPtr& operator=(const cOwnedPtr&) = delete;
    cOwnedPtr(cOwnedPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    cOwnedPtr& operator=(cOwnedPtr&& other) noexcept {
        if (this != &other) {
            delete m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }

    void Reset(T* object = nullptr) {
        // Resetting to the object already held must not delete it.
        if (object != m_object) {
            delete m_object;
            m_object = object;
        }
    }
    // The caller owns the result and has to delete it.
    T* Detach() {
        T* o = m_object;
        m_object = nullptr;
        return o;
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

template <class T>
void DeleteOwnedObject(T*& object) {
    delete object;
    object = nullptr;
}
