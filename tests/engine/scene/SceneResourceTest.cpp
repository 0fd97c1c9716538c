/*
 * Checks that scenes survive the way from XML text to binary tables and back, and that the binary
 * reader refuses damaged input. Most tests compile a small scene in memory and either load it
 * through a resource or patch single fields of its bytes and read them directly. A refused scene
 * still gives a data object, but an empty one. The file tests load loose text from a temporary
 * folder, write a pack from it and load that with fresh singletons. Handles must be released
 * before the singletons are destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"
#include "engine/core/XmlDocument.h"
#include "tests/support/LogCapture.h"

namespace {

// Compiles to eight nodes counting the root, with siblings stored next to each other: the root is
// 0, the two "a" nodes and "d" are 1 to 3, and "b" and "c" are 4 and 5. The tests that patch nodes
// by number depend on this order.
const char* const kScene = R"(<scene>
  <object name="a">
    <object name="b"/>
    <button name="c"><object/></button>
  </object>
  <object name="a"><object name="second"/></object>
  <object name="d" model="Quad"/>
</scene>)";

std::vector<uint8_t> CompileBytes(const std::string& text, const std::string& name) {
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument document;
    EXPECT_TRUE(document.Load(stream));
    std::vector<uint8_t> bytes;
    CompileSceneBinary(document.GetRoot(), name, bytes);
    return bytes;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian. The top byte is widened first because shifting it by 24 as a signed int could
    // reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Byte position of a section's element, and of a field of node i.
size_t SectionAt(const std::vector<uint8_t>& b, uint32_t section) { return 64 + U32(b, section * 8); }
// The file starts with a 64-byte header of eight-byte entries, an offset counted from the header's
// end and then a count. Nodes take 72 bytes, so field 12 of node 1 lies 84 bytes into the node
// section. Fields 8 and 12 are the first child and the end of the child range, and 40 is the name
// index.
size_t NodeField(const std::vector<uint8_t>& b, uint32_t node, uint32_t offset) {
    return SectionAt(b, scene_format::kNodes) + node * 72 + offset;
}

std::unique_ptr<cSceneData> Read(const std::vector<uint8_t>& bytes) {
    cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return cSceneResource::ReadBinary(stream);
}

// A scene resource over a stream, as a pack entry gives one.
class SceneResourceTest : public testing::Test {
protected:
    // Runs after the test body's locals are gone, so resources are released before the singletons.
    ~SceneResourceTest() override { SingletoneBase::DestroyAll(); }
};

} // namespace

TEST_F(SceneResourceTest, FindNodeFollowsPathsFromTheRootOrAStartNode) {
    auto bytes = CompileBytes(kScene, "menu");
    cSharedPtr<cStream> stream(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    cSceneResource resource("menu", cResourceSource(stream, ""));
    ASSERT_TRUE(resource.Load());
    const cSceneNode* root = resource.GetRoot();
    ASSERT_NE(root, nullptr);
    const cSceneData& d = *resource.GetData();
    auto name = [&](const cSceneNode* n) { return n ? d.GetString(n->name) : std::string("<null>"); };

    EXPECT_EQ(name(resource.FindNode("menu/a/b", nullptr)), "b");
    EXPECT_EQ(name(resource.FindNode("menu/d", nullptr)), "d");
    // The search settles on the first child that matches each part and does not go back to try the
    // second "a".
    EXPECT_EQ(resource.FindNode("menu/a/second", nullptr), nullptr) << "only the first \"a\" is searched";
    EXPECT_EQ(resource.FindNode("other/a", nullptr), nullptr);
    EXPECT_EQ(resource.FindNode("menu/a/x", nullptr), nullptr);
    EXPECT_EQ(resource.FindNode("menu", nullptr), nullptr) << "the root's name alone asks for an unnamed child";
    const cSceneNode* a = resource.FindNode("menu/a", nullptr);
    EXPECT_EQ(name(resource.FindNode("c", a)), "c");
    // A trailing slash adds an empty last part, which matches an unnamed child. Both lookups could
    // agree on null, so the next check rules that out.
    EXPECT_EQ(resource.FindNode("c/", a), resource.FindNode("menu/a/c/", nullptr));
    EXPECT_NE(resource.FindNode("c/", a), nullptr) << "an unnamed node under c";
    // With a start node the path begins at its direct children, and "b" is one level further down.
    EXPECT_EQ(resource.FindNode("b", root), nullptr);
}

TEST_F(SceneResourceTest, SavingWritesTheBinaryFormThatWasRead) {
    auto bytes = CompileBytes(kScene, "menu");
    cSharedPtr<cStream> stream(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    cSceneResource resource("menu", cResourceSource(stream, ""));
    ASSERT_TRUE(resource.Load());
    cMemoryStream out;
    resource.Save(out);
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize()), bytes);
    EXPECT_STREQ(resource.GetTypeName(), "scene_resource");
    EXPECT_FALSE(resource.CanSaveUnloaded());

    // Unloaded, it holds no scene and saves the source bytes as they are.
    resource.Unload();
    EXPECT_EQ(resource.GetRoot(), nullptr);
    EXPECT_EQ(resource.FindNode("menu/a", nullptr), nullptr);
}

TEST_F(SceneResourceTest, EmptySectionsAreNotReadWhereverTheyPoint) {
    auto bytes = CompileBytes("<s><o/></s>", "x");
    // No clips, properties or keys: point those sections far away.
    for (uint32_t s : {scene_format::kClips, scene_format::kProperties, scene_format::kMotionKeys}) {
        // The second word of a section's entry is its count. It has to be zero here, or the far
        // offset set next would be real damage.
        ASSERT_EQ(U32(bytes, s * 8 + 4), 0u);
        SetU32(bytes, s * 8, 0xFFFFFF00u);
    }
    auto data = Read(bytes);
    EXPECT_EQ(data->nodes.size(), 2u);
}

TEST_F(SceneResourceTest, DamagedBinaryScenesGiveAnEmptySceneAndALogLine) {
    // Each case damages a fresh copy, so no damage carries over to the next one.
    const auto good = CompileBytes(kScene, "menu");
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // Most cases change one or two fields and keep the size. For the overflowing count, 0x4000000
    // nodes of 72 bytes make 4831838208 bytes, which does not fit in 32 bits, so a wrapped product
    // must not pass the size check.
    struct Case {
        const char* what;
        Damage damage;
    } cases[] = {
        {"no header", [](auto& b) { b.resize(40); }},
        {"cut short", [](auto& b) { b.resize(b.size() - 1); }},
        {"section past the end", [](auto& b) { SetU32(b, scene_format::kMatrices * 8, U32(b, scene_format::kMatrices * 8) + 64); }},
        {"count overflowing 32 bits", [](auto& b) { SetU32(b, scene_format::kNodes * 8 + 4, 0x4000000u); }},
        {"string offset outside", [](auto& b) { SetU32(b, SectionAt(b, scene_format::kStringOffsets) + 4, 100000); }},
        {"strings without terminator", [](auto& b) { b[SectionAt(b, 0) + U32(b, 4) - 1] = 'x'; }},
        {"children past the table", [](auto& b) { SetU32(b, NodeField(b, 1, 12), 99); }},
        {"inverted child range", [](auto& b) { SetU32(b, NodeField(b, 0, 8), 3); SetU32(b, NodeField(b, 0, 12), 2); }},
        {"a node its own child", [](auto& b) { SetU32(b, NodeField(b, 1, 8), 1); }},
        {"children before the parent", [](auto& b) { SetU32(b, NodeField(b, 2, 8), 0); SetU32(b, NodeField(b, 2, 12), 1); }},
        {"a node below two parents", [](auto& b) { SetU32(b, NodeField(b, 2, 8), 5); SetU32(b, NodeField(b, 2, 12), 6); }},
        {"clip range past the table", [](auto& b) { SetU32(b, NodeField(b, 1, 20), 1); }},
        {"property range past the table", [](auto& b) { SetU32(b, NodeField(b, 3, 28), 7); }},
        {"key range past the table", [](auto& b) { SetU32(b, NodeField(b, 0, 36), 1); }},
        {"matrix index outside", [](auto& b) { SetU32(b, NodeField(b, 4, 56), 1); }},
        {"colour index outside", [](auto& b) { SetU32(b, NodeField(b, 4, 60), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        test::LogCapture log;
        auto data = Read(bytes);
        EXPECT_EQ(data->GetRoot(), nullptr);
        // The tables must be empty too, not just the nodes, so a refusal leaves no half-read scene
        // behind.
        EXPECT_TRUE(data->characters.empty() && data->matrices.empty() && data->colours.empty());
        EXPECT_EQ(log.Matching("is damaged").size(), 1u);
    }
    test::LogCapture log;
    // The undamaged bytes load without a log line, which shows that the refusals above come from
    // the damage.
    EXPECT_NE(Read(good)->GetRoot(), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SceneResourceTest, ANodeChainDeeperThanTheLimitIsRefused) {
    // Node i has node i + 1 as its only child.
    auto chain = [](int nodes) {
        cSceneData data;
        data.AddString("n");
        // The nodes keep their default matrix and colour indices, which need an entry to point at,
        // or the scene would be refused for that instead of its depth.
        data.matrices.emplace_back();
        data.colours.emplace_back();
        data.nodes.resize(static_cast<size_t>(nodes));
        // Child ranges exclude their end. With three nodes, node 0 gets 1 to 2 and node 1 gets 2
        // to 3, while the last node is left without children.
        for (int i = 0; i + 1 < nodes; ++i) {
            data.nodes[static_cast<size_t>(i)].firstChild = static_cast<uint32_t>(i + 1);
            data.nodes[static_cast<size_t>(i)].endChild = static_cast<uint32_t>(i + 2);
        }
        std::vector<uint8_t> bytes;
        scene_format::WriteSceneBinary(data, bytes);
        return bytes;
    };
    // Counting the root as depth 0, kMaxDepth + 1 nodes reach exactly the limit and are accepted;
    // one more node is refused.
    EXPECT_EQ(Read(chain(scene_format::kMaxDepth + 1))->nodes.size(), static_cast<size_t>(scene_format::kMaxDepth) + 1);
    test::LogCapture log;
    EXPECT_TRUE(Read(chain(scene_format::kMaxDepth + 2))->nodes.empty());
    EXPECT_EQ(log.Matching("deeper").size(), 1u);
}

TEST_F(SceneResourceTest, StringIndicesOutsideTheTableReadAsEmpty) {
    auto bytes = CompileBytes(kScene, "menu");
    // Unlike a bad matrix or colour index, a bad name index does not make the scene damaged: the
    // nodes load and the lookup gives an empty string.
    SetU32(bytes, NodeField(bytes, 1, 40), 0xFFFFFFFFu);
    SetU32(bytes, NodeField(bytes, 2, 40), 5000);
    auto data = Read(bytes);
    ASSERT_EQ(data->nodes.size(), 8u);
    EXPECT_EQ(data->GetString(data->nodes[1].name), "");
    EXPECT_EQ(data->GetString(data->nodes[2].name), "");
}

// Loose text scenes compile each time they load; the pack written from them
// holds the binary form, which loads to the same tables.
class SceneFilesTest : public testing::Test {
protected:
    SceneFilesTest() : m_cwd(m_dir.Path()) { cSceneManager::Instance(); }
    ~SceneFilesTest() override { SingletoneBase::DestroyAll(); }

    // Loads the scene by name and writes its tables out again, so text and pack loads can be
    // compared byte for byte. A failed load gives no bytes, and the handle is released on return.
    std::vector<uint8_t> SavedForm(const std::string& name) {
        cResourcePtr<cSceneResource> scene(name);
        EXPECT_TRUE(scene) << name;
        if (!scene || !scene->GetData())
            return {};
        std::vector<uint8_t> bytes;
        scene_format::WriteSceneBinary(*scene->GetData(), bytes);
        return bytes;
    }

    // Declared before m_cwd so that the folder exists when it is entered, and is left again before
    // it is removed.
    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd;
};

TEST_F(SceneFilesTest, ATextSceneGoesIntoThePackInBinaryForm) {
    test::MakeDirs(m_dir / "data/ui");
    test::WriteFile(m_dir / "data/ui/Menu.rscene", kScene);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    test::WriteFile(m_dir / "data/broken.rscene", std::string("\x01\x02\0<</>>", 9));
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    const std::vector<uint8_t> fromText = SavedForm("menu");
    ASSERT_FALSE(fromText.empty());
    EXPECT_EQ(fromText, CompileBytes(kScene, "menu"));
    {
        // Text that is no XML still gives the root node, named after the resource.
        cResourcePtr<cSceneResource> broken("broken");
        ASSERT_TRUE(broken && broken->GetRoot());
        EXPECT_EQ(broken->GetData()->GetString(broken->GetRoot()->name), "broken");
    }
    {
        // Each load of a loose file compiles the current text.
        cResourcePtr<cSceneResource> scene("menu");
        test::WriteFile(m_dir / "data/ui/Menu.rscene", "<scene><object name=\"z\"/></scene>");
        // The handle was taken before the file was rewritten, so it still shows the old nodes.
        // Once it is released, the next handle loads the new text.
        EXPECT_NE(scene->FindNode("menu/a", nullptr), nullptr);
    }
    EXPECT_NE(cResourcePtr<cSceneResource>("menu")->FindNode("menu/z", nullptr), nullptr);
    // Puts the first text back, since the pack's scene is compared with fromText.
    test::WriteFile(m_dir / "data/ui/Menu.rscene", kScene);

    ASSERT_TRUE(cResourceManager::Instance()->SavePack("data", "data.pack", 0));
    // Starts again with only the pack added; the loose folder is still on disk but is no longer a
    // source.
    SingletoneBase::DestroyAll();
    cSceneManager::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data.pack"));
    EXPECT_EQ(SavedForm("menu"), fromText);
    cResourcePtr<cSceneResource> scene("menu");
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->GetSource().GetPath().empty()) << "read from the pack";
    EXPECT_NE(scene->FindNode("menu/a/c", nullptr), nullptr);
}
