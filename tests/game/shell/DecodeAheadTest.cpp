// A form's shown pictures decode ahead of its first frame: each texture its
// shown models draw starts once, hidden branches start nothing, and the
// load that follows takes the decoded picture.
#include <gtest/gtest.h>

#include "engine/render/ResourceTexture.h"
#include "engine/render/DirectXTexture.h"
#include "engine/resources/Resource.h"
#include "framework/loading/FormResources.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneResource.h"
#include "tests/game/shell/MapFixture.h"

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

} // namespace
