/*
 * Reads and writes the framework's leading part of a profile record: option fields and data
 * blocks, and on reading also the two version numbers before them. The writers emit the newest
 * layout, so the format version stored ahead of their output must be at least 104. The public
 * readers fill a local copy and hand it over only after the last field was read, so a failure
 * leaves the caller's values alone, though the stream has already moved on.
 */
#include "framework/profile/ProfileRecord.h"

#include "engine/core/BinaryStream.h"
#include "engine/core/Stream.h"

#include <utility>

namespace {

constexpr uint32_t kVersionWithCursorAndWindow = 101;
constexpr uint32_t kVersionWithBlockVersions = 103;
constexpr uint32_t kVersionWithWidescreen = 104;

// Expects a fresh block: for format 102 no version is stored, so block.version keeps its initial
// 0.
bool ReadBlock(cStream& stream, uint32_t formatVersion, sStoredBlock& block) {
    uint32_t size = 0;
    if (!StreamReadUInt(stream, block.id))
        return false;
    if (formatVersion >= kVersionWithBlockVersions && !StreamReadUInt(stream, block.version))
        return false;
    // Checked before the resize, so a damaged size cannot ask for more memory than the stream has
    // bytes left.
    if (!StreamReadUInt(stream, size) || size > stream.GetRemaining())
        return false;
    block.payload.resize(size);
    return size == 0 || stream.Read(block.payload.data(), size) == size;
}

} // namespace

bool WriteProfileOptions(cStream& stream, const sProfileOptions& options) {
    bool ok = StreamWriteFloat(stream, options.soundVolume);
    // The write stands before "&& ok" so that it still runs after an earlier failure; swapped, the
    // short circuit would skip it.
    ok = StreamWriteFloat(stream, options.musicVolume) && ok;
    ok = StreamWriteBool(stream, options.systemCursor) && ok;
    ok = StreamWriteBool(stream, options.hardwareCursor) && ok;
    ok = StreamWriteBool(stream, options.window) && ok;
    return StreamWriteBool(stream, options.widescreen) && ok;
}

bool ReadProfileOptions(cStream& stream, uint32_t formatVersion, sProfileOptions& options) {
    // Starting from the caller's values keeps fields the writer lacked: format 101 replaces both
    // cursor flags and window but leaves widescreen.
    sProfileOptions read = options;
    if (!StreamReadFloat(stream, read.soundVolume) || !StreamReadFloat(stream, read.musicVolume) ||
        !StreamReadBool(stream, read.systemCursor))
        return false;
    if (formatVersion >= kVersionWithCursorAndWindow &&
        (!StreamReadBool(stream, read.hardwareCursor) || !StreamReadBool(stream, read.window)))
        return false;
    if (formatVersion >= kVersionWithWidescreen && !StreamReadBool(stream, read.widescreen))
        return false;
    options = read;
    return true;
}

bool WriteBlockSection(cStream& stream, const std::vector<sStoredBlock>& blocks) {
    bool ok = StreamWriteUInt(stream, static_cast<uint32_t>(blocks.size()));
    for (const sStoredBlock& block : blocks) {
        const auto size = static_cast<uint32_t>(block.payload.size());
        ok = StreamWriteUInt(stream, block.id) && ok;
        ok = StreamWriteUInt(stream, block.version) && ok;
        ok = StreamWriteUInt(stream, size) && ok;
        ok = (size == 0 || stream.Write(block.payload.data(), size) == size) && ok;
    }
    return ok;
}

bool ReadBlockSection(cStream& stream, uint32_t formatVersion, std::vector<sStoredBlock>& blocks) {
    if (formatVersion < kFirstVersionWithBlocks) {
        blocks.clear();
        return true;
    }
    // The least a block can take, with an empty payload: id, version and size make 12 bytes, or 8
    // without the version.
    const uint32_t headerBytes = formatVersion >= kVersionWithBlockVersions ? 12 : 8;
    uint32_t count = 0;
    if (!StreamReadCount(stream, count, headerBytes))
        return false;
    std::vector<sStoredBlock> read(count);
    for (sStoredBlock& block : read)
        if (!ReadBlock(stream, formatVersion, block))
            return false;
    blocks.swap(read);
    return true;
}

bool ReadProfileRecordHead(cStream& stream, bool withOptions, sProfileRecordHead& head) {
    sProfileRecordHead read;
    read.options = head.options;
    if (!StreamReadUInt(stream, read.formatVersion) || !StreamReadUInt(stream, read.dataVersion))
        return false;
    if (withOptions && !ReadProfileOptions(stream, read.formatVersion, read.options))
        return false;
    if (!ReadBlockSection(stream, read.formatVersion, read.blocks))
        return false;
    head = std::move(read);
    return true;
}
