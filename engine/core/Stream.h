#pragma once
#include <cstdint>
#include <vector>

// Abstract random-access byte stream. Positions and sizes are unsigned 32-bit
// byte counts; seek offsets are signed.
class cStream {
public:
    // Passed as the count to CopyFrom: the whole source, from its start.
    static constexpr uint32_t kAll = 0xFFFFFFFFu;
    enum eOrigin { kBegin = 0, kCurrent = 1, kEnd = 2 };

    virtual ~cStream() = default;

    virtual bool IsEof() { return false; }
    virtual uint32_t GetSize() = 0;
    // The whole stream read from offset 0. The array holds the bytes really
    // read, which may be fewer than GetSize when the source fails or shrinks.
    virtual std::vector<uint8_t> ReadAll();
    // Offset of the stream's first byte inside its source.
    virtual uint32_t GetBaseOffset() { return 0; }
    virtual bool SetSize(uint32_t size) = 0;
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    // Reads at an offset and leaves the position where it was: by default a
    // seek, a Read and a seek back, so a stream that changes Read changes
    // this too. Files override it with one positioned read.
    virtual uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t count);
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
    virtual uint32_t Seek(int32_t offset, int origin) = 0;
    // Copies count bytes (kAll: the whole source from its start) from the
    // source's position to this stream's position; answers the new position.
    virtual uint32_t CopyFrom(cStream& source, uint32_t count);
    // The current position, without the side effects a Seek may have.
    virtual uint32_t GetPosition() = 0;

    // Bytes between the position and the end; 0 when positioned past the end.
    uint32_t GetRemaining() {
        const uint32_t size = GetSize();
        const uint32_t pos = GetPosition();
        return pos < size ? size - pos : 0;
    }

protected:
    // Chunk size of the generic copy.
    static constexpr uint32_t kCopyChunk = 1024 * 1024;
    // The position a seek gives in a stream of the given size, clamped to 0..size.
    static uint32_t ClampedSeek(uint32_t position, uint32_t size, int32_t offset, int origin);
};

// Computes the Adler-32 of the whole stream, read from offset 0 in chunks of
// at most 1024 bytes, and writes the 4-byte sum (little-endian) at the end.
// False when a read comes up short before the size is reached.
bool AppendStreamAdler32(cStream& stream);
