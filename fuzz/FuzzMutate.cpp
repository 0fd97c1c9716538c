/*
 * Changes byte buffers for the custom mutators and makes zlib streams valid again afterwards. A
 * mutator can inflate a stream despite a wrong Adler-32, change the plain bytes and pack them
 * anew, or change the packed bytes and have the header and checksum repaired. The repair relies on
 * the inflating step for both the plain bytes and the place where the checksum belongs. Random
 * choices come from the caller's generator, so a seed repeats them.
 */
#include "fuzz/FuzzMutate.h"

#include <zlib.h>

#include <cstring>

// One xorshift step, taken even for a bound of 0, so the sequence advances by one at every call.
uint32_t cFuzzRandom::Below(uint32_t bound) {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return bound ? m_state % bound : 0;
}

void MutateBytes(std::vector<uint8_t>& bytes, size_t maxSize) {
    const size_t size = bytes.size();
    // The mutation works in place and needs the room beforehand: 10 bytes with a maxSize of 64 are
    // passed as size 10 in a buffer of 64.
    bytes.resize(maxSize > size ? maxSize : size);
    if (bytes.empty())
        return;
    bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
}

size_t FinishMutation(const std::vector<uint8_t>& bytes, uint8_t* data, size_t maxSize) {
    if (bytes.size() > maxSize || bytes.empty())
        return 0;
    std::memcpy(data, bytes.data(), bytes.size());
    return bytes.size();
}

bool InflateIgnoringChecksum(const uint8_t* stream, size_t size, size_t limit, std::vector<uint8_t>& out,
                             size_t* used) {
    out.clear();
    if (size < 2)
        return false;
    z_stream z{};
    // Raw deflate after the two header bytes: zlib then checks no Adler-32.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(stream + 2);
    z.avail_in = static_cast<uInt>(size - 2);
    uint8_t chunk[4096];
    int rc = Z_OK;
    // The limit is tested between chunks, so out can pass it by up to 4096 bytes before the loop
    // stops.
    while (rc == Z_OK && out.size() <= limit) {
        z.next_out = chunk;
        z.avail_out = sizeof(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - z.avail_out));
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break; // the data end before the deflate stream does
    }
    // The two header bytes count as used: with size 20 and 6 bytes unread, this gives 14.
    if (used)
        *used = size - z.avail_in;
    inflateEnd(&z);
    return rc == Z_STREAM_END && out.size() <= limit;
}

std::vector<uint8_t> DeflateAnyhow(const std::vector<uint8_t>& bytes, cFuzzRandom& random) {
    static const int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    z_stream z{};
    const int level = static_cast<int>(random.Below(10));
    if (deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, kStrategies[random.Below(5)]) != Z_OK)
        return {};
    // Room for the worst case lets a single Z_FINISH call complete the stream.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::vector<uint8_t>();
}

bool RepairZlibStream(std::vector<uint8_t>& stream) {
    std::vector<uint8_t> plain;
    size_t used = 0;
    if (!InflateIgnoringChecksum(stream.data(), stream.size(), 1u << 20, plain, &used))
        return false;
    // Method 8 (deflate) and no preset dictionary, else zlib refuses before
    // it reads a byte of data.
    stream[0] = static_cast<uint8_t>((stream[0] & 0xF0) | 8);
    if ((stream[0] >> 4) > 7)
        stream[0] = 0x78;
    stream[1] &= static_cast<uint8_t>(~0x20u);
    // The header, read as a big-endian 16-bit number, must divide by 31. For 0x78 0x80 the
    // remainder is 3, so 28 is added and the second byte becomes 0x9C. The outer modulo turns 31
    // into 0.
    stream[1] = static_cast<uint8_t>((stream[1] & 0xE0) + (31 - ((stream[0] << 8) | (stream[1] & 0xE0)) % 31) % 31);
    const uLong adler = adler32(adler32(0, nullptr, 0), plain.data(), static_cast<uInt>(plain.size()));
    if (stream.size() < used + 4)
        stream.resize(used + 4);
    // The Adler-32 is stored with its highest byte first.
    for (int i = 0; i < 4; ++i)
        stream[used + i] = static_cast<uint8_t>(adler >> (24 - 8 * i));
    return true;
}
