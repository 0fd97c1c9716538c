// The localised texts of the game (XML) on arbitrary bytes: the first line
// is the list of text sets to load, the rest the document. Every phrase
// loaded is found again by its text key where its names allow one, and the
// table survives the packed form packs keep it in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/text/PackedTexts.h"
#include "engine/text/TextLoading.h"
#include "engine/text/TextTable.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool HasSeparator(std::string_view name) { return name.find_first_of("\\/") != std::string_view::npos; }

void CheckKeys(const cTextTable& table) {
    for (const auto& [group, subgroups] : table)
        for (const auto& [subgroup, phrases] : subgroups)
            for (const auto& [name, phrase] : phrases) {
                // The key splits at its last two separators, so only the
                // group may hold one.
                if (HasSeparator(subgroup) || HasSeparator(name))
                    continue;
                const std::string text = group + "\\" + subgroup + "\\" + name;
                const cTextKey key = SplitTextKey(text);
                FuzzRequire(FindText(table, key.group, key.subgroup, key.name) == &phrase);
            }
}

void CheckPacked(const cTextTable& table) {
    cMemoryStream packed;
    WritePackedTexts(packed, table);
    packed.Seek(0, cStream::kBegin);
    cTextTable again;
    FuzzRequire(ReadPackedTexts(packed, again) && again == table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = bytes.find('\n');
    const std::string list(bytes.substr(0, lineEnd == std::string_view::npos ? 0 : lineEnd));
    const std::string_view text = lineEnd == std::string_view::npos ? bytes : bytes.substr(lineEnd + 1);
    cMemoryStream in(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument document;
    document.Load(in);
    cTextTable table;
    if (!LoadTextSets(document.GetRoot(), list, table)) {
        FuzzRequire(table.empty());
        return 0;
    }
    CheckKeys(table);
    CheckPacked(table);
    return 0;
}
