/*
 * Maps reads within a fixed byte range onto the source's ReadAt, advancing the window's own
 * position by the bytes actually delivered.
 */
#include "engine/core/WindowStream.h"

#include <algorithm>

uint32_t cWindowStream::Read(void* buffer, uint32_t count) {
    const uint32_t k = std::min(count, m_size - m_position);
    if (k == 0)
        return 0;
    // Added in 64 bits: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and read unrelated bytes.
    const uint64_t at = static_cast<uint64_t>(m_offset) + m_position;
    if (at > 0xFFFFFFFFu)
        return 0;
    const uint32_t n = m_source->ReadAt(static_cast<uint32_t>(at), buffer, k);
    m_position += n;
    return n;
}

uint32_t cWindowStream::Seek(int32_t offset, int origin) {
    m_position = ClampedSeek(m_position, m_size, offset, origin);
    return m_position;
}
