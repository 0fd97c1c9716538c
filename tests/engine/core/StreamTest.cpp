/*
 * Checks the streams behind the common cStream interface: memory, a window onto part of another
 * stream, and files, together with the checksum appended to a stream. MemoryOf wraps short texts,
 * while Pattern makes long data in which a read from the wrong offset shows. ShortSource plays a
 * source that runs dry early and records the size of each read, so tests can see how a copy is
 * split. File tests work in temporary folders and capture the log where they expect an error
 * message.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/StringUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "engine/core/WindowStream.h"

namespace {

// Takes the whole content whatever the position; the explicit length keeps embedded zero bytes.
std::string Bytes(cMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetSize());
}

cMemoryStream MemoryOf(const std::string& text) {
    return cMemoryStream(text.data(), static_cast<uint32_t>(text.size()));
}

// i * 7 alone repeats every 256 bytes, so the i / 251 term is added to break that period: index 0
// gives 0, but index 256 gives 1792 + 1, which is 1 after the mask. A read that is off by 256
// bytes is therefore noticed.
std::string Pattern(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return out;
}

// A source that claims more bytes than it delivers, and records its reads.
class ShortSource : public cStream {
public:
    ShortSource(uint32_t claimed, uint32_t real) : m_claimed(claimed), m_real(real) {}
    uint32_t GetSize() override { return m_claimed; }
    bool SetSize(uint32_t) override { return false; }
    uint32_t Read(void* buffer, uint32_t count) override {
        reads.push_back(count);
        // The comparison keeps the unsigned subtraction from wrapping when the position lies past
        // the real bytes. With 100 claimed and 40 real, a first read of 100 delivers 40 and the
        // next one 0.
        const uint32_t k = std::min(count, m_real > m_pos ? m_real - m_pos : 0);
        std::memset(buffer, 'x', k);
        m_pos += k;
        return k;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    // Only kBegin moves the position; with any other origin the call just answers the current one.
    uint32_t Seek(int32_t offset, int origin) override {
        m_pos = origin == kBegin ? static_cast<uint32_t>(offset) : m_pos;
        return m_pos;
    }
    uint32_t GetPosition() override { return m_pos; }
    std::vector<uint32_t> reads;

private:
    uint32_t m_claimed, m_real, m_pos = 0;
};

// One seek: the position is first set to start, then offset is applied from origin. In the table,
// origin 0 counts from the beginning, 1 from the current position and 2 from the end. {4, -20, 1,
// 0} would land at -16 and stops at 0; {4, 30, 1, 10} would land at 34 and stops at 10. An unknown
// origin such as 9 leaves the position at 4.
struct SeekCase {
    uint32_t start;
    int32_t offset;
    int origin;
    uint32_t expected;
};

// A stream of 10 bytes: the seek results of memory and window streams.
const SeekCase kClampedSeeks[] = {
    {0, 0, 2, 10}, {0, -3, 2, 7}, {0, 5, 2, 10}, {4, -20, 1, 0}, {4, 3, 1, 7},
    {4, 30, 1, 10}, {4, -1, 0, 0}, {4, 11, 0, 10}, {4, 6, 0, 6}, {4, 2, 9, 4},
};

} // namespace

TEST(MemoryStream, SeekClampsToTheSize) {
    for (const auto& c : kClampedSeeks) {
        cMemoryStream s = MemoryOf("0123456789");
        s.Seek(static_cast<int32_t>(c.start), cStream::kBegin);
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected)
            << "from " << c.start << " offset " << c.offset << " origin " << c.origin;
        EXPECT_EQ(s.GetPosition(), c.expected);
    }
}

TEST(WindowStream, SeekClampsToTheWindow) {
    cMemoryStream source(Pattern(100).data(), 100);
    for (const auto& c : kClampedSeeks) {
        // The window covers source bytes 40 to 49, but its positions count from its own start, so
        // the table for a 10-byte stream holds unchanged.
        cWindowStream w(source, 40, 10);
        w.Seek(static_cast<int32_t>(c.start), cStream::kBegin);
        EXPECT_EQ(w.Seek(c.offset, c.origin), c.expected)
            << "from " << c.start << " offset " << c.offset << " origin " << c.origin;
    }
}

TEST(MemoryStream, WriteGrowsAndReadStopsAtTheEnd) {
    cMemoryStream s = MemoryOf("0123456789");
    s.Seek(8, cStream::kBegin);
    // Starting at 8 of 10, two bytes overwrite and three extend the stream, which gives 13.
    EXPECT_EQ(s.Write("abcde", 5), 5u);
    EXPECT_EQ(s.GetSize(), 13u);
    EXPECT_EQ(Bytes(s), "01234567abcde");
    // A memory stream is at its end as soon as the position reaches the size; no failed read is
    // needed, unlike with a file.
    EXPECT_TRUE(s.IsEof());

    char buf[8] = {};
    s.Seek(10, cStream::kBegin);
    EXPECT_EQ(s.Read(buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "cde");
    EXPECT_EQ(s.Read(buf, 8), 0u);
}

TEST(MemoryStream, CapacityGrowsByHalfAndSetCapacityCuts) {
    cMemoryStream s;
    ASSERT_TRUE(s.SetCapacity(100));
    // One byte over the capacity of 100 makes it grow by half, to 150.
    ASSERT_TRUE(s.SetSize(101));
    EXPECT_EQ(s.GetCapacity(), 150u);
    // Half more than 150 would be 225, which is too little, so the capacity becomes exactly the
    // 400 asked for.
    ASSERT_TRUE(s.SetSize(400));
    EXPECT_EQ(s.GetCapacity(), 400u);
    // Bytes that appear by growing read as zero.
    EXPECT_EQ(s.GetData()[399], 0);

    s.Seek(300, cStream::kBegin);
    // The size of 400 and the position of 300 are both cut down to the new capacity.
    ASSERT_TRUE(s.SetCapacity(50));
    EXPECT_EQ(s.GetSize(), 50u);
    EXPECT_EQ(s.GetPosition(), 50u);
    ASSERT_TRUE(s.SetCapacity(0));
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetSize(), 0u);

    cMemoryStream t = MemoryOf("hello");
    t.Seek(2, cStream::kBegin);
    // The position was 2 and may not stay beyond the new size, so it is pulled back to 1.
    ASSERT_TRUE(t.SetSize(1));
    EXPECT_EQ(t.GetPosition(), 1u);
    // Bytes cut off and exposed again by growing within the capacity read as
    // zero, not as what was there before.
    ASSERT_TRUE(t.SetSize(5));
    EXPECT_EQ(Bytes(t), std::string("h\0\0\0\0", 5));
}

TEST(MemoryStream, LoadsAndCopiesWithPosition) {
    cMemoryStream source = MemoryOf("payload");
    source.Seek(3, cStream::kBegin);
    cStream& asStream = source;
    // Going through the cStream reference selects loading from a stream rather than copying a
    // cMemoryStream. Loading takes all bytes even though the source stands at 3, and starts at
    // position 0; the assignment further down keeps the position instead.
    cMemoryStream loaded(asStream);
    EXPECT_EQ(Bytes(loaded), "payload");
    EXPECT_EQ(loaded.GetPosition(), 0u);

    loaded.Seek(4, cStream::kBegin);
    cMemoryStream copy;
    copy = loaded;
    EXPECT_EQ(Bytes(copy), "payload");
    EXPECT_EQ(copy.GetPosition(), 4u);

    cMemoryStream empty;
    cStream& emptyStream = empty;
    cMemoryStream fromEmpty(emptyStream);
    EXPECT_EQ(fromEmpty.GetSize(), 0u);
    EXPECT_EQ(fromEmpty.GetData(), nullptr);
}

TEST(MemoryStream, CopyFromAllTakesTheWholeSourceWhateverItsPosition) {
    cMemoryStream source = MemoryOf("abcdef");
    source.Seek(4, cStream::kBegin);
    cMemoryStream target = MemoryOf("XY");
    target.Seek(0, cStream::kEnd);
    // kAll rewinds the source first, so all 6 bytes arrive although it stood at 4. They land after
    // the 2 bytes already there.
    EXPECT_EQ(target.CopyFrom(source, cStream::kAll), 8u);
    EXPECT_EQ(Bytes(target), "XYabcdef");

    // A count is cut to what remains after the source's position.
    source.Seek(4, cStream::kBegin);
    cMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 100), 2u);
    EXPECT_EQ(Bytes(part), "ef");
}

TEST(MemoryStream, CopyFromInsideOverwritesWithoutGrowing) {
    cMemoryStream source = MemoryOf("abc");
    cMemoryStream target = MemoryOf("0123456789");
    target.Seek(2, cStream::kBegin);
    // The answer is the target's position after the copy, not the number of bytes copied: 2 + 3 =
    // 5, while the size stays 10.
    EXPECT_EQ(target.CopyFrom(source, 3), 5u);
    EXPECT_EQ(Bytes(target), "01abc56789");
}

TEST(MemoryStream, ShortReadsGrowOnlyByWhatArrived) {
    ShortSource source(100, 40);
    cMemoryStream target = MemoryOf("ab");
    target.Seek(0, cStream::kEnd);
    // 2 bytes were there and 40 arrived. Growing by the claimed 100 would have left 60 bytes that
    // nobody delivered.
    EXPECT_EQ(target.CopyFrom(source, cStream::kAll), 42u);
    EXPECT_EQ(target.GetSize(), 42u);

    ShortSource again(100, 40);
    cMemoryStream loaded;
    // A short load is reported as a failure, yet the 40 bytes that did arrive are kept.
    EXPECT_FALSE(loaded.LoadFrom(again));
    EXPECT_EQ(loaded.GetSize(), 40u);

    ShortSource third(100, 40);
    EXPECT_EQ(third.ReadAll().size(), 40u);
}

TEST(WindowStream, ReadsOnlyItsSliceOfTheSource) {
    const std::string data = Pattern(2000);
    cMemoryStream source(data.data(), 2000);
    cWindowStream w(source, 1000, 100);
    EXPECT_EQ(w.GetBaseOffset(), 1000u);
    EXPECT_EQ(w.GetSize(), 100u);
    std::vector<char> buf(150);
    EXPECT_EQ(w.Read(buf.data(), 150), 100u);
    EXPECT_EQ(std::string(buf.data(), 100), data.substr(1000, 100));
    EXPECT_TRUE(w.IsEof());
    EXPECT_EQ(w.Read(buf.data(), 150), 0u);
    EXPECT_EQ(w.Write("x", 1), 0u);
    EXPECT_FALSE(w.SetSize(5));

    w.Seek(-10, cStream::kEnd);
    // The window stands at 90 here, but ReadAll still returns the whole slice from its start.
    EXPECT_EQ(w.ReadAll(), std::vector<uint8_t>(data.begin() + 1000, data.begin() + 1100));

    // A window reaching past a short source delivers only what is there.
    cWindowStream beyond(source, 1990, 100);
    // The source ends at 2000, so only 2000 - 1990 = 10 bytes of this window exist.
    EXPECT_EQ(beyond.Read(buf.data(), 100), 10u);
    cWindowStream outside(source, 3000, 10);
    EXPECT_EQ(outside.Read(buf.data(), 10), 0u);
}

TEST(Stream, ReadAtLeavesThePositionOfEveryKind) {
    test::TempDir dir;
    const std::string data = Pattern(300);
    test::WriteFile(dir / "data.bin", data);
    cFileStream file(dir / "data.bin");
    ASSERT_TRUE(file.IsOpen());
    cMemoryStream memory = MemoryOf(data);
    // The data has 300 bytes: a read of 50 at 290 is cut to 10, and reads at or past the end
    // deliver 0.
    struct Read {
        uint32_t offset, count, expected;
    } const reads[] = {{0, 10, 10}, {120, 50, 50}, {290, 50, 10}, {300, 5, 0}, {5000, 5, 0}};
    for (cStream* s : std::initializer_list<cStream*>{&file, &memory}) {
        // An arbitrary position that none of the reads use, so any read that moves the stream is
        // noticed.
        s->Seek(77, cStream::kBegin);
        for (const auto& r : reads) {
            SCOPED_TRACE(testing::Message() << "offset " << r.offset << " count " << r.count);
            std::vector<char> buf(r.count);
            ASSERT_EQ(s->ReadAt(r.offset, buf.data(), r.count), r.expected);
            // substr throws when its start lies beyond the string, so offset 5000 is limited to
            // 300, where it yields an empty string.
            EXPECT_EQ(std::string(buf.data(), r.expected), data.substr(std::min<size_t>(r.offset, 300), r.expected));
            EXPECT_EQ(s->GetPosition(), 77u);
        }
    }
    // Windows over one file take their own slices, whatever order they are read in.
    cWindowStream a(file, 10, 20), b(file, 200, 20);
    char x[8], y[8];
    ASSERT_EQ(a.Read(x, 8), 8u);
    ASSERT_EQ(b.Read(y, 8), 8u);
    ASSERT_EQ(a.Read(x, 8), 8u);
    // The second read of a goes on at 8 within its window, which is byte 10 + 8 = 18 of the file,
    // although b read at 200 in between.
    EXPECT_EQ(std::string(x, 8), data.substr(18, 8));
    EXPECT_EQ(std::string(y, 8), data.substr(200, 8));
    EXPECT_EQ(file.GetPosition(), 77u);
}

TEST(FileStream, SeekIsNotClampedAndEndOfFileFlagFollowsReads) {
    test::TempDir dir;
    const std::string path = dir / "ten.bin";
    test::WriteFile(path, "0123456789");
    cFileStream f(path);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetSize(), 10u);
    EXPECT_EQ(f.Seek(0, cStream::kEnd), 10u);
    // A file may be positioned past its end: 10 + 100 = 110, where a memory stream would stop at
    // 10.
    EXPECT_EQ(f.Seek(100, cStream::kEnd), 110u);
    EXPECT_EQ(f.Seek(3, cStream::kBegin), 3u);
    EXPECT_EQ(f.Seek(2, cStream::kCurrent), 5u);
    EXPECT_EQ(f.Seek(-1, 42), 9u); // any other origin counts from the end
    // A position before the start is refused and leaves the position.
    EXPECT_EQ(f.Seek(-50, cStream::kBegin), 9u);

    char buf[16];
    EXPECT_FALSE(f.IsEof());
    EXPECT_EQ(f.Read(buf, 16), 1u);
    // The read asked for 16 bytes and got the last one, which does not set the flag. Only the next
    // read, which delivers nothing, does, and a seek clears it again.
    EXPECT_FALSE(f.IsEof());
    EXPECT_EQ(f.Read(buf, 16), 0u);
    EXPECT_TRUE(f.IsEof());
    f.Seek(0, cStream::kBegin);
    EXPECT_FALSE(f.IsEof());
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
}

TEST(FileStream, WritesResizesAndReadsBack) {
    test::TempDir dir;
    const std::string path = dir / "out.bin";
    {
        cFileStream f(path, kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(f.Write("hello world", 11), 11u);
        // The position was 11 and follows the cut to 5. Otherwise the next write would leave a gap
        // instead of producing "hello!".
        EXPECT_TRUE(f.SetSize(5));
        EXPECT_EQ(f.GetPosition(), 5u);
        EXPECT_EQ(f.Write("!", 1), 1u);
        EXPECT_TRUE(f.Flush());
    }
    EXPECT_EQ(test::ReadFile(path), "hello!");
    {
        // Open-always keeps the contents; create-always empties the file.
        cFileStream f(path, kOpenAlways, kAccessRead | kAccessWrite, kShareRead);
        EXPECT_EQ(f.GetSize(), 6u);
    }
    {
        // Create-new refuses a file that already exists.
        cFileStream f(path, kCreateNew, kAccessRead | kAccessWrite, kShareRead);
        EXPECT_FALSE(f.IsOpen());
    }
    {
        cFileStream f(path, kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
        EXPECT_EQ(f.GetSize(), 0u);
    }
    // Backslashes in paths work as separators.
    test::MakeDirs(dir / "sub");
    test::WriteFile(dir / "sub/x.txt", "x");
    cFileStream back(dir.Path() + "\\sub\\x.txt");
    EXPECT_TRUE(back.IsOpen());
}

TEST(FileStream, MissingFileLogsAndAnswersNothing) {
    test::TempDir dir;
    const std::string path = dir / "missing.bin";
    // The capture must exist before the stream, because the message is logged while the
    // constructor opens the file.
    test::LogCapture log;
    cFileStream f(path);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(log.Contains("Could not open file: " + path + " error: 2 (No such file or directory)"));
    EXPECT_TRUE(log.Contains("): Error: "));
    char buf[4];
    // A stream without a file counts as being at its end, so a loop that reads until IsEof stops.
    EXPECT_TRUE(f.IsEof());
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_EQ(f.Write("ab", 2), 0u);
    EXPECT_EQ(f.Seek(5, cStream::kBegin), 0u);
    EXPECT_FALSE(f.SetSize(3));
    EXPECT_FALSE(f.Flush());
    EXPECT_TRUE(f.ReadAll().empty());

    // A folder is no file.
    cFileStream folder(dir.Path());
    EXPECT_FALSE(folder.IsOpen());
    // In decimal, with the system's words: 21, not "15".
    EXPECT_TRUE(log.Contains("Could not open file: " + dir.Path() + " error: 21 (Is a directory)"));
}

TEST(FileStream, NoFollowRefusesALinkEvenOneThatLeadsNowhere) {
    test::TempDir dir;
    test::TempDir outside;
    const std::string link = dir / "log_0.txt";
    const std::string target = outside / "planted.txt";
    // The target does not exist yet, so creating a file through this link would make a new one in
    // the other folder.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    test::LogCapture log;
    cFileStream refused(link, kCreateAlways, kAccessRead | kAccessWrite | kAccessAppend | kAccessNoFollow, kShareRead);
    EXPECT_FALSE(refused.IsOpen());
    // The refused open must also have left nothing behind at the target.
    EXPECT_FALSE(test::FileExists(target));
    EXPECT_TRUE(log.Contains("Could not open file: " + link + " error: 40 (Too many levels of symbolic links)"));
    // Without the flag the link is followed, as for any file the player points at.
    cFileStream followed(link, kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
    EXPECT_TRUE(followed.IsOpen());
    EXPECT_TRUE(test::FileExists(target));
}

TEST(FileStream, ReadFailingPartWayAnswersWhatItDelivered) {
    // The process's own memory read as a file: a page followed by a hole
    // gives one full page, then an input/output error.
    // Stream positions are 32-bit: the pages must lie below 2 GB.
    const long page = sysconf(_SC_PAGESIZE);
    char* mapped = nullptr;
    // Tries seven addresses, 256 MB apart, from 0x10000000 to 0x70000000, and stops at the first
    // free one.
    for (uintptr_t at = 0x10000000; at < 0x80000000 && !mapped; at += 0x10000000) {
        void* got = mmap(reinterpret_cast<void*>(at), 2 * page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // A kernel that does not know MAP_FIXED_NOREPLACE treats the address as a hint and may map
        // elsewhere. Such a mapping is given back and the next address is tried.
        if (got == reinterpret_cast<void*>(at))
            mapped = static_cast<char*>(got);
        else if (got != MAP_FAILED)
            munmap(got, 2 * page);
    }
    ASSERT_NE(mapped, nullptr) << "no free pages below 2 GB";
    std::memset(mapped, 'm', page);
    // Leaves a hole right behind the filled page. Mapping both pages first made sure that nothing
    // else occupied that place.
    munmap(mapped + page, page);

    test::LogCapture log;
    cFileStream memory("/proc/self/mem");
    ASSERT_TRUE(memory.IsOpen());
    // In /proc/self/mem the file offset is the memory address, so the pointer itself becomes the
    // stream position. Staying below 2 GB also lets it fit the signed offset of Seek.
    const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mapped));
    ASSERT_EQ(memory.Seek(static_cast<int32_t>(start), cStream::kBegin), start);
    std::vector<char> buffer(2 * page, '\0');
    // Two pages are requested and one arrives before the error. The answer counts the delivered
    // page, and the position moves by that much only.
    EXPECT_EQ(memory.Read(buffer.data(), static_cast<uint32_t>(buffer.size())), static_cast<uint32_t>(page));
    EXPECT_EQ(std::string(buffer.data(), page), std::string(page, 'm'));
    EXPECT_EQ(memory.GetPosition(), start + page);
    EXPECT_TRUE(log.Contains("Could not read file: /proc/self/mem error: 5 (Input/output error)"));
    // Nothing more to deliver: the failure alone answers 0.
    EXPECT_EQ(memory.Read(buffer.data(), 16), 0u);
    munmap(mapped, page);
}

TEST(FileStream, CopyFromMovesAtMostOneMegabyteAtATime) {
    test::TempDir dir;
    const uint32_t size = 2u * 1024 * 1024 + 512 * 1024;
    ShortSource source(size, size);
    cFileStream f(dir / "big.bin", kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
    EXPECT_EQ(f.CopyFrom(source, cStream::kAll), size);
    // 2.5 MB are 2621440 bytes: two full pieces of 1048576 and a rest of 524288.
    EXPECT_EQ(source.reads, (std::vector<uint32_t>{1048576, 1048576, 524288}));
    EXPECT_EQ(f.GetSize(), size);

    // The whole source from its start, whatever its position was.
    cMemoryStream text = MemoryOf("abcdef");
    text.Seek(5, cStream::kBegin);
    cFileStream g(dir / "small.bin", kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
    g.CopyFrom(text, cStream::kAll);
    text.Seek(2, cStream::kBegin);
    g.CopyFrom(text, 3);
    // A count of 0 copies nothing and is not mistaken for kAll. The file thus holds the six bytes
    // of the first copy and "cde" from the second.
    g.CopyFrom(text, 0);
    EXPECT_EQ(test::ReadFile(dir / "small.bin"), "abcdefcde");
}

TEST(StreamAdler, AppendsTheSumOfTheWholeStream) {
    cMemoryStream s = MemoryOf("abc");
    s.Seek(1, cStream::kBegin);
    ASSERT_TRUE(AppendStreamAdler32(s));
    // The sum of "abc" is 0x024D0127, stored with its lowest byte first. It covers all three bytes
    // although the stream stood at 1.
    EXPECT_EQ(Bytes(s), std::string("abc\x27\x01\x4D\x02", 7));

    // Larger than one chunk: the same sum as the one-piece checksum.
    const std::string big = Pattern(5000);
    cMemoryStream b = MemoryOf(big);
    ASSERT_TRUE(AppendStreamAdler32(b));
    const uint32_t sum = Adler32(big.data(), big.size());
    uint32_t stored;
    std::memcpy(&stored, b.GetData() + 5000, 4);
    EXPECT_EQ(stored, sum);

    // Only 1500 of the claimed 3000 bytes can be read, and this source accepts no writes either,
    // so no sum can be appended.
    ShortSource broken(3000, 1500);
    EXPECT_FALSE(AppendStreamAdler32(broken));
}
