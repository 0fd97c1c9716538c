#pragma once
#include <cstddef>
#include <cstdint>

class cGameObject;

// The ordered children of a scene object: an array of pointers with a
// 32-bit count and capacity, 16 bytes where a std::vector takes 24, so that
// what the frame walks read of an object fits one cache line. The arrays
// come from the general heap: in the object arena the arrays given up as a
// list grows would leave gaps between the objects a walk streams through.
// Readers get pointers to const elements; only the owner changes the list.
class cChildList {
public:
    using const_iterator = cGameObject* const*;

    cChildList() = default;
    ~cChildList();
    cChildList(const cChildList&) = delete;
    cChildList& operator=(const cChildList&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    cGameObject* operator[](size_t i) const { return m_items[i]; }
    cGameObject* front() const { return m_items[0]; }
    cGameObject* back() const { return m_items[m_size - 1]; }
    const_iterator begin() const { return m_items; }
    const_iterator end() const { return m_items + m_size; }

    void push_back(cGameObject* child);
    void push_front(cGameObject* child);
    // Removes the element at index i; later elements move up one place.
    void erase(size_t i);
    // Index of the first (or last) element equal to child, or size().
    size_t find(const cGameObject* child) const;
    size_t find_last(const cGameObject* child) const;

private:
    void Grow();

    cGameObject** m_items = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};
