#pragma once
#include <cstdint>
#include <optional>

#include "engine/resources/ResourceType.h"
#include "engine/core/XmlDocument.h"

class cMemoryStream;

// A parsed XML document. Loose files are read as XML text, pack entries in
// the binary form packs keep them in.
class cXmlResource : public cResourceType<cXmlResource> {
public:
    static constexpr const char* kTypeName = "xml";

    using cResourceType::cResourceType;

    // True also when the text does not parse: the document then stays empty.
    // The reader logs why once; loading the same bytes again (the resource
    // is read anew whenever a first user takes it) gives the same empty
    // document without a new line, and bytes that changed are read again.
    bool Load() override;
    bool Unload() override;
    // The binary form of the loaded document.
    void Save(cStream& stream) override;
    bool CanSaveUnloaded() const override { return false; }

    cXmlDocument& GetDocument() { return m_document; }

private:
    cXmlDocument m_document;
    // The bytes of the last load that did not parse, as size and hash.
    struct sBytesPrint {
        uint32_t size = 0;
        uint64_t hash = 0;
        bool operator==(const sBytesPrint&) const = default;
    };
    static sBytesPrint PrintOf(cMemoryStream& bytes);
    std::optional<sBytesPrint> m_failedBytes;
};
