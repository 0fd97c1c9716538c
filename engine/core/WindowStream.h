#pragma once
#include "engine/core/Stream.h"

// A read-only view of size bytes at offset of another stream. The source is
// not owned and must outlive the window. Reads go through the source's
// ReadAt, which leaves the source's position alone; whether two windows over
// one source may be read by two threads at once depends on that ReadAt
// (files: yes; the general seek-and-read: no).
class cWindowStream : public cStream {
public:
    cWindowStream(cStream& source, uint32_t offset, uint32_t size)
        : m_offset(offset), m_size(size), m_source(&source) {}

    bool IsEof() override { return m_position == m_size; }
    uint32_t GetSize() override { return m_size; }
    uint32_t GetBaseOffset() override { return m_offset; }
    bool SetSize(uint32_t) override { return false; }
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void*, uint32_t) override { return 0; }
    // Clamped to 0 .. window size.
    uint32_t Seek(int32_t offset, int origin) override;
    uint32_t GetPosition() override { return m_position; }

private:
    uint32_t m_offset;
    uint32_t m_position = 0;
    uint32_t m_size;
    cStream* m_source;
};
