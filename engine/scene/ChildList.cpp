/*
 * Keeps child pointers in one heap array that doubles when full, and shifts elements so their
 * order holds. It owns the array, not the children. Growing frees the old array, so iterators
 * taken before a push may dangle.
 */
#include "engine/scene/ChildList.h"

#include <cstring>
#include <new>


cChildList::~cChildList() { ::operator delete(m_items); }

void cChildList::Grow() {
    // Doubling from 2; a count past 32 bits of children is not a scene.
    const uint32_t capacity = m_capacity ? m_capacity * 2 : 2;
    // Doubling a capacity of 2^31 wraps to 0 in 32 bits, which this test catches.
    if (capacity <= m_capacity)
        throw std::bad_alloc();
    auto* items = static_cast<cGameObject**>(::operator new(capacity * sizeof(cGameObject*)));
    if (m_size)
        std::memcpy(items, m_items, m_size * sizeof(cGameObject*));
    ::operator delete(m_items);
    m_items = items;
    m_capacity = capacity;
}

void cChildList::push_back(cGameObject* child) {
    if (m_size == m_capacity)
        Grow();
    m_items[m_size++] = child;
}

void cChildList::push_front(cGameObject* child) {
    if (m_size == m_capacity)
        Grow();
    std::memmove(m_items + 1, m_items, m_size * sizeof(cGameObject*));
    m_items[0] = child;
    ++m_size;
}

void cChildList::erase(size_t i) {
    if (i >= m_size)
        return;
    std::memmove(m_items + i, m_items + i + 1, (m_size - i - 1) * sizeof(cGameObject*));
    --m_size;
}

size_t cChildList::find(const cGameObject* child) const {
    for (size_t i = 0; i < m_size; ++i)
        if (m_items[i] == child)
            return i;
    // The not-found value is an index that erase ignores.
    return m_size;
}

size_t cChildList::find_last(const cGameObject* child) const {
    for (size_t i = m_size; i > 0; --i)
        if (m_items[i - 1] == child)
            return i - 1;
    return m_size;
}
