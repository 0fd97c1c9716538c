/*
 * Checks the binary record format in three ways: exact bytes, a round trip, and refusal of bad
 * input. Written runs a writer on an empty memory stream and returns its bytes, and Reading turns
 * bytes into a stream for a reader. Integers and floats take four little-endian bytes, a bool
 * takes one, and strings, vectors and maps start with a four-byte count. A reader that answers
 * false must leave its target as it was, which the tests show by filling the targets with values
 * beforehand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/BinaryStream.h"
#include "engine/core/MemoryStream.h"

namespace {

std::string Written(const std::function<bool(cStream&)>& write) {
    cMemoryStream s;
    EXPECT_TRUE(write(s));
    // Built with an explicit size, since the records hold zero bytes at which a C string would
    // end.
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetSize());
}

cMemoryStream Reading(const std::string& bytes) {
    return cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace

TEST(BinaryStream, EncodingsAreLittleEndianAndExact) {
    using M = std::map<std::string, int32_t>;
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<bool(cStream&)> write;
        // The literals need a stated length because they contain zero bytes, and one is split
        // before abc because a hex escape would otherwise swallow those letters as further digits.
        // The map row adds up to 4 + 2 * (4 + 1 + 4) = 22 bytes.
        std::string bytes;
    } const cases[] = {
        {"int -2", [](cStream& s) { return StreamWriteInt(s, -2); }, std::string("\xFE\xFF\xFF\xFF", 4)},
        {"uint", [](cStream& s) { return StreamWriteUInt(s, 0x01020304u); }, std::string("\x04\x03\x02\x01", 4)},
        {"float 1", [](cStream& s) { return StreamWriteFloat(s, 1.0f); }, std::string("\x00\x00\x80\x3F", 4)},
        {"float -2.5", [](cStream& s) { return StreamWriteFloat(s, -2.5f); }, std::string("\x00\x00\x20\xC0", 4)},
        {"bool", [](cStream& s) { return StreamWriteBool(s, true) && StreamWriteBool(s, false); },
         std::string("\x01\x00", 2)},
        {"empty string", [](cStream& s) { return StreamWriteString(s, ""); }, std::string(4, '\0')},
        {"abc", [](cStream& s) { return StreamWriteString(s, "abc"); }, std::string("\x03\x00\x00\x00" "abc", 7)},
        {"vector", [](cStream& s) { return StreamWriteStringVector(s, V{"a", "bc"}); },
         std::string("\x02\0\0\0\x01\0\0\0a\x02\0\0\0bc", 15)},
        {"map in key order", [](cStream& s) { return StreamWriteIntMap(s, M{{"b", 2}, {"a", 1}}); },
         std::string("\x02\0\0\0" "\x01\0\0\0a\x01\0\0\0" "\x01\0\0\0b\x02\0\0\0", 22)},
        {"empty map", [](cStream& s) { return StreamWriteIntMap(s, M{}); }, std::string(4, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST(BinaryStream, ReadsWhatWasWritten) {
    cMemoryStream s;
    const std::vector<std::string> list{"", "x", std::string("nul\0in", 6)};
    const std::map<std::string, int32_t> map{{"gold", -7}, {"wood", 1 << 30}};
    StreamWriteInt(s, -123456);
    StreamWriteFloat(s, 0.15625f);
    StreamWriteString(s, "caf\xC3\xA9");
    StreamWriteStringVector(s, list);
    StreamWriteIntMap(s, map);
    // Reading starts at 0 and must follow the order of the writes, since the records carry no type
    // marks.
    s.Seek(0, cStream::kBegin);

    int32_t i = 0;
    float f = 0;
    std::string text;
    // Old contents show that a reader replaces its target instead of adding to it.
    std::vector<std::string> readList{"old"};
    std::map<std::string, int32_t> readMap{{"stale", 1}};
    ASSERT_TRUE(StreamReadInt(s, i));
    ASSERT_TRUE(StreamReadFloat(s, f));
    ASSERT_TRUE(StreamReadStringRef(text, s));
    ASSERT_TRUE(StreamReadStringVector(s, readList));
    ASSERT_TRUE(StreamReadIntMap(s, readMap));
    EXPECT_EQ(i, -123456);
    // Exact comparison holds because 0.15625 is 5/32, which a float stores without rounding.
    EXPECT_EQ(f, 0.15625f);
    EXPECT_EQ(text, "caf\xC3\xA9");
    EXPECT_EQ(readList, list);
    EXPECT_EQ(readMap, map);
    EXPECT_TRUE(s.IsEof());
}

TEST(BinaryStream, BoolAndRepeatedMapKeys) {
    cMemoryStream b = Reading(std::string("\x02\x00", 2));
    bool v = false;
    ASSERT_TRUE(StreamReadBool(b, v));
    EXPECT_TRUE(v);
    ASSERT_TRUE(StreamReadBool(b, v));
    EXPECT_FALSE(v);

    // Key k comes twice, with 1 and then 9: the later value wins, and the entry from before is
    // gone.
    cMemoryStream m = Reading(std::string("\x02\0\0\0" "\x01\0\0\0k\x01\0\0\0" "\x01\0\0\0k\x09\0\0\0", 22));
    std::map<std::string, int32_t> map{{"before", 3}};
    ASSERT_TRUE(StreamReadIntMap(m, map));
    EXPECT_EQ(map, (std::map<std::string, int32_t>{{"k", 9}}));
}

TEST(BinaryStream, ShortOrImplausibleRecordsFailAndLeaveTheTarget) {
    // Which readers must refuse the bytes: string, string vector, int map.
    struct Case {
        const char* what;
        std::string bytes;
        // In the row "element cut", the string reader takes the leading 2 as a length and
        // succeeds. The vector reader takes it as a count, gets the element a, then finds one byte
        // where the next length asks for two.
        bool stringFails, vectorFails, mapFails;
    } const cases[] = {
        {"no bytes", "", true, true, true},
        {"cut count", std::string("\x03\x00", 2), true, true, true},
        {"length past the end", std::string("\x05\0\0\0abc", 7), true, true, true},
        {"huge length", std::string("\xFF\xFF\xFF\xFF" "abc", 7), true, true, true},
        {"huge count", std::string("\xFF\xFF\xFF\x7F\x01\0\0\0a", 9), true, true, true},
        {"element cut", std::string("\x02\0\0\0\x01\0\0\0a\x02\0\0\0b", 14), false, true, true},
        {"map value cut", std::string("\x01\0\0\0\x01\0\0\0k\x01\0", 11), false, false, true},
    };
    for (const auto& c : cases) {
        std::string text = "keep";
        std::vector<std::string> list{"keep"};
        std::map<std::string, int32_t> map{{"keep", 1}};
        // One stream for each reader, since a read moves the position.
        cMemoryStream a = Reading(c.bytes), b = Reading(c.bytes), d = Reading(c.bytes);
        EXPECT_EQ(!StreamReadString(a, text), c.stringFails) << c.what;
        EXPECT_EQ(!StreamReadStringVector(b, list), c.vectorFails) << c.what;
        EXPECT_EQ(!StreamReadIntMap(d, map), c.mapFails) << c.what;
        if (c.stringFails) {
            EXPECT_EQ(text, "keep") << c.what;
        }
        if (c.vectorFails) {
            EXPECT_EQ(list, std::vector<std::string>{"keep"}) << c.what;
        }
        // Checked without a condition because the map reader must fail in every row.
        EXPECT_EQ(map, (std::map<std::string, int32_t>{{"keep", 1}})) << c.what;
    }
    int32_t i = 42;
    float f = 1.5f;
    bool flag = true;
    cMemoryStream cut = Reading(std::string("\x01\x02\x03", 3));
    EXPECT_FALSE(StreamReadInt(cut, i));
    cut.Seek(0, cStream::kBegin);
    EXPECT_FALSE(StreamReadFloat(cut, f));
    cMemoryStream empty;
    EXPECT_FALSE(StreamReadBool(empty, flag));
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(flag);

    uint32_t count = 7;
    cMemoryStream big = Reading(std::string("\x10\0\0\0" "12345678", 12));
    // A count of 16 at 1 byte or more per element needs 16 bytes, and 8 are left, so it is
    // refused. Below, 2 elements of 4 bytes fit the 8 exactly.
    EXPECT_FALSE(StreamReadCount(big, count, 1));
    EXPECT_EQ(count, 7u);
    cMemoryStream fits = Reading(std::string("\x02\0\0\0" "12345678", 12));
    EXPECT_TRUE(StreamReadCount(fits, count, 4));
    EXPECT_EQ(count, 2u);
}
