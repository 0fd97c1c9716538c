// The game's own dialog and hint scenes (data/ui) with the sample content
// made from tools/scenec/sample: each dialog builds whole, with the objects
// the message-box service fills, and the Ok box draws and answers a click
// on the 1024 x 768 design screen.
#include <filesystem>
#include <vector>

#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneResource.h"
#include "engine/resources/Resource.h"
#include "framework/dialogs/TextHintWindow.h"
#include "tests/framework/dialogs/DialogFixture.h"
#include "tools/scenec/SampleContent.h"

namespace {

using namespace dialogs_test;

class SampleDialogsTest : public DialogFixture {
protected:
    void SetUp() override {
        m_writeScenes = false;
        test::MakeDirs(m_dir / "data/ui");
        for (const char* scene : {"mb_ok", "mb_yn", "edit_box", "hint", "in_game_options"})
            std::filesystem::copy_file(test::SourceDir() + "/data/ui/" + scene + ".rscene",
                                       m_dir / ("data/ui/" + std::string(scene) + ".rscene"));
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", m_dir / "data",
                                                      &error))
            << error;
        DialogFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The name entry's emblem carousel is a type the game adds; here a
        // plain object stands in for it.
        RegisterObjectType("icon_switcher",
                           [](const std::string& name, cGameObject* parent) { return new cGameObject(name, parent); });
        cTextRenderer::Instance()->Text().AddFont(2, "fx");
        // The design screen on the small window: 16 design points a pixel.
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->UpdateCameraMatrix();
    }
};

} // namespace

TEST_F(SampleDialogsTest, EachDialogBuildsWithTheObjectsTheServiceFills) {
    MakeDialogs();
    EXPECT_TRUE(m_log->Matching("Create object failed").empty());
    EXPECT_TRUE(m_log->Matching("not found").empty());
    struct sCase {
        cDialogForm* dialog;
        std::vector<const char*> paths;
    };
    const sCase cases[] = {
        {OkBox(), {cMessageBoxOk::kTitlePath, cMessageBoxOk::kTextPath, cMessageBoxOk::kOkPath}},
        {YesNoBox(),
         {cMessageBoxYesNo::kTitlePath, cMessageBoxYesNo::kTextPath, cMessageBoxYesNo::kYesPath,
          cMessageBoxYesNo::kNoPath}},
        {EditBox(),
         {cEditBoxDialog::kTitlePath, cEditBoxDialog::kTextPath, cEditBoxDialog::kOkPath,
          cEditBoxDialog::kCancelPath, cEditBoxDialog::kFieldPath}},
    };
    for (const sCase& c : cases) {
        ASSERT_NE(c.dialog, nullptr);
        SCOPED_TRACE(c.dialog->GetName());
        EXPECT_TRUE(c.dialog->IsBuilt());
        for (const char* path : c.paths)
            EXPECT_NE(c.dialog->FindByPath(path), nullptr) << path;
    }
    EXPECT_STREQ(EditBox()->FindByPath(cEditBoxDialog::kFieldPath)->GetTypeName(), "editbox");
    EXPECT_STREQ(OkBox()->FindByPath(cMessageBoxOk::kOkPath)->GetTypeName(), "button");

    // The hint bubble measures 246 x 70 around its origin, its border
    // included.
    cTextHintWindow hint("hint", nullptr, "hint", "");
    EXPECT_EQ(hint.GetBox().Size(), cVector3(246, 70, 0));
    EXPECT_EQ(hint.GetBox().Center(), cVector3(0, 0, 0));
}

TEST_F(SampleDialogsTest, TheOkBoxDrawsOverTheScreenAndAnswersItsButton) {
    MakeDialogs();
    cAnswers answers;
    ASSERT_TRUE(ShowOkBoxWithHandler(u"Title", u"Text", answers.Handler("ok")));
    Step();
    // A plain part of the frame: the paper tile (its faint grain averaged
    // as the small window shrinks it), at 0xF8 of its strength.
    EXPECT_TRUE(Near(At(19, 20), {239, 227, 199}, 10));
    // Outside the frame: the clear colour.
    EXPECT_TRUE(Near(At(4, 24), {0, 0, 0}));
    // The ok button spans design x 442..582, y 294..338: window pixels
    // 28..36 across, 18..21 up.
    Click({32, 20});
    Settle();
    EXPECT_EQ(answers.Take(), "ok");
    EXPECT_FALSE(OkBox()->IsVisible());
}

// The Yes/No box asked over the in-game menu (its restart, map and main menu
// questions) covers the menu whole: none of the menu's frame, buttons or
// labels shows through the box.
TEST_F(SampleDialogsTest, TheYesNoBoxCoversTheInGameMenuUnderIt) {
    MakeDialogs();
    ASSERT_TRUE(ShowYesNoBox(u"Title", u"Text", cDelegatePtr(), cDelegatePtr()));
    Step();
    // The box spans design x 292..732, y 274..494: window pixels 19..45
    // across, 18..30 up. Its look alone first, then with the menu under it.
    std::vector<uint32_t> alone;
    for (int y = 18; y < 31; ++y)
        for (int x = 19; x < 46; ++x)
            alone.push_back(At(x, y));
    cResourcePtr<cSceneResource> scene("in_game_options");
    ASSERT_TRUE(scene && scene->GetRoot());
    auto* menu = new cGameObject("menu", camera);
    menu->BuildFromNode(scene->GetRoot());
    menu->LoadMaterials();
    Step();
    // The menu is drawn (its frame reaches below the box, from design y 200) ...
    EXPECT_FALSE(Near(At(32, 14), {0, 0, 0}, 8));
    // ... and the box looks as it did alone.
    size_t i = 0;
    int changed = 0;
    for (int y = 18; y < 31; ++y)
        for (int x = 19; x < 46; ++x, ++i)
            if (!Near(At(x, y), {int(alone[i] >> 16 & 0xFF), int(alone[i] >> 8 & 0xFF), int(alone[i] & 0xFF)}, 4))
                ++changed;
    EXPECT_EQ(changed, 0) << "pixels of the box that the menu changed";
}
