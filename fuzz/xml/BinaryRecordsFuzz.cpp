// Binary records from outside: the first byte picks a sequence of reads;
// every read either fails or yields values that write back to the bytes read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/BinaryStream.h"
#include "engine/core/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t plan = data[0];
    cMemoryStream in(data + 1, static_cast<uint32_t>(size - 1));
    for (int step = 0; step < 8 && !in.IsEof(); ++step) {
        const uint32_t start = in.GetPosition();
        cMemoryStream out;
        bool ok = false;
        switch ((plan >> (step % 4 * 2)) & 3) {
        case 0: {
            std::string s;
            ok = StreamReadString(in, s) && StreamWriteString(out, s);
            break;
        }
        case 1: {
            std::vector<std::string> v;
            ok = StreamReadStringVector(in, v) && StreamWriteStringVector(out, v);
            break;
        }
        case 2: {
            // Maps may hold repeated or unsorted keys, so only the read is checked.
            std::map<std::string, int32_t> m;
            if (!StreamReadIntMap(in, m))
                return 0;
            continue;
        }
        default: {
            int32_t i;
            float f;
            bool b;
            if (!StreamReadInt(in, i) || !StreamReadFloat(in, f) || !StreamReadBool(in, b))
                return 0;
            StreamWriteInt(out, i);
            StreamWriteFloat(out, f);
            StreamWriteBool(out, b);
            // A bool is written as 0 or 1 whatever non-zero byte it was read from.
            const uint8_t* read = in.GetData() + start;
            if (out.GetSize() != 9 || std::memcmp(out.GetData(), read, 8) != 0 || out.GetData()[8] != (read[8] != 0))
                __builtin_trap();
            continue;
        }
        }
        if (!ok)
            return 0;
        const uint32_t used = in.GetPosition() - start;
        if (out.GetSize() != used || std::memcmp(out.GetData(), in.GetData() + start, used) != 0)
            __builtin_trap();
    }
    return 0;
}
