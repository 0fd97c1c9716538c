/*
 * Feeds small XML scenes to the scene compiler and checks the flat tables that come out: nodes,
 * clips, motion keys, properties, strings, matrices and colours, which refer to one another by
 * index. Text goes through a memory stream and the XML parser to CompileScene, and the assertions
 * then follow a node's first/end ranges and indices into the tables. Further tests drive the table
 * builder directly, compare the binary form byte for byte after a save and a read, and push
 * nesting past the depth limit. Nodes are picked by fixed index, so the order in which elements
 * are laid out is itself under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneResource.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "engine/core/XmlDocument.h"
#include "tests/support/LogCapture.h"

namespace {

// The name passed here becomes the root's name. A parse failure is only recorded, because a fatal
// gtest assertion cannot be used in a function that returns a value; compiling goes on regardless.
// The stream and document end with this call, so the returned data has to stand without them.
std::unique_ptr<cSceneData> Compile(const std::string& text, const std::string& name = "menu") {
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument document;
    EXPECT_TRUE(document.Load(stream)) << text;
    return CompileScene(document.GetRoot(), name);
}

// Index -1 marks an absent string and reads as empty text, which is how the unnamed node shows up
// as "" in a list of child names.
std::string Str(const cSceneData& d, int32_t index) { return d.GetString(index); }

// The node's children by name.
std::vector<std::string> ChildNames(const cSceneData& d, const cSceneNode& n) {
    std::vector<std::string> names;
    // Children are a half-open run of positions in the shared node table, so a node with none has
    // equal ends and yields an empty list.
    for (uint32_t i = n.firstChild; i < n.endChild; ++i)
        names.push_back(Str(d, d.nodes[i].name));
    return names;
}

// Compiles to five nodes laid out level by level: 0 the root, 1 "ok", 2 "panel", 3 the unnamed
// geometry, 4 "label". The label comes last although it is written inside "ok". Adding or moving
// an element shifts the indices the tests use. The scene element's own attributes differ from the
// defaults on purpose, so reading them would show.
const char* const kMenu = R"(<scene name="ignored" color="0 0 0 0" local="9 9 9 9 9 9 9 9 9 9 9 9">
  <animation name="fade" speed="2.5"/>
  <add_motion name="swing" first="1" last="4.5" length="2" loop="true"/>
  <button name="ok" model="Buttons.OK" motion="Swing.Main" on_click="close" sort="3">
    <animation name="press"/>
    <text name="label" color="0.5 1 0 0"/>
  </button>
  <object name="panel" local="1 0 0 0 1 0 0 0 1 10 20 30" visible="0" enable="false" shader_req="must_not_be">
    <add_motion name="a"/>
  </object>
  <geometry name="" color="1 0.5 0.25 1"/>
</scene>)";

} // namespace

TEST(SceneCompilerTest, TheOutermostElementIsTheRootNamedAfterTheResource) {
    auto data = Compile(kMenu);
    ASSERT_EQ(data->nodes.size(), 5u);
    const cSceneNode& root = data->nodes[0];
    EXPECT_EQ(Str(*data, root.name), "menu");
    EXPECT_EQ(Str(*data, root.type), "object");
    EXPECT_EQ(root.model, -1);
    EXPECT_EQ(root.motion, -1);
    // A default matrix is the identity; had the root's "local" been read, its nines would appear
    // here.
    EXPECT_EQ(data->GetMatrix(root.matrix), cMatrix());
    const cSceneColour& white = data->GetColour(root.colour);
    EXPECT_EQ(white.a, 1.0f);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(root.endProperty - root.firstProperty, 0u) << "the outermost attributes are not read";

    // Its animation and motion children belong to the root.
    ASSERT_EQ(root.endClip - root.firstClip, 1u);
    EXPECT_EQ(Str(*data, data->clips[root.firstClip].name), "fade");
    EXPECT_FLOAT_EQ(data->clips[root.firstClip].seconds, 2.5f);
    ASSERT_EQ(root.endMotionKey - root.firstMotionKey, 1u);
    const cSceneMotionKey& key = data->motionKeys[root.firstMotionKey];
    EXPECT_EQ(Str(*data, key.name), "swing");
    EXPECT_FLOAT_EQ(key.first, 1.0f);
    EXPECT_FLOAT_EQ(key.last, 4.5f);
    EXPECT_FLOAT_EQ(key.length, 2.0f);
    EXPECT_EQ(key.loop, 1);
    // Keys and nodes point back to the data that owns them, so these pointers hold only as long as
    // that object lives.
    EXPECT_EQ(key.data, data.get());

    // Document order is kept, and the animation and add_motion elements do not count as children.
    EXPECT_EQ(ChildNames(*data, root), (std::vector<std::string>{"ok", "panel", ""}));
    EXPECT_EQ(root.firstChild, 1u) << "the children of a node follow one another";
    for (const cSceneNode& n : data->nodes)
        EXPECT_EQ(n.data, data.get());
}

TEST(SceneCompilerTest, NodeAttributes) {
    auto data = Compile(kMenu);
    const cSceneNode& ok = data->nodes[1];
    EXPECT_EQ(Str(*data, ok.type), "button");
    EXPECT_EQ(Str(*data, ok.model), "Buttons.OK") << "models keep their case";
    EXPECT_EQ(Str(*data, ok.motion), "swing.main") << "motions are lower-cased";
    EXPECT_EQ(ok.visible, 1);
    EXPECT_EQ(ok.enabled, 1);
    EXPECT_EQ(ok.colour, 0u) << "without a colour a node shares the root's white";
    // Event-like and unknown attributes become properties, in order.
    ASSERT_EQ(ok.endProperty - ok.firstProperty, 2u);
    // Name, model and motion have fields of their own and are left out of the properties, so
    // on_click comes first here and sort second.
    EXPECT_EQ(Str(*data, data->properties[ok.firstProperty].name), "on_click");
    EXPECT_EQ(Str(*data, data->properties[ok.firstProperty].value), "close");
    EXPECT_EQ(Str(*data, data->properties[ok.firstProperty + 1].name), "sort");
    ASSERT_EQ(ok.endClip - ok.firstClip, 1u);
    EXPECT_FLOAT_EQ(data->clips[ok.firstClip].seconds, 1.0f) << "a clip without speed";
    EXPECT_EQ(ChildNames(*data, ok), std::vector<std::string>{"label"});

    const cSceneNode& panel = data->nodes[2];
    EXPECT_EQ(panel.visible, 0);
    EXPECT_EQ(panel.enabled, 0);
    EXPECT_EQ(panel.shader, cSceneNode::kShaderMustNotBe);
    const cMatrix& m = data->GetMatrix(panel.matrix);
    // The twelve numbers fill four rows of three, and the fourth column keeps the identity's 0, 0,
    // 0, 1. The last three, 10 20 30, therefore land in the bottom row as the translation.
    EXPECT_EQ(m, cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1));
    ASSERT_EQ(panel.endMotionKey - panel.firstMotionKey, 1u);
    const cSceneMotionKey& key = data->motionKeys[panel.firstMotionKey];
    // This add_motion has nothing but a name, so its numbers fall back to zero and it does not
    // loop.
    EXPECT_EQ(key.first, 0.0f);
    EXPECT_EQ(key.length, 0.0f);
    EXPECT_EQ(key.loop, 0);

    const cSceneNode& unnamed = data->nodes[3];
    EXPECT_EQ(Str(*data, unnamed.type), "geometry");
    EXPECT_EQ(unnamed.name, -1) << "an empty name is no string";

    // "color" is alpha, red, green, blue.
    const cSceneNode& label = data->nodes[4];
    EXPECT_EQ(Str(*data, label.type), "text");
    const cSceneColour& c = data->GetColour(label.colour);
    EXPECT_EQ(c.a, 0.5f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    const cSceneColour& g = data->GetColour(unnamed.colour);
    EXPECT_EQ(g.a, 1.0f);
    EXPECT_EQ(g.r, 0.5f);
    EXPECT_EQ(g.g, 0.25f);
    EXPECT_EQ(g.b, 1.0f);
}

TEST(SceneCompilerTest, FlagAndShaderTexts) {
    // Each text is tried as a flag and as a shader requirement at once. Only the exact, lower-case
    // "true" or "1" switches a flag on. An empty attribute is not the same as a missing one:
    // visible="" gives off, while a node without the attribute is visible.
    struct Case {
        const char* text;
        bool flag;
        int shader;
    } cases[] = {{"1", true, 0}, {"true", true, 0}, {"0", false, 0}, {"TRUE", false, 0}, {"yes", false, 0},
                 {"", false, 0},  {"must_be", false, 1}, {"must_not_be", false, 2}, {"Must_Be", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is pasted into the XML unescaped, so a case must not hold quotes or markup
        // characters.
        auto data = Compile(std::string("<s><o visible=\"") + c.text + "\" enable=\"" + c.text + "\" shader_req=\"" +
                            c.text + "\"><add_motion loop=\"" + c.text + "\"/></o></s>");
        ASSERT_EQ(data->nodes.size(), 2u);
        EXPECT_EQ(data->nodes[1].visible != 0, c.flag);
        EXPECT_EQ(data->nodes[1].enabled != 0, c.flag);
        EXPECT_EQ(static_cast<int>(data->nodes[1].shader), c.shader);
        EXPECT_EQ(data->motionKeys.at(0).loop != 0, c.flag);
    }
}

TEST(SceneCompilerTest, ShortNumberListsKeepTheirDefaults) {
    // "local" gives rows 1 to 4, columns 1 to 3; what a short text leaves out
    // stays as in the identity. "color" keeps 1.0 for what it leaves out.
    auto data = Compile(R"(<s>
      <o local="2 0 0 0 3"/>
      <o local="1 2 3 4 5 6 7 8 9 10 11 12 13"/>
      <o local="5 x 7"/>
      <o color="0.25"/>
      <o color="junk"/>
      <o local="-1 +2 --3 4"/>
      <o local="0x10 -0x1p1 .5"/>
    </s>)");
    // The root and the seven elements below it, in document order, so nodes[k] is the k-th line of
    // the text.
    ASSERT_EQ(data->nodes.size(), 8u);
    // Numbers read as the C library's "%f" reads them, hexadecimal included,
    // the same as the object properties' matrix text.
    EXPECT_EQ(data->GetMatrix(data->nodes[7].matrix), cMatrix(16, -2, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // Reading stops at the first thing that is not a number: -1 and 2 are taken, "--3" ends the
    // list, and the 4 after it is never used.
    EXPECT_EQ(data->GetMatrix(data->nodes[6].matrix), cMatrix(-1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // Five numbers reach the second row: 2 0 0 is row one, then 0 3 starts row two, and the rest
    // stays identity.
    EXPECT_EQ(data->GetMatrix(data->nodes[1].matrix), cMatrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // A thirteenth number has no place and is ignored.
    EXPECT_EQ(data->GetMatrix(data->nodes[2].matrix), cMatrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1));
    // The 7 behind the "x" is lost too; it does not move up into the second column.
    EXPECT_EQ(data->GetMatrix(data->nodes[3].matrix), cMatrix(5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    const cSceneColour& quarter = data->GetColour(data->nodes[4].colour);
    EXPECT_EQ(quarter.a, 0.25f);
    EXPECT_EQ(quarter.r, 1.0f);
    EXPECT_EQ(quarter.b, 1.0f);
    EXPECT_EQ(data->nodes[5].colour, 0u) << "no numbers: the white entry";
}

TEST(SceneCompilerTest, EqualStringsMatricesAndColoursShareOneEntry) {
    auto data = Compile(R"(<s>
      <o name="a" local="1 0 0 0 1 0 0 0 1 5 5 5" color="1 0.5 0.5 0.5"/>
      <o name="a" local="1 0 0 0 1 0 0 0 1 5 5 5" color="1 0.501 0.5 0.5"/>
      <o name="b" local="1 0 0 0 1 0 0 0 1 5 5 6" color="1 0.5 0.5 0.51"/>
      <o name="c" local="1 0 0 0 1 0 0 0 1 0 0 0" color="0.9999 1 1 1"/>
    </s>)");
    ASSERT_EQ(data->nodes.size(), 5u);
    const auto& n = data->nodes;
    EXPECT_EQ(n[1].name, n[2].name);
    EXPECT_EQ(n[1].matrix, n[2].matrix);
    EXPECT_NE(n[1].matrix, n[3].matrix);
    EXPECT_EQ(n[4].matrix, n[0].matrix) << "an identity text shares the root's identity";
    // 0.501 * 255 and 0.5 * 255 truncate alike: the second shares the first's floats.
    EXPECT_EQ(n[1].colour, n[2].colour);
    // The first colour stored under a packed value wins, so the second node reads back 0.5 and not
    // its own 0.501.
    EXPECT_EQ(data->GetColour(n[2].colour).r, 0.5f);
    // 0.51 * 255 is 130.05, which truncates to 130 against 127 for 0.5, so one differing channel
    // is enough for a new entry.
    EXPECT_NE(n[1].colour, n[3].colour);
    // 0.9999 alpha packs to 254, white to 255.
    EXPECT_NE(n[4].colour, n[0].colour);
    // The identity, the one ending in 5 5 5 and the one ending in 5 5 6.
    EXPECT_EQ(data->matrices.size(), 3u);
    // White, the shared 0.5 grey, the one with 0.51 and the one with alpha 0.9999.
    EXPECT_EQ(data->colours.size(), 4u);
}

TEST(SceneCompilerTest, TheBuilderTables) {
    cSceneBuilder b;
    EXPECT_EQ(b.AddString(""), -1);
    EXPECT_EQ(b.AddString("x"), 0);
    EXPECT_EQ(b.AddString("y"), 1);
    EXPECT_EQ(b.AddString("x"), 0);
    EXPECT_EQ(b.AddString("X"), 2) << "strings compare byte by byte";

    cSceneColour c1{0.2f, 0.4f, 0.6f, 1.0f};
    // 0.2 is 51 of 255. Half a step more gives 51.5, which still truncates to 51 and shares the
    // entry; one and a half steps give 52.5, which becomes 52 and does not.
    cSceneColour c2{0.2f + 0.5f / 255.0f, 0.4f, 0.6f, 1.0f};
    cSceneColour c3{0.2f + 1.5f / 255.0f, 0.4f, 0.6f, 1.0f};
    EXPECT_EQ(b.AddColour(c1), 0u);
    EXPECT_EQ(b.AddColour(c2), 0u);
    EXPECT_EQ(b.AddColour(c3), 1u);
    // Out-of-range channels do not wrap into equal bytes, and NaN never shares.
    cSceneColour bright{256.0f / 255.0f, 0.4f, 0.6f, 1.0f};
    // 256 cut down to one byte would be 0, the same as this channel, so the pair would share an
    // entry if values were packed without a range check.
    cSceneColour black{0.0f, 0.4f, 0.6f, 1.0f};
    EXPECT_NE(b.AddColour(bright), b.AddColour(black));
    cSceneColour nan{std::nanf(""), 0, 0, 1};
    // The same NaN colour added twice gets two entries; it does not even match itself.
    EXPECT_NE(b.AddColour(nan), b.AddColour(nan));

    cMatrix m;
    EXPECT_EQ(b.AddMatrix(m), 0u);
    // Negative zero equals zero as a float but has its sign bit set, so a comparison by value
    // would wrongly expect entry 0 here.
    m.m41 = -0.0f;
    EXPECT_EQ(b.AddMatrix(m), 1u) << "matrices compare their bytes";

    EXPECT_EQ(ParseShaderRequirement("must_be"), 1);
    EXPECT_EQ(ParseShaderRequirement("must_not_be"), 2);
    EXPECT_EQ(ParseShaderRequirement("never"), 0);
}

TEST(SceneCompilerTest, CompiledSavedAndReadBackSectionsAreIdentical) {
    cMemoryStream stream(kMenu, static_cast<uint32_t>(std::strlen(kMenu)));
    cXmlDocument document;
    ASSERT_TRUE(document.Load(stream));
    std::vector<uint8_t> compiled;
    CompileSceneBinary(document.GetRoot(), "menu", compiled);

    // The same document is compiled a second time into memory and then written, so both routes to
    // the binary form must agree to the byte.
    auto data = CompileScene(document.GetRoot(), "menu");
    std::vector<uint8_t> saved;
    scene_format::WriteSceneBinary(*data, saved);
    EXPECT_EQ(saved, compiled);

    cSceneData again;
    std::string reason;
    ASSERT_TRUE(scene_format::ReadSceneBinary(saved.data(), saved.size(), again, reason)) << reason;
    std::vector<uint8_t> resaved;
    // Writing what was read back exposes anything the reader drops or reorders, without comparing
    // the tables field by field.
    scene_format::WriteSceneBinary(again, resaved);
    EXPECT_EQ(resaved, saved);

    // Section 0 holds the strings with terminators; nodes carry no pointers.
    const uint32_t nodesAt = 64 + (saved[16] | saved[17] << 8);
    // Only one byte of the count is read, which is enough while the scene has fewer than 256
    // nodes.
    const uint32_t nodeCount = saved[20];
    ASSERT_EQ(nodeCount, 5u);
    // Node records are 72 bytes apart, and the first eight bytes of each must be zero in the file:
    // a live address there would make the output differ from run to run.
    for (uint32_t i = 0; i < nodeCount; ++i)
        for (uint32_t b = 0; b < 8; ++b)
            EXPECT_EQ(saved[nodesAt + i * 72 + b], 0) << "node " << i;
    const std::string characters(reinterpret_cast<const char*>(saved.data()) + 64, saved[4]);
    // The length is given because the text holds zero bytes: 4 + 1 + 6 + 1 = 12. Without it the
    // string would end after "menu".
    EXPECT_EQ(characters.substr(0, 12), std::string("menu\0object\0", 12));
}

TEST(SceneCompilerTest, ElementsNestedTooDeepAreCutWithALogLine) {
    // Built in memory: the text reader refuses such nesting before it gets here.
    const int levels = scene_format::kMaxDepth + 20;
    cXmlDocument document;
    cXmlNode* at = &document.GetRoot();
    // Each step goes down into the child just added, making a single chain of levels + 1 elements
    // counting the root.
    for (int i = 0; i < levels; ++i)
        at = at->AddChild("o");
    test::LogCapture log;
    auto data = CompileScene(document.GetRoot(), "deep");
    // The root sits at depth 0, so kMaxDepth levels below it survive and the 20 deepest elements
    // are dropped.
    EXPECT_EQ(data->nodes.size(), static_cast<size_t>(scene_format::kMaxDepth) + 1);
    // One line for the whole cut, not one for each of the dropped elements.
    EXPECT_EQ(log.Matching("nested deeper").size(), 1u);
    EXPECT_TRUE(log.Matching("does not read back").empty());
}
