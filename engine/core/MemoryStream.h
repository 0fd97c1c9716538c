#pragma once
#include <memory>

#include "engine/core/Stream.h"

// A stream over a growable buffer in memory. position <= size <= capacity.
class cMemoryStream : public cStream {
public:
    cMemoryStream() = default;
    // Loads the whole contents of another stream, positioned at 0.
    explicit cMemoryStream(cStream& source);
    cMemoryStream(const void* bytes, uint32_t size);
    // Copying (also by construction) takes the bytes and the position.
    cMemoryStream(const cMemoryStream& other);
    cMemoryStream(cMemoryStream&& other) noexcept;
    // Copies the other's bytes and position.
    cMemoryStream& operator=(const cMemoryStream& other);
    cMemoryStream& operator=(cMemoryStream&& other) noexcept;

    bool IsEof() override { return m_position == m_size; }
    uint32_t GetSize() override { return m_size; }
    // Grows the capacity to the larger of size and 1.5 times the capacity when
    // needed; bytes past the old size read as zero (the only place that
    // clears memory: growth by Write, CopyFrom and loading never does, as the
    // data overwrites it at once). False when memory runs out.
    bool SetSize(uint32_t size) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;
    // Clamped to 0 .. size.
    uint32_t Seek(int32_t offset, int origin) override;
    // Reads straight into the buffer. The stream grows by what was really
    // read and moves on by it, also when the source ends early.
    uint32_t CopyFrom(cStream& source, uint32_t count) override;
    uint32_t GetPosition() override { return m_position; }

    // Exactly capacity bytes: 0 frees the buffer; a smaller capacity cuts the contents.
    bool SetCapacity(uint32_t capacity);
    uint32_t GetCapacity() const { return m_capacity; }
    // Replaces the contents by the whole of another stream, positioned at 0.
    // False when the source delivered fewer bytes than its size.
    bool LoadFrom(cStream& source);
    void Swap(cMemoryStream& other) noexcept;
    // Empties the stream and frees the buffer.
    void Clear();

    const uint8_t* GetData() const { return m_buffer.get(); }
    uint8_t* GetData() { return m_buffer.get(); }
    // Position and size as plain members for callers that only hold the object.
    uint32_t Size() const { return m_size; }
    uint32_t Position() const { return m_position; }

private:
    bool Reserve(uint32_t needed);

    uint32_t m_position = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
};
