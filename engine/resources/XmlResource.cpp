#include "engine/resources/XmlResource.h"

#include "engine/core/MemoryStream.h"

bool cXmlResource::Load() {
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes))
        return false;
    // Loose files are text; pack entries keep the binary form. A document
    // that does not parse stays empty (the reader says why in the log).
    if (!GetSource().GetPath().empty())
        m_document.Load(bytes, GetSource().GetPath());
    else
        m_document.LoadBinary(bytes);
    return true;
}

bool cXmlResource::Unload() {
    m_document.GetRoot().Clear();
    return true;
}

void cXmlResource::Save(cStream& stream) { m_document.SaveBinary(stream); }
