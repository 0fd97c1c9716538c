/*
 * Fills a table from packed bytes or from XML and writes it out in packed form. Load starts from
 * an empty table, while LoadFromXml merges into what is there. Both set m_filled, which Save
 * consults to choose between packing the table and leaving the work to the base class.
 */
#include "engine/text/TextResource.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/text/PackedTexts.h"
#include "engine/core/XmlNode.h"

bool cTextResource::Load() {
    m_table.clear();
    m_filled = true;
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes))
        return false;
    std::string error;
    if (!ReadPackedTexts(bytes, m_table, &error)) {
        LOG_ERR("Bad text resource \"%s\": %s", GetName().c_str(), error.c_str());
        return false;
    }
    return true;
}

bool cTextResource::Unload() {
    m_table.clear();
    m_filled = false;
    return true;
}

void cTextResource::Save(cStream& stream) {
    // A table that nothing has filled is empty, and packing it would write a resource without
    // texts, so this case goes to the base class.
    if (!m_filled && !GetSource().IsDescribedInXml()) {
        cResource::Save(stream);
        return;
    }
    WritePackedTexts(stream, m_table);
}

void cTextResource::LoadFromXml(const cXmlNode& element) {
    m_filled = true;
    std::string chapterName, sectionName, phraseName, text;
    for (const cXmlNode* chapter = element.GetFirstChild(); chapter; chapter = chapter->GetNext()) {
        if (chapter->m_name != "chapter")
            continue;
        GetXmlAttribute(chapterName, chapter, "name", "default");
        // Chapters and sections met again are extended rather than replaced; a repeated phrase
        // name takes the later text.
        cTextSections& sections = m_table[chapterName];
        for (const cXmlNode* section = chapter->GetFirstChild(); section; section = section->GetNext()) {
            if (section->m_name != "section")
                continue;
            GetXmlAttribute(sectionName, section, "name", "default");
            cTextPhrases& phrases = sections[sectionName];
            for (const cXmlNode* phrase = section->GetFirstChild(); phrase; phrase = phrase->GetNext()) {
                if (phrase->m_name != "phrase")
                    continue;
                GetXmlAttribute(phraseName, phrase, "name", "def");
                GetXmlAttribute(text, phrase, "text", "def");
                // Only the two characters backslash and n are converted here; UnescapePhrase,
                // which also handles line-break entities, is not used.
                ReplaceAll(text, "\\n", "\n");
                phrases[phraseName] = ToWide(text);
            }
        }
    }
}
