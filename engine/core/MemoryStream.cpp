/*
 * Implements a stream over one heap block in which reading, writing and seeking share one
 * position. Growth from Write, SetSize and CopyFrom goes through Reserve, which picks the new
 * capacity, to SetCapacity, which allocates and moves the bytes; copying and loading call
 * SetCapacity directly for an exact fit. Allocation does not throw: a failure comes back as false,
 * or as a count of 0 from Write.
 */
#include "engine/core/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

cMemoryStream::cMemoryStream(cStream& source) { LoadFrom(source); }

cMemoryStream::cMemoryStream(const void* bytes, uint32_t size) {
    // bytes is not touched when size is 0, so it may be null then.
    if (size && SetCapacity(size)) {
        std::memcpy(m_buffer.get(), bytes, size);
        m_size = size;
    }
}

cMemoryStream::cMemoryStream(const cMemoryStream& other) { *this = other; }

cMemoryStream::cMemoryStream(cMemoryStream&& other) noexcept { Swap(other); }

cMemoryStream& cMemoryStream::operator=(const cMemoryStream& other) {
    if (this == &other)
        return *this;
    // Fits the other's size, not its capacity. A failed allocation changes nothing, so the target
    // keeps its old contents.
    if (!SetCapacity(other.m_size))
        return *this;
    m_size = other.m_size;
    if (m_size)
        std::memcpy(m_buffer.get(), other.m_buffer.get(), m_size);
    m_position = other.m_position;
    return *this;
}

cMemoryStream& cMemoryStream::operator=(cMemoryStream&& other) noexcept {
    if (this != &other) {
        // Cleared first, so that other ends up empty instead of holding this stream's old buffer.
        Clear();
        Swap(other);
    }
    return *this;
}

void cMemoryStream::Swap(cMemoryStream& other) noexcept {
    std::swap(m_position, other.m_position);
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_size, other.m_size);
}

void cMemoryStream::Clear() {
    m_buffer.reset();
    m_capacity = m_size = m_position = 0;
}

bool cMemoryStream::SetCapacity(uint32_t capacity) {
    if (capacity == 0) {
        Clear();
        return true;
    }
    if (capacity == m_capacity)
        return true;
    std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[capacity]);
    if (!fresh)
        return false;
    // Only the contents move; the bytes past the size are written before
    // anyone reads them (SetSize clears what it exposes).
    const uint32_t keep = std::min(m_size, capacity);
    if (keep)
        std::memcpy(fresh.get(), m_buffer.get(), keep);
    m_buffer = std::move(fresh);
    m_capacity = capacity;
    // Size is cut before position, which is bounded by it: size 10, position 8 and capacity 4 end
    // as size 4, position 4.
    m_size = std::min(m_size, capacity);
    m_position = std::min(m_position, m_size);
    return true;
}

bool cMemoryStream::Reserve(uint32_t needed) {
    if (needed <= m_capacity)
        return true;
    // 64 bits, as half as much again can pass the 32-bit range. From capacity 100, a need of 101
    // gives 150 and a need of 400 gives 400.
    const uint64_t grown = static_cast<uint64_t>(m_capacity) + m_capacity / 2;
    const uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(needed, grown), 0xFFFFFFFFu));
    return SetCapacity(capacity);
}

bool cMemoryStream::SetSize(uint32_t size) {
    if (!Reserve(size))
        return false;
    // Shrinking leaves the cut bytes in the buffer, so growing again would expose them without
    // this.
    if (size > m_size && m_buffer)
        std::memset(m_buffer.get() + m_size, 0, size - m_size);
    m_size = size;
    m_position = std::min(m_position, size);
    return true;
}

uint32_t cMemoryStream::Read(void* buffer, uint32_t count) {
    // Cannot wrap, since the position stays within the size.
    const uint32_t k = std::min(count, m_size - m_position);
    if (k) {
        std::memcpy(buffer, m_buffer.get() + m_position, k);
        m_position += k;
    }
    return k;
}

uint32_t cMemoryStream::Write(const void* buffer, uint32_t count) {
    if (count == 0)
        return 0;
    // In 32 bits, position 4294967290 plus 10 would wrap to 4 and pass as a small write.
    const uint64_t end = static_cast<uint64_t>(m_position) + count;
    if (end > 0xFFFFFFFFu)
        return 0;
    // Growing without clearing: the new bytes are written at once.
    if (!Reserve(static_cast<uint32_t>(end)))
        return 0;
    std::memcpy(m_buffer.get() + m_position, buffer, count);
    m_position += count;
    m_size = std::max(m_size, m_position);
    return count;
}

uint32_t cMemoryStream::Seek(int32_t offset, int origin) {
    m_position = ClampedSeek(m_position, m_size, offset, origin);
    return m_position;
}

uint32_t cMemoryStream::CopyFrom(cStream& source, uint32_t count) {
    if (count == kAll) {
        // kAll takes the source from its start; other counts begin at its current position.
        count = source.GetSize();
        source.Seek(0, kBegin);
    } else {
        count = std::min(count, source.GetRemaining());
    }
    count = static_cast<uint32_t>(std::min<uint64_t>(count, 0xFFFFFFFFu - static_cast<uint64_t>(m_position)));
    // The answer is this stream's position, not a byte count, so a failure shows only as an
    // unmoved position.
    if (count == 0 || !Reserve(m_position + count))
        return m_position;
    uint32_t done = 0;
    // A read may deliver less than asked; only 0 ends the loop.
    while (done < count) {
        const uint32_t n = source.Read(m_buffer.get() + m_position + done, count - done);
        if (n == 0)
            break;
        done += n;
    }
    const uint32_t end = m_position + done;
    if (end > m_size)
        m_size = end;
    m_position = end;
    return m_position;
}

bool cMemoryStream::LoadFrom(cStream& source) {
    const uint32_t size = source.GetSize();
    if (size == 0) {
        Clear();
        return true;
    }
    // The old contents are not kept, so growing does not copy them.
    m_size = 0;
    m_position = 0;
    if (!SetCapacity(size)) {
        Clear();
        return false;
    }
    source.Seek(0, kBegin);
    uint32_t done = 0;
    while (done < size) {
        const uint32_t n = source.Read(m_buffer.get() + done, size - done);
        if (n == 0)
            break;
        done += n;
    }
    // After a short read the bytes that did arrive stay as the contents, although the answer is
    // false.
    m_size = done;
    return done == size;
}
