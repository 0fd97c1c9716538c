#pragma once
#include <mutex>
#include <set>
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

    // The warning for a missing key, followed by the key.
    static constexpr const char* kMissingLine = "Text key missing: ";

    // The text for a key (see SplitTextKey), or an empty text. A key that is
    // not there is a gap in the texts: a warning names it, once per key.
    const wstring16& GetText(std::string_view key) const;
    // The text for a key, or null: for texts that are there only in some
    // games or languages.
    const wstring16* FindText(std::string_view key) const;
    // The warning for a key that is not there, once per key; an empty key is
    // no key. For texts looked up quietly and found missing when shown.
    void ReportMissing(std::string_view key) const;

    void LoadGroups(const cXmlNode& set);

    const cTextTable& GetTable() const { return m_table; }

private:
    TextManager();

    cTextTable m_table;
    // Keys already reported missing; texts are asked for on the loading
    // thread too.
    mutable std::mutex m_missingLock;
    mutable std::set<std::string, std::less<>> m_missing;
};
