// Binary XML from a pack: a bad record fails cleanly; a good one writes back
// to the very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cXmlDocument doc("");
    if (!doc.LoadBinary(in)) {
        if (doc.GetRoot().GetFirstChild() || doc.GetRoot().GetFirstAttribute())
            __builtin_trap();
        return 0;
    }
    const uint32_t used = in.GetPosition();
    cMemoryStream out;
    if (!doc.SaveBinary(out) || out.GetSize() != used || std::memcmp(out.GetData(), data, used) != 0)
        __builtin_trap();
    // The text form must not choke on what the binary form carried.
    cMemoryStream text;
    doc.Save(text);
    text.Seek(0, cStream::kBegin);
    cXmlDocument reread("");
    reread.Load(text);
    return 0;
}
