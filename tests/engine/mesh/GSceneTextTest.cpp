// The text description the gscene command builds from, and the command run
// as a content author would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "tools/gscene/GSceneBuilder.h"
#include "engine/mesh/GSceneFile.h"
#include "tests/support/TestSupport.h"

namespace {

using gscenefix::cGSceneBuilder;

// Turns a text description into a gscene file in memory and checks the resulting tables, the
// refusals and the command line tool. The text first fills a cGSceneBuilder, which then lays out
// the cGSceneFile; if the first step fails the second is not run, so the error is that of the step
// that failed. The tests then follow ranges and indices from a mesh, collision or motion into the
// shared tables. The command tests go through the shell instead, and judge the tool by its exit
// code, its listing and the files it leaves.
bool BuildText(const std::string& text, cGSceneFile& file, std::string* error) {
    cGSceneBuilder builder;
    return gscenefix::BuildFromText(text, builder, error) && builder.Build(file, error);
}

// Statements apply to the mesh, part or motion opened before them, so their order matters. The
// command test builds from this text as well, and its listing checks depend on these names and
// counts.
const char* const kButton = R"(
# a button with a glow stage
mesh button xyz,diffuse,tex1
color 8000ff00
part bg.png - glow.png
address clamp clamp  wrap clamp
quad 0 0 100 50 uv 0 0 0.5 1
mesh crate decl
part crate.png
box -1 -1 -1 1 1 1
mesh strip
part anim.png
quad 0 0 1 1 2
keys 0 1
frames 0.25 0.5 8 4
clip run 0 8 1 loop
clip stop 7 7 0.5 step
collision hit polygon 0 0 0  100 0 0  100 50 0  0 50 0
collision tris triangles 0 0 0 1 0 0 1 1 0 0 1 0 indices 0 1 2 0 2 3
collision cube box -1 -1 -1 1 1 1
motion appear
key 0 move 0 -5 0 color 1 1 1 0
key 0.5 move 0 0 0 color 1 1 1 1
key 1 move 0 0 0
)";

TEST(GSceneText, DescriptionBuildsItsMeshesShapesAndMotions) {
    cGSceneFile f;
    std::string error;
    ASSERT_TRUE(BuildText(kButton, f, &error)) << error;
    const cGSceneTables& t = f.tables;
    ASSERT_EQ(t.meshes.size(), 3u);
    const cGSceneMeshRecord& button = t.meshes[0];
    EXPECT_STREQ(t.GetString(button.name), "button");
    EXPECT_EQ(f.vertexBuffers[button.vertexBuffer].record.format, GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1);
    // 12 bytes of position, 4 of colour and 8 of texture coordinates.
    EXPECT_EQ(f.vertexBuffers[button.vertexBuffer].vertexSize, 24u);
    const cGScenePart& part = t.parts[button.parts.first];
    // The "-" in the part line keeps its place as an empty name. Dropping it would move glow.png
    // from the third stage to the second.
    ASSERT_EQ(part.textures.Size(), 3u);
    EXPECT_STREQ(t.GetString(t.textureNames[part.textures.first + 1]), "");
    // Two pairs were given for three textures, and two are stored: the list is not padded to the
    // texture count. The second pair, wrap then clamp, would reveal swapped u and v.
    ASSERT_EQ(part.addressing.Size(), 2u);
    EXPECT_EQ(t.addressing[part.addressing.first].u, kGSceneAddressClamp);
    EXPECT_EQ(t.addressing[part.addressing.first + 1].u, uint32_t(GFXTADDRESS_WRAP));
    EXPECT_EQ(t.addressing[part.addressing.first + 1].v, kGSceneAddressClamp);
    // The quad's colour and its top-left texture coordinate (0, 0) at the top-left corner (0, 50).
    const uint8_t* v1 = f.vertexBuffers[0].bytes.data() + 24;
    float xyz[3];
    uint32_t color;
    float uv[2];
    // The offsets 0, 12 and 16 follow the order position, colour, texture. Copying avoids reading
    // floats through a byte pointer.
    std::memcpy(xyz, v1, 12);
    std::memcpy(&color, v1 + 12, 4);
    std::memcpy(uv, v1 + 16, 8);
    EXPECT_EQ(xyz[0], 0.0f);
    EXPECT_EQ(xyz[1], 50.0f);
    EXPECT_EQ(color, 0x8000ff00u);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);

    EXPECT_EQ(f.vertexBuffers[t.meshes[1].vertexBuffer].record.format, kGSceneDeclarationFormat);
    // Faces do not share corners: six faces of four vertices make 24, and two triangles a face
    // make 12.
    EXPECT_EQ(t.meshes[1].vertices.Size(), 24u);
    EXPECT_EQ(t.parts[t.meshes[1].parts.first].triangleCount, 12u);

    const cGSceneMeshRecord& strip = t.meshes[2];
    EXPECT_EQ(strip.animKind, kGSceneAnimFrames);
    // The optional fifth number of a quad is its z, so the flat strip has its bounds at 2.
    EXPECT_FLOAT_EQ(strip.bounds.min.z, 2.0f);
    ASSERT_EQ(strip.clips.Size(), 2u);
    EXPECT_EQ(t.clips[strip.clips.first].flags, kGSceneClipLoop);
    EXPECT_EQ(t.clips[strip.clips.first + 1].flags, kGSceneClipStep);
    EXPECT_EQ(strip.keyTimes.Size(), 2u);

    ASSERT_EQ(t.collisions.size(), 3u);
    EXPECT_EQ(t.collisions[0].kind, kGSceneCollisionPolygon);
    EXPECT_EQ(t.collisions[0].vertices.Size(), 4u);
    EXPECT_FLOAT_EQ(t.collisions[0].bounds.max.x, 100.0f);
    // The triangles shape keeps the six indices it was given, while the box below has 36 generated
    // for it, three for each of 12 triangles.
    EXPECT_EQ(t.collisions[1].indices.Size(), 6u);
    EXPECT_EQ(t.collisions[2].indices.Size(), 36u);

    ASSERT_EQ(t.motions.size(), 1u);
    EXPECT_EQ(t.motions[0].keyTimes.Size(), 3u);
    // Each channel has a range of its own, which may be shorter than the key times. Code that
    // walks the keys must check the channel's size and not rely on the number of times.
    EXPECT_EQ(t.motions[0].translations.Size(), 3u);
    EXPECT_EQ(t.motions[0].colors.Size(), 2u); // stops after the second key
    EXPECT_FLOAT_EQ(t.float3s[t.motions[0].translations.first].y, -5.0f);
}

TEST(GSceneText, BoxFacesWindClockwiseFromOutside) {
    cGSceneFile f;
    std::string error;
    // The sides differ and the box does not sit around the origin, so the test depends on the real
    // centre, (1, 2, 3). With positions alone a vertex takes 12 bytes, the stride used below.
    ASSERT_TRUE(BuildText("mesh b xyz\nbox 0 0 0 2 4 6\n", f, &error)) << error;
    const cGSceneVertexData& vb = f.vertexBuffers[0];
    const std::vector<uint16_t>& ib = f.indexBuffers[0];
    ASSERT_EQ(ib.size(), 36u);
    const cVector3 center{1, 2, 3};
    for (size_t i = 0; i < ib.size(); i += 3) {
        cVector3 p[3];
        for (int k = 0; k < 3; ++k)
            std::memcpy(&p[k], vb.bytes.data() + 12 * ib[i + k], 12);
        // Clockwise as seen from outside: the first-edge cross product points away from the centre.
        const cVector3 n = Vec3Cross(p[1] - p[0], p[2] - p[0]);
        // Any corner of a face gives the same result, since the normal is perpendicular to the
        // face. On the face x = 2 the normal has length 4 * 6 = 24 and the centre is 1 away, so
        // the product is 24; wound the other way it would be -24.
        EXPECT_GT(Vec3Dot(n, p[0] - center), 0.0f) << "triangle " << i / 3;
    }
}

// The message is a fragment to be found in the error, not the whole text, so the wording around it
// may change freely.
struct BadText {
    const char* text;
    const char* message;
};

TEST(GSceneText, BadDescriptionsNameTheirLine) {
    const BadText cases[] = {
        {"mesh a\nfrobnicate\n", "line 2: unknown statement"},
        {"quad 0 0 1 1\n", "line 1: \"quad\" outside a mesh"},
        {"mesh a\nquad 0 0 1\n", "line 2: quad X0"},
        {"mesh a\nquad 0 0 1 x\n", "\"x\" is not a number"},
        {"mesh a\nquad 0 0 1 1 uv 0 0 1\n", "quad X0"},
        {"mesh a normal,tex1\n", "needs xyz"},
        {"mesh a xyz,bogus\n", "unknown vertex component"},
        {"mesh a\naddress clamp clamp\n", "after a part"},
        {"mesh a\npart t.png\naddress clamp sideways\n", "wrap or clamp"},
        {"mesh a\nclip c 0 1 1 bounce\n", "loop and step"},
        {"mesh a\nframes 1 1 -2 1\n", "not an unsigned number"},
        {"collision c sphere 0 0 0\n", "polygon, triangles or a box"},
        {"collision c polygon 0 0 0 1 1\n", "X Y Z triples"},
        {"collision c polygon 0 0 0 1 1 1 2 2 2 indices 0 1 2\n", "takes no indices"},
        {"collision c triangles 0 0 0 1 1 1 2 2 2 indices 0 1 70000\n", "16 bits"},
        {"key 0 move 1 1 1\n", "key outside a motion"},
        {"motion m\nkey 0\nkey 1 move 0 0 0\n", "from the first key on"},
        {"motion m\nkey 0 spin 1 1 1\n", "unknown key channel"},
        {"color green\n", "color AARRGGBB"},
        {"mesh a\nframe 1 2 3\n", "frame outside a morph channel"},
        {"mesh a\nmorph colour\n", "morph position|normal"},
        {"mesh a\nmorph tex0\nframe 1 2 3\n", "2 numbers per vertex"},
        {"mesh a\nnode 1 0 parent 7\n", "not an earlier node"},
        {"mesh a\nnode 1 0\nnode 1 1\n", "given twice"},
        {"mesh a\nnode 1 x\n", "\"x\" is not an unsigned number"},
        {"mesh a\nbone b weights 1\n", "vertex and weight pairs"},
        {"mesh a\nbone b offset 1 0 0\n", "needs 16 numbers"},
        {"mesh a\npose move 1 1 1\n", "line 2: pose outside a skin channel"},
        {"mesh a\nchannel 1\npose move 0 0 0\npose turn 0 0 0 1\n", "line 4: channel \"turn\" must be given"},
        {"mesh a\nchannel 1\npose color 1 1 1 1\n", "unknown key channel"},
        {"mesh a\nchannel 1\nframe 0 0 0\n", "frame outside a morph channel"},
    };
    for (const BadText& c : cases) {
        // A new file and error for each case keep an earlier message from satisfying a later
        // check.
        cGSceneFile f;
        std::string error;
        EXPECT_FALSE(BuildText(c.text, f, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(GSceneText, IndicesTheFileCannotHoldAreRefusedByTheBuild) {
    // These texts are well formed line by line; the fault lies in how their numbers fit together.
    // Three vertices allow indices 0 to 2, so 3 is refused although it fits in 16 bits, and two
    // key times need two frames or poses.
    const BadText cases[] = {
        {"collision c triangles 0 0 0 1 1 1 2 2 2 indices 0 1 3\n", "collision 0: index 3"},
        {"mesh a\nquad 0 0 1 1\nnode 1 0\nbone b weights 4 1\n", "names vertex 4 of mesh 0's 4"},
        {"mesh a\nquad 0 0 1 1\nkeys 0 1\nmorph position\nframe 0 0 0\n", "1 key frames for 2 key times"},
        {"mesh a\nquad 0 0 1 1\nkeys 0 1\nnode 1 0\nchannel 1\npose move 0 0 0\n", "1 keys for 2 key times"},
    };
    for (const BadText& c : cases) {
        cGSceneFile f;
        std::string error;
        EXPECT_FALSE(BuildText(c.text, f, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

// The sample of every animation kind: morph frames land per vertex, the
// skeleton keeps its parent links and rest poses, bones their offsets and
// weights, and skin channels one key per key time.
TEST(GSceneText, AnimatedSampleBuildsEachKind) {
    const std::string text = test::ReadFile(std::string(PELLORIN_SOURCE_DIR) + "/tools/gscene/samples/animated.txt");
    // Stops here if the sample could not be read, before an empty description leads to confusing
    // failures further down.
    ASSERT_FALSE(text.empty());
    cGSceneFile f;
    std::string error;
    ASSERT_TRUE(BuildText(text, f, &error)) << error;
    const cGSceneTables& t = f.tables;
    ASSERT_EQ(t.meshes.size(), 3u);
    EXPECT_EQ(t.meshes[0].animKind, kGSceneAnimMorph);
    EXPECT_EQ(t.meshes[1].animKind, kGSceneAnimFrames);
    EXPECT_EQ(t.meshes[2].animKind, kGSceneAnimSkin);

    // What animRecord indexes depends on animKind: the morphs table for a morph mesh, the skins
    // table for a skinned one. Check the kind before following it.
    const cGSceneRange& channels = t.morphs[t.meshes[0].animRecord];
    ASSERT_EQ(channels.Size(), 2u);
    const cGSceneMorphChannel& position = t.morphChannels[channels.first];
    const cGSceneMorphChannel& uv = t.morphChannels[channels.first + 1];
    EXPECT_EQ(position.component, kGSceneMorphPosition);
    EXPECT_EQ(uv.component, kGSceneMorphTexCoord0);
    // Morph data is reached in two steps: the channel's keys select an entry of morphKeys, and
    // that entry is a range with one value per vertex. This is the second key frame, and the lines
    // below read its vertex 1.
    const cGSceneRange& leaning = t.morphKeys[position.keys.first + 1];
    EXPECT_FLOAT_EQ(t.float3s[leaning.first + 1].x, 0.5f);
    EXPECT_FLOAT_EQ(t.float3s[leaning.first + 1].z, 1.0f);
    // Texture coordinate channels keep their values in float2s, not float3s, so the component
    // decides which table a key's range refers to.
    EXPECT_FLOAT_EQ(t.float2s[t.morphKeys[uv.keys.first + 1].first + 2].x, 1.5f);

    const cGSceneSkin& skin = t.skins[t.meshes[2].animRecord];
    ASSERT_EQ(skin.roots.Size(), 1u);
    // Roots and children are ranges directly into the nodes table, so the children of one node
    // have to lie next to each other there.
    const cGSceneNode& shoulder = t.nodes[skin.roots.first];
    ASSERT_EQ(shoulder.children.Size(), 1u);
    const cGSceneNode& elbow = t.nodes[shoulder.children.first];
    EXPECT_EQ(shoulder.id, 10u);
    EXPECT_EQ(elbow.id, 11u);
    EXPECT_EQ(elbow.bone, 1u);
    EXPECT_FLOAT_EQ(elbow.restTranslation.y, 2.0f);
    const cGSceneBone& lower = t.bones[skin.bones.first + 1];
    EXPECT_STREQ(t.GetString(lower.name), "lower");
    // The offset moves vertices down by 2, the opposite of the elbow's rest translation of 2 along
    // y.
    EXPECT_FLOAT_EQ(lower.offset.m42, -2.0f);
    ASSERT_EQ(lower.weights.Size(), 6u);
    EXPECT_EQ(t.weights[lower.weights.first].vertex, 5u);
    EXPECT_FLOAT_EQ(t.weights[lower.weights.first + 2].weight, 0.5f);
    ASSERT_EQ(skin.channels.Size(), 1u);
    const cGSceneSkinChannel& bend = t.skinChannels[skin.channels.first];
    // A channel names its node by the id given in the description, 11, and not by its position in
    // the nodes table.
    EXPECT_EQ(bend.nodeId, 11u);
    // A channel with no translation keys has an empty range; it is not filled in from the node's
    // rest pose.
    EXPECT_TRUE(bend.translations.IsEmpty());
    ASSERT_EQ(bend.rotations.Size(), 3u);
    EXPECT_FLOAT_EQ(t.float4s[bend.rotations.first + 1].z, 0.38268343f);
}

// The status from system is not the exit code itself; it has to be unpacked, and the code is valid
// only after a normal exit. Any other outcome gives -1, which no test expects.
int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GSceneCommand, BuildsAndListsAFile) {
    test::TempDir dir;
    test::WriteFile(dir / "button.txt", kButton);
    const std::string tool = PELLORIN_GSCENE_TOOL;
    // The / binds tighter than +, so each path is joined to the folder before the pieces become
    // one command line.
    ASSERT_EQ(RunCommand(tool + " build " + dir / "button.txt" + " " + dir / "button.gscene"), 0);
    ASSERT_EQ(RunCommand(tool + " dump " + dir / "button.gscene" + " > " + dir / "listing.txt"), 0);
    const std::string listing = test::ReadFile(dir / "listing.txt");
    EXPECT_NE(listing.find("mesh \"button\": kind 0"), std::string::npos) << listing;
    EXPECT_NE(listing.find("textures \"bg.png\" \"\" \"glow.png\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("format 0xFFFFFFFF, 24 vertices of 20 bytes"), std::string::npos) << listing;
    EXPECT_NE(listing.find("motion \"appear\": 3 keys"), std::string::npos) << listing;

    // A bad description and a damaged file fail with a reason and no output file.
    test::WriteFile(dir / "bad.txt", "mesh a\nquad 1 2\n");
    // Exit code 1 means the input was refused. The shell sends the error output to a file so that
    // the reason can be checked.
    EXPECT_EQ(RunCommand(tool + " build " + dir / "bad.txt" + " " + dir / "bad.gscene" + " 2> " + dir / "err.txt"), 1);
    EXPECT_NE(test::ReadFile(dir / "err.txt").find("line 2"), std::string::npos);
    EXPECT_FALSE(test::FileExists(dir / "bad.gscene"));
    const std::string whole = test::ReadFile(dir / "button.gscene");
    // One missing byte is enough to be noticed, and because index data comes last it is the index
    // buffer that gets reported.
    test::WriteFile(dir / "cut.gscene", whole.substr(0, whole.size() - 1));
    EXPECT_EQ(RunCommand(tool + " dump " + dir / "cut.gscene" + " 2> " + dir / "err.txt"), 1);
    EXPECT_NE(test::ReadFile(dir / "err.txt").find("index buffer"), std::string::npos);
    // Called without arguments the tool returns 2, which keeps wrong usage apart from bad input.
    EXPECT_EQ(RunCommand(tool + " 2> /dev/null"), 2);
}

TEST(GSceneCommand, ListsEachAnimationKind) {
    test::TempDir dir;
    const std::string tool = PELLORIN_GSCENE_TOOL;
    const std::string sample = std::string(PELLORIN_SOURCE_DIR) + "/tools/gscene/samples/animated.txt";
    ASSERT_EQ(RunCommand(tool + " build " + sample + " " + dir / "animated.gscene"), 0);
    ASSERT_EQ(RunCommand(tool + " dump " + dir / "animated.gscene" + " > " + dir / "listing.txt"), 0);
    const std::string listing = test::ReadFile(dir / "listing.txt");
    // The leading spaces belong to the match, as details are indented under their mesh. Components
    // 0 and 3 are the position and first texture coordinate channels of "wave".
    for (const char* line : {"mesh \"wave\": kind 1", "  morph channel: component 0, 3 key frames",
                             "  morph channel: component 3, 3 key frames", "mesh \"flag\": kind 2",
                             "  frames: 8 of 0.25 x 0.5, 4 a row", "mesh \"arm\": kind 3",
                             "  skin: 2 bones, 1 root nodes, 1 channels", "  bone \"lower\": 6 weights"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
}

} // namespace
