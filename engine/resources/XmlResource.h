#pragma once
#include "engine/resources/Resource.h"
#include "engine/core/XmlDocument.h"

// A parsed XML document. Loose files are read as XML text, pack entries in
// the binary form packs keep them in.
class cXmlResource : public cResource {
public:
    static constexpr const char* kTypeName = "xml";

    cXmlResource(const std::string& name, const cResourceSource& source) : cResource(name, source) {}
    static cResource* Create(const std::string& name, const cResourceSource& source);

    // True also when the text does not parse: the document then stays empty.
    bool Load() override;
    bool Unload() override;
    void Register() override;
    void Unregister() override;
    // The binary form of the loaded document.
    void Save(cStream& stream) override;
    bool CanSaveUnloaded() const override { return false; }
    const char* GetTypeName() const override { return kTypeName; }

    cXmlDocument& GetDocument() { return m_document; }

private:
    cXmlDocument m_document;
};
