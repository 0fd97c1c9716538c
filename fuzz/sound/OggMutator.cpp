/*
 * Mutates Ogg data at the level of pages and packets, so that the result still carries matching
 * checksums. The input is split into copies of its pages, one page or the list of pages is
 * changed, and everything is written out again with segment tables and CRCs derived from the new
 * contents. Input that does not parse, a page that outgrows its segment table, or a zero from
 * FinishMutation goes to libFuzzer's own mutation instead.
 */
#include "fuzz/sound/OggMutator.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz/FuzzMutate.h"

namespace {

using cBytes = std::vector<uint8_t>;

constexpr size_t kHeaderBytes = 27;

// A page as its packets: the last one is unfinished (it goes on in the
// next page) when the page's segment table ends with a full segment.
struct sPage {
    cBytes header; // the 27 fixed bytes; the CRC and segment count are rewritten
    std::vector<cBytes> packets;
    bool lastUnfinished = false;
};

// Pages must follow each other without gaps; a cut page, stray bytes or empty input gives false,
// and pages may then hold those read so far. The stored CRC is not compared.
bool ParseOgg(const uint8_t* data, size_t size, std::vector<sPage>& pages) {
    for (size_t at = 0; at < size;) {
        if (size - at < kHeaderBytes || std::memcmp(data + at, "OggS", 4) != 0)
            return false;
        const size_t segments = data[at + 26];
        // The check above leaves size - at at 27 or more, so this subtraction cannot wrap.
        if (size - at - kHeaderBytes < segments)
            return false;
        const uint8_t* table = data + at + kHeaderBytes;
        sPage page;
        page.header.assign(data + at, data + at + kHeaderBytes);
        size_t body = at + kHeaderBytes + segments;
        cBytes packet;
        // A packet runs up to and including the first segment shorter than 255. Sizes 255, 255, 10
        // make one packet of 520 bytes; 255, 0 make one of exactly 255.
        for (size_t s = 0; s < segments; ++s) {
            if (size - body < table[s])
                return false;
            packet.insert(packet.end(), data + body, data + body + table[s]);
            body += table[s];
            if (table[s] < 255) {
                page.packets.push_back(std::move(packet));
                packet.clear();
            }
        }
        // The loop stores a packet only at a short segment, so one that runs off the page's end is
        // still pending here.
        if (segments && table[segments - 1] == 255) {
            page.packets.push_back(std::move(packet));
            page.lastUnfinished = true;
        }
        pages.push_back(std::move(page));
        at = body;
    }
    return !pages.empty();
}

// The CRC of Ogg pages: polynomial 0x04C11DB7, no reflection, start 0.
uint32_t OggCrc(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes enter at the top of the register, so bits are taken highest first.
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// False when the packets need more than 255 segments.
bool WritePage(const sPage& page, cBytes& out) {
    cBytes table;
    for (size_t i = 0; i < page.packets.size(); ++i) {
        const size_t length = page.packets[i].size();
        // The reverse of ParseOgg's split: 520 bytes give 255, 255, 10, and an empty packet gives
        // a single 0. An unfinished last packet of 510 bytes gives 255, 255 with no closing 0, but
        // if a mutation makes it 300 long, the 45 ends it on this page.
        table.insert(table.end(), length / 255, 255);
        if (!(page.lastUnfinished && i + 1 == page.packets.size() && length % 255 == 0))
            table.push_back(static_cast<uint8_t>(length % 255));
    }
    if (table.size() > 255)
        return false;
    const size_t start = out.size();
    out.insert(out.end(), page.header.begin(), page.header.end());
    // The CRC covers the whole page with its own field zeroed, so the field is cleared and the
    // count and table are in place before it is computed.
    std::memset(out.data() + start + 22, 0, 4);
    out[start + 26] = static_cast<uint8_t>(table.size());
    out.insert(out.end(), table.begin(), table.end());
    for (const cBytes& packet : page.packets)
        out.insert(out.end(), packet.begin(), packet.end());
    const uint32_t crc = OggCrc(out.data() + start, out.size() - start);
    // Stored lowest byte first.
    for (int i = 0; i < 4; ++i)
        out[start + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return true;
}

// Only the packet's bytes change here; WritePage works out the segment table from the new length.
void MutatePacket(sPage& page, cFuzzRandom& random) {
    if (page.packets.empty())
        return;
    cBytes& packet = page.packets[random.Below(static_cast<uint32_t>(page.packets.size()))];
    MutateBytes(packet, packet.size() + 64);
}

// Flags (continued, first, last), granule position, serial number or
// sequence number of a page.
void MutatePageHeader(sPage& page, cFuzzRandom& random) {
    // Offset and length of each field. The CRC and segment count are left out because WritePage
    // overwrites them.
    static const size_t kFields[][2] = {{5, 1}, {6, 8}, {14, 4}, {18, 4}};
    const auto& field = kFields[random.Below(4)];
    cBytes bytes(page.header.begin() + static_cast<std::ptrdiff_t>(field[0]),
                 page.header.begin() + static_cast<std::ptrdiff_t>(field[0] + field[1]));
    MutateBytes(bytes, bytes.size());
    // Restores the field's width if the mutation shortened it, so the copy fills the whole field:
    // 8 bytes cut to 5 end in three zeros.
    bytes.resize(field[1]);
    std::copy(bytes.begin(), bytes.end(), page.header.begin() + static_cast<std::ptrdiff_t>(field[0]));
}

} // namespace

size_t MutateOgg(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    cFuzzRandom random(seed);
    std::vector<sPage> pages;
    if (random.Below(8) == 0 || !ParseOgg(data, size, pages))
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t at = random.Below(static_cast<uint32_t>(pages.size()));
    switch (random.Below(4)) {
    case 0:
    case 1: MutatePacket(pages[at], random); break;
    case 2: MutatePageHeader(pages[at], random); break;
    default: MutateList(pages, random); break;
    }
    cBytes out;
    for (const sPage& p : pages)
        if (!WritePage(p, out))
            return LLVMFuzzerMutate(data, size, maxSize);
    const size_t written = FinishMutation(out, data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}
