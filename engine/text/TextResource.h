#pragma once
#include <string>

#include "engine/resources/ResourceType.h"
#include "engine/text/TextTable.h"

// The "text_resource" resource: chapter -> section -> phrase name -> text,
// described in a resource list (XML) and kept in packs in the packed form.
class cTextResource : public cResourceType<cTextResource> {
public:
    static constexpr const char* kTypeName = "text_resource";

    using cResourceType::cResourceType;

    // Reads the packed form. Bytes that do not hold a whole table leave the
    // table empty, are logged and answer false.
    bool Load() override;
    bool Unload() override;
    // Writes the packed form of the table. Not loaded, a resource from a
    // pack still holds its table in its bytes, which are written unchanged.
    void Save(cStream& stream) override;
    // "chapter" children of the element, their "section" children and those
    // children's "phrase" elements ("name", "text"; "\n" gives a line feed).
    void LoadFromXml(const cXmlNode& element) override;

    const cTextTable& GetTable() const { return m_table; }
    // The text under chapter, section and name, or null.
    const wstring16* Find(std::string_view chapter, std::string_view section, std::string_view name) const {
        return FindText(m_table, chapter, section, name);
    }

private:
    cTextTable m_table;
    bool m_filled = false;
};
