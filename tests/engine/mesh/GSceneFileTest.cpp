// Reading, checking and writing gscene files, on files made by the builder
// and on damaged copies of them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "tools/gscene/GSceneBuilder.h"
#include "engine/mesh/GSceneFile.h"
#include "tools/gscene/GSceneSamples.h"
#include "engine/core/MemoryStream.h"

namespace {

using gscenefix::cGSceneBuilder;

// Passes the size explicitly because the file holds zero bytes, at which a plain C string
// conversion would stop.
std::string Bytes(const cGSceneFile& file) {
    cMemoryStream stream;
    EXPECT_TRUE(file.Write(stream));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

bool ReadBytes(const std::string& bytes, cGSceneFile& file, std::string* error = nullptr) {
    return file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), error);
}

// Copies the word instead of casting the pointer, so an unaligned offset is fine. The caller has
// to keep at + 4 within the string; nothing is checked here.
uint32_t WordAt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void PutWord(std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

// Returns the first match, or null if there is none. The pointer leads into the file's own mesh
// table and dies with it or when that table is reallocated.
const cGSceneMeshRecord* FindMesh(const cGSceneFile& f, const std::string& name) {
    for (const cGSceneMeshRecord& m : f.tables.meshes)
        if (name == f.tables.GetString(m.name))
            return &m;
    return nullptr;
}

class GSceneFileTest : public ::testing::Test {
protected:
    // Every test gets its own freshly built bytes, so it may change them freely. The assertion
    // reports the builder's error instead of letting each later check fail on an empty string.
    void SetUp() override {
        std::string error;
        bytes = gscenefix::FullSample().BuildBytes(&error);
        ASSERT_FALSE(bytes.empty()) << error;
    }
    std::string bytes;
};

TEST_F(GSceneFileTest, BuiltSceneReadsBackWithItsTablesAndVertexSizes) {
    cGSceneFile f;
    std::string error;
    ASSERT_TRUE(ReadBytes(bytes, f, &error)) << error;
    EXPECT_EQ(f.headerWord, 0x31534700u);
    EXPECT_EQ(f.reserved[0], 7u);
    EXPECT_EQ(f.reserved[1], 9u);

    ASSERT_EQ(f.tables.meshes.size(), 6u);
    ASSERT_EQ(f.tables.collisions.size(), 3u);
    ASSERT_EQ(f.tables.motions.size(), 2u);
    // One buffer per vertex format: xyz+diffuse+tex1, the declaration, xyz+normal+tex1, xyz+tex1.
    ASSERT_EQ(f.vertexBuffers.size(), 4u);
    // The sizes follow from the components: position 12 + diffuse 4 + one texture set 8 = 24; with
    // a normal of 12 in place of the diffuse colour it is 32; with neither, 20.
    EXPECT_EQ(f.vertexBuffers[0].vertexSize, 24u);
    EXPECT_EQ(f.vertexBuffers[1].vertexSize, 20u); // FLOAT3 + FLOAT2
    EXPECT_EQ(f.vertexBuffers[2].vertexSize, 32u);
    EXPECT_EQ(f.vertexBuffers[3].vertexSize, 20u);
    EXPECT_EQ(f.vertexBuffers[1].elements.size(), 3u); // terminator included
    EXPECT_EQ(f.vertexBuffers[1].bytes.size(), 24u * 20u);

    // "dummy" and "panel" share the first buffer at consecutive ranges.
    const cGSceneMeshRecord* dummy = FindMesh(f, "dummy");
    const cGSceneMeshRecord* panel = FindMesh(f, "panel");
    ASSERT_TRUE(dummy && panel);
    EXPECT_EQ(dummy->vertexBuffer, panel->vertexBuffer);
    // Ranges are half-open: 0..4 is four vertices, and 4..12 is the eight that follow them.
    EXPECT_EQ(dummy->vertices, (cGSceneRange{0, 4}));
    EXPECT_EQ(panel->vertices, (cGSceneRange{4, 12}));
    EXPECT_EQ(panel->parts.Size(), 2u);
    // A part's firstIndex counts from the start of the index buffer, not from the mesh's own first
    // index, which is why it can be used directly as a subscript below.
    const cGScenePart& second = f.tables.parts[panel->parts.first + 1];
    EXPECT_EQ(second.firstIndex, 12u);
    EXPECT_EQ(second.triangleCount, 2u);
    // Indices stay relative to the mesh's first vertex.
    EXPECT_EQ(f.indexBuffers[panel->indexBuffer][second.firstIndex], 4u);
    EXPECT_FLOAT_EQ(panel->bounds.max.x, 20.0f);
    EXPECT_FLOAT_EQ(panel->bounds.max.z, 0.5f);

    const cGScenePart& textured = f.tables.parts[dummy->parts.first];
    // Names are reached in two steps: the part's range selects entries of textureNames, and each
    // entry is an index into the string table.
    ASSERT_EQ(textured.textures.Size(), 3u);
    EXPECT_STREQ(f.tables.GetString(f.tables.textureNames[textured.textures.first + 2]), "glow");
    EXPECT_EQ(textured.addressing.Size(), 2u);
    EXPECT_EQ(f.tables.addressing[textured.addressing.first].u, kGSceneAddressClamp);

    // animKind decides which table animRecord points into: morphs for "wave", frameGrids for
    // "flag" and skins for "arm". The kind therefore has to be checked before the record is looked
    // up.
    const cGSceneMeshRecord* wave = FindMesh(f, "wave");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->animKind, kGSceneAnimMorph);
    EXPECT_EQ(f.tables.morphs[wave->animRecord].Size(), 3u);
    EXPECT_EQ(wave->clips.Size(), 2u);
    EXPECT_EQ(f.tables.clips[wave->clips.first + 1].flags, kGSceneClipStep);
    const cGSceneMeshRecord* flag = FindMesh(f, "flag");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->animKind, kGSceneAnimFrames);
    EXPECT_EQ(f.tables.frameGrids[flag->animRecord].framesPerRow, 4u);
    const cGSceneMeshRecord* arm = FindMesh(f, "arm");
    ASSERT_TRUE(arm);
    ASSERT_EQ(arm->animKind, kGSceneAnimSkin);
    // A skin's roots are a range of the node table, and each node's children are again a range of
    // that table, so the skeleton is walked by ranges without pointers.
    const cGSceneSkin& skin = f.tables.skins[arm->animRecord];
    EXPECT_EQ(skin.roots.Size(), 1u);
    EXPECT_EQ(f.tables.nodes[skin.roots.first].children.Size(), 1u);
    EXPECT_EQ(skin.bones.Size(), 2u);

    EXPECT_EQ(f.tables.collisions[0].kind, kGSceneCollisionPolygon);
    EXPECT_EQ(f.tables.collisions[2].indices.Size(), 36u);
    EXPECT_EQ(f.tables.motions[0].colors.Size(), 2u);
    EXPECT_EQ(f.tables.motions[0].keyTimes.Size(), 3u);
}

// A field that the reader drops or the writer reorders changes the bytes, so this covers even
// fields that no other test looks at.
TEST_F(GSceneFileTest, ReadThenWriteGivesTheSameBytes) {
    cGSceneFile f;
    ASSERT_TRUE(ReadBytes(bytes, f));
    EXPECT_EQ(Bytes(f), bytes);
}

// The records sit where the format puts them: checked on raw bytes, so a
// record struct that drifted from the file layout shows here.
TEST_F(GSceneFileTest, RecordsSitAtTheirFileOffsets) {
    const uint32_t base = kGSceneHeaderSize;
    // The header is one word followed by an offset and a count for each table, 8 bytes per pair.
    // The offset of table i is thus at 4 + 8 * i and its count at 8 + 8 * i.
    auto table = [&](uint32_t i) { return WordAt(bytes, 4 + 8 * i); };
    auto count = [&](uint32_t i) { return WordAt(bytes, 8 + 8 * i); };
    ASSERT_EQ(count(kGSceneMeshes), 6u);
    // The first mesh: name at 4, vertex buffer at 64, vertices at 68, indices at 80.
    const uint32_t mesh = base + table(kGSceneMeshes);
    // The name is followed by hand: the mesh holds a string index, the string table turns it into
    // a pool offset in a 4-byte entry, and the text starts there.
    const uint32_t name = WordAt(bytes, mesh + 4);
    const uint32_t stringOffset = WordAt(bytes, base + table(kGSceneStringTable) + 4 * name);
    EXPECT_STREQ(bytes.data() + base + table(kGSceneStringPool) + stringOffset, "dummy");
    EXPECT_EQ(WordAt(bytes, mesh + 64), 0u);
    EXPECT_EQ(WordAt(bytes, mesh + 72), 4u);
    EXPECT_EQ(WordAt(bytes, mesh + 84), 6u);
    // The second mesh "panel" starts 88 bytes on, its vertices at 4..12.
    EXPECT_EQ(WordAt(bytes, mesh + 88 + 68), 4u);
    EXPECT_EQ(WordAt(bytes, mesh + 88 + 72), 12u);
    // Tables 23 to 25 start where the last first-region table ends.
    uint32_t end = 0;
    // end is overwritten by each non-empty table in turn and is not a maximum, so the last one in
    // table order decides where the second region begins.
    for (uint32_t i = 0; i < kGSceneFirstRegionTables; ++i)
        if (count(i))
            end = table(i) + count(i) * kGSceneElementSize[i];
    const uint32_t second = base + end;
    EXPECT_EQ(WordAt(bytes, 4 + 8 * kGSceneVertexBuffers), 0u);
    // A vertex buffer record begins with its format word and has its vertex count at byte 12. The
    // count of 12 is the dummy's 4 vertices plus the panel's 8.
    EXPECT_EQ(WordAt(bytes, second), GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1);
    EXPECT_EQ(WordAt(bytes, second + 12), 12u); // dummy and panel
    // The first vertex follows table 25 directly: the dummy quad's bottom-left corner at (0, 0, 0).
    const uint32_t tail = second + WordAt(bytes, 4 + 8 * kGSceneDeclaration) + 8 * count(kGSceneDeclaration);
    // Both start at 1, so reading 0 proves that the values came from the file.
    float x = 1, y = 1;
    std::memcpy(&x, bytes.data() + tail, 4);
    std::memcpy(&y, bytes.data() + tail + 4, 4);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// Tables placed with gaps and out of order: the second region starts where
// the last non-empty first-region table in table order ends, and empty
// tables are never sought.
TEST(GSceneFileLayout, RegionsFollowTheLastTableReadNotTheFurthest) {
    cGSceneBuilder b = gscenefix::QuadSample("t.png");
    cGSceneFile built;
    ASSERT_TRUE(b.Build(built));
    std::string contiguous = Bytes(built);

    // Move table 0 (the string pool) behind everything else and leave a gap
    // of 16 bytes before table 1; then table 8 (parts) comes last in table order.
    const uint32_t poolCount = WordAt(contiguous, 8);
    // The pool has one byte per element, so its count is also its size. Cutting it out this way
    // relies on the writer placing table 0 directly after the header.
    std::string pool = contiguous.substr(kGSceneHeaderSize, poolCount);
    std::string rest = contiguous.substr(kGSceneHeaderSize + poolCount);
    std::string moved = contiguous.substr(0, kGSceneHeaderSize);
    // The filler is not zero, so a reader that fails to seek past the gap picks up visibly wrong
    // data.
    moved += std::string(16, '\xEE');
    // Offsets of tables 1..22 shift by 16 - poolCount; table 23.. are relative to the second base.
    for (uint32_t i = 1; i < kGSceneFirstRegionTables; ++i)
        PutWord(moved, 4 + 8 * i, WordAt(contiguous, 4 + 8 * i) - poolCount + 16);
    // Finds the end of the first region in the contiguous file by the reader's own rule. It
    // separates the tables that shift from the second region and buffer data behind them.
    const uint32_t lastEnd = [&] {
        uint32_t end = 0;
        for (uint32_t i = 0; i < kGSceneFirstRegionTables; ++i)
            if (WordAt(contiguous, 8 + 8 * i))
                end = WordAt(contiguous, 4 + 8 * i) + WordAt(contiguous, 8 + 8 * i) * kGSceneElementSize[i];
        return end;
    }();
    // The first-region tables without the pool end at lastEnd - poolCount + 16;
    // the pool would sit after the index data, but then the second region
    // (read from where the last table *in table order* ended) is unaffected.
    const uint32_t secondRegionSize = static_cast<uint32_t>(contiguous.size()) - kGSceneHeaderSize - lastEnd;
    // rest already lacks the pool, so positions in it are smaller by poolCount than the offsets in
    // the contiguous file.
    std::string firstRegion = rest.substr(0, lastEnd - poolCount);
    std::string tail = rest.substr(lastEnd - poolCount, secondRegionSize);
    moved += firstRegion + tail;
    // The pool's new offset is the size of the file so far without the header, so it must be
    // computed before the pool is appended.
    PutWord(moved, 4, static_cast<uint32_t>(moved.size() - kGSceneHeaderSize));
    moved += pool;
    // An empty table with an offset pointing nowhere is not sought.
    ASSERT_EQ(WordAt(moved, 8 + 8 * kGSceneSkins), 0u);
    // The count of this table is zero, so its offset must be ignored; seeking to it would fail on
    // a file this small.
    PutWord(moved, 4 + 8 * kGSceneSkins, 0xFFFFFFF0u);

    cGSceneFile f;
    std::string error;
    ASSERT_TRUE(ReadBytes(moved, f, &error)) << error;
    ASSERT_EQ(f.tables.meshes.size(), 1u);
    EXPECT_STREQ(f.tables.GetString(f.tables.meshes[0].name), "quad");
    // Had the second region been located from the furthest table, which is now the pool, these
    // buffers would not match.
    EXPECT_EQ(f.vertexBuffers[0].bytes, built.vertexBuffers[0].bytes);
    EXPECT_EQ(f.indexBuffers[0], built.indexBuffers[0]);
    // Written again, the file is contiguous once more.
    EXPECT_EQ(Bytes(f), contiguous);
}

// An all-zero header gives every table a count of zero. Such a file is valid, and writing it back
// must produce the header alone.
TEST(GSceneFileLayout, FileWithoutTablesReadsEmpty) {
    std::string bytes(kGSceneHeaderSize, '\0');
    cGSceneFile f;
    ASSERT_TRUE(ReadBytes(bytes, f));
    EXPECT_TRUE(f.tables.meshes.empty());
    EXPECT_TRUE(f.vertexBuffers.empty());
    EXPECT_EQ(Bytes(f), bytes);
}

TEST_F(GSceneFileTest, EveryShorterPrefixFailsAndLeavesTheFileEmpty) {
    cGSceneFile f;
    // Runs from no bytes at all, through a cut header, up to a file lacking only its last byte.
    // Each cut must be noticed, must give a message, and must leave no partly filled tables
    // behind.
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::string error;
        ASSERT_FALSE(ReadBytes(bytes.substr(0, size), f, &error)) << size;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(f.tables.meshes.empty() && f.tables.stringPool.empty() && f.vertexBuffers.empty()) << size;
    }
}

TEST_F(GSceneFileTest, HugeCountsAndOffsetsFailWithoutAllocating) {
    // Counts and offsets near 2^32 would overflow 32-bit sums and ask for
    // gigabytes; every one of them must be refused against the file size.
    for (uint32_t table = 0; table < kGSceneTableCount; ++table)
        for (uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
            // A count of 0x80000000 with 4-byte elements makes 2^33 bytes, which wraps to 0 in 32
            // bits and would then seem to fit.
            std::string damaged = bytes;
            PutWord(damaged, 8 + 8 * table, value);
            cGSceneFile f;
            EXPECT_FALSE(ReadBytes(damaged, f)) << "count of table " << table;
            damaged = bytes;
            // The offset of an empty table is not read, so damaging it would be no error; only its
            // count is tried.
            if (WordAt(bytes, 8 + 8 * table) == 0)
                continue;
            PutWord(damaged, 4 + 8 * table, value);
            EXPECT_FALSE(ReadBytes(damaged, f)) << "offset of table " << table;
        }
}

// Damage one thing in the tables of a good file; the reader must refuse it
// and say what it refused.
struct DamageCase {
    // Also becomes the test's name once its punctuation and spaces are replaced, so it must stay
    // unique after that replacement.
    const char* what;
    // Applied to the built tables before they are written, so the damage reaches the reader as
    // file bytes.
    std::function<void(cGSceneFile&)> damage;
    // A fragment that the reader's error has to contain. It ties the case to one particular check,
    // so being refused for another reason fails the test.
    const char* message;
};

// GoogleTest finds this through the namespace of DamageCase and prints the description for a
// failing parameter instead of its raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class GSceneDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Gives write access for the damage functions. It throws for an unknown name instead of returning
// null, so a case that names a mesh absent from the sample fails with that name. The reference is
// valid only while the mesh table does not grow.
cGSceneMeshRecord& Mesh(cGSceneFile& f, const char* name) {
    for (cGSceneMeshRecord& m : f.tables.meshes)
        if (std::string(name) == f.tables.GetString(m.name))
            return m;
    throw std::runtime_error(name);
}

// Builds an intact sample, damages it, writes it and reads it back. The writer must accept the
// damaged tables, since the refusal under test is the reader's; the target must be left empty
// afterwards.
TEST_P(GSceneDamageTest, RefusedWithItsReason) {
    cGSceneFile good;
    std::string error;
    ASSERT_TRUE(gscenefix::FullSample().Build(good, &error)) << error;
    GetParam().damage(good);
    cMemoryStream stream;
    ASSERT_TRUE(good.Write(stream));
    cGSceneFile f;
    EXPECT_FALSE(f.Read(stream.GetData(), stream.GetSize(), &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_TRUE(f.tables.meshes.empty());
}

// Each case starts from a newly built sample, so cases do not affect each other and their order is
// free. Many values sit just past a limit: index 4 in a mesh of four vertices, whose last index is
// 3, or 13 triangles needing 39 indices where the cube has 36. A new case should leave everything
// else consistent, otherwise an earlier check may refuse it with a different message.
const DamageCase kDamage[] = {
    {"string offset past the pool", [](cGSceneFile& f) { f.tables.stringTable[1] = 100000; }, "string 1"},
    {"unterminated last string", [](cGSceneFile& f) { f.tables.stringPool.back() = 'x'; }, "no terminated string"},
    {"mesh name past the string table",
     [](cGSceneFile& f) { f.tables.meshes[2].name = static_cast<uint32_t>(f.tables.stringTable.size()); },
     "mesh 2: name"},
    {"texture name past the string table", [](cGSceneFile& f) { f.tables.textureNames[0] = 999; }, "texture name 0"},
    {"parts range past table 8", [](cGSceneFile& f) { f.tables.meshes[0].parts.end = 99; }, "table 8"},
    {"reversed parts range", [](cGSceneFile& f) { f.tables.meshes[1].parts = {2, 1}; }, "mesh 1: range 2..1"},
    {"clip range past table 13", [](cGSceneFile& f) { Mesh(f, "wave").clips.end = 50; }, "table 13"},
    {"key times past table 7", [](cGSceneFile& f) { Mesh(f, "wave").keyTimes = {0, 40}; }, "table 7"},
    {"vertex buffer index", [](cGSceneFile& f) { f.tables.meshes[0].vertexBuffer = 4; }, "vertex buffer 4 of 4"},
    {"vertex range past its buffer", [](cGSceneFile& f) { Mesh(f, "panel").vertices.end = 17; },
     "its vertex buffer"},
    {"index buffer index", [](cGSceneFile& f) { f.tables.meshes[0].indexBuffer = 9; }, "index buffer 9"},
    {"picking range past its buffer", [](cGSceneFile& f) { Mesh(f, "cube").indices = {3, 39}; },
     "its index buffer"},
    {"part runs past its index buffer",
     [](cGSceneFile& f) { f.tables.parts[Mesh(f, "cube").parts.first].triangleCount = 13; }, "part indices"},
    {"huge triangle count",
     [](cGSceneFile& f) { f.tables.parts[Mesh(f, "dummy").parts.first].triangleCount = 0x60000000; },
     "part indices"},
    {"index beyond the mesh's vertices",
     [](cGSceneFile& f) { f.indexBuffers[Mesh(f, "dummy").indexBuffer][2] = 4; }, "is not below its 4 vertices"},
    {"part addressing past table 9", [](cGSceneFile& f) { f.tables.parts[0].addressing.end = 30; }, "table 9"},
    {"part textures past table 2", [](cGSceneFile& f) { f.tables.parts[0].textures = {1, 40}; }, "table 2"},
    {"declaration slice past table 25", [](cGSceneFile& f) { f.vertexBuffers[1].record.endElement = 9; },
     "outside the declaration table"},
    {"declaration without its terminator",
     [](cGSceneFile& f) {
         f.declaration.pop_back();
         // The slice must shrink together with the table. Otherwise it would reach past the
         // table's end and be refused for its range, never getting to the missing terminator.
         f.vertexBuffers[1].record.endElement = 2;
     },
     "terminator"},
    {"declaration with a colour element",
     [](cGSceneFile& f) { f.declaration[1].type = GFXDECLTYPE_D3DCOLOR; }, "FLOAT2 or FLOAT3"},
    {"declaration element off its place", [](cGSceneFile& f) { f.declaration[1].offset = 16; },
     "element 1 at byte 16, not at byte 12"},
    {"vertex format without a size", [](cGSceneFile& f) { f.vertexBuffers[3].record.format = 0x4004; },
     "no vertex size"},
    {"morph record past table 15", [](cGSceneFile& f) { Mesh(f, "wave").animRecord = 3; }, "morph 3 of 1"},
    {"morph channel of an unknown component", [](cGSceneFile& f) { f.tables.morphChannels[1].component = 11; },
     "unknown component 11"},
    {"morph channel with fewer frames than key times",
     [](cGSceneFile& f) { f.tables.morphChannels[0].keys.end -= 1; }, "2 key frames for 3 key times"},
    {"morph frame longer than the mesh",
     [](cGSceneFile& f) {
         // All frames of the channel grow by one, so they still agree with each other. Lengthening
         // a single frame would trip the check for different lengths instead of the one against
         // the mesh's four vertices.
         for (uint32_t k = f.tables.morphChannels[0].keys.first; k < f.tables.morphChannels[0].keys.end; ++k)
             f.tables.morphKeys[k].end += 1;
     },
     "for 4 vertices"},
    {"morph frames of different lengths", [](cGSceneFile& f) { f.tables.morphKeys[1].end -= 1; },
     "morph key 1"},
    {"morph frame past table 11", [](cGSceneFile& f) { f.tables.morphKeys[0] = {0, 1000}; }, "table 11"},
    {"morph of a component the vertices lack",
     [](cGSceneFile& f) { f.tables.morphChannels[2].component = kGSceneMorphTexCoord0 + 1; },
     "hold no component 4"},
    {"frame grid past table 14", [](cGSceneFile& f) { Mesh(f, "flag").animRecord = 1; }, "frame grid 1 of 1"},
    {"frame grid without frames per row", [](cGSceneFile& f) { f.tables.frameGrids[0].framesPerRow = 0; },
     "no frames per row"},
    {"skin record past table 16", [](cGSceneFile& f) { Mesh(f, "arm").animRecord = 1; }, "skin 1 of 1"},
    {"bone weight beyond the mesh's vertices", [](cGSceneFile& f) { f.tables.weights[1].vertex = 4; },
     "names vertex 4"},
    {"bone weights past table 22", [](cGSceneFile& f) { f.tables.bones[0].weights.end = 9; }, "table 22"},
    {"skin bones past table 21", [](cGSceneFile& f) { f.tables.skins[0].bones.end = 3; }, "table 21"},
    {"node child range past table 20", [](cGSceneFile& f) { f.tables.nodes[0].children = {1, 5}; }, "table 20"},
    {"node cycle", [](cGSceneFile& f) { f.tables.nodes[1].children = {0, 1}; }, "reached twice"},
    {"node shared by two parents",
     [](cGSceneFile& f) {
         // The roots become nodes 0 and 1, and node 0 also names node 1 as its child. Node 1 is
         // then reached once from each side, without any cycle.
         f.tables.skins[0].roots = {0, 2};
         f.tables.nodes[0].children = {1, 2};
     },
     "reached twice"},
    {"skin channel keys shorter than the key times",
     [](cGSceneFile& f) { f.tables.skinChannels[0].rotations.end -= 1; }, "1 keys for 2 key times"},
    {"skin channel keys past table 12", [](cGSceneFile& f) { f.tables.skinChannels[0].rotations.end = 99; },
     "table 12"},
    {"skinned vertices without a position first",
     [](cGSceneFile& f) {
         // The arm shares its buffer with the morph mesh; give the arm a
         // declaration buffer whose first element is a texture coordinate.
         f.declaration.insert(f.declaration.end(),
                              {{0, 0, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 0},
                               {0, 8, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
                               GFXDECL_END});
         // The sample's declaration held three elements, so the new ones occupy 3..6, terminator
         // included. One vertex is 8 + 12 = 20 bytes and there are four, which makes the buffer
         // valid in every respect but the order of its elements.
         cGSceneVertexData vb;
         vb.record = {kGSceneDeclarationFormat, 3, 6, 4};
         vb.bytes.assign(4 * 20, 0);
         f.vertexBuffers.push_back(vb);
         // The sample has four vertex buffers, so the one just added has index 4. The arm's vertex
         // range must be reset as well, since the old one belonged to the shared buffer.
         Mesh(f, "arm").vertexBuffer = 4;
         Mesh(f, "arm").vertices = {0, 4};
     },
     "do not start with a position"},
    {"clip name past the string table", [](cGSceneFile& f) { f.tables.clips[0].name = 1000; }, "clip 0: name"},
    {"motion keys past table 7", [](cGSceneFile& f) { f.tables.motions[0].keyTimes.end = 100; }, "table 7"},
    {"motion colours past table 12", [](cGSceneFile& f) { f.tables.motions[0].colors = {5, 500}; }, "table 12"},
    {"collision vertices past table 11", [](cGSceneFile& f) { f.tables.collisions[0].vertices.end = 1000; },
     "table 11"},
    {"polygon of two corners", [](cGSceneFile& f) { f.tables.collisions[0].vertices.end -= 2; },
     "make no polygon"},
    {"triangle list of five corners", [](cGSceneFile& f) { f.tables.collisions[1].vertices.end -= 1; },
     "make no whole triangles"},
    {"indexed triangles with a loose index", [](cGSceneFile& f) { f.tables.collisions[2].indices.end -= 1; },
     "make no whole triangles"},
    {"picking indices of half a triangle", [](cGSceneFile& f) { Mesh(f, "cube").indices.end -= 2; },
     "picking indices make no whole triangles"},
    {"collision index beyond its vertices", [](cGSceneFile& f) { f.tables.collisionIndices[5] = 8; },
     "collision 2: index 8"},
};

// GoogleTest allows only letters, digits and underscores in these names, so every other character
// becomes an underscore: "node cycle" runs as node_cycle. The cast is needed because isalnum is
// undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Damaged, GSceneDamageTest, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Damage that must not be mistaken for a fault.
TEST(GSceneFileChecks, AcceptsWhatTheFormatAllows) {
    // All the permitted oddities go into one file, which must read without error; if it is
    // refused, the message printed at the end tells which one was the cause.
    cGSceneBuilder b = gscenefix::FullSample();
    cGSceneFile f;
    ASSERT_TRUE(b.Build(f));
    // Unknown animation kinds behave as none; their record index is not read.
    f.tables.meshes[0].animKind = 7;
    f.tables.meshes[0].animRecord = 12345;
    // A motion channel shorter than its key times is simply not animated past its end.
    f.tables.motions[0].translations.end = f.tables.motions[0].translations.first + 1;
    // Diffuse morph channels are carried and never applied, so not checked against the format.
    // Empty skin channel ranges leave the node at rest.
    f.tables.skinChannels[0].scales = {};
    std::string error;
    cMemoryStream stream;
    ASSERT_TRUE(f.Write(stream));
    cGSceneFile back;
    EXPECT_TRUE(back.Read(stream.GetData(), stream.GetSize(), &error)) << error;
}

// The mesh has no vertices or indices, so its buffer numbers refer to nothing. The value 77 is out
// of range for a file without buffers and must still be accepted.
TEST(GSceneFileChecks, MeshWithoutGeometryNeedsNoBuffers) {
    cGSceneBuilder b;
    b.BeginMesh("empty");
    cGSceneFile f;
    ASSERT_TRUE(b.Build(f));
    f.tables.meshes[0].vertexBuffer = 77;
    f.tables.meshes[0].indexBuffer = 77;
    std::string error;
    cMemoryStream stream;
    ASSERT_TRUE(f.Write(stream));
    cGSceneFile back;
    EXPECT_TRUE(back.Read(stream.GetData(), stream.GetSize(), &error)) << error;
}

struct OffsetCase {
    uint32_t format;
    uint32_t component;
    // Byte offset within one vertex, or -1 if the format lacks the component or cannot hold it.
    int offset;
};

TEST(GSceneComponentOffset, FvfAndDeclarationLayouts) {
    // The texture coordinates carry usage index 1, so set 1 is found at byte 24 while set 0 is
    // absent. The lookup must go by usage index and not by the order of the elements.
    const GfxVertexElement decl[] = {
        {0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
        {0, 12, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_NORMAL, 0},
        {0, 24, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 1},
        GFXDECL_END,
    };
    // The element count includes the terminator, which adds nothing to the size: 24 bytes before
    // the texture set plus 8 for its two floats make 32.
    EXPECT_EQ(GSceneVertexSize(kGSceneDeclarationFormat, decl, 4), 32u);
    EXPECT_EQ(GSceneComponentOffset(kGSceneDeclarationFormat, decl, 4, kGSceneMorphNormal), 12);
    EXPECT_EQ(GSceneComponentOffset(kGSceneDeclarationFormat, decl, 4, kGSceneMorphTexCoord0 + 1), 24);
    EXPECT_EQ(GSceneComponentOffset(kGSceneDeclarationFormat, decl, 4, kGSceneMorphTexCoord0), -1);
    EXPECT_EQ(GSceneComponentOffset(kGSceneDeclarationFormat, decl, 4, kGSceneMorphDiffuse), -1);

    // The layout adds up in fixed order: position 12 and one weight 4 put the normal at 16,
    // diffuse at 28, specular at 32 and set 0 at 36. Set 1 is reduced to one float at 44, so set 2
    // starts at 48.
    const uint32_t all = GFXFVF_XYZB1 | GFXFVF_NORMAL | GFXFVF_DIFFUSE | GFXFVF_SPECULAR | GFXFVF_TEX3 |
                         GfxFvfTexCoordSize1(1);
    const OffsetCase cases[] = {
        {GFXFVF_XYZ | GFXFVF_TEX1, kGSceneMorphPosition, 0},
        {GFXFVF_XYZ | GFXFVF_TEX1, kGSceneMorphNormal, -1},
        {GFXFVF_XYZ | GFXFVF_TEX1, kGSceneMorphTexCoord0, 12},
        {GFXFVF_XYZ | GFXFVF_TEX1, kGSceneMorphTexCoord0 + 1, -1},
        {GFXFVF_TEX1, kGSceneMorphPosition, -1},
        {all, kGSceneMorphNormal, 16},          // after x, y, z and one blend weight
        {all, kGSceneMorphDiffuse, 28},
        {all, kGSceneMorphTexCoord0, 36},       // after diffuse and specular
        {all, kGSceneMorphTexCoord0 + 1, -1},   // a one-float set cannot take two floats
        {all, kGSceneMorphTexCoord0 + 2, 48},   // after the 8-byte and the 4-byte sets
        {all, kGSceneMorphTexCoord7 + 1, -1},
    };
    // Fixed formats describe themselves in the format word, so no declaration is passed.
    for (const OffsetCase& c : cases)
        EXPECT_EQ(GSceneComponentOffset(c.format, nullptr, 0, c.component), c.offset)
            << std::hex << c.format << " component " << std::dec << c.component;
}

} // namespace
