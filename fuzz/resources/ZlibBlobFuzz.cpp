// Feeds arbitrary bytes to the Zlib blob decoder, directly and through the
// archiver method that pack entries use.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/resources/ZlibArchiver.h"
#include "engine/resources/ZlibBlob.h"
#include "fuzz/FuzzSupport.h"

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
