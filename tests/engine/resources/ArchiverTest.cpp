/*
 * Drives cArchiver through memory streams. Compress picks a method from the mode and hands back
 * its name, and Decompress needs that same name to recover the bytes. The empty name means a plain
 * copy, while "Zlib" means a four-byte decoded size followed by a zlib stream. The failure cases
 * depend on the type of the target: a memory stream ends up empty, while one passed as a plain
 * cStream keeps what it held.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "engine/resources/Archiver.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"

namespace {

cMemoryStream StreamOf(const std::string& s) { return cMemoryStream(s.data(), static_cast<uint32_t>(s.size())); }

std::string TextOf(const cMemoryStream& m) {
    return std::string(reinterpret_cast<const char*>(m.GetData()), m.Size());
}

std::string Compressible() {
    std::string s;
    // Each round adds 12 bytes with one of seven endings, so the 2400 bytes repeat heavily and
    // zlib shrinks them.
    for (int i = 0; i < 200; ++i)
        s += "chairlift " + std::to_string(i % 7) + ";";
    return s;
}

class Archiver : public testing::Test {
protected:
    void TearDown() override { SingletoneBase::DestroyAll(); }
    // gtest builds a new fixture object for each test, so Instance() is called again after the
    // previous TearDown destroyed the singletons.
    cArchiver* archiver = cArchiver::Instance();
};

} // namespace

TEST_F(Archiver, MethodNamesAreTheEmptyNameThenZlib) {
    // The stale entry must be gone afterwards, which shows that the list is replaced and not
    // extended.
    std::vector<std::string> names{"stale"};
    archiver->GetMethodNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Zlib"}));
    EXPECT_EQ(archiver->GetDefaultMethodName(), "Zlib");
}

TEST_F(Archiver, ModesChooseTheMethodAndRoundTrip) {
    struct Case {
        const char* what;
        int mode;
        std::string input;
        const char* method;
    } cases[] = {
        {"default method", cArchiver::kModeDefault, Compressible(), "Zlib"},
        {"default method on noise still uses zlib", cArchiver::kModeDefault, test::NoiseBytes(300, 2463534242u), "Zlib"},
        {"default method on nothing", cArchiver::kModeDefault, "", "Zlib"},
        {"smallest picks zlib where it helps", cArchiver::kModeSmallest, Compressible(), "Zlib"},
        {"smallest keeps noise stored", cArchiver::kModeSmallest, test::NoiseBytes(300, 2463534242u), ""},
        {"smallest keeps nothing stored (tie)", cArchiver::kModeSmallest, "", ""},
        {"store", cArchiver::kModeStore, Compressible(), ""},
        {"unknown mode stores", 7, Compressible(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream input = StreamOf(c.input);
        cMemoryStream output = StreamOf("head");
        // With the position at 0, a write at the current position would overwrite "head"; Compress
        // has to append at the end regardless.
        output.Seek(0, cStream::kBegin);
        // "x" is not a method name, so the comparison fails if Compress leaves the argument
        // untouched.
        std::string method = "x";
        EXPECT_TRUE(archiver->Compress(input, output, c.mode, method));
        EXPECT_EQ(method, c.method);
        const std::string all = TextOf(output);
        ASSERT_EQ(all.substr(0, 4), "head") << "appends after what the output holds";
        const std::string body = all.substr(4);
        // Stored data carries no size prefix, so what was appended must equal the input exactly.
        if (method.empty()) {
            EXPECT_EQ(body, c.input);
        }

        cMemoryStream packed = StreamOf(body), back;
        ASSERT_TRUE(archiver->Decompress(packed, back, method));
        EXPECT_EQ(TextOf(back), c.input);
        // The result is left at position 0, so a caller can read it without seeking first.
        EXPECT_EQ(back.GetPosition(), 0u);
    }
}

TEST_F(Archiver, EmptyInputGivesAZeroSizeAndAnEmptyZlibStream) {
    cMemoryStream input, output;
    std::string method;
    archiver->Compress(input, output, cArchiver::kModeDefault, method);
    const std::string blob = TextOf(output);
    ASSERT_GT(blob.size(), 4u);
    EXPECT_EQ(blob.substr(0, 4), std::string(4, '\0'));
    uint8_t dst = 0;
    // One byte of room is offered; uncompress overwrites len with the number of bytes it produced,
    // here 0.
    uLongf len = 1;
    EXPECT_EQ(uncompress(&dst, &len, reinterpret_cast<const Bytef*>(blob.data() + 4), blob.size() - 4), Z_OK);
    EXPECT_EQ(len, 0u);
}

TEST_F(Archiver, DecompressFailuresAreReportedAndLeaveNothing) {
    test::LogCapture log;
    cMemoryStream input = StreamOf("whatever");
    cMemoryStream direct = StreamOf("old");
    EXPECT_FALSE(archiver->Decompress(input, direct, "Lzma"));
    EXPECT_EQ(direct.GetSize(), 0u);
    EXPECT_TRUE(log.Contains("): Error: archiver method not found Lzma"));

    cMemoryStream appended = StreamOf("old");
    // The cast selects the cStream overload, which appends to its target, so a failure must leave
    // "old" in place.
    EXPECT_FALSE(archiver->Decompress(input, static_cast<cStream&>(appended), "Lzma"));
    EXPECT_EQ(TextOf(appended), "old");

    // A blob whose stream is damaged.
    cMemoryStream source = StreamOf(Compressible()), blob;
    std::string method;
    archiver->Compress(source, blob, cArchiver::kModeDefault, method);
    // The middle byte lies well past the four-byte size, so the damage hits the zlib stream and
    // not the claimed length.
    blob.GetData()[blob.GetSize() / 2] ^= 0x55;
    blob.Seek(0, cStream::kBegin);
    log.lines.clear();
    EXPECT_FALSE(archiver->Decompress(blob, direct, "Zlib"));
    EXPECT_EQ(direct.GetSize(), 0u);
    EXPECT_TRUE(log.Contains("zlib uncompression failed"));
    EXPECT_FALSE(archiver->Decompress(blob, static_cast<cStream&>(appended), "Zlib"));
    EXPECT_EQ(TextOf(appended), "old");

    // The empty name copies.
    cMemoryStream plain = StreamOf("as is"), copy;
    EXPECT_TRUE(archiver->Decompress(plain, copy, ""));
    EXPECT_EQ(TextOf(copy), "as is");
}
