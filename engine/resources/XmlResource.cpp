#include "engine/resources/XmlResource.h"

#include "engine/core/MemoryStream.h"

cXmlResource::sBytesPrint cXmlResource::PrintOf(cMemoryStream& bytes) {
    // FNV-1a over the whole input.
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t *at = bytes.GetData(), *end = at + bytes.GetSize(); at != end; ++at)
        hash = (hash ^ *at) * 1099511628211ull;
    return {bytes.GetSize(), hash};
}

bool cXmlResource::Load() {
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes))
        return false;
    // Several parts of the game take the same file in turn, each load
    // reading it anew: unchanged bytes that did not parse would only give
    // the empty document and its log line again.
    if (m_failedBytes && *m_failedBytes == PrintOf(bytes)) {
        m_document.GetRoot().Clear();
        return true;
    }
    // Loose files are text; pack entries keep the binary form. A document
    // that does not parse stays empty (the reader says why in the log).
    const bool parsed = !GetSource().GetPath().empty() ? m_document.Load(bytes, GetSource().GetPath())
                                                       : m_document.LoadBinary(bytes);
    if (parsed)
        m_failedBytes.reset();
    else
        m_failedBytes = PrintOf(bytes);
    return true;
}

bool cXmlResource::Unload() {
    m_document.GetRoot().Clear();
    return true;
}

void cXmlResource::Save(cStream& stream) { m_document.SaveBinary(stream); }
