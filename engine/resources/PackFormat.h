#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The byte layout of a resource pack, shared by the reader and the writer:
//   "VDFZ" (or "RDFZ"), header method name, header block size and bytes,
//   entry count, 20-byte entries, the entries' bytes, and a trailing Adler-32
//   of everything before it. Integers are 32-bit little-endian.

struct cPackEntry {
    uint32_t offset = 0;        // from the start of the file
    uint32_t size = 0;          // bytes as stored
    uint32_t typeIndex = 0;     // into the type-name table
    uint32_t nameIndex = 0;     // into the resource-name table
    uint32_t archiverIndex = 0; // into the archiver-name table; 0 = stored
};

constexpr size_t kPackEntryBytes = 20;
constexpr char kPackMagic[4] = {'V', 'D', 'F', 'Z'};
constexpr char kPackMagicAlt[4] = {'R', 'D', 'F', 'Z'};

// The three string tables of the header block (after decompression).
struct cPackTables {
    std::vector<std::string> archivers;
    std::vector<std::string> types;
    std::vector<std::string> names;
};

bool IsPackMagic(const void* fourBytes);

// Little-endian encoding of the directory (without the count).
void EncodePackEntries(const std::vector<cPackEntry>& entries, std::vector<uint8_t>& out);
void DecodePackEntries(const uint8_t* bytes, size_t count, std::vector<cPackEntry>& out);

// Why an entry cannot be used (null when it can): every index must name a
// table row and the stored bytes must lie between the end of the directory
// and the end of the file.
const char* CheckPackEntry(const cPackEntry& entry, const cPackTables& tables, uint64_t dataBegin,
                           uint64_t fileSize);
