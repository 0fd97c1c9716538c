/*
 * Saves folders as pack files through the resource manager, then checks the bytes written and what
 * comes back when the packs are opened. A folder must be added before SavePack can write it, and
 * Restart lies between saving and reopening so that content comes from the pack and not from what
 * is already loaded. Layout parses a pack independently of the engine, and the offsets it finds
 * also tell the damage tests which bytes to alter. Modes 0, 1 and 2 stand for the default method,
 * the smallest result and plain storing.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "engine/resources/ArchiverMethod.h"
#include "engine/resources/DataResource.h"
#include "tests/engine/resources/ResourceFixture.h"

namespace {

// The 300 lines differ only in a digit from 0 to 4, so zlib shrinks them, and the word makes each
// file's content distinct.
std::string Compressible(const std::string& word) {
    std::string s;
    for (int i = 0; i < 300; ++i)
        s += word + std::to_string(i % 5) + "\n";
    return s;
}

// memcpy copes with offsets that are not aligned to four bytes. The value is taken in the
// machine's own byte order, and the caller must make sure that four bytes exist at the offset.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Overwrites four bytes in place and never grows the string, so the field must already exist.
void PutLe32(std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

// Reads the pack layout with nothing but the byte offsets.
struct Layout {
    // Walks the file front to back, each length giving the place of the next field. With an empty
    // method name n is 0, so the header block's size is at 8, the block itself at 12 and the entry
    // count at 12 + h. It expects a well-formed pack; damaged ones are made by editing the bytes
    // after a good pack was parsed.
    explicit Layout(const std::string& bytes) : b(bytes) {
        magic = b.substr(0, 4);
        const uint32_t n = Le32(b, 4);
        headerMethod = b.substr(8, n);
        headerSizeAt = 8 + n;
        const uint32_t h = Le32(b, headerSizeAt);
        headerBlock = b.substr(headerSizeAt + 4, h);
        countAt = headerSizeAt + 4 + h;
        const uint32_t count = Le32(b, countAt);
        for (uint32_t i = 0; i < count; ++i) {
            // Each directory row is five 32-bit numbers, hence 20 bytes.
            const size_t at = countAt + 4 + 20 * i;
            entries.push_back({Le32(b, at), Le32(b, at + 4), Le32(b, at + 8), Le32(b, at + 12), Le32(b, at + 16)});
        }
        // Only a stored header can be read directly. For a compressed one the three tables stay
        // empty, and tests have to unpack headerBlock themselves.
        if (headerMethod.empty()) {
            size_t at = 0;
            // The tables follow one another in this order, each as a row count and then rows of a
            // length and that many characters.
            for (auto* table : {&archivers, &types, &names}) {
                const uint32_t rows = Le32(headerBlock, at);
                at += 4;
                for (uint32_t r = 0; r < rows; ++r) {
                    const uint32_t len = Le32(headerBlock, at);
                    table->push_back(headerBlock.substr(at + 4, len));
                    at += 4 + len;
                }
            }
        }
    }
    // Gives the file position of row i; its fields sit at +0 offset, +4 size, +8 type, +12 name
    // and +16 archiver. Passing the number of entries gives the first byte after the directory.
    size_t EntryAt(size_t i) const { return countAt + 4 + 20 * i; }

    struct Entry {
        // The order matters, since the constructor fills the fields by position. The last three
        // are row numbers in the types, names and archivers tables.
        uint32_t offset, size, type, name, archiver;
    };
    // b is a copy, so a Layout can be built from a temporary string and outlive it.
    std::string b, magic, headerMethod, headerBlock;
    size_t headerSizeAt = 0, countAt = 0;
    std::vector<Entry> entries;
    std::vector<std::string> archivers, types, names;
};

class Pack : public ResourceFixture {
protected:
    // data/ holds a probe in a sub-folder, a probe, a file of no known type,
    // a type that must stay stored, and an empty file.
    void MakeDataFolder() {
        Put("data/sub/cliff.probe", Compressible("cliff"));
        Put("data/alpha.probe", Compressible("alpha"));
        Put("data/notes.txt", Compressible("notes"));
        Put("data/music.stored", Compressible("music"));
        // Noise does not compress, and its size of 4000 is how the round trip test recognises this
        // entry.
        Put("data/noise.bin", test::NoiseBytes(4000, 7));
        Put("data/empty.bin", "");
    }
};

} // namespace

TEST_F(Pack, StoredPackLayoutByteByByte) {
    MakeDataFolder();
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    // Mode 2 stores everything, so header and contents can be compared as plain bytes.
    ASSERT_TRUE(Manager()->SavePack("data", "out.pack", 2));
    const std::string bytes = test::ReadFile(Path("out.pack"));
    const Layout pack(bytes);

    EXPECT_EQ(pack.magic, "VDFZ");
    EXPECT_EQ(pack.headerMethod, "");
    EXPECT_EQ(pack.archivers, (std::vector<std::string>{"", "Zlib"}));
    // Sub-folders first, then the folder's own files by name.
    EXPECT_EQ(pack.names, (std::vector<std::string>{"cliff", "alpha", "empty", "music", "noise", "notes"}));
    // Types are listed in order of first use: cliff brings "probe", empty brings "data" and music
    // brings "stored_probe".
    EXPECT_EQ(pack.types, (std::vector<std::string>{"probe", "data", "stored_probe"}));

    const struct {
        uint32_t type, name;
        std::string content;
    } expected[] = {
        {0, 0, Compressible("cliff")}, {0, 1, Compressible("alpha")}, {1, 2, ""},
        {2, 3, Compressible("music")}, {1, 4, test::NoiseBytes(4000, 7)},        {1, 5, Compressible("notes")},
    };
    ASSERT_EQ(pack.entries.size(), std::size(expected));
    // The first entry must start directly after the directory; with six entries that is 120 bytes
    // past the first row.
    uint32_t next = static_cast<uint32_t>(pack.EntryAt(pack.entries.size()));
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& e = pack.entries[i];
        EXPECT_EQ(e.offset, next) << "entries follow the directory and each other";
        EXPECT_EQ(e.type, expected[i].type);
        EXPECT_EQ(e.name, expected[i].name);
        // Row 0 of the archivers table is the empty name, so the entry is a plain copy.
        EXPECT_EQ(e.archiver, 0u);
        EXPECT_EQ(bytes.substr(e.offset, e.size), expected[i].content);
        next = e.offset + e.size;
    }
    // Nothing but the four-byte checksum may follow the last entry.
    ASSERT_EQ(bytes.size(), next + 4u);
    // The inner call with a null buffer returns Adler-32's starting value, and the outer one runs
    // over everything before the checksum.
    const uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), next);
    EXPECT_EQ(Le32(bytes, next), adler) << "the last four bytes are the Adler-32 of the rest";
}

TEST_F(Pack, CompressedPackUsesZlibWhereTheTypeAllows) {
    MakeDataFolder();
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "out.pack", 0));
    const std::string bytes = test::ReadFile(Path("out.pack"));
    const Layout pack(bytes);
    EXPECT_EQ(pack.headerMethod, "Zlib");

    // The header block is a Zlib blob that plain uncompress reads.
    const uint32_t headerSize = Le32(pack.headerBlock, 0);
    std::string header(headerSize, '\0');
    // uncompress takes the buffer's capacity in len and returns the real length there, so the
    // later comparison proves the size prefix right.
    uLongf len = headerSize;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(header.data()), &len,
                         reinterpret_cast<const Bytef*>(pack.headerBlock.data() + 4), pack.headerBlock.size() - 4),
              Z_OK);
    EXPECT_EQ(len, headerSize);
    // The table text is readable only once decoded, as Layout leaves its tables empty for this
    // pack.
    EXPECT_NE(header.find("stored_probe"), std::string::npos);

    ASSERT_EQ(pack.entries.size(), 6u);
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        SCOPED_TRACE(i);
        // Entry 3 is the type that cannot be compressed.
        EXPECT_EQ(pack.entries[i].archiver, i == 3 ? 0u : 1u);
    }
    // A type that must stay stored keeps its raw bytes in the file even when the rest of the pack
    // is compressed.
    EXPECT_EQ(bytes.substr(pack.entries[3].offset, pack.entries[3].size), Compressible("music"));
}

TEST_F(Pack, EveryModeRoundTripsNamesTypesAndBytes) {
    MakeDataFolder();
    Put("data/Upper.PROBE", "case");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    const auto original = Contents("data");
    ASSERT_EQ(original.size(), 7u);
    // Names and extensions are lowercased, so Upper.PROBE becomes "upper:probe" and counts as a
    // probe; it is the seventh resource beside the six of MakeDataFolder.
    ASSERT_TRUE(original.count("upper:probe"));

    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const std::string out = "mode" + std::to_string(mode) + ".pack";
        ASSERT_TRUE(Manager()->SavePack("data", out, mode));
        const Layout pack(test::ReadFile(Path(out)));
        for (const auto& e : pack.entries) {
            // Mode 2 stores everything; mode 1 keeps the noise stored, as
            // zlib would only make it larger.
            if (mode == 2 || (mode == 1 && e.size == 4000)) {
                EXPECT_EQ(e.archiver, 0u);
            }
        }

        // Forgets the opened folder, so the comparison below sees only what the pack supplies.
        Restart();
        ASSERT_TRUE(Manager()->AddResourceFile(out));
        EXPECT_EQ(Contents(out), original);
        Restart();
        // The next round saves from "data" again, so the folder has to be open once more.
        ASSERT_TRUE(Manager()->AddResourceFile("data"));
    }
}

TEST_F(Pack, OneNameOfTwoTypesIsOneRowOfTheNameTable) {
    Put("data/twin.probe", "p");
    Put("data/twin.bin", "d");
    Put("data/solo.probe", "s");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "out.pack", 2));
    const Layout pack(test::ReadFile(Path("out.pack")));
    // Two names serve three entries, because an entry refers to its name by row and both twins can
    // share one.
    EXPECT_EQ(pack.names, (std::vector<std::string>{"solo", "twin"}));
    EXPECT_EQ(pack.types, (std::vector<std::string>{"probe", "data"}));
    ASSERT_EQ(pack.entries.size(), 3u);
    // Entries are ordered by name, so solo is entry 0 and the twins are 1 and 2.
    EXPECT_EQ(pack.entries[1].name, pack.entries[2].name);
}

TEST_F(Pack, ThePackIsFoundUnderTheFolderNameOnceTheFolderHasGone) {
    MakeDataFolder();
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    const auto original = Contents("data");
    ASSERT_TRUE(Manager()->SavePack("data", std::string("data") + cResourceFile::kPackFileSuffix, 0));

    // While the folder is there it is what "data" means.
    Restart();
    // This file is missing from data.pack, so finding one resource more than before proves that
    // the folder won over the pack.
    Put("data/extra.bin", "only in the folder");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    EXPECT_EQ(Contents("data").size(), original.size() + 1);

    Restart();
    // With the folder renamed, "data" can only be resolved by adding the pack suffix.
    std::filesystem::rename(Path("data"), Path("data.moved"));
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    EXPECT_EQ(Contents("data"), original);

    // Writing the pack again from itself replaces the open file safely.
    ASSERT_TRUE(Manager()->SavePack("data", "data.pack", 2));
    Restart();
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    // The repacked file has to hold the same contents although its source was the very file it
    // replaced.
    EXPECT_EQ(Contents("data"), original);
    EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"data.moved", "data.pack"}));
}

// SavePack returns false for a path that was never added, yet the output file is still touched: a
// missing one is created empty, while an existing one keeps its bytes.
TEST_F(Pack, SavingAPathNeverOpenedCreatesOrKeepsTheOutput) {
    EXPECT_FALSE(Manager()->SavePack("nothing", "fresh.pack", 0));
    EXPECT_TRUE(test::FileExists(Path("fresh.pack")));
    EXPECT_EQ(test::ReadFile(Path("fresh.pack")), "");
    Put("kept.pack", "old bytes");
    EXPECT_FALSE(Manager()->SavePack("nothing", "kept.pack", 0));
    EXPECT_EQ(test::ReadFile(Path("kept.pack")), "old bytes");
}

TEST_F(Pack, AFailedWriteKeepsWhatWasThereAndLeavesNoTemporaryFile) {
    MakeDataFolder();
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    // The rename over a folder cannot succeed.
    test::MakeDirs(Path("blocked.pack"));
    // A file inside makes the folder's survival visible: it must still read "x" after the failed
    // save.
    test::WriteFile(Path("blocked.pack/inside"), "x");
    test::LogCapture log;
    EXPECT_FALSE(Manager()->SavePack("data", "blocked.pack", 0));
    EXPECT_TRUE(log.Contains("the old file is kept"));
    EXPECT_EQ(test::ReadFile(Path("blocked.pack/inside")), "x");
    // The listing would show any temporary file left over from the failed rename.
    EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"blocked.pack", "data"}));
}

TEST_F(Pack, DamagedPacksAreRefusedAndTheRestGoesOn) {
    Put("data/alpha.probe", Compressible("alpha"));
    Put("data/beta.bin", "beta");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "stored.pack", 2));
    ASSERT_TRUE(Manager()->SavePack("data", "zipped.pack", 0));
    const std::string stored = test::ReadFile(Path("stored.pack"));
    const std::string zipped = test::ReadFile(Path("zipped.pack"));
    const Layout s(stored), z(zipped);
    ASSERT_EQ(s.entries.size(), 2u);

    // The string is taken by value, so every case starts from an intact copy of the stored pack.
    auto edit = [](std::string b, size_t at, uint32_t v) {
        PutLe32(b, at, v);
        return b;
    };
    const size_t e0 = s.EntryAt(0);
    std::string flippedHeader = zipped;
    // The 4 skips the block's length field. The 6 skips the decoded size and the two-byte zlib
    // header, so the first byte of compressed data is altered.
    flippedHeader[z.headerSizeAt + 4 + 6] ^= 0x33;
    // "Lzma" as the header method in place of the empty name.
    const std::string unknownMethod = "VDFZ" + std::string("\x04\0\0\0", 4) + "Lzma" + stored.substr(8);

    // Each case breaks one thing and names the log text it must cause. Types, names and archivers
    // have two rows each, so index 2 is the first one outside. Some values would wrap in 32 bits:
    // a count of 0x0fffffff times 20 bytes exceeds 4 GB, and offset 0xfffffff0 plus alpha's 2100
    // bytes would come out as 2084, which looks like a valid end.
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"empty file", "", "MAKE_ID dont match"},
        {"shorter than the magic", "VDF", "MAKE_ID dont match"},
        {"other magic", "XDFZ" + stored.substr(4), "MAKE_ID dont match"},
        {"method name longer than the file", edit(stored, 4, 0x7fffffff), "refused"},
        {"header block longer than the file", edit(stored, s.headerSizeAt, 0x7ffffff0), "refused"},
        {"entry count beyond the file", edit(stored, s.countAt, 0x0fffffff), "refused"},
        {"cut inside the directory", stored.substr(0, e0 + 30), "refused"},
        {"type index outside the table", edit(stored, e0 + 8, 9), "type index"},
        {"name index outside the table", edit(stored, e0 + 12, 2), "name index"},
        {"archiver index outside the table", edit(stored, e0 + 16, 2), "archiver index"},
        {"entry starting in the header", edit(stored, e0, 3), "inside the header"},
        {"entry running past the end", edit(stored, e0 + 4, static_cast<uint32_t>(stored.size())), "past the end"},
        {"entry offset near 4 GB", edit(stored, e0, 0xfffffff0u), "past the end"},
        {"header of an unknown method", unknownMethod, "archiver method not found Lzma"},
        {"damaged compressed header", flippedHeader, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Put("bad.pack", c.bytes);
        test::LogCapture log;
        EXPECT_FALSE(Manager()->AddResourceFile("bad.pack"));
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_TRUE(log.Contains("): Error: "));
        EXPECT_TRUE(log.Contains("pack \"bad.pack\" refused")); // which pack it was
        // No pack was opened, so the name must not resolve; a partly read pack would show up here.
        cResourcePtr<cProbeResource> alpha("alpha");
        EXPECT_FALSE(alpha);
        // What else there is still opens.
        ASSERT_TRUE(Manager()->AddResourceFile("data"));
        // Assigning the name looks the resource up again, now that the folder has been added.
        alpha = "alpha";
        EXPECT_TRUE(alpha);
    }
}

TEST_F(Pack, RdfzMagicReadsLikeVdfz) {
    Put("data/alpha.probe", "a");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "out.pack", 2));
    std::string bytes = test::ReadFile(Path("out.pack"));
    // Only the first letter changes and the checksum at the end is left as it was; the pack still
    // has to open.
    bytes[0] = 'R';
    Put("r.pack", bytes);
    Restart();
    ASSERT_TRUE(Manager()->AddResourceFile("r.pack"));
    EXPECT_EQ(BytesOf(Manager()->GetResourceFile("r.pack")->GetResources().at(0)), "a");
}

TEST_F(Pack, AnEntryClaimingMoreThanAnEntryMayHoldIsRefusedAndTheOthersOpen) {
    // Noise stays about its size when compressed: big enough for its bytes
    // to claim, by their count alone, more than the limit.
    const size_t big = kMaxDecodedEntryBytes / 1032 + 8192;
    Put("data/big.bin", test::NoiseBytes(big, 11));
    Put("data/small.bin", "small");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "out.pack", 0));
    const std::string bytes = test::ReadFile(Path("out.pack"));
    const Layout pack(bytes);
    // The size field edited below exists only in a compressed entry, and sorting by name puts
    // "big" at index 0.
    ASSERT_EQ(pack.entries.at(0).archiver, 1u); // "big" first, compressed
    // A compressed entry begins with its decoded size, so overwriting these four bytes changes the
    // claim without touching the zlib stream.
    const size_t field = pack.entries[0].offset;
    ASSERT_EQ(Le32(bytes, field), big);

    struct Case {
        const char* what;
        // The limit itself is still allowed, and one byte more is refused. A claim equal to the
        // limit is false for this stream, yet the pack opens with both entries, so opening judges
        // the claim and does not compare it with the decoded bytes.
        uint32_t claim;
        bool kept;
    } cases[] = {
        {"its own size", static_cast<uint32_t>(big), true},
        {"exactly the limit", static_cast<uint32_t>(kMaxDecodedEntryBytes), true},
        {"one byte more", static_cast<uint32_t>(kMaxDecodedEntryBytes + 1), false},
        {"2 GB", 0x80000000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edited = bytes;
        PutLe32(edited, field, c.claim);
        Restart();
        Put("out.pack", edited);
        test::LogCapture log;
        ASSERT_TRUE(Manager()->AddResourceFile("out.pack"));
        const cResourceFile* file = Manager()->GetResourceFile("out.pack");
        ASSERT_NE(file, nullptr);
        // Only the offending entry is dropped; the pack itself opens and "small" stays usable.
        EXPECT_EQ(file->GetResources().size(), c.kept ? 2u : 1u);
        // The message must appear exactly when the entry is refused, so a wrongful warning fails
        // the test too.
        EXPECT_EQ(log.Contains("pack \"out.pack\": entry \"big\" refused"), !c.kept);
        cResourcePtr<cDataResource> small("small");
        ASSERT_TRUE(small);
        EXPECT_EQ(BytesOf(small.Get()), "small");
    }
    // The honest entry still reads whole.
    Restart();
    Put("out.pack", bytes);
    ASSERT_TRUE(Manager()->AddResourceFile("out.pack"));
    EXPECT_EQ(BytesOf(Manager()->GetResourceFile("out.pack")->GetResources().at(0)).size(), big);
}

TEST_F(Pack, AnEntryWhoseBytesDoNotDecodeLoadsEmpty) {
    Put("data/beta.bin", Compressible("beta"));
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "out.pack", 0));
    std::string bytes = test::ReadFile(Path("out.pack"));
    const Layout pack(bytes);
    ASSERT_EQ(pack.entries.at(0).archiver, 1u);
    // Offset 8 is past the four-byte size and the two-byte zlib header, so the claimed size stays
    // plausible and only the compressed data is damaged.
    bytes[pack.entries[0].offset + 8] ^= 0x5a;
    Put("out.pack", bytes);

    Restart();
    // Opening succeeds, as the damage comes to light only when the entry is decoded.
    ASSERT_TRUE(Manager()->AddResourceFile("out.pack"));
    // Capturing starts after the pack was opened, which ties the logged failure to loading the
    // resource.
    test::LogCapture log;
    cResourcePtr<cDataResource> beta("beta");
    // The pointer is still set, so code using such a resource has to expect empty data and not a
    // missing resource.
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->GetData().GetSize(), 0u);
    EXPECT_TRUE(log.Contains("zlib uncompression failed"));
}
