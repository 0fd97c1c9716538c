#pragma once
#include <string>
#include <string_view>

#include "engine/core/Singleton.h"
#include "engine/text/TextTable.h"

class cXmlNode;
class cXmlResource;

// The game's phrase table: group -> subgroup -> phrase name -> text, filled
// once at start-up from an XML resource and read everywhere by text key.
// Loading merges; nothing is ever removed. No lock: the table is filled
// before anything reads it.
class TextManager : public Singletone<TextManager> {
    friend class Singletone<TextManager>;

public:
    ~TextManager() override;

    // The text sets of the resource's document (see LoadTextSets). False for
    // a null resource or a document without a top "group" element.
    bool Load(cXmlResource* resource, const std::string& list);

    // The text for a key (see SplitTextKey), or an empty text.
    const wstring16& GetText(std::string_view key) const;

    void LoadGroups(const cXmlNode& set);

    const cTextTable& GetTable() const { return m_table; }

private:
    TextManager();

    cTextTable m_table;
};
