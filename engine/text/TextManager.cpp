/*
 * Keeps the phrase table and answers lookups by splitting a key into three names. GetText builds
 * on the quiet FindText and adds an empty fallback and a warning.
 */
#include "engine/text/TextManager.h"

#include "engine/core/Log.h"
#include "engine/resources/ResourceManager.h"
#include "engine/text/TextLoading.h"
#include "engine/text/TextResource.h"
#include "engine/resources/XmlResource.h"

namespace {
// GetText returns a reference, so its fallback needs storage that outlives the call.
const wstring16 kEmptyText;
} // namespace

TextManager::TextManager() {
    cResourceManager::Instance()->RegisterType<cTextResource>();
}

TextManager::~TextManager() = default;

bool TextManager::Load(cXmlResource* resource, const std::string& list) {
    if (!resource)
        return false;
    return LoadTextSets(resource->GetDocument().GetRoot(), list, m_table);
}

void TextManager::LoadGroups(const cXmlNode& set) {
    LoadTextGroups(set, m_table);
}

const wstring16* TextManager::FindText(std::string_view key) const {
    const cTextKey parts = SplitTextKey(key);
    // Without the "::" the name would find this member instead of the free function.
    return ::FindText(m_table, parts.group, parts.subgroup, parts.name);
}

void TextManager::ReportMissing(std::string_view key) const {
    if (key.empty())
        return;
    std::lock_guard<std::mutex> hold(m_missingLock);
    // The flag from emplace is true only on first insertion. The length is passed to the log
    // because a string_view need not end in a null character.
    if (m_missing.emplace(key).second)
        LOG_WARN("%s%.*s\n", kMissingLine, static_cast<int>(key.size()), key.data());
}

const wstring16& TextManager::GetText(std::string_view key) const {
    if (const wstring16* text = FindText(key))
        return *text;
    ReportMissing(key);
    return kEmptyText;
}
