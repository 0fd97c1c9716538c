// The packed text reader on arbitrary bytes: no crash, no allocation the
// bytes cannot back, and whatever it accepts writes and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/text/PackedTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cTextTable table;
    if (!ReadPackedTexts(in, table)) {
        if (!table.empty())
            __builtin_trap();
        return 0;
    }
    cMemoryStream first;
    WritePackedTexts(first, table);
    first.Seek(0, cStream::kBegin);
    cTextTable again;
    if (!ReadPackedTexts(first, again) || again != table)
        __builtin_trap();
    cMemoryStream second;
    WritePackedTexts(second, again);
    if (second.Size() != first.Size() ||
        std::string(reinterpret_cast<const char*>(first.GetData()), first.Size()) !=
            std::string(reinterpret_cast<const char*>(second.GetData()), second.Size()))
        __builtin_trap();
    return 0;
}
