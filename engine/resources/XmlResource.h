#pragma once
#include "engine/resources/ResourceType.h"
#include "engine/core/XmlDocument.h"

// A parsed XML document. Loose files are read as XML text, pack entries in
// the binary form packs keep them in.
class cXmlResource : public cResourceType<cXmlResource> {
public:
    static constexpr const char* kTypeName = "xml";

    using cResourceType::cResourceType;

    // True also when the text does not parse: the document then stays empty.
    bool Load() override;
    bool Unload() override;
    // The binary form of the loaded document.
    void Save(cStream& stream) override;
    bool CanSaveUnloaded() const override { return false; }

    cXmlDocument& GetDocument() { return m_document; }

private:
    cXmlDocument m_document;
};
