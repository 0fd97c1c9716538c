/*
 * Tests the binary form of a text table in both directions through memory streams. Packed writes a
 * table to bytes and Read parses bytes back; U32 builds the words from which expected or malformed
 * input is put together by hand. The cases cover the exact layout, a lossless round trip, input
 * cut short, sizes larger than the data, and repeated names.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/text/PackedTexts.h"
#include "tests/engine/text/StreamBytes.h"

using text_test::Bytes;

namespace {

std::string Packed(const cTextTable& table) {
    cMemoryStream out;
    WritePackedTexts(out, table);
    return Bytes(out);
}

bool Read(const std::string& bytes, cTextTable& table, std::string* error = nullptr) {
    cMemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return ReadPackedTexts(in, table, error);
}

// Lowest byte first: 0x80000001 becomes the bytes 01 00 00 80.
std::string U32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// Gathers awkward entries: empty names at each level, an empty text, and text that isn't valid
// UTF-16.
cTextTable Sample() {
    cTextTable t;
    t["hud"]["money"]["label"] = u"Coins: ";
    t["hud"]["money"][""] = u"";
    t["hud"][""]["empty section"] = u"x";
    t[""]["default"]["lone"] = u"Gondola \u00e9t\u00e9\nline two";
    // A surrogate pair, then a lone low surrogate, a zero unit and 0xFFFF. All five must survive,
    // so units have to be copied unchecked and the zero must not end the text.
    t["zeta"]["b"]["surrogates"] = std::u16string{0xD83D, 0xDE00, 0xDC00, 0x0000, 0xFFFF};
    return t;
}

} // namespace

TEST(PackedTexts, WritesLittleEndianCountsNamesAndUtf16Texts) {
    // Counts and lengths are 32-bit little-endian words: chapters, then each
    // chapter's name and sections, each section's name and phrases, each
    // phrase's name and its text's length in UTF-16 units and the units.
    cTextTable t;
    t["c"]["s"]["n"] = u"Hi";
    // The explicit length 4 keeps the zero bytes; as a plain C string the text would stop after
    // "H".
    const std::string expected = U32(1) + U32(1) + "c" + U32(1) + U32(1) + "s" + U32(1) + U32(1) + "n" + U32(2) +
                                 std::string("H\0i\0", 4);
    EXPECT_EQ(Packed(t), expected);
}

TEST(PackedTexts, RoundTripsByteExactWithEmptyNamesAndTexts) {
    const cTextTable original = Sample();
    const std::string first = Packed(original);
    cTextTable loaded;
    ASSERT_TRUE(Read(first, loaded));
    EXPECT_EQ(loaded, original);
    // Writing the loaded table again must give identical bytes, so the output depends on the
    // content alone.
    EXPECT_EQ(Packed(loaded), first);
}

TEST(PackedTexts, EveryTruncationFailsWithAnEmptyTable) {
    const std::string whole = Packed(Sample());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        cTextTable table;
        // The old entry shows that a failed read clears the table instead of leaving earlier
        // content or a half-read result.
        table["old"]["old"]["old"] = u"stale";
        std::string error;
        EXPECT_FALSE(Read(whole.substr(0, cut), table, &error)) << cut;
        EXPECT_TRUE(table.empty()) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
}

TEST(PackedTexts, CountsAndLengthsBeyondTheDataAreRefused) {
    // Each size claims more than the bytes that follow can hold. Three phrases need at least 24
    // bytes, two length words each, but only 16 follow. The text length 0x80000001 doubles to 2 in
    // 32-bit arithmetic, which would match the two bytes of "ab", so the check must not overflow.
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"chapters", U32(0x7FFFFFFF), "count"},
        {"sections", U32(1) + U32(0) + U32(0xFFFFFFFF), "count"},
        {"phrases", U32(1) + U32(0) + U32(1) + U32(0) + U32(3) + std::string(16, '\0'), "count"},
        {"chapter name", U32(1) + U32(0xFFFFFFF0) + std::string(8, 'a'), "name"},
        {"text", U32(1) + U32(0) + U32(1) + U32(0) + U32(1) + U32(0) + U32(0x80000001) + "ab", "text"},
    };
    for (const auto& c : cases) {
        cTextTable table;
        std::string error;
        EXPECT_FALSE(Read(c.bytes, table, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(table.empty());
    }
}

// Phrase "a" is also repeated within section "s", which must not fail the read, although both
// copies vanish when the second "c" replaces the first.
TEST(PackedTexts, RepeatedNamesReplaceAndEmptyTheEarlierEntry) {
    // Chapter "c" twice: the second one's sections replace all of the first's.
    const std::string bytes = U32(2) +
                              U32(1) + "c" + U32(1) + U32(1) + "s" + U32(2) +
                                  U32(1) + "a" + U32(1) + std::string("1\0", 2) +
                                  U32(1) + "a" + U32(1) + std::string("2\0", 2) +
                              U32(1) + "c" + U32(1) + U32(1) + "t" + U32(1) +
                                  U32(1) + "b" + U32(1) + std::string("3\0", 2);
    cTextTable table;
    ASSERT_TRUE(Read(bytes, table));
    cTextTable expected;
    expected["c"]["t"]["b"] = u"3";
    EXPECT_EQ(table, expected);
}
