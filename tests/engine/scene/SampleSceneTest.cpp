// The sample first screen and cursor: the text scene in data/ and the
// content made from the descriptions in tools/scenec/sample load together,
// a form builds from the scene, and the cursor's mesh and picture agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mesh/GSceneFile.h"
#include "engine/scene/GameForm.h"
#include "engine/mesh/ModelName.h"
#include "engine/image/PngReader.h"
#include "engine/resources/ResourceManager.h"
#include "tools/scenec/SampleContent.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "engine/core/Singleton.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Stands in for the drawing object types: keeps the model it was given.
std::vector<std::string>& Models() {
    static std::vector<std::string> models;
    return models;
}

class cModelObject : public cGameObject {
public:
    using cGameObject::cGameObject;
    void SetModel(const std::string& name) override { Models().push_back(name); }
    static cGameObject* Create(const std::string& name, cGameObject* parent) { return new cModelObject(name, parent); }
};

class SampleSceneTest : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        Models().clear();
        test::MakeDirs(m_dir / "data/ui");
        std::filesystem::copy_file(test::SourceDir() + "/data/ui/start.rscene", m_dir / "data/ui/start.rscene");
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", m_dir / "data", &error))
            << error;
        cSceneManager::Instance();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
};

} // namespace

TEST_F(SampleSceneTest, TheFirstScreenBuildsAFormFromItsScene) {
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    cResourcePtr<cSceneResource> scene("start");
    ASSERT_TRUE(scene && scene->GetRoot());
    const cSceneNode* button = scene->FindNode("start/panel/start", nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(scene->GetData()->GetString(button->type), "button");

    RegisterObjectType("geometry", &cModelObject::Create);
    RegisterObjectType("button", &cModelObject::Create);
    // The particle library makes the real one; here it only holds its place.
    RegisterObjectType("psystem", &cModelObject::Create);
    test::LogCapture log;
    cSceneManager* manager = cSceneManager::Instance();
    auto* form = new cGameForm("start", manager->GetCamera());
    form->BuildFromNode(scene->GetRoot());
    EXPECT_TRUE(log.Matching("Create object failed").empty());
    ASSERT_NE(form->FindByPath("panel/start"), nullptr);
    EXPECT_EQ(form->FindByPath("panel/start")->Properties().GetString("on_click"), "start");
    EXPECT_EQ(form->FindByPath("panel/badge")->GetTransform().GetLocalMatrix().GetTranslation(), cVector3(168, 200, 0));
    form->Show();
    manager->Update(0.1f);
    EXPECT_EQ(form->GetState(), cGameForm::kWorking);

    // Every model the scene names is a mesh of the sample's mesh scene, and
    // every texture that scene names is a sample texture that decodes.
    const std::string gsceneBytes = test::ReadFile(m_dir / "data/models/start.gscene");
    cGSceneFile gscene;
    std::string error;
    ASSERT_TRUE(gscene.Read(reinterpret_cast<const uint8_t*>(gsceneBytes.data()),
                            static_cast<uint32_t>(gsceneBytes.size()), &error))
        << error;
    std::set<std::string> meshes;
    for (const auto& mesh : gscene.tables.meshes)
        meshes.insert(gscene.tables.GetString(mesh.name));
    // The backdrop, the frame, the badge and the start and options buttons.
    ASSERT_EQ(Models().size(), 5u);
    for (const std::string& model : Models()) {
        const cModelName name = SplitModelName(model);
        EXPECT_EQ(name.file, "start") << model;
        EXPECT_TRUE(meshes.count(name.part)) << model;
    }
    for (uint32_t k = 0; k < gscene.tables.textureNames.size(); ++k) {
        const std::string texture = gscene.tables.GetString(gscene.tables.textureNames[k]);
        const std::string png = test::ReadFile(m_dir / ("data/textures/" + texture + ".png"));
        cImage image;
        ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(png.data()), png.size()), image))
            << texture;
        // The tile repeats; the button's atlas holds 2 x 2 cells of 64 x 32;
        // the backdrop is one picture stretched over the screen.
        const std::map<std::string, std::pair<uint32_t, uint32_t>> sizes{
            {"start_tile", {64, 64}}, {"start_button", {128, 64}}, {"backdrop", {256, 256}}};
        ASSERT_TRUE(sizes.count(texture)) << texture;
        EXPECT_EQ(image.width, sizes.at(texture).first) << texture;
        EXPECT_EQ(image.height, sizes.at(texture).second) << texture;
    }
}

TEST(SampleTileText, DescriptionsMakeTilesAndBadOnesSayWhy) {
    cImage tile;
    std::string error;
    ASSERT_TRUE(samplecontent::TileFromText("size 4 2\nsquare 1 # checker\ncolour ff000001\nother ff000002\n", tile,
                                            &error))
        << error;
    ASSERT_EQ(tile.width, 4u);
    // A8R8G8B8 little-endian: the blue byte first.
    EXPECT_EQ(tile.Row(0)[0], 1);
    EXPECT_EQ(tile.Row(0)[4], 2);
    EXPECT_EQ(tile.Row(1)[0], 2);
    ASSERT_TRUE(samplecontent::TileFromText("size 3 3\nrim 1 ff000009\ncolour ff000007\n", tile, &error));
    EXPECT_EQ(tile.Row(0)[0], 9);
    EXPECT_EQ(tile.Row(1)[4], 7);
    EXPECT_EQ(tile.Row(2)[8], 9);
    // Fills go over the pattern in their order, clipped to the image.
    ASSERT_TRUE(samplecontent::TileFromText(
        "size 4 2\ncolour ff000001\nfill 1 0 9 1 ff000003\nfill 3 0 4 2 ff000004\n", tile, &error));
    EXPECT_EQ(tile.Row(0)[0], 1);
    EXPECT_EQ(tile.Row(0)[4], 3);
    EXPECT_EQ(tile.Row(0)[12], 4);
    EXPECT_EQ(tile.Row(1)[4], 1);
    EXPECT_EQ(tile.Row(1)[12], 4);

    const struct {
        const char* text;
        const char* says;
    } bad[] = {{"square 4\n", "no size"},
               {"size 0 4\n", "line 1"},
               {"size 4 4\ncolour red\n", "line 2"},
               {"size 4 4\nsparkle\n", "unknown statement"},
               {"size 4 4\nfill 2 0 1 4 ff000000\n", "line 2"},
               {"size 4 4\nfill 0 0 4 ff000000\n", "line 2"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(samplecontent::TileFromText(c.text, tile, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(SampleSoundText, DescriptionsMakeFadingTonesAndBadOnesSayWhy) {
    std::vector<std::pair<std::string, std::string>> sounds;
    std::string error;
    ASSERT_TRUE(samplecontent::SoundsFromText("# two\nsound a 0.1 441 0.5\n\nsound b 0.02 1000 1\n", sounds, &error))
        << error;
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].first, "a");
    EXPECT_EQ(sounds[1].first, "b");
    // 22050 Hz mono 16-bit: 0.1 s is 2205 samples after a 44-byte header.
    const std::string& wav = sounds[0].second;
    ASSERT_EQ(wav.size(), 44u + 2 * 2205);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    auto sample = [&](size_t i) {
        int16_t v = 0;
        std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
        return std::abs(static_cast<int>(v));
    };
    int early = 0, late = 0;
    for (size_t i = 0; i < 200; ++i) {
        early = std::max(early, sample(200 + i));
        late = std::max(late, sample(2000 + i));
    }
    EXPECT_GT(early, 10000); // about half of full scale, faded a little
    EXPECT_LT(late, early / 20);

    const struct {
        const char* text;
        const char* says;
    } bad[] = {{"sound a 0.1 441\n", "line 1"},
               {"sound a 0 441 0.5\n", "line 1"},
               {"\nsound a 0.1 20000 0.5\n", "line 2"},
               {"sound a 0.1 441 2\n", "line 1"},
               {"tone a 0.1 441 0.5\n", "unknown statement"},
               {"tune m 0.5 0.3\n", "1 to 60 seconds"},
               {"tune m 0.5 0.3 440 x\n", "1 to 60 seconds"},
               {"tune m 0.5 0.3 440 -5\n", "pitch"},
               {"tune m 3 0.3 440\n", "NOTE_SECONDS"},
               {"tune m 2 0.3 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31\n",
                "1 to 60 seconds"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(samplecontent::SoundsFromText(c.text, sounds, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(SampleSoundText, ATuneIsItsNotesInTurnWithRestsSilent) {
    std::vector<std::pair<std::string, std::string>> sounds;
    std::string error;
    ASSERT_TRUE(samplecontent::SoundsFromText("tune menu 0.1 0.5 440 0 660\n", sounds, &error)) << error;
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first, "menu");
    const std::string& wav = sounds[0].second;
    ASSERT_EQ(wav.size(), 44u + 2 * 3 * 2205);
    auto loudest = [&](size_t from, size_t count) {
        int best = 0;
        for (size_t i = from; i < from + count; ++i) {
            int16_t v = 0;
            std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
            best = std::max(best, std::abs(static_cast<int>(v)));
        }
        return best;
    };
    EXPECT_GT(loudest(100, 400), 10000);      // the first note
    EXPECT_EQ(loudest(2205, 2205), 0);        // the rest
    EXPECT_GT(loudest(2 * 2205 + 100, 400), 10000); // the last note
}

TEST_F(SampleSceneTest, TheCursorMeshHangsItsPictureBelowTheTip) {
    const std::string bytes = test::ReadFile(m_dir / "data/models/cursor.gscene");
    cGSceneFile gscene;
    std::string error;
    ASSERT_TRUE(gscene.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                            &error))
        << error;
    ASSERT_EQ(gscene.tables.meshes.size(), 1u);
    EXPECT_EQ(std::string(gscene.tables.GetString(gscene.tables.meshes[0].name)), "arrow");
    ASSERT_EQ(gscene.tables.textureNames.size(), 1u);
    EXPECT_EQ(std::string(gscene.tables.GetString(gscene.tables.textureNames[0])), "cursor_arrow");
    // The mesh's origin is the tip: the quad lies right of it and below it.
    const cBoundBox& bounds = gscene.tables.meshes[0].bounds;
    EXPECT_EQ(bounds.min, cVector3(0, -32, 0));
    EXPECT_EQ(bounds.max, cVector3(32, 0, 0));

    // The tip is the picture's top-left pixel, opaque; the rest of the
    // square around the arrow is clear.
    const std::string png = test::ReadFile(m_dir / "data/textures/cursor_arrow.png");
    cImage picture;
    ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(png.data()), png.size()), picture));
    ASSERT_EQ(picture.width, 32u);
    ASSERT_EQ(picture.height, 32u);
    EXPECT_EQ(picture.ArgbAt(0, 0) >> 24, 0xFFu);
    EXPECT_EQ(picture.ArgbAt(3, 5), 0xFFFFFFFFu);
    for (auto [x, y] : {std::pair{31u, 31u}, {31u, 0u}, {0u, 31u}, {12u, 2u}})
        EXPECT_EQ(picture.ArgbAt(x, y) >> 24, 0u) << x << ", " << y;
}

TEST(SamplePictureText, RowsOfCharactersMakePicturesAndBadOnesSayWhy) {
    cImage picture;
    std::string error;
    ASSERT_TRUE(samplecontent::PictureFromText("size 3 3\ncolour a ff000001 # first\ncolour b 80000002\n"
                                               "row ab\nrow bba\n",
                                               picture, &error))
        << error;
    ASSERT_EQ(picture.width, 3u);
    ASSERT_EQ(picture.height, 3u);
    const uint32_t want[3][3] = {{0xFF000001, 0x80000002, 0}, {0x80000002, 0x80000002, 0xFF000001}, {0, 0, 0}};
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(picture.ArgbAt(x, y), want[y][x]) << x << ", " << y;

    const struct {
        const char* text;
        const char* says;
    } bad[] = {{"colour a ff000001\nrow a\n", "no size"},
               {"size 2 2\ncolour a ff000001\nrow ax\n", "line 3: no colour for \"x\""},
               {"size 2 2\ncolour ab ff000001\n", "line 2"},
               {"size 2 1\ncolour a ff000001\nrow aaa\n", "row 1 is wider"},
               {"size 2 1\ncolour a ff000001\nrow a\nrow a\n", "more rows"},
               {"size 2 2\nsparkle\n", "unknown statement"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(samplecontent::PictureFromText(c.text, picture, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The map's upgrade effect (a spec building's new level on the technologies
// screen) lights its ring and lets it fade: it once stayed lit on the map
// for good after the first purchase. Its motion comes with the map's mesh
// scene, which needs a device.
TEST(SampleEffectTest, TheMapsUpgradeEffectLightsItsRingThenFades) {
    SingletoneBase::DestroyAll();
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.Path());
    test::MakeDirs(dir / "data/ui");
    std::filesystem::copy_file(test::SourceDir() + "/data/ui/bonus_sfx.rscene", dir / "data/ui/bonus_sfx.rscene");
    std::string error;
    ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", dir / "data", &error))
        << error;
    test::HiddenDevice device(256, 192);
    ASSERT_TRUE(device.IsReady());
    cSceneManager* manager = cSceneManager::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    cResourcePtr<cSceneResource> scene("bonus_sfx");
    ASSERT_TRUE(scene && scene->GetRoot());
    RegisterObjectType("geometry", &cModelObject::Create);
    auto* effect = new cGameForm("app_effect", manager->GetCamera());
    effect->BuildFromNode(scene->GetRoot());
    cGameObject* ring = effect->FindChild("ring");
    ASSERT_NE(ring, nullptr);
    effect->Show();
    manager->Update(0.1f);
    EXPECT_EQ(ring->GetTransform().GetColour()[3], 0.0f) << "unseen before it plays";

    effect->Motion().Play("upgrade_fx");
    manager->Update(0.1f);
    EXPECT_GT(ring->GetTransform().GetColour()[3], 0.9f) << "lit as it starts";
    for (int frame = 0; frame < 20; ++frame)
        manager->Update(0.1f);
    EXPECT_EQ(ring->GetTransform().GetColour()[3], 0.0f) << "gone two seconds later";
    scene = cResourcePtr<cSceneResource>();
    SingletoneBase::DestroyAll();
}

// Each level's road piece N shows cell N of the 4 x 4 road atlas (column
// N % 4, row N / 4) and nothing of its neighbours: a piece mapped onto the
// whole sheet draws all sixteen joins in every road cell.
TEST(SampleLevelModels, EveryRoadPieceShowsItsOwnAtlasCell) {
    const std::filesystem::path sample = test::SourceDir() + "/tools/scenec/sample";
    int pieces = 0;
    for (const auto& file : std::filesystem::directory_iterator(sample)) {
        const std::string name = file.path().filename().string();
        if (name.rfind("location", 0) != 0)
            continue;
        std::istringstream lines(test::ReadFile(file.path().string()));
        std::string line;
        int piece = -1;
        while (std::getline(lines, line)) {
            int n = -1;
            if (std::sscanf(line.c_str(), "mesh road%d", &n) == 1) {
                piece = n;
                continue;
            }
            if (line.rfind("mesh ", 0) == 0)
                piece = -1;
            float x0, y0, x1, y1, z, u0, v0, u1, v1;
            if (piece < 0 || std::sscanf(line.c_str(), "quad %f %f %f %f %f uv %f %f %f %f", &x0, &y0, &x1, &y1, &z,
                                         &u0, &v0, &u1, &v1) != 9)
                continue;
            SCOPED_TRACE(name + " road" + std::to_string(piece));
            ASSERT_LT(piece, 16);
            const float left = static_cast<float>(piece % 4) / 4.0f, top = static_cast<float>(piece / 4) / 4.0f;
            EXPECT_GE(std::min(u0, u1), left);
            EXPECT_LE(std::max(u0, u1), left + 0.25f);
            EXPECT_GE(std::min(v0, v1), top);
            EXPECT_LE(std::max(v0, v1), top + 0.25f);
            ++pieces;
        }
    }
    EXPECT_GE(pieces, 16) << "no level's road pieces were found";
}

// A morph frame of a one-quad mesh lists its corners in the quad's own
// order (x0 y0, x0 y1, x1 y1, x1 y0): in another order the quad turns over
// while the clip plays and the renderer culls it, so the mesh vanishes
// exactly while it should move.
TEST(SampleLevelModels, EveryMorphFrameOfAQuadKeepsItsFaceUp) {
    const std::filesystem::path sample = test::SourceDir() + "/tools/scenec/sample";
    // Twice the signed area of the corners in order, in the xy plane.
    auto turn = [](const float (&p)[4][2]) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += p[i][0] * p[(i + 1) % 4][1] - p[(i + 1) % 4][0] * p[i][1];
        return sum;
    };
    int frames = 0;
    for (const auto& file : std::filesystem::directory_iterator(sample)) {
        const std::string name = file.path().filename().string();
        std::istringstream lines(test::ReadFile(file.path().string()));
        std::string line, mesh;
        int quads = 0;
        float base = 0.0f;
        while (std::getline(lines, line)) {
            if (line.rfind("mesh ", 0) == 0) {
                mesh = line.substr(5);
                quads = 0;
                continue;
            }
            float x0, y0, x1, y1;
            if (std::sscanf(line.c_str(), "quad %f %f %f %f", &x0, &y0, &x1, &y1) == 4) {
                const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                base = turn(corners);
                // A quad that starts as a point takes the way round of one
                // drawn from its low corner to its high one.
                if (base == 0.0f)
                    base = -1.0f;
                ++quads;
                continue;
            }
            float v[12];
            if (quads != 1 || std::sscanf(line.c_str(), "frame %f %f %f %f %f %f %f %f %f %f %f %f", &v[0], &v[1],
                                          &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) != 12)
                continue;
            const float corners[4][2] = {{v[0], v[1]}, {v[3], v[4]}, {v[6], v[7]}, {v[9], v[10]}};
            const float t = turn(corners);
            // A frame that folds the quad flat (a card on its edge) shows nothing either way.
            if (t != 0.0f) {
                EXPECT_GT(t * base, 0.0f) << name << ": mesh " << mesh << ", " << line;
            }
            ++frames;
        }
    }
    EXPECT_GE(frames, 10) << "no morph frames were found";
}
