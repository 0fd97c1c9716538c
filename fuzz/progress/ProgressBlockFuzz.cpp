// A player's progress block from outside. A block that reads is written
// again and read back: the same values, and a second write gives the same
// bytes. One that does not read leaves the target exactly as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "fuzz/FuzzSupport.h"
#include "game/progress/ProgressBlock.h"

namespace {

std::string ProgressBytesOf(const cMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.Size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream input(data, static_cast<uint32_t>(size));
    sProgressBlock block;
    block.m_wealth = 17;
    block.m_activeQuests = {"kept"};
    const sProgressBlock untouched = block;
    std::string error;
    if (!ReadProgressBlock(input, block, error)) {
        FuzzRequire(!error.empty() && block == untouched);
        return 0;
    }
    cMemoryStream first;
    FuzzRequire(WriteProgressBlock(first, block));
    first.Seek(0, cStream::kBegin);
    sProgressBlock again;
    FuzzRequire(ReadProgressBlock(first, again, error));
    FuzzRequire(again == block);
    cMemoryStream second;
    FuzzRequire(WriteProgressBlock(second, again));
    FuzzRequire(ProgressBytesOf(first) == ProgressBytesOf(second));
    return 0;
}
