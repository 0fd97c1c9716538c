/*
 * Keeps two zero-filled samples and trades their roles by swapping pointers, without copying any
 * bytes.
 */
#include "engine/input/KeyStateBuffer.h"

#include <utility>

cKeyStateBuffer::cKeyStateBuffer()
    : m_first(new unsigned char[kSize]()), m_second(new unsigned char[kSize]()),
      m_current(m_first.get()), m_previous(m_second.get()) {}

void cKeyStateBuffer::Swap() { std::swap(m_current, m_previous); }
