#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/resources/ArchiverMethod.h"

// The "Zlib" blob of packs: a 32-bit little-endian uncompressed size followed
// by a zlib stream (RFC 1950) of exactly that many bytes. These functions work
// on plain bytes; cZlibArchiver puts them behind the stream interface.
namespace zlib_blob {

constexpr size_t kSizeFieldBytes = 4;

// Deflate never expands a byte of input into more than about 1032 bytes of
// output, so a blob can only honestly claim this many bytes. The bound keeps a
// damaged or hostile size field from making us allocate what it merely claims.
constexpr uint64_t kMaxExpansion = 1032;
uint64_t MaxDeclaredSize(size_t blobSize);

// The claimed size of a blob starting with these bytes (at least the field).
uint32_t DeclaredSizeField(const uint8_t* blob);

// Reads the size field; false when the blob is shorter than the field, or the
// claimed size is more than the blob's bytes could decode to or more than
// any entry may decode to (kMaxDecodedEntryBytes).
bool ReadDeclaredSize(const uint8_t* blob, size_t blobSize, uint32_t& declared);

// Appends a blob of the bytes to out (compress2 at the default level, given
// size + 996 bytes of room as the stored form needs). False, and out as it
// was, when compress2 fails or the result does not fit.
bool Encode(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// Decodes a blob into out, which must hold exactly the declared size. False
// when the stream is damaged or yields fewer or more bytes than declared.
bool DecodeInto(const uint8_t* blob, size_t blobSize, uint8_t* out, uint32_t declared);

// Checks the size, sizes out and decodes; on failure out is left empty.
bool Decode(const uint8_t* blob, size_t blobSize, std::vector<uint8_t>& out);

} // namespace zlib_blob
