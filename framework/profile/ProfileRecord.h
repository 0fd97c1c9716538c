#pragma once
#include <cstdint>
#include <vector>

class cStream;

// The framework's part of a profile record, read into plain values so that
// nothing is applied before the whole record has been read:
//
//   uint32 format version V of the writer, uint32 data version
//   option fields (a player profile's only): float32 sound volume, float32
//     music volume, flag system cursor; V >= 101: flags hardware cursor and
//     window; V >= 104: flag widescreen
//   V >= 102: data-block section: uint32 count, then per block in ascending
//     id: uint32 id, uint32 block version (V >= 103; else 0), uint32 size S,
//     S payload bytes
//   the derived profile's own data, to the end of the record

constexpr uint32_t kFirstVersionWithBlocks = 102;

// The six player options a profile keeps and applies when it becomes current.
struct sProfileOptions {
    bool systemCursor = false;
    bool hardwareCursor = false;
    float soundVolume = 0.7f;
    float musicVolume = 0.7f;
    bool window = false;
    bool widescreen = false;

    bool operator==(const sProfileOptions&) const = default;
};

// One data block of a record, as stored.
struct sStoredBlock {
    uint32_t id = 0;
    uint32_t version = 0;
    std::vector<uint8_t> payload;

    bool operator==(const sStoredBlock&) const = default;
};

struct sProfileRecordHead {
    uint32_t formatVersion = 0;
    uint32_t dataVersion = 0;
    sProfileOptions options;
    std::vector<sStoredBlock> blocks;
};

bool WriteProfileOptions(cStream& stream, const sProfileOptions& options);
// Reads the fields version V has into options; the others keep their values.
// False, with options untouched, when the stream ends first.
bool ReadProfileOptions(cStream& stream, uint32_t formatVersion, sProfileOptions& options);

// Writes the blocks in the order given (the registry gives ascending ids).
bool WriteBlockSection(cStream& stream, const std::vector<sStoredBlock>& blocks);
// An empty list for V below 102, where the section is absent. False, with
// blocks untouched, when a count or size claims more than the stream holds.
bool ReadBlockSection(cStream& stream, uint32_t formatVersion, std::vector<sStoredBlock>& blocks);

// Reads header, option fields (when withOptions; head.options holds the
// values to keep for fields the writer did not have) and block section,
// leaving the stream at the own data. False, with head untouched, when the
// record ends early.
bool ReadProfileRecordHead(cStream& stream, bool withOptions, sProfileRecordHead& head);
