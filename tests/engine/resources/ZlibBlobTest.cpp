/*
 * Pins down a blob format made of a four-byte length, low byte first, followed by a zlib stream.
 * Encode appends such a blob to its output, while Decode replaces what its output held and leaves
 * it empty on failure. ReadDeclaredSize gives the length if it is believable for a blob of that
 * size and within the entry limit, and otherwise fails with 0. The tests build good blobs with
 * Encoded and decode them, or alter the length or the stream to provoke a refusal.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/ZlibBlob.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Encoded(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> blob;
    EXPECT_TRUE(zlib_blob::Encode(data.data(), data.size(), blob));
    return blob;
}

// Needs at least four bytes. The bytes 0, 1, 0, 0 give 256. The last byte is cast before its shift
// because a value of 0x80 or more moved up by 24 does not fit a signed int.
uint32_t SizeField(const std::vector<uint8_t>& blob) {
    return blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<uint32_t>(blob[3]) << 24;
}

} // namespace

TEST(ZlibBlob, EncodedBlobIsSizeThenAStreamThatPlainUncompressReads) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "resort " + std::to_string(i % 17) + "\n";
    const std::vector<uint8_t> data = Bytes(text);
    const std::vector<uint8_t> blob = Encoded(data);
    ASSERT_GT(blob.size(), 4u);
    EXPECT_LT(blob.size(), data.size());
    EXPECT_EQ(SizeField(blob), data.size());

    std::vector<uint8_t> plain(data.size());
    // uncompress reads len as the room in the buffer and overwrites it with the bytes written, so
    // it has to be set first.
    uLongf len = plain.size();
    ASSERT_EQ(uncompress(plain.data(), &len, blob.data() + 4, blob.size() - 4), Z_OK);
    EXPECT_EQ(len, data.size());
    EXPECT_EQ(plain, data);

    std::vector<uint8_t> ours;
    ASSERT_TRUE(zlib_blob::Decode(blob.data(), blob.size(), ours));
    EXPECT_EQ(ours, data);
}

TEST(ZlibBlob, EmptyInputGivesFourZeroBytesAndAnEmptyStream) {
    const std::vector<uint8_t> blob = Encoded({});
    ASSERT_GT(blob.size(), 4u);
    EXPECT_EQ(SizeField(blob), 0u);
    // The old contents show that Decode clears its output even when there is nothing to decode.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_TRUE(zlib_blob::Decode(blob.data(), blob.size(), out));
    EXPECT_TRUE(out.empty());
}

TEST(ZlibBlob, AppendsAfterWhatTheOutputAlreadyHolds) {
    std::vector<uint8_t> out = {9, 9};
    const std::vector<uint8_t> data = Bytes("abcabcabc");
    ASSERT_TRUE(zlib_blob::Encode(data.data(), data.size(), out));
    EXPECT_EQ(out[0], 9);
    std::vector<uint8_t> back;
    // The blob begins after the two bytes that were there before, so its length field starts at
    // index 2.
    ASSERT_TRUE(zlib_blob::Decode(out.data() + 2, out.size() - 2, back));
    EXPECT_EQ(back, data);
}

TEST(ZlibBlob, BadBlobsFailAndLeaveNothing) {
    const std::vector<uint8_t> data = Bytes(std::string(3000, 'q') + "tail");
    const std::vector<uint8_t> good = Encoded(data);

    // Changes the length alone and keeps the stream valid, so a refusal comes from the mismatch.
    // The data is 3004 bytes long, which makes the near misses 3003 and 3005.
    auto withSize = [&](uint32_t size) {
        std::vector<uint8_t> b = good;
        b[0] = size & 0xff;
        b[1] = (size >> 8) & 0xff;
        b[2] = (size >> 16) & 0xff;
        b[3] = size >> 24;
        return b;
    };
    // A zlib stream ends in a four-byte checksum, so cutting five bytes also takes one byte of the
    // compressed data.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x5a;

    struct Case {
        const char* what;
        std::vector<uint8_t> blob;
    } cases[] = {
        {"shorter than the size field", {1, 0}},
        {"size field alone", {0, 0, 0, 0}},
        {"declares fewer bytes than the stream holds", withSize(static_cast<uint32_t>(data.size() - 1))},
        {"declares more bytes than the stream holds", withSize(static_cast<uint32_t>(data.size() + 1))},
        {"declares far more than the blob can expand to", withSize(0xfffffff0u)},
        {"stream cut short", truncated},
        {"stream damaged", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out{7};
        EXPECT_FALSE(zlib_blob::Decode(c.blob.data(), c.blob.size(), out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(ZlibBlob, DeclaredSizeIsBoundedByTheBlobsBytes) {
    uint32_t declared = 1;
    // Low byte first, the length reads 0x7fffffff, close to 2 GiB claimed by a blob of five bytes.
    const uint8_t tiny[] = {0xff, 0xff, 0xff, 0x7f, 0x78};
    EXPECT_FALSE(zlib_blob::ReadDeclaredSize(tiny, sizeof tiny, declared));
    EXPECT_EQ(declared, 0u);

    // Zeros compress as well as anything can; their honest size still passes.
    const std::vector<uint8_t> zeros(1 << 20, 0);
    const std::vector<uint8_t> blob = Encoded(zeros);
    ASSERT_TRUE(zlib_blob::ReadDeclaredSize(blob.data(), blob.size(), declared));
    EXPECT_EQ(declared, zeros.size());
    std::vector<uint8_t> back;
    ASSERT_TRUE(zlib_blob::Decode(blob.data(), blob.size(), back));
    EXPECT_EQ(back, zeros);
}

TEST(ZlibBlob, NoBlobMayClaimMoreThanAnEntryMayHoldWhateverItsSize) {
    // Big enough for its bytes to expand to more than the limit.
    std::vector<uint8_t> blob(kMaxDecodedEntryBytes / zlib_blob::kMaxExpansion + 4096, 0);
    // The blob is large enough for its size to allow more than the limit, so a refusal below can
    // come only from the limit itself.
    ASSERT_GT(zlib_blob::MaxDeclaredSize(blob.size()), kMaxDecodedEntryBytes);
    struct Case {
        uint64_t claim;
        bool accepted;
    } cases[] = {{kMaxDecodedEntryBytes, true}, {kMaxDecodedEntryBytes + 1, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim);
        const auto claim = static_cast<uint32_t>(c.claim);
        // Copies the number in the machine's own byte order, which matches the field on a
        // little-endian machine.
        std::memcpy(blob.data(), &claim, 4);
        uint32_t declared = 1;
        EXPECT_EQ(zlib_blob::ReadDeclaredSize(blob.data(), blob.size(), declared), c.accepted);
        EXPECT_EQ(declared, c.accepted ? claim : 0u);
        // An accepted claim is not decoded, since the zeros after the length are no zlib stream.
        if (!c.accepted) {
            std::vector<uint8_t> out;
            EXPECT_FALSE(zlib_blob::Decode(blob.data(), blob.size(), out));
        }
    }
}
