// Runs the program with "-pack" on a game folder holding text scenes, as a
// developer makes the packs a release ships: the pack holds each scene in
// binary form.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"
#include "engine/core/XmlDocument.h"

namespace {

int RunProgram(const std::string& gameFolder, const std::string& xdg, const std::vector<std::string>& args) {
    return test::RunProgram(PELLORIN_BINARY, gameFolder, xdg, args);
}

// Builds the bytes expected from the pack by parsing and compiling the text directly. The name is
// handed to the compiler too, so a comparison covers the root's name as well as the nodes.
std::vector<uint8_t> Compiled(const std::string& text, const std::string& name) {
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument document;
    document.Load(stream);
    std::vector<uint8_t> bytes;
    CompileSceneBinary(document.GetRoot(), name, bytes);
    return bytes;
}

} // namespace

TEST(ScenePackCommand, TextScenesArePackedInBinaryForm) {
    test::TempDir game, xdg;
    const std::string text = test::ReadFile(test::SourceDir() + "/data/ui/start.rscene");
    test::MakeDirs(game / "data/ui");
    test::MakeDirs(game / "localization.en");
    test::WriteFile(game / "data/ui/start.rscene", text);
    test::WriteFile(game / "localization.en/texts.xml", "<texts/>");
    ASSERT_EQ(RunProgram(game.Path(), xdg.Path(), {"-pack"}), 0);
    // With the text folder renamed, the load below cannot fall back on the loose file, which would
    // compile to the same bytes and hide a missing pack.
    std::filesystem::rename(game / "data", game / "data.src");

    SingletoneBase::DestroyAll();
    test::ScopedCurrentDir cwd(game.Path());
    cSceneManager::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    cResourcePtr<cSceneResource> scene("start");
    ASSERT_TRUE(scene && scene->GetData());
    EXPECT_TRUE(scene->GetSource().GetPath().empty()) << "read from the pack";
    cMemoryStream saved;
    scene->Save(saved);
    EXPECT_EQ(std::vector<uint8_t>(saved.GetData(), saved.GetData() + saved.GetSize()), Compiled(text, "start"));
    // The path starts at the root, which is named after the resource; the last part is a node of
    // the same name below the panel.
    EXPECT_NE(scene->FindNode("start/panel/start", nullptr), nullptr);
    // Releases the handle while the resource manager still exists; as a local it would otherwise
    // outlive the DestroyAll below.
    scene.Reset();
    SingletoneBase::DestroyAll();
}
