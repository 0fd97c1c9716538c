/*
 * Strings lie end to end in one character table, found through a table of start offsets; a lookup
 * that fails answers a default value.
 */
#include "engine/scene/SceneData.h"

#include <cstring>

std::string cSceneData::GetString(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= stringOffsets.size())
        return std::string();
    size_t offset = stringOffsets[static_cast<size_t>(index)];
    if (offset >= characters.size())
        return std::string();
    const char* start = characters.data() + offset;
    // Bounded by the characters left, so an unterminated last string is never read past the table.
    const void* zero = std::memchr(start, 0, characters.size() - offset);
    if (!zero)
        return std::string();
    return std::string(start, static_cast<const char*>(zero));
}

const cMatrix& cSceneData::GetMatrix(uint32_t index) const {
    // Static, so the returned reference outlives the call.
    static const cMatrix identity;
    return index < matrices.size() ? matrices[index] : identity;
}

const cSceneColour& cSceneData::GetColour(uint32_t index) const {
    static const cSceneColour white;
    return index < colours.size() ? colours[index] : white;
}

void cSceneData::LinkRecords() {
    // A node left unlinked has null data, and BuildFromNode returns at once for it.
    for (cSceneNode& node : nodes)
        node.data = this;
    for (cSceneMotionKey& key : motionKeys)
        key.data = this;
}

int32_t cSceneData::AddString(const std::string& text) {
    // Taken before the append: after "ab" alone, the next string starts at 3.
    stringOffsets.push_back(static_cast<uint32_t>(characters.size()));
    characters.insert(characters.end(), text.begin(), text.end());
    characters.push_back('\0');
    return static_cast<int32_t>(stringOffsets.size() - 1);
}
