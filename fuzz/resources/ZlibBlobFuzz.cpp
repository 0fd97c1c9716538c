// Feeds arbitrary bytes to the Zlib blob decoder, directly and through the
// archiver method that pack entries use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/resources/ZlibArchiver.h"
#include "engine/resources/ZlibBlob.h"
#include "fuzz/FuzzMutate.h"
#include "fuzz/FuzzSupport.h"

namespace {

uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// A blob of the bytes as the stream, the size field set to what it decodes
// to (one time in eight a little off).
std::vector<uint8_t> Blob(const std::vector<uint8_t>& stream, size_t plainSize, cFuzzRandom& random) {
    uint32_t declared = static_cast<uint32_t>(plainSize);
    if (random.Below(8) == 0)
        declared += random.Below(5) - 2;
    // Sized once: growing a four-byte vector makes GCC 12 warn of a copy
    // out of bounds it cannot see is never made.
    std::vector<uint8_t> blob(4 + stream.size());
    for (int i = 0; i < 4; ++i)
        blob[i] = static_cast<uint8_t>(declared >> (8 * i));
    std::copy(stream.begin(), stream.end(), blob.begin() + 4);
    return blob;
}

} // namespace

// The Adler-32 at the end of the stream refuses nearly every change of the
// stream: this changes the decoded bytes and encodes them again, or changes
// the deflate data and sets the Adler-32 to what they decode to.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    cFuzzRandom random(seed);
    std::vector<uint8_t> plain;
    if (random.Below(8) == 0 || size < 6 ||
        !InflateIgnoringChecksum(data + 4, size - 4, std::max<size_t>(GetLE32(data), 1u << 16), plain))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<uint8_t> stream;
    if (random.Below(2) == 0) {
        MutateBytes(plain, plain.size() + 64);
        stream = DeflateAnyhow(plain, random);
    } else {
        stream.assign(data + 4, data + size);
        MutateBytes(stream, stream.size() + 16);
        if (stream.size() < 2 || !RepairZlibStream(stream) ||
            !InflateIgnoringChecksum(stream.data(), stream.size(), 1u << 20, plain))
            return LLVMFuzzerMutate(data, size, maxSize);
    }
    const size_t written = FinishMutation(Blob(stream, plain.size(), random), data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();

    std::vector<uint8_t> direct;
    const bool decoded = zlib_blob::Decode(data, size, direct);
    if (!decoded && !direct.empty())
        __builtin_trap();

    // The stream form must agree with the byte form.
    cMemoryStream input(data, static_cast<uint32_t>(size)), output;
    cZlibArchiver method;
    const bool viaMethod = method.Decompress(input, output);
    if (viaMethod != decoded || output.GetSize() != direct.size() ||
        (!direct.empty() && std::memcmp(output.GetData(), direct.data(), direct.size()) != 0))
        __builtin_trap();

    // What decodes encodes and decodes back to the same bytes.
    if (decoded) {
        std::vector<uint8_t> again, back;
        if (zlib_blob::Encode(direct.data(), direct.size(), again) &&
            (!zlib_blob::Decode(again.data(), again.size(), back) || back != direct))
            __builtin_trap();
    }
    return 0;
}
