/*
 * Takes a PNG or a two-part JPEG file apart, changes one piece of it and puts it together again
 * with lengths and checksums that fit, so the change reaches the decoder behind those checks. The
 * seed drives the choices made here through one cFuzzRandom per call. A PNG goes from ParsePng
 * into a chunk list, through one mutator, and out through WritePng. Input that cannot be split,
 * one draw in eight, and a result FinishMutation answers with zero get the fuzzer's plain byte
 * mutation.
 */
#include "fuzz/textures/ImageMutators.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzMutate.h"

namespace {

using cBytes = std::vector<uint8_t>;

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMaxImageData = 1u << 20;

struct sChunk {
    std::string type;
    cBytes data;
};

// PNG stores its numbers with the high byte first; the length fields of the JPEG pair are low byte
// first and use the LE pair below.
uint32_t GetBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void PutBE32(cBytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

void PutLE32(cBytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The chunks after the signature; false when the bytes are not a sequence
// of whole chunks (CRCs are not looked at).
bool ParsePng(const uint8_t* data, size_t size, std::vector<sChunk>& chunks) {
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0)
        return false;
    for (size_t at = 8; at < size;) {
        // Length, type and CRC take 12 bytes even when a chunk has no data. The loop keeps at
        // below size, so the subtraction cannot wrap.
        if (size - at < 12)
            return false;
        const uint32_t length = GetBE32(data + at);
        // Compared with what is left rather than added to at, since a length field may hold
        // anything up to 0xFFFFFFFF. With 30 bytes left, 18 is the longest data accepted.
        if (length > size - at - 12)
            return false;
        chunks.push_back({std::string(reinterpret_cast<const char*>(data + at + 4), 4),
                          cBytes(data + at + 8, data + at + 8 + length)});
        at += 12 + length;
    }
    return !chunks.empty();
}

cBytes WritePng(const std::vector<sChunk>& chunks) {
    cBytes out(kPngSignature, kPngSignature + 8);
    for (const sChunk& chunk : chunks) {
        PutBE32(out, static_cast<uint32_t>(chunk.data.size()));
        // Kept as an index, not a pointer, because the inserts below may move the buffer. The CRC
        // covers type and data but not the length before them.
        const size_t typeAt = out.size();
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        PutBE32(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
    }
    return out;
}

// All IDAT chunks become one chunk of the changed image data, where the first was.
void MutateImageData(std::vector<sChunk>& chunks, cFuzzRandom& random) {
    cBytes stream;
    size_t first = chunks.size();
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == "IDAT") {
            first = std::min(first, i);
            stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
        }
    cBytes plain;
    // Without an IDAT chunk, or with data that does not inflate, the chunk list is left as it was.
    if (first == chunks.size() || !InflateIgnoringChecksum(stream.data(), stream.size(), kMaxImageData, plain))
        return;
    MutateBytes(plain, plain.size() + 64);
    cBytes deflated = DeflateAnyhow(plain, random);
    if (deflated.empty())
        return;
    chunks[first].data = std::move(deflated);
    // Walks from the back so an erase never shifts a chunk still to be looked at, and stops short
    // of first. With five chunks and first at 1 it visits 4, 3 and 2.
    for (size_t i = chunks.size(); i-- > first + 1;)
        if (chunks[i].type == "IDAT")
            chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(i));
}

// A colour type and bit depth the format allows, interlacing on or off, or
// a nearby width or height.
void MutateHeader(std::vector<sChunk>& chunks, cFuzzRandom& random) {
    // Each pair is colour type, then bit depth. IHDR stores them the other way round, depth in
    // byte 8 and type in byte 9.
    static const uint8_t kLayouts[][2] = {{0, 1}, {0, 2}, {0, 4},  {0, 8}, {0, 16}, {2, 8},  {2, 16}, {3, 1},
                                          {3, 2}, {3, 4}, {3, 8},  {4, 8}, {4, 16}, {6, 8},  {6, 16}};
    for (sChunk& chunk : chunks) {
        if (chunk.type != "IHDR" || chunk.data.size() != 13)
            continue;
        switch (random.Below(3)) {
        case 0: {
            const auto& layout = kLayouts[random.Below(sizeof(kLayouts) / sizeof(kLayouts[0]))];
            chunk.data[8] = layout[1];
            chunk.data[9] = layout[0];
            break;
        }
        case 1: chunk.data[12] ^= 1; break;
        // Byte 3 is the lowest of the width and byte 7 the lowest of the height. The step of -2 to
        // 2 wraps without a carry, so a width of 256 less 1 becomes 511.
        default: chunk.data[3 + 4 * random.Below(2)] += static_cast<uint8_t>(random.Below(5)) - 2; break;
        }
        return;
    }
}

// A chunk removed, repeated or moved, or one of a known type added.
void MutateChunkList(std::vector<sChunk>& chunks, cFuzzRandom& random) {
    static const char* const kTypes[] = {"PLTE", "tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "bKGD",
                                         "hIST", "pHYs", "tEXt", "zTXt", "iTXt", "tIME", "IDAT", "IEND"};
    if (random.Below(4) != 0) {
        MutateList(chunks, random);
        return;
    }
    sChunk added{kTypes[random.Below(sizeof(kTypes) / sizeof(kTypes[0]))], cBytes(random.Below(16))};
    MutateBytes(added.data, 64);
    // The new chunk goes in front of an existing one, never after the last. The list must not be
    // empty here, which ParsePng's result ensures.
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(random.Below(static_cast<uint32_t>(chunks.size()))),
                  std::move(added));
}

} // namespace

size_t MutatePng(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    cFuzzRandom random(seed);
    std::vector<sChunk> chunks;
    if (random.Below(8) == 0 || !ParsePng(data, size, chunks))
        return LLVMFuzzerMutate(data, size, maxSize);
    switch (random.Below(4)) {
    case 0: {
        sChunk& chunk = chunks[random.Below(static_cast<uint32_t>(chunks.size()))];
        MutateBytes(chunk.data, chunk.data.size() + 16);
        break;
    }
    case 1: MutateImageData(chunks, random); break;
    case 2: MutateHeader(chunks, random); break;
    default: MutateChunkList(chunks, random); break;
    }
    const size_t written = FinishMutation(WritePng(chunks), data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

size_t MutateJimg(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    cFuzzRandom random(seed);
    if (random.Below(8) == 0 || size < 8)
        return LLVMFuzzerMutate(data, size, maxSize);
    // The two parts as far as the length fields allow.
    const size_t colourLength = std::min<size_t>(GetLE32(data), size - 4);
    const size_t alphaAt = 4 + colourLength;
    // A length field that claims too much is cut to the bytes present. In a 20-byte file with a
    // colour length of 100, colour takes 16 bytes, alphaAt is 20 and alpha is empty.
    const size_t alphaLength = size - alphaAt < 4 ? 0 : std::min<size_t>(GetLE32(data + alphaAt), size - alphaAt - 4);
    // Copies, because data is also where the finished result goes.
    cBytes parts[2] = {cBytes(data + 4, data + alphaAt),
                       alphaLength ? cBytes(data + alphaAt + 4, data + alphaAt + 4 + alphaLength) : cBytes()};
    switch (random.Below(6)) {
    case 0: std::swap(parts[0], parts[1]); break;
    case 1: parts[random.Below(2)].clear(); break;
    case 2: parts[1] = parts[0]; break;
    default: {
        cBytes& part = parts[random.Below(2)];
        MutateBytes(part, part.size() + 64);
        break;
    }
    }
    cBytes out;
    for (const cBytes& part : parts) {
        PutLE32(out, static_cast<uint32_t>(part.size()));
        out.insert(out.end(), part.begin(), part.end());
    }
    const size_t written = FinishMutation(out, data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}
