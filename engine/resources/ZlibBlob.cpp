/*
 * Encodes and decodes size-prefixed zlib blobs in plain memory. Decode checks the size field with
 * ReadDeclaredSize, sizes the buffer and only then calls DecodeInto. A caller that uses DecodeInto
 * directly must keep that order, because it trusts the declared size it is given.
 */
#include "engine/resources/ZlibBlob.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace zlib_blob {

namespace {

// Data that deflate cannot shrink comes out slightly longer than it went in; this leaves room for
// that and for the size field.
constexpr size_t kRoomBeyondInput = 1000;

// Going byte by byte fixes the order on any host: 0x0102 is stored as 02 01 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLe32(const uint8_t* p) {
    // Without the casts, a top byte of 0x80 or more would be shifted into the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

uint64_t MaxDeclaredSize(size_t blobSize) {
    // A bare size field can claim only 0 bytes. A 10-byte blob has 6 bytes of stream and may claim
    // up to 6 * 1032 + 64 = 6256.
    if (blobSize <= kSizeFieldBytes)
        return 0;
    // An empty input still needs a few bytes of stream; the slack covers
    // the header and trailer of tiny streams.
    return (static_cast<uint64_t>(blobSize) - kSizeFieldBytes) * kMaxExpansion + 64;
}

uint32_t DeclaredSizeField(const uint8_t* blob) { return GetLe32(blob); }

bool ReadDeclaredSize(const uint8_t* blob, size_t blobSize, uint32_t& declared) {
    declared = 0;
    if (!blob || blobSize < kSizeFieldBytes)
        return false;
    const uint32_t size = GetLe32(blob);
    if (size > MaxDeclaredSize(blobSize) || size > kMaxDecodedEntryBytes)
        return false;
    declared = size;
    return true;
}

bool Encode(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    // Keeps size plus the extra room within 32 bits, which is all that the size field and, on
    // Windows, zlib's uLong can hold.
    if (size > std::numeric_limits<uint32_t>::max() - kRoomBeyondInput)
        return false;
    const size_t start = out.size();
    out.resize(start + size + kRoomBeyondInput);
    uint8_t* dst = out.data() + start;
    PutLe32(dst, static_cast<uint32_t>(size));
    uLongf destLen = static_cast<uLongf>(size + kRoomBeyondInput - kSizeFieldBytes);
    static const uint8_t kNothing = 0;
    // Empty input may come with a null pointer, so compress2 gets a valid address instead. It also
    // replaces destLen with the length written, which the final resize uses.
    const int rc = compress2(dst + kSizeFieldBytes, &destLen, size ? data : &kNothing, static_cast<uLong>(size),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) {
        out.resize(start);
        return false;
    }
    out.resize(start + kSizeFieldBytes + destLen);
    return true;
}

bool DecodeInto(const uint8_t* blob, size_t blobSize, uint8_t* out, uint32_t declared) {
    if (!blob || blobSize < kSizeFieldBytes)
        return false;
    // uncompress wants a writable destination even for an empty result.
    uint8_t scratch = 0;
    uLongf destLen = declared;
    uLong srcLen = static_cast<uLong>(blobSize - kSizeFieldBytes);
    const int rc = uncompress2(declared ? out : &scratch, &destLen, blob + kSizeFieldBytes, &srcLen);
    // A stream that ends early still returns Z_OK with a smaller destLen, so the length needs its
    // own test.
    return rc == Z_OK && destLen == declared;
}

bool Decode(const uint8_t* blob, size_t blobSize, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t declared = 0;
    if (!ReadDeclaredSize(blob, blobSize, declared))
        return false;
    out.resize(declared);
    if (!DecodeInto(blob, blobSize, out.data(), declared)) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

} // namespace zlib_blob
