/*
 * Checks which scene a base name leads to: the one with the screen size in its name if it exists,
 * else the plain one, else none. Each row writes its own scene files into a new folder and starts
 * with new singletons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/loading/ResolutionSuffix.h"
#include "tests/support/TestSupport.h"

TEST(ResolutionSuffix, TheSceneForTheScreenSizeFirstThenThePlainOne) {
    const struct {
        const char* what;
        std::vector<std::string> scenes;
        int width, height;
        const char* found; // "" for none
    } cases[] = {
        {"both", {"mainmenu", "mainmenu_1024x768"}, 1024, 768, "mainmenu_1024x768"},
        {"the plain one alone", {"mainmenu"}, 1024, 768, "mainmenu"},
        {"the sized one alone", {"mainmenu_1024x768"}, 1024, 768, "mainmenu_1024x768"},
        {"another size's", {"mainmenu", "mainmenu_800x600"}, 1024, 768, "mainmenu"},
        {"another screen size", {"mainmenu", "mainmenu_1024x768", "mainmenu_800x600"}, 800, 600, "mainmenu_800x600"},
        {"neither", {"options"}, 1024, 768, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SingletoneBase::DestroyAll();
        test::TempDir game;
        for (const std::string& scene : c.scenes)
            test::WriteFile(game / (scene + ".rscene"), "<" + scene + "/>");
        // The suffix takes its first size from the virtual screen, so this comes before the suffix
        // object is asked for; SetSize below then puts the row's size in its place.
        cDirectXGraphics::Instance()->SetVirtualScreen({0, 0, 1024, 768});
        cSceneManager::Instance();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(game.Path()));
        cResolutionSuffix* suffix = cResolutionSuffix::Instance();
        EXPECT_EQ(suffix->GetSuffix(), "_1024x768") << "from the virtual screen";
        suffix->SetSize(c.width, c.height);
        cResourcePtr<cSceneResource> scene;
        suffix->FindScene(scene, "mainmenu");
        // The pointer stays empty when neither scene exists, as in the "options" row.
        EXPECT_EQ(scene ? scene->GetName() : std::string(), c.found);
    }
    // There is no fixture to tear down, so the last row's singletons are dropped here.
    SingletoneBase::DestroyAll();
}
