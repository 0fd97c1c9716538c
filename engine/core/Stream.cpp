/*
 * Builds whole-stream reads, positioned reads, copies and checksums from a stream's virtual Read,
 * Write and Seek. The loops follow a short Read with another until the wanted bytes are there or a
 * Read gives 0. ReadAt puts the position back, while ReadAll leaves it behind the last byte read.
 */
#include "engine/core/Stream.h"

#include <algorithm>

#include "engine/core/StringUtils.h"

std::vector<uint8_t> cStream::ReadAll() {
    const uint32_t size = GetSize();
    std::vector<uint8_t> bytes(size);
    Seek(0, kBegin);
    uint32_t done = 0;
    while (done < size) {
        const uint32_t n = Read(bytes.data() + done, size - done);
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

uint32_t cStream::ClampedSeek(uint32_t position, uint32_t size, int32_t offset, int origin) {
    // 64 bits hold the sum before clamping: position 10 with offset -20 from kCurrent gives -10
    // and becomes 0 instead of wrapping.
    int64_t pos = position;
    switch (origin) {
    case kBegin:
        pos = offset;
        break;
    case kCurrent:
        pos += offset;
        break;
    case kEnd:
        pos = static_cast<int64_t>(size) + offset;
        break;
    default:
        break;
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(pos, 0, size));
}

uint32_t cStream::ReadAt(uint32_t offset, void* buffer, uint32_t count) {
    const uint32_t position = GetPosition();
    // An answer other than offset means the seek was clamped or failed, so nothing is read.
    if (offset > 0x7FFFFFFFu || Seek(static_cast<int32_t>(offset), kBegin) != offset) {
        Seek(static_cast<int32_t>(position), kBegin);
        return 0;
    }
    const uint32_t n = Read(buffer, count);
    Seek(static_cast<int32_t>(position), kBegin);
    return n;
}

uint32_t cStream::CopyFrom(cStream& source, uint32_t count) {
    if (count == 0)
        return GetPosition();
    if (count == kAll) {
        count = source.GetSize();
        source.Seek(0, kBegin);
    } else {
        count = std::min(count, source.GetRemaining());
    }
    uint32_t chunk = std::min(count, kCopyChunk);
    std::vector<uint8_t> buffer(chunk);
    while (count > 0 && chunk > 0) {
        const uint32_t n = source.Read(buffer.data(), chunk);
        if (n == 0)
            break;
        Write(buffer.data(), n);
        count -= n;
        // The last chunk shrinks to what is left: with full reads, 2.5 MiB goes as 1, 1 and 0.5
        // MiB.
        chunk = std::min(count, chunk);
    }
    return GetPosition();
}

bool AppendStreamAdler32(cStream& stream) {
    const uint32_t size = stream.GetSize();
    stream.Seek(0, cStream::kBegin);
    uint8_t chunk[1024];
    // Adler-32 starts from 1, so an empty stream gets the bytes 1, 0, 0, 0.
    uint32_t sum = 1;
    uint32_t done = 0;
    while (done < size) {
        const uint32_t want = std::min<uint32_t>(sizeof chunk, size - done);
        const uint32_t n = stream.Read(chunk, want);
        if (n == 0)
            return false;
        sum = Adler32Update(sum, chunk, n);
        done += n;
    }
    const uint8_t bytes[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                              static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
    // The reads have moved the position to the end, so the sum lands behind the data.
    return stream.Write(bytes, 4) == 4;
}
