/*
 * Turns numbers, bools, strings and containers into bytes on a cStream and back. The 32-bit
 * values, counts and lengths among them, all pass through WriteLE32 and ReadLE32, so byte order is
 * settled in one place. Readers build their result in a local and hand it over only after the last
 * read has succeeded. Each writer has a reader with the same layout, so a change to one needs the
 * same change in the other.
 */
#include "engine/core/BinaryStream.h"

#include <cstring>

namespace {

// Shifts pick the bytes by value, so the host's own byte order does not matter: 0x01020304 goes
// out as 04 03 02 01.
bool WriteLE32(cStream& stream, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return stream.Write(b, 4) == 4;
}

bool ReadLE32(cStream& stream, uint32_t& v) {
    uint8_t b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    // Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return true;
}

} // namespace

bool StreamWriteInt(cStream& stream, int32_t value) { return WriteLE32(stream, static_cast<uint32_t>(value)); }

bool StreamWriteUInt(cStream& stream, uint32_t value) { return WriteLE32(stream, value); }

bool StreamWriteFloat(cStream& stream, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return WriteLE32(stream, bits);
}

bool StreamWriteBool(cStream& stream, bool value) {
    const uint8_t b = value ? 1 : 0;
    return stream.Write(&b, 1) == 1;
}

bool StreamWriteString(cStream& stream, const std::string& value) {
    // The size is tested before the cast, which would otherwise cut a longer length down to its
    // low 32 bits.
    if (value.size() > 0xFFFFFFFFu || !WriteLE32(stream, static_cast<uint32_t>(value.size())))
        return false;
    if (value.empty())
        return true;
    return stream.Write(value.data(), static_cast<uint32_t>(value.size())) == value.size();
}

bool StreamWriteStringVector(cStream& stream, const std::vector<std::string>& values) {
    bool ok = WriteLE32(stream, static_cast<uint32_t>(values.size()));
    // The call stands left of "&& ok", so the remaining elements are still written after a
    // failure, while the answer stays false.
    for (const auto& v : values)
        ok = StreamWriteString(stream, v) && ok;
    return ok;
}

bool StreamWriteIntMap(cStream& stream, const std::map<std::string, int32_t>& values) {
    bool ok = WriteLE32(stream, static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        ok = StreamWriteString(stream, key) && ok;
        ok = StreamWriteInt(stream, value) && ok;
    }
    return ok;
}

bool StreamReadInt(cStream& stream, int32_t& value) {
    uint32_t v;
    if (!ReadLE32(stream, v))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool StreamReadUInt(cStream& stream, uint32_t& value) { return ReadLE32(stream, value); }

bool StreamReadFloat(cStream& stream, float& value) {
    uint32_t v;
    if (!ReadLE32(stream, v))
        return false;
    std::memcpy(&value, &v, 4);
    return true;
}

bool StreamReadBool(cStream& stream, bool& value) {
    uint8_t b;
    if (stream.Read(&b, 1) != 1)
        return false;
    value = b != 0;
    return true;
}

bool StreamReadCount(cStream& stream, uint32_t& count, uint32_t minBytesEach) {
    uint32_t n;
    if (!ReadLE32(stream, n))
        return false;
    // The product is taken in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits
    // and pass.
    if (static_cast<uint64_t>(n) * minBytesEach > stream.GetRemaining())
        return false;
    count = n;
    return true;
}

bool StreamReadString(cStream& stream, std::string& value) {
    uint32_t length;
    if (!StreamReadCount(stream, length, 1))
        return false;
    std::string text(length, '\0');
    if (length && stream.Read(text.data(), length) != length)
        return false;
    value.swap(text);
    return true;
}

bool StreamReadStringRef(std::string& value, cStream& stream) { return StreamReadString(stream, value); }

bool StreamReadStringVector(cStream& stream, std::vector<std::string>& values) {
    uint32_t count;
    // Even an empty string takes 4 bytes for its length, so a count of 3 needs at least 12 bytes
    // left.
    if (!StreamReadCount(stream, count, 4))
        return false;
    std::vector<std::string> read(count);
    for (auto& s : read)
        if (!StreamReadString(stream, s))
            return false;
    values.swap(read);
    return true;
}

bool StreamReadIntMap(cStream& stream, std::map<std::string, int32_t>& values) {
    uint32_t count;
    // The smallest entry is 8 bytes: 4 for the length of an empty key and 4 for the value.
    if (!StreamReadCount(stream, count, 8))
        return false;
    std::map<std::string, int32_t> read;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        int32_t value;
        if (!StreamReadString(stream, key) || !StreamReadInt(stream, value))
            return false;
        read[key] = value;
    }
    values.swap(read);
    return true;
}
