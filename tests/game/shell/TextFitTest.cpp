// Every text of every sample scene (data/ui), in every language the sample
// ships (data/texts/texts.xml), laid out with the baked fonts as the game
// draws it: a text that does not fit its box, or whose drawn lines leave the
// 1024 x 768 design screen, fails with its scene, object and language. The
// story dialogs' lines (data/texts/strings.xml) are laid out in their
// speakers' boxes too, as the dialog scene shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "engine/particles/ParticleEngines.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/TextVisual.h"
#include "framework/loading/FrameworkUtils.h"
#include "game/shell/GameTexts.h"
#include "game/shell/LevelButton.h"
#include "game/ui/IconSwitcher.h"
#include "game/ui/PanelPages.h"
#include "game/ui/TouristMeter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/scenec/SampleContent.h"

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
// Half a pixel: a box whose text fills it exactly still fits.
constexpr float kSlack = 0.5f;

// Subtrees the game places beside what they point at (a location, an
// award, a route) and keeps inside the screen there: their texts must fit
// their boxes, but where the scene file puts them says nothing.
const std::set<std::pair<std::string, std::string>> kPlacedByTheGame = {
    {"location_criteria", "root"}, {"room_awards", "bubble"}, {"route_bubble", "window"}};

bool PlacedByTheGame(const std::string& scene, const std::string& path) {
    const std::string top = path.substr(0, path.find('/'));
    return kPlacedByTheGame.count({scene, top}) > 0;
}

std::string SceneName(const std::filesystem::path& file) { return file.stem().string(); }

std::vector<std::string> SampleScenes() {
    std::vector<std::string> scenes;
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() + "/data/ui"))
        if (entry.path().extension() == ".rscene")
            scenes.push_back(SceneName(entry.path()));
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

// The language sets of the texts: every group directly under "texts" but
// the ones every language shares.
std::vector<std::string> SampleLanguages() {
    const std::string texts = test::ReadFile(test::SourceDir() + "/data/texts/texts.xml");
    std::vector<std::string> languages;
    const std::regex set(R"re(\n\t\t<group name="([a-z]+)">)re");
    for (auto it = std::sregex_iterator(texts.begin(), texts.end(), set); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (name != "common" && name != "pc")
            languages.push_back(name);
    }
    return languages;
}

// The dialogs' spoken lines: scene (the dialog's name) -> speaker -> lines.
using DialogLines = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
DialogLines SampleDialogLines() {
    const std::string strings = test::ReadFile(test::SourceDir() + "/data/texts/strings.xml");
    DialogLines lines;
    const std::regex item(R"re(<dialog name="([^"]+)">|<line name="([^"]+)" text="([^"]*)"/>)re");
    std::string dialog;
    for (auto it = std::sregex_iterator(strings.begin(), strings.end(), item); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched)
            dialog = (*it)[1];
        else if ((*it)[2] != "command")
            lines[dialog][(*it)[2]].push_back((*it)[3]);
    }
    return lines;
}

class TextFitTest : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        s_game = new test::TempDir();
        const std::filesystem::path data = *s_game / "data";
        test::MakeDirs(data / "ui");
        test::MakeDirs(data / "texts");
        for (const auto& scene : std::filesystem::directory_iterator(test::SourceDir() + "/data/ui"))
            std::filesystem::copy_file(scene.path(), data / "ui" / scene.path().filename());
        for (const char* file : {"texts/texts.xml", "texts/strings.xml", "game_config.xml"})
            std::filesystem::copy_file(test::SourceDir() + "/data/" + file, data / file);
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", data, &error))
            << error;
        ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, data, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete s_game;
        s_game = nullptr;
    }

    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        m_device = std::make_unique<test::HiddenDevice>(256, 192);
        ASSERT_TRUE(m_device->IsReady());
        manager = cSceneManager::Instance();
        // The game's own object types, so that their subtrees are built too.
        RegisterObjectType("ignore_z", &cIgnoreZObject::Create);
        RegisterObjectType(cIconSwitcher::kTypeName, &cIconSwitcher::Create);
        RegisterObjectType(cTouristMeter::kTypeName, &cTouristMeter::Create);
        RegisterPanelPageTypes();
        RegisterObjectType(cLevelButton::kTypeName, &cLevelButton::Create);
        RegisterParticleEngines();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(*s_game / "data"));
        ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups(GetParam())));
        auto* camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->UpdateCameraMatrix();
    }
    void TearDown() override {
        m_log.reset();
        SingletoneBase::DestroyAll();
        m_device.reset();
    }

    cGameForm* Build(const std::string& scene) {
        cResourcePtr<cSceneResource> resource(scene);
        if (!resource || !resource->GetRoot())
            return nullptr;
        auto* form = new cGameForm(scene, manager->GetCamera());
        form->BuildFromNode(resource->GetRoot());
        form->UpdateHierarchy(true, true);
        return form;
    }

    // What is wrong with the text's layout, or "" when it fits its box and
    // its lines stay on the screen.
    static std::string Misfit(cGameObject& object, cTextVisual& visual, bool checkScreen = true) {
        visual.Prepare();
        const cTextMesh& mesh = *visual.GetTextBlock();
        const cBoundBox& box = visual.GetBoundingBox();
        const cBoundBox& text = mesh.GetBounds();
        if (mesh.GetVertexCount() == 0)
            return "no glyph was laid out";
        const float boxWidth = box.max.x - box.min.x, boxHeight = box.max.y - box.min.y;
        const float width = text.max.x - text.min.x, height = text.max.y - text.min.y;
        std::string wrong;
        if (width > boxWidth + kSlack || height > boxHeight + kSlack)
            wrong = "needs " + std::to_string(static_cast<int>(width + 0.99f)) + " x " +
                    std::to_string(static_cast<int>(height + 0.99f)) + " in a box of " +
                    std::to_string(static_cast<int>(boxWidth)) + " x " + std::to_string(static_cast<int>(boxHeight));
        // Where the drawn lines land, aligned in the box as the renderer
        // aligns them.
        const int align = mesh.GetFlags();
        float dx = 0.0f, dy = 0.0f;
        if ((align & 3) == 1)
            dx = boxWidth - text.max.x;
        else if ((align & 3) == 2)
            dx = (boxWidth - width) * 0.5f - text.min.x;
        if ((align & 12) == 4)
            dy = boxHeight - height;
        else if ((align & 12) == 12)
            dy = static_cast<float>(static_cast<int>(boxHeight) / 2) - text.max.y * 0.5f;
        const cMatrix world = visual.GetTransform() * object.GetTransform().GetWorldMatrix();
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (float x : {text.min.x + dx, text.max.x + dx})
            for (float y : {dy, text.max.y + dy}) {
                const cVector3 at = world.TransformCoord(cVector3(x, y, 0.0f));
                left = std::min(left, at.x);
                right = std::max(right, at.x);
                bottom = std::min(bottom, at.y);
                top = std::max(top, at.y);
            }
        if (checkScreen && (left < -kSlack || bottom < -kSlack || right > kScreenWidth + kSlack || top > kScreenHeight + kSlack)) {
            if (!wrong.empty())
                wrong += "; ";
            wrong += "drawn at x " + std::to_string(static_cast<int>(left)) + ".." +
                     std::to_string(static_cast<int>(right)) + ", y " + std::to_string(static_cast<int>(bottom)) +
                     ".." + std::to_string(static_cast<int>(top)) + ", off the screen";
        }
        return wrong;
    }

    // Every text visual of the subtree, with its path below the form.
    static void Walk(cGameObject& object, const std::string& path,
                     std::vector<std::pair<std::string, cGameObject*>>& out) {
        if (dynamic_cast<cTextVisual*>(object.GetVisual())) {
            // The text takes its font as a shown form's texts do.
            object.ReloadResources();
            out.emplace_back(path, &object);
        }
        for (cGameObject* child : object.GetChildren())
            Walk(*child, path.empty() ? child->GetName() : path + "/" + child->GetName(), out);
    }

    static std::string Utf8(const wstring16& text) { return ToUtf8(text); }

    static test::TempDir* s_game;
    std::unique_ptr<test::LogCapture> m_log;
    std::unique_ptr<test::HiddenDevice> m_device;
    cSceneManager* manager = nullptr;
};

test::TempDir* TextFitTest::s_game = nullptr;

TEST_P(TextFitTest, EveryTextOfEverySceneFitsItsBoxOnTheScreen) {
    const DialogLines dialogs = SampleDialogLines();
    size_t laidOut = 0;
    for (const std::string& scene : SampleScenes()) {
        SCOPED_TRACE(scene);
        cGameForm* form = Build(scene);
        ASSERT_NE(form, nullptr) << "the scene does not load";
        std::vector<std::pair<std::string, cGameObject*>> texts;
        Walk(*form, "", texts);
        for (const auto& [path, object] : texts) {
            auto& visual = *dynamic_cast<cTextVisual*>(object->GetVisual());
            if (visual.GetText().empty())
                continue;
            ++laidOut;
            const std::string wrong = Misfit(*object, visual, !PlacedByTheGame(scene, path));
            EXPECT_EQ(wrong, "") << scene << ": " << path << " \"" << Utf8(visual.GetText()) << "\"";
        }
        // A speaker's lines, each in the speaker's box.
        const auto spoken = dialogs.find(scene);
        if (spoken != dialogs.end())
            for (const auto& [speaker, lines] : spoken->second) {
                cGameObject* box = form->FindByPath(speaker + "/text");
                ASSERT_NE(box, nullptr) << speaker;
                auto* visual = dynamic_cast<cTextVisual*>(box->GetVisual());
                ASSERT_NE(visual, nullptr) << speaker;
                for (const std::string& line : lines) {
                    visual->SetText(ToWide(line));
                    ++laidOut;
                    EXPECT_EQ(Misfit(*box, *visual), "") << scene << ": " << speaker << " says \"" << line << "\"";
                }
            }
        delete form;
    }
    // The walk reached the texts: a fault that hid them all would pass.
    EXPECT_GT(laidOut, 60u);
    EXPECT_TRUE(m_log->Matching("wasn't found").empty());
}

INSTANTIATE_TEST_SUITE_P(SampleLanguages, TextFitTest, testing::ValuesIn(SampleLanguages()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SampleMainMenu, ShowsNoButtonTheGameLeavesWithoutAnEffect) {
    // The game binds neither the high-score nor the help event of the main
    // menu: a button for either would do nothing when pressed.
    const std::string menu = test::ReadFile(test::SourceDir() + "/data/ui/mainmenu.rscene");
    for (const char* button : {"high_score", "help"})
        EXPECT_EQ(menu.find("<button name=\"" + std::string(button) + "\""), std::string::npos) << button;
}

} // namespace
