/*
 * Compresses and decompresses whole streams by bringing the input into one contiguous range of
 * bytes and passing it to zlib_blob. Compress appends to its output, whereas Decompress replaces
 * it, leaving it empty on failure or complete and rewound on success.
 */
#include "engine/resources/ZlibArchiver.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ZlibBlob.h"

namespace {

// The bytes of a stream: memory streams are used in place, others are read.
const uint8_t* BytesOf(cStream& input, cMemoryStream& scratch, uint32_t& size) {
    // The current read position plays no part here: the whole memory stream is taken. The returned
    // pointer belongs to input or to scratch, so both must stay alive and unchanged while it is
    // used.
    if (auto* memory = dynamic_cast<cMemoryStream*>(&input)) {
        size = memory->GetSize();
        return memory->GetData();
    }
    scratch.LoadFrom(input);
    size = scratch.GetSize();
    return scratch.GetData();
}

} // namespace

bool cZlibArchiver::Compress(cStream& input, cMemoryStream& output) {
    cMemoryStream scratch;
    uint32_t size = 0;
    const uint8_t* bytes = BytesOf(input, scratch, size);
    std::vector<uint8_t> blob;
    if (!zlib_blob::Encode(bytes, size, blob)) {
        LOG_ERR("zlib compression failed");
        return false;
    }
    output.Seek(0, cStream::kEnd);
    return output.Write(blob.data(), static_cast<uint32_t>(blob.size())) == blob.size();
}

uint64_t cZlibArchiver::MaxDecodedSize(uint64_t storedSize) const {
    return zlib_blob::MaxDeclaredSize(static_cast<size_t>(storedSize));
}

bool cZlibArchiver::ReadClaimedSize(cStream& input, uint64_t& size) {
    uint8_t field[zlib_blob::kSizeFieldBytes] = {};
    input.Seek(0, cStream::kBegin);
    const bool read = input.Read(field, sizeof field) == sizeof field;
    // Rewound after a short read as well, so the stream ends up at its start and not where the
    // caller had it.
    input.Seek(0, cStream::kBegin);
    size = read ? zlib_blob::DeclaredSizeField(field) : 0;
    return read;
}

bool cZlibArchiver::Decompress(cStream& input, cMemoryStream& output) {
    output.Clear();
    cMemoryStream scratch;
    uint32_t size = 0;
    const uint8_t* bytes = BytesOf(input, scratch, size);
    // Empty input fails without a log line, unlike the failures below.
    if (size == 0)
        return false;
    uint32_t declared = 0;
    if (!zlib_blob::ReadDeclaredSize(bytes, size, declared)) {
        LOG_ERR("zlib uncompression failed: the blob of %u bytes claims more than it can hold or than the %u MB "
                "an entry may decode to",
                size, static_cast<unsigned>(kMaxDecodedEntryBytes >> 20));
        return false;
    }
    // The decoder writes straight into the output's storage, so the size must be set before
    // GetData is called.
    if (!output.SetSize(declared)) {
        LOG_ERR("zlib uncompression failed: no memory for %u bytes", declared);
        output.Clear();
        return false;
    }
    if (!zlib_blob::DecodeInto(bytes, size, output.GetData(), declared)) {
        LOG_ERR("zlib uncompression failed");
        output.Clear();
        return false;
    }
    output.Seek(0, cStream::kBegin);
    return true;
}
