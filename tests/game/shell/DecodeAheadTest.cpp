// A form's shown pictures decode ahead of its first frame: each texture its
// shown models draw starts once, hidden branches start nothing, and the
// load that follows takes the decoded picture. A scene not built yet (a
// level the map zooms in on) decodes the textures of the models it names.
#include <gtest/gtest.h>

#include "engine/render/ResourceTexture.h"
#include "engine/render/DirectXTexture.h"
#include "engine/resources/Resource.h"
#include "framework/loading/FormResources.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneResource.h"
#include "engine/render/GScene.h"
#include "engine/render/ResourceImageTexture.h"
#include "tests/game/shell/MapFixture.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// A form from a scene of two copies of the fixture's model, the second in
// a branch that can be hidden; nothing has drawn them, so their texture is
// not loaded yet (the map itself is never made here).
class DecodeAhead : public MapFixture {
protected:
    cGameForm* MakeForm() {
        test::MakeDirs(m_dir / "extra");
        WriteFile("extra/deco.rscene", R"(<deco><geometry name="shown" model="m.loc"/>
            <object name="branch"><geometry name="inside" model="m.loc"/></object></deco>)");
        EXPECT_TRUE(cResourceManager::Instance()->AddResourceFile("extra"));
        // As the game builds its forms: models take their textures when first drawn.
        manager->SetLoadNow(false);
        cResourcePtr<cSceneResource> scene("deco");
        EXPECT_TRUE(scene && scene->GetRoot());
        form = new cGameForm("deco", manager->GetCamera());
        if (scene && scene->GetRoot())
            form->BuildFromNode(scene->GetRoot());
        return form;
    }
    int AtlasReferences() const { return ResourceRegistry<cResourceTexture>::GetMap().at("atlas")->GetRefCount(); }
    cGameForm* form = nullptr;
};

TEST_F(DecodeAhead, AShownFormsTexturesStartOnceAndTheLoadTakesThem) {
    MakeForm();
    ASSERT_EQ(AtlasReferences(), 0) << "nothing has drawn the form yet";
    // Both copies show the same atlas: one decode.
    EXPECT_EQ(DecodeShownTexturesAhead(form), 1);
    EXPECT_EQ(DecodeShownTexturesAhead(form), 0) << "already on its way";
    EXPECT_EQ(DecodeShownTexturesAhead(nullptr), 0);
    cResourcePtr<cResourceTexture> loaded("atlas");
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded->GetTexture(), nullptr);
    EXPECT_EQ(loaded->GetTexture()->GetImageWidth(), 8u);
    // Loaded: nothing more to start.
    EXPECT_EQ(DecodeShownTexturesAhead(form), 0);
}

TEST_F(DecodeAhead, HiddenBranchesStartNothing) {
    MakeForm();
    form->FindChild("shown")->SetVisible(false);
    form->FindChild("branch")->SetVisible(false);
    EXPECT_EQ(DecodeShownTexturesAhead(form), 0);
    EXPECT_EQ(AtlasReferences(), 0);
    // The branch shown again: its model's texture starts.
    form->FindChild("branch")->SetVisible(true);
    EXPECT_EQ(DecodeShownTexturesAhead(form), 1);
}

// A level's scene names one model in full and a family of road pieces by
// a property; its model file holds a mesh of neither, and a property
// whose dotted value names no model file.
TEST_F(DecodeAhead, ASceneNotBuiltYetDecodesTheTexturesOfTheModelsItNames) {
    test::MakeDirs(m_dir / "extra");
    gscenefix::cGSceneBuilder builder;
    std::string error;
    ASSERT_TRUE(gscenefix::BuildFromText(R"(
mesh ground xyz,tex1
part atlas
quad 0 0 80 60 0 uv 0 0 1 1
mesh road0 xyz,tex1
part road_a
quad 0 0 40 40 0 uv 0 0 1 1
mesh road1 xyz,tex1
part road_b
quad 0 0 40 40 0 uv 0 0 1 1
mesh rock xyz,tex1
part unused
quad 0 0 40 40 0 uv 0 0 1 1
)", builder, &error)) << error;
    ASSERT_TRUE(builder.WriteFile(m_dir / "extra/lvl_models.gscene", &error)) << error;
    test::WriteFile(m_dir / "extra/road_a.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFF102030)));
    test::WriteFile(m_dir / "extra/road_b.png", texfix::WritePng(texfix::MakeSolid(2, 2, 0xFF405060)));
    test::WriteFile(m_dir / "extra/unused.png", texfix::WritePng(texfix::MakeSolid(2, 2, 0xFF708090)));
    WriteFile("extra/lvl.rscene", R"(<lvl><geometry name="ground" model="lvl_models.ground"/>
        <geometry name="field" road_model="lvl_models.road" hint="see.the.map"/></lvl>)");
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("extra"));
    const auto& files = ResourceRegistry<cGSceneResource>::GetMap();
    ASSERT_EQ(files.at("lvl_models")->GetRefCount(), 0);

    auto ahead = std::make_unique<cSceneLoadAhead>("lvl");
    EXPECT_EQ(ahead->Started(), 3) << "atlas, road_a and road_b; not the rock's";
    EXPECT_GT(files.at("lvl_models")->GetRefCount(), 0) << "held until the scene is built";
    EXPECT_EQ(cSceneLoadAhead("lvl").Started(), 0) << "already on their way";
    EXPECT_EQ(cSceneLoadAhead("no_such_scene").Started(), 0);
    // The loads take the pictures decoded for them, each its own.
    cResourcePtr<cResourceTexture> roadA("road_a"), atlas("atlas");
    ASSERT_TRUE(roadA && roadA->GetTexture() && atlas && atlas->GetTexture());
    EXPECT_EQ(roadA->GetTexture()->GetImageWidth(), 4u);
    EXPECT_EQ(atlas->GetTexture()->GetImageWidth(), 8u);
    ahead.reset();
    EXPECT_EQ(files.at("lvl_models")->GetRefCount(), 0);
    EXPECT_EQ(cResourceImageTexture::DropUnclaimedDecodes(), 1) << "road_b, which nothing loaded";
    cResourcePtr<cResourceTexture> roadB("road_b");
    ASSERT_TRUE(roadB && roadB->GetTexture());
    EXPECT_EQ(roadB->GetTexture()->GetImageWidth(), 2u) << "decoded from its file once dropped";
}

} // namespace
