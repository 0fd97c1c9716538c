/*
 * Converts pack directory entries to and from 20-byte records and checks them against the tables
 * and the file size. Numbers are built by shifts, so the layout does not depend on the machine's
 * byte order. Encoder and decoder must keep the same field order. Decoding checks nothing, so an
 * entry needs CheckPackEntry before its indices or offset are used.
 */
#include "engine/resources/PackFormat.h"

#include <cstring>

namespace {

// 0x01020304 goes out as 04 03 02 01.
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool IsPackMagic(const void* fourBytes) {
    return std::memcmp(fourBytes, kPackMagic, 4) == 0 || std::memcmp(fourBytes, kPackMagicAlt, 4) == 0;
}

void EncodePackEntries(const std::vector<cPackEntry>& entries, std::vector<uint8_t>& out) {
    out.reserve(out.size() + entries.size() * kPackEntryBytes);
    for (const cPackEntry& e : entries) {
        PutLe32(out, e.offset);
        PutLe32(out, e.size);
        PutLe32(out, e.typeIndex);
        PutLe32(out, e.nameIndex);
        PutLe32(out, e.archiverIndex);
    }
}

// The caller must provide count * 20 readable bytes. Old content of out is replaced, while
// encoding appends.
void DecodePackEntries(const uint8_t* bytes, size_t count, std::vector<cPackEntry>& out) {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + i * kPackEntryBytes;
        out[i].offset = GetLe32(p);
        out[i].size = GetLe32(p + 4);
        out[i].typeIndex = GetLe32(p + 8);
        out[i].nameIndex = GetLe32(p + 12);
        out[i].archiverIndex = GetLe32(p + 16);
    }
}

const char* CheckPackEntry(const cPackEntry& entry, const cPackTables& tables, uint64_t dataBegin,
                           uint64_t fileSize) {
    if (entry.typeIndex >= tables.types.size())
        return "type index outside the type table";
    if (entry.nameIndex >= tables.names.size())
        return "name index outside the name table";
    if (entry.archiverIndex >= tables.archivers.size())
        return "archiver index outside the archiver table";
    if (entry.offset < dataBegin)
        return "bytes start inside the header";
    // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass. Ending exactly at
    // the file's end is allowed.
    if (static_cast<uint64_t>(entry.offset) + entry.size > fileSize)
        return "bytes run past the end of the file";
    return nullptr;
}
