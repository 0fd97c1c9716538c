// Subtitles on arbitrary bytes, read both ways a movie may carry them: as
// SRT-style text and, when the bytes are an XML document, as its elements.
// Every entry's times must be finite and the choice at any movie time must
// name an entry of the list with an opacity within 0..1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/movie/Subtitles.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckEntries(const std::vector<cSubtitleEntry>& entries) {
    for (const cSubtitleEntry& entry : entries)
        FuzzRequire(std::isfinite(entry.start) && std::isfinite(entry.end));
    for (float t : {-1.0f, 0.0f, 0.25f, 1.0f, 59.5f, 3600.0f}) {
        const cSubtitleChoice choice = SelectSubtitle(entries, t);
        FuzzRequire(choice.opacity >= 0.0f && choice.opacity <= 1.0f);
        if (choice.entry)
            FuzzRequire(choice.entry >= entries.data() && choice.entry < entries.data() + entries.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    {
        cMemoryStream stream(data, static_cast<uint32_t>(size));
        cSubtitleResource resource("fuzz", cResourceSource());
        resource.Parse(stream);
        CheckEntries(resource.GetEntries());
    }
    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    if (document.Load(stream))
        CheckEntries(ReadXmlSubtitles(document.GetRoot()));
    return 0;
}
