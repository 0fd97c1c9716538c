// The sample first screen: the text scene in data/ and the content made from
// the descriptions in tools/scenec/sample load together, and a form builds
// from the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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
    EXPECT_EQ(scene->GetData()->GetString(button->type), "geometry");

    RegisterObjectType("geometry", &cModelObject::Create);
    RegisterObjectType("button", &cModelObject::Create);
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
    ASSERT_EQ(Models().size(), 4u);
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
        EXPECT_EQ(image.width, 64u);
        EXPECT_EQ(image.height, 64u);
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

    const struct {
        const char* text;
        const char* says;
    } bad[] = {{"square 4\n", "no size"},
               {"size 0 4\n", "line 1"},
               {"size 4 4\ncolour red\n", "line 2"},
               {"size 4 4\nsparkle\n", "unknown statement"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(samplecontent::TileFromText(c.text, tile, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}
