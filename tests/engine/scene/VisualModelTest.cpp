// What the object and the visual base do with a visual's model: the
// opaque switch reaches every material, and a reload looks every stage's
// texture up again by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ModelPart.h"
#include "engine/resources/ResourceSource.h"
#include "engine/render/ResourceTexture.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace scene_test;

namespace {

// A texture resource that loads nothing.
class cBlankTexture : public cResourceTexture {
public:
    using cResourceTexture::cResourceTexture;
    bool Load() override { return true; }
    const char* GetTypeName() const override { return "texture"; }
};

// Both overloads hand out the same public member, so parts that a test adds to it directly are the
// ones the object's own code walks through.
class cModelVisual : public cLogVisual {
public:
    cModelInstance* GetModel() override { return &model; }
    const cModelInstance* GetModel() const override { return &model; }
    cModelInstance model;
};

class cModelObject : public cGameObject {
public:
    cModelObject() : cGameObject("model", nullptr) { SetVisual(&visual); }
    // The visual is a member and dies before the base destructor runs, so it is detached here
    // while it is still alive. Otherwise the base would be left with a pointer to a destroyed
    // visual.
    ~cModelObject() override { SetVisual(nullptr); }
    cModelVisual visual;
};

class VisualModelTest : public testing::Test {
protected:
    void SetUp() override { SingletoneBase::DestroyAll(); }
    // The object goes first, so its materials drop their texture references while the textures
    // still exist. A texture may get here already unregistered, as the orphan of the reload test
    // does, so a second Unregister has to be harmless.
    void TearDown() override {
        object.reset();
        for (auto& t : textures) {
            t->Unregister();
            t.reset();
        }
        SingletoneBase::DestroyAll();
    }

    // The vector owns the texture and the caller gets a plain pointer, valid until TearDown.
    // Growing the vector moves only the owners, so pointers handed out earlier stay good.
    cBlankTexture* Texture(const std::string& name) {
        textures.push_back(std::make_unique<cBlankTexture>(name, cResourceSource()));
        textures.back()->Register();
        return textures.back().get();
    }
    cSharedPtr<cMaterial> AddPart() {
        cSharedPtr<cMaterial> material = MakeShared<cMaterial>();
        object->visual.model.GetParts().emplace_back(material, 0, 2);
        return material;
    }

    std::vector<std::unique_ptr<cBlankTexture>> textures;
    std::unique_ptr<cModelObject> object = std::make_unique<cModelObject>();
};

} // namespace

// One material starts with no flags and the other with 0x8, so the test sees both that the switch
// sets its own bit and that it leaves foreign bits alone: 0x8 must come back as 0x8.
TEST_F(VisualModelTest, OpaqueSwitchesTheFlagOfEveryMaterial) {
    cSharedPtr<cMaterial> a = AddPart();
    cSharedPtr<cMaterial> b = AddPart();
    b->SetFlags(0x8);
    object->Properties().SetByName("opaque", "true");
    EXPECT_TRUE(object->HasFlag(cGameObject::kFlagOpaque));
    EXPECT_EQ(a->GetFlags(), static_cast<uint32_t>(cMaterial::kOpaqueWhenSolid));
    EXPECT_EQ(b->GetFlags(), 0x8u | cMaterial::kOpaqueWhenSolid);
    object->Properties().SetByName("opaque", "false");
    EXPECT_EQ(a->GetFlags(), 0u);
    EXPECT_EQ(b->GetFlags(), 0x8u);
}

TEST_F(VisualModelTest, ReloadLooksEveryStageTextureUpAgainByName) {
    cBlankTexture* oldWood = Texture("wood");
    cBlankTexture* stone = Texture("stone");
    cBlankTexture* orphan = Texture("orphan");
    cSharedPtr<cMaterial> material = AddPart();
    material->AddStage().SetResource(oldWood);
    material->AddStage().SetResource(stone);
    material->AddStage().SetResource(orphan);
    material->AddStage(); // no texture: stays without one
    orphan->Unregister();
    cBlankTexture* newWood = Texture("wood"); // the name now means another resource
    // The one reference is the stage's: registering a texture adds none, nor does the vector that
    // owns it.
    EXPECT_EQ(oldWood->GetRefCount(), 1);

    object->ReloadResources();
    EXPECT_EQ(material->GetStage(0).GetResource(), newWood);
    EXPECT_EQ(material->GetStage(1).GetResource(), stone);
    EXPECT_EQ(material->GetStage(2).GetResource(), nullptr);
    EXPECT_EQ(material->GetStage(3).GetResource(), nullptr);
    // References moved with the stages: one each, none left on the old ones.
    EXPECT_EQ(oldWood->GetRefCount(), 0);
    EXPECT_EQ(orphan->GetRefCount(), 0);
    EXPECT_EQ(newWood->GetRefCount(), 1);
    EXPECT_EQ(stone->GetRefCount(), 1);
    // This local pointer would keep the material and its stages alive after the object is gone,
    // and newWood would still count 1.
    material.Release();
    object.reset();
    EXPECT_EQ(newWood->GetRefCount(), 0);
}
