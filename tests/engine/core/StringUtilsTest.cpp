/*
 * Checks conversion between UTF-8 and 16-bit text, small string helpers, splitting and joining of
 * command lines, Adler-32 sums and the random generator. Many checks are tables of input and
 * expected output. Where two functions undo each other, as joining and splitting do, a round trip
 * is checked too. The random tests set a seed before they compare or sample a sequence, because
 * the generator keeps its state between calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"

// Sequences of up to three bytes become one unit: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. A
// byte that cannot start such a sequence becomes U+FFFD by itself, which is why a four-byte
// sequence yields four of them.
TEST(Utf8, DecodeTable) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\x80", u"\uFFFD"},
        {"\xF0\x9F\x98\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\xE2\x82", u"a"},    // cut three-byte sequence ends the text
        {"x\xC3", u"x"},        // cut two-byte sequence
        {"", u""},
        {std::string("ab\0cd", 5), u"ab"},  // stops at an embedded zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToWide(c.bytes), c.expected) << "bytes of length " << c.bytes.size();
}

TEST(Utf8, DecodeCharReportsBytesUsed) {
    char16_t unit = 0;
    EXPECT_EQ(Utf8DecodeChar("\xE2\x82\xAC", unit), 3);
    EXPECT_EQ(unit, u'\u20AC');
    EXPECT_EQ(Utf8DecodeChar("\xC3\xA9", unit), 2);
    EXPECT_EQ(unit, u'\u00E9');
    EXPECT_EQ(Utf8DecodeChar("\xBF", unit), 1);
    EXPECT_EQ(unit, u'\uFFFD');
}

TEST(Utf8, DecodeCharStopsAtTheTerminatorOfACutSequence) {
    // Exactly sized heap copies, so a read past the terminator is caught.
    struct Case {
        std::string bytes; // without the terminator
    } const cases[] = {{"\xE2"}, {"\xE2\x82"}, {"\xC3"}};
    for (const Case& c : cases) {
        std::unique_ptr<char[]> text(new char[c.bytes.size() + 1]);
        std::memcpy(text.get(), c.bytes.c_str(), c.bytes.size() + 1);
        char16_t unit = 0;
        // One byte, so a walk over the C string meets the terminator next.
        EXPECT_EQ(Utf8DecodeChar(text.get(), unit), 1) << c.bytes.size() << " bytes";
        EXPECT_EQ(unit, u'\uFFFD');
    }
    char16_t unit = 1;
    // Even the terminator counts as one byte used, with unit 0, so a caller walking a string must
    // check for the zero itself.
    EXPECT_EQ(Utf8DecodeChar("", unit), 1);
    EXPECT_EQ(unit, u'\0');
}

TEST(Utf8, EncodeTable) {
    EXPECT_EQ(EncodeUtf8String(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(EncodeUtf8String(u"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(EncodeUtf8String(u"A"), "A");
    // 0x07FF is the largest value that fits in two bytes, which carry 5 + 6 bits.
    EXPECT_EQ(ToUtf8(u"\u07FF"), "\xDF\xBF");
    std::string out;
    WideToUtf8(u"z", out);
    EXPECT_EQ(out, "z");
}

TEST(Utf8, SurrogateHalvesSurviveARoundTrip) {
    // The halves are not joined into a four-byte sequence, which the decoder would turn into
    // U+FFFD. Each travels as three bytes of its own.
    std::u16string text = u"a\xD83D\xDE00z";
    EXPECT_EQ(ToWide(ToUtf8(text)), text);
}

TEST(Strings, LowerAndReverse) {
    // Only ASCII letters change; the two bytes of the accented capital stay as they are.
    EXPECT_EQ(ToLower("AbC-\xC3\x89"), "abc-\xC3\x89");
    EXPECT_EQ(ToLowerW(u"AbC\u00C9"), u"abc\u00C9");
    EXPECT_EQ(ReverseWide(u"abc"), u"cba");
}

TEST(Strings, NumberAndBoolTexts) {
    EXPECT_EQ(IntToString(-42), "-42");
    std::string s;
    FormatInt(7, s);
    EXPECT_EQ(s, "7");
    EXPECT_EQ(FloatToString(0.5f), "0.500000");
    EXPECT_EQ(FloatToString(-1.25f), "-1.250000");
    // 39 digits before the point, the point itself and 6 decimals make 46.
    EXPECT_EQ(FloatToString(3.0e38f).size(), 46u); // "%f" of a huge value is printed whole
    // Starts as true, so the checks below show that an unrecognised text overwrites it with false.
    bool b = true;
    EXPECT_FALSE(ParseBool("TRUE", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(ParseBool("1", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(ParseBool("true", b));
    EXPECT_FALSE(ParseBool("yes", b));
    EXPECT_STREQ(BoolToString(true), "true");
    EXPECT_STREQ(BoolToString(false), "false");
}

TEST(Strings, Sprintf256CutsLongOutput) {
    std::string longArg(600, 'x');
    // One of the 256 bytes is kept for the terminator, so at most 255 characters remain.
    EXPECT_EQ(Sprintf256("%s", longArg.c_str()).size(), 255u);
    EXPECT_EQ(Sprintf256("%d-%s", 3, "a"), "3-a");
}

TEST(Strings, Trim) {
    std::string s = "  \tcaf\xC3\xA9\n";
    TrimString(s);
    EXPECT_EQ(s, "caf\xC3\xA9");
    std::string blank = " \r\n\t ";
    TrimString(blank);
    EXPECT_EQ(blank, "");
    std::string high = "\xA0x\xA0"; // bytes above 0x7F are never blanks
    TrimString(high);
    EXPECT_EQ(high, "\xA0x\xA0");
}

TEST(Strings, ReplaceAll) {
    std::string s = "aaa";
    // The replacement contains the searched text, so the search must go on behind what was
    // inserted or it would never end.
    ReplaceAll(s, "a", "aa");
    EXPECT_EQ(s, "aaaaaa");
    std::string t = "a-b-c";
    ReplaceAll(t, "-", "");
    EXPECT_EQ(t, "abc");
    std::string u = "abc";
    ReplaceAll(u, "", "x"); // nothing to find
    EXPECT_EQ(u, "abc");
}

TEST(Strings, FindStringIndex) {
    EXPECT_EQ(FindStringIndex({"a", "b", "-loc", "-loc"}, "-loc"), 2);
    EXPECT_EQ(FindStringIndex({}, "-loc"), -1);
    EXPECT_EQ(FindStringIndex({"-LOC"}, "-loc"), -1);
}

// Quotes group text only when they open an argument; in the middle of one they are ordinary
// characters. Inside a quoted argument backslashes are halved only in a run that leads up to a
// quote, so "a b\\" ends in one backslash while dir\sub x\\y keeps all of its own.
TEST(Strings, SplitCommandLineTable) {
    struct Case {
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"-loc \"de x\"y z", {"-loc", "de x", "y", "z"}},
        {"     ", {}},
        {"", {}},
        {"a\tb\r\nc", {"a", "b", "c"}},
        {"\"\"\"quoted\"\"\" next", {"quoted", "next"}},
        {"mid\"quote\" x", {"mid\"quote\"", "x"}},
        {"\"unterminated text", {"unterminated text"}},
        {"\"\" a", {" a"}},  // the opening run of quotes is skipped whole
        // Escapes inside quotes only: an argument with a blank and a quote.
        {R"("say \"hi there\"" next)", {R"(say "hi there")", "next"}},
        {R"("a b\\" c)", {R"(a b\)", "c"}},
        {R"("a\\\"b c")", {R"(a\"b c)"}},
        {R"("dir\sub x\\y")", {R"(dir\sub x\\y)"}},
        {R"(back\"slash)", {R"(back\"slash)"}},
    };
    for (const Case& c : cases) {
        // The old entry must vanish: the output is replaced, not appended to.
        std::vector<std::string> out{"stale"};
        SplitCommandLine(out, c.line);
        EXPECT_EQ(out, c.expected) << c.line;
    }
    std::vector<std::string> out{"stale"};
    SplitCommandLine(out, nullptr);
    EXPECT_TRUE(out.empty());
}

TEST(Strings, JoinedCommandLineSplitsIntoTheSameArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"-loc", "de"},
        {R"(a "b" c)"},
        {R"("leading)", R"(trailing")", R"(mid"dle)"},
        {R"(tail\ x\)", R"(x\\" y)", R"(\\)", R"(\)"},
        {"tab\there", "line\nend", "\r"},
        {R"(C:\Program Files\Game\)", "-pack"},
        {"", "kept", ""},
    };
    for (const auto& args : cases) {
        std::vector<std::string> expected;
        // Empty arguments do not survive the trip, since the splitter skips an opening run of
        // quotes whole. The last case therefore comes back as just "kept".
        for (const std::string& a : args)
            if (!a.empty())
                expected.push_back(a);
        const std::string line = JoinCommandLine(args);
        std::vector<std::string> back;
        SplitCommandLine(back, line.c_str());
        EXPECT_EQ(back, expected) << line;
    }
    EXPECT_EQ(JoinCommandLine({"-loc", "a b", R"(say "x")"}), R"(-loc "a b" "say \"x\"")");
}

TEST(Checksum, Adler32) {
    // The low half is 1 + 97 + 98 + 99 = 295 = 0x127; the high half adds up its running values, 98
    // + 196 + 295 = 589 = 0x24D.
    EXPECT_EQ(Adler32("abc", 3), 0x024D0127u);
    EXPECT_EQ(Adler32("", 0), 1u);
    // Bytes are unsigned, and long inputs must not overflow before the modulo.
    std::string big(100000, '\xFF');
    // A plain reference version that reduces after every byte, so its sums cannot overflow.
    uint32_t a = 1, b = 0;
    for (unsigned char c : big) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(big.data(), big.size()), a | (b << 16));
    // Continuing from the sum of the first 1000 bytes must give the same result as one pass over
    // everything.
    EXPECT_EQ(Adler32Update(Adler32(big.data(), 1000), big.data() + 1000, big.size() - 1000), a | (b << 16));
}

TEST(Random, ClassicSequenceForSeedOne) {
    SeedRand(1);
    // Pins the exact integers, so a change to the generator's arithmetic shows even if its output
    // still looks random.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(Rand(), e);
}

TEST(Random, RangeEnds) {
    EXPECT_EQ(RandomRange(5, 5), 5.0f);
    // An upper end below the lower one answers the lower end.
    EXPECT_EQ(RandomRange(5, 2), 5.0f);
    SeedRand(7);
    for (int i = 0; i < 1000; ++i) {
        float r = RandomRange(-2.0f, 3.0f);
        EXPECT_GE(r, -2.0f);
        EXPECT_LE(r, 3.0f);
    }
}
