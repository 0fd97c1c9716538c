// Every text of every sample scene (data/ui), in every language the sample
// ships (data/texts/texts.xml and the localization.* folders), laid out with the baked fonts as the game
// draws it: a text that does not fit its box, or whose drawn lines leave the
// 1024 x 768 design screen, fails with its scene, object and language. The
// story dialogs' lines (data/texts/strings.xml, or a pack's own) are laid out in their
// speakers' boxes too, as the dialog scene shows them. And each shown text
// stands out from what its scene draws behind it: at least 4.5:1 in
// contrast for body text, 3:1 for the large title font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "engine/text/TextManager.h"
#include "engine/particles/ParticleEngines.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/GameEditBox.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/TextVisual.h"
#include "engine/text/TextManager.h"
#include "framework/loading/FrameworkUtils.h"
#include "framework/profile/ProfileManager.h"
#include "game/shell/GameTexts.h"
#include "game/shell/LevelButton.h"
#include "game/ui/IconSwitcher.h"
#include "game/ui/PanelPages.h"
#include "game/ui/TouristMeter.h"
#include "platform/gfx/GfxDevice.h"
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
// The hidden window shows the design screen at half size.
constexpr int kWindowWidth = 512;
constexpr int kWindowHeight = 384;
// How far (0..255) a pixel drawn over black and over white may differ and
// still count as the scene's own: a panel of 85 % opacity or more.
constexpr int kCoveredSpread = 40;

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them (colour channels 0..1).
double Linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }
double Luminance(uint32_t argb) {
    return Luminance(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Subtrees the game places beside what they point at (a location, an
// award, a route) or in a slot of its own (the story's people on the
// global panel) and keeps inside the screen there: their texts must fit
// their boxes, but where the scene file puts them says nothing.
const std::set<std::pair<std::string, std::string>> kPlacedByTheGame = {
    {"location_criteria", "root"}, {"location_criteria_1", "root"}, {"location_criteria_2", "root"},
    {"room_awards", "bubble"},     {"route_bubble", "window"},
    {"characters", "mira"},        {"characters", "tomas"},   {"characters", "ranger"},
    {"characters", "cook"}};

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

constexpr const char* kLocalisationPrefix = "localization.";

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
    // And each language that ships a localisation folder of its own.
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind(kLocalisationPrefix, 0) == 0)
            languages.push_back(name.substr(std::string(kLocalisationPrefix).size()));
    }
    return languages;
}

// The dialogs' spoken lines: scene (the dialog's name) -> speaker -> lines.
using DialogLines = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
DialogLines DialogLinesOf(const std::string& strings) {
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
// As the language plays them: its pack's own dialogs in place of the shared ones.
DialogLines SampleDialogLines(const std::string& language) {
    DialogLines lines = DialogLinesOf(test::ReadFile(test::SourceDir() + "/data/texts/strings.xml"));
    const std::string own = test::SourceDir() + "/" + kLocalisationPrefix + language + "/strings_" + language + ".xml";
    if (test::FileExists(own))
        for (auto& [dialog, speakers] : DialogLinesOf(test::ReadFile(own)))
            lines[dialog] = std::move(speakers);
    return lines;
}

// The keys of the English texts under a group (its first occurrence in
// data/texts/texts.xml) whose names end with the suffix: "quests" gives
// "quests\\tips\\income" and the rest of its subgroups' texts.
std::vector<std::string> TextKeysUnder(const std::string& group, const std::string& suffix = "") {
    const std::string texts = test::ReadFile(test::SourceDir() + "/data/texts/texts.xml");
    const std::string opening = "<group name=\"" + group + "\">";
    const size_t from = texts.find(opening);
    if (from == std::string::npos)
        return {};
    const size_t lineStart = texts.rfind('\n', from) + 1;
    const std::string closing = "\n" + texts.substr(lineStart, from - lineStart) + "</group>";
    const size_t to = texts.find(closing, from);
    const std::string body = texts.substr(from + opening.size(), to - from - opening.size());
    std::vector<std::string> keys;
    const std::regex item(R"re(<group name="([a-z_0-9]+)">|<phrase name="([a-z_0-9]+)")re");
    std::string subgroup;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), item); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            subgroup = (*it)[1];
            continue;
        }
        const std::string name = (*it)[2];
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            keys.push_back(group + "\\" + (subgroup.empty() ? "" : subgroup + "\\") + name);
    }
    return keys;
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
        m_device = std::make_unique<test::HiddenDevice>(kWindowWidth, kWindowHeight);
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
        const std::string pack = test::SourceDir() + "/" + kLocalisationPrefix + GetParam();
        if (std::filesystem::is_directory(pack)) {
            ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(pack));
        }
        ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups(GetParam())));
        ASSERT_TRUE(LoadLanguageTexts(GetParam()));
        auto* camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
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

    // Where the text's drawn lines land on the design screen, aligned in
    // the box as the renderer aligns them.
    static void DrawnRect(cGameObject& object, cTextVisual& visual, float& left, float& right, float& bottom,
                          float& top) {
        const cTextMesh& mesh = *visual.GetTextBlock();
        const cBoundBox& box = visual.GetBoundingBox();
        const cBoundBox& text = mesh.GetBounds();
        const float boxWidth = box.max.x - box.min.x, boxHeight = box.max.y - box.min.y;
        const float width = text.max.x - text.min.x, height = text.max.y - text.min.y;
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
        left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (float x : {text.min.x + dx, text.max.x + dx})
            for (float y : {dy, text.max.y + dy}) {
                const cVector3 at = world.TransformCoord(cVector3(x, y, 0.0f));
                left = std::min(left, at.x);
                right = std::max(right, at.x);
                bottom = std::min(bottom, at.y);
                top = std::max(top, at.y);
            }
    }

    // Where a text of the form lands showing these words (none: its own),
    // the form's layout brought up to date as a shown form's is.
    struct sDrawn {
        cTextVisual* visual = nullptr;
        float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    };
    static sDrawn LayOut(cGameForm& form, cGameObject& object, const wstring16* words = nullptr) {
        sDrawn drawn;
        drawn.visual = dynamic_cast<cTextVisual*>(object.GetVisual());
        if (!drawn.visual)
            return drawn;
        if (words)
            drawn.visual->SetText(*words);
        form.UpdateHierarchy(true, true);
        drawn.visual->Prepare();
        DrawnRect(object, *drawn.visual, drawn.left, drawn.right, drawn.bottom, drawn.top);
        return drawn;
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
        float left, right, bottom, top;
        DrawnRect(object, visual, left, right, bottom, top);
        const bool off = left < -kSlack || bottom < -kSlack || right > kScreenWidth + kSlack ||
                         top > kScreenHeight + kSlack;
        if (checkScreen && off) {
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

    // The scene as drawn over a clear colour, rows from the top.
    void Render(uint32_t clear, std::vector<uint32_t>& pixels) {
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->BeginFrame();
        g->Clear(GFXCLEAR_TARGET, clear, 1.0f, 0);
        manager->Render();
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWindowWidth, kWindowHeight, pixels));
        g->EndFrame();
    }

    // The median contrast of the text's colour against the scene's pixels
    // under its drawn lines (drawn over black and over white, only the
    // pixels the scene covers, so a text over nothing of its own scene, such
    // as a label over the level, is not judged here);
    // 0 when the scene covers less than half of them.
    static double ContrastBehind(cGameObject& object, cTextVisual& visual, const std::vector<uint32_t>& overBlack,
                                 const std::vector<uint32_t>& overWhite) {
        float left, right, bottom, top;
        DrawnRect(object, visual, left, right, bottom, top);
        const float* colour = object.GetTransform().GetInheritedColour();
        const double text = Luminance(colour[0], colour[1], colour[2]);
        std::vector<double> contrasts;
        size_t total = 0;
        const int x0 = std::max(0, static_cast<int>(left) / 2), x1 = std::min(kWindowWidth, static_cast<int>(right) / 2);
        const int y0 = std::max(0, static_cast<int>(bottom) / 2), y1 = std::min(kWindowHeight, static_cast<int>(top) / 2);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total) {
                const size_t at = static_cast<size_t>((kWindowHeight - 1 - y) * kWindowWidth + x);
                // A nearly opaque panel counts as covering: its pixel lies
                // between the two renders.
                const uint32_t dark = overBlack[at], light = overWhite[at];
                bool covered = true;
                uint32_t middle = 0xFF000000u;
                for (int shift : {0, 8, 16}) {
                    const int d = static_cast<int>((dark >> shift) & 0xFF), l = static_cast<int>((light >> shift) & 0xFF);
                    covered = covered && l - d <= kCoveredSpread;
                    middle |= static_cast<uint32_t>((d + l) / 2) << shift;
                }
                if (covered)
                    contrasts.push_back(Contrast(text, Luminance(middle)));
            }
        if (contrasts.empty() || contrasts.size() * 2 < total)
            return 0.0;
        std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
        return contrasts[contrasts.size() / 2];
    }

    static std::string Utf8(const wstring16& text) { return ToUtf8(text); }

    static test::TempDir* s_game;
    std::unique_ptr<test::LogCapture> m_log;
    std::unique_ptr<test::HiddenDevice> m_device;
    cSceneManager* manager = nullptr;
};

test::TempDir* TextFitTest::s_game = nullptr;

TEST_P(TextFitTest, EveryTextOfEverySceneFitsItsBoxOnTheScreen) {
    const DialogLines dialogs = SampleDialogLines(GetParam());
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

// The message boxes with each message the game shows in them: the text
// keeps clear of the title above it and the title of the frame's edge (a
// long text rose into its title, a long title into the border).
TEST_P(TextFitTest, MessageBoxTextsKeepClearOfTheirTitleAndTheFrame) {
    const std::pair<const char*, const char*> messages[] = {
        {"players_not_added_title", "players_not_added_text"},
        {"players_not_saved_title", "players_not_saved_text"},
        {"save_failed_title", "save_failed_text"},
        {"profile_damaged_title", "profile_damaged_text"},
        {"location_unavailable_title", "location_unavailable_text"},
        {"name_conflict_title", "name_conflict_text"},
        {"demolish_title", "demolish_ask"},
        {"warning_title", "warning_message"},
        {"exit_title", "quit_game"},
        {"window_mode_title", "window_mode_text"},
    };
    constexpr float kGap = 4.0f;
    for (const char* scene : {"mb_ok", "mb_yn"}) {
        SCOPED_TRACE(scene);
        cGameForm* form = Build(scene);
        ASSERT_NE(form, nullptr);
        cGameObject* title = form->FindByPath("window_profile_small/text_title");
        cGameObject* text = form->FindByPath("window_profile_small/text_window");
        cGameObject* frame = form->FindByPath("window_profile_small/frame");
        ASSERT_TRUE(title && text && frame);
        title->ReloadResources();
        text->ReloadResources();
        const TextManager& texts = *TextManager::Instance();
        // The players not added are listed under the text: as many names
        // as it names, then how many more. Alone it fits names of the
        // longest kind; after the damaged-progress notice, when both are
        // told at once, names of an ordinary length.
        wstring16 more = texts.GetText("players_not_added_more");
        const size_t count = more.find(u"{count}");
        if (count != wstring16::npos)
            more.replace(count, 7, u"9995");
        const auto notAddedWith = [&](const char16_t* name) {
            wstring16 words = texts.GetText("players_not_added_text") + u"\n";
            for (size_t i = 0; i < cProfileManager::kNotAddedNamed; ++i)
                words += name + wstring16(u", ");
            return words + more;
        };
        const wstring16 notAdded = notAddedWith(u"Annabel-Marie Sommerfeld");
        std::vector<std::pair<wstring16, wstring16>> shown = {
            {texts.GetText("profile_damaged_title"),
             texts.GetText("profile_damaged_text") + u"\n\n" + notAddedWith(u"Carla")}};
        for (const auto& [titleKey, textKey] : messages)
            shown.emplace_back(texts.GetText(titleKey),
                               std::string(textKey) == "players_not_added_text" ? notAdded : texts.GetText(textKey));
        for (const auto& [titleWords, words] : shown) {
            SCOPED_TRACE(ToUtf8(titleWords));
            if (titleWords.empty() || words.empty())
                continue; // a language without the message boxes' texts
            const sDrawn shownTitle = LayOut(*form, *title, &titleWords);
            const sDrawn shownText = LayOut(*form, *text, &words);
            ASSERT_TRUE(shownTitle.visual && shownText.visual);
            const cBoundBox edge = frame->GetTransform().GetWorldBox();
            EXPECT_GE(shownTitle.bottom, shownText.top + kGap)
                << "the text reaches " << shownText.top << ", the title " << shownTitle.bottom;
            EXPECT_LE(shownTitle.top, edge.max.y - kGap)
                << "the title reaches " << shownTitle.top << " in a frame to " << edge.max.y;
        }
        delete form;
    }
}

// A closed location's window: each row's figure, as large as a late map's
// money makes it, stands clear of the row's label and of its tick.
TEST_P(TextFitTest, ALocationWindowsFiguresStayClearOfTheirLabels) {
    cGameForm* form = Build("location_criteria");
    ASSERT_NE(form, nullptr);
    cGameObject* check = form->FindByPath("root/slot_1/check");
    ASSERT_NE(check, nullptr);
    const float tickLeft = check->GetTransform().GetWorldBox().min.x;
    // The player's totals beside what the location needs, as large as the
    // map's late locations make them.
    const std::pair<const char*, const char16_t*> rows[] = {
        {"money", u"188480/20000"}, {"people", u"4820/60"}, {"income", u"25300/300"}};
    for (const auto& [kind, shown] : rows) {
        SCOPED_TRACE(kind);
        cGameObject* label = form->FindByPath(std::string("root/slot_1/criteria/") + kind + "/label");
        cGameObject* figure = form->FindByPath(std::string("root/slot_1/criteria/") + kind + "/text");
        ASSERT_TRUE(label && figure);
        label->ReloadResources();
        figure->ReloadResources();
        const wstring16 figureWords = shown;
        const sDrawn shownLabel = LayOut(*form, *label);
        const sDrawn shownFigure = LayOut(*form, *figure, &figureWords);
        ASSERT_TRUE(shownLabel.visual && shownFigure.visual);
        EXPECT_GE(shownFigure.left, shownLabel.right + 4.0f)
            << Utf8(shownLabel.visual->GetText()) << " ends at " << shownLabel.right;
        EXPECT_LE(shownFigure.right, tickLeft) << "the figure runs under the tick";
    }
    delete form;
}

// The bubbles and notes the game fills in while the player points or plays,
// with every text the content puts in them: each fits its box and stays
// inside its bubble's frame (three-line hints ran out of two-line bubbles),
// and a title keeps clear of the description under it.
TEST_P(TextFitTest, EveryHintTheContentShowsStaysInsideItsBubble) {
    std::vector<std::string> tabs, specs;
    for (int tab = 0; tab <= 5; ++tab)
        tabs.push_back("panel\\tabs\\tab_" + std::to_string(tab));
    for (const char* spec : {"str", "tour", "dop", "mat"})
        for (int level = 1; level <= 3; ++level)
            specs.push_back(std::string(spec) + "_" + std::to_string(level));
    std::vector<std::string> researches;
    for (const std::string& spec : specs)
        researches.push_back("research\\" + spec);
    const std::vector<std::string> quests = TextKeysUnder("quests");
    const std::vector<std::string> awards = TextKeysUnder("awards", "_descr");
    ASSERT_GT(quests.size(), 15u);
    ASSERT_EQ(awards.size(), 11u);
    const struct {
        const char* scene;
        const char* frame;
        const char* text;
        std::vector<std::string> keys;
        // The text box only sets where lines wrap: the lines may take more
        // of the page above and below it (the quests' notes).
        bool wrapOnly = false;
        const char* title = nullptr; // a title over the text, and its keys
        std::vector<std::string> titleKeys = {};
    } bubbles[] = {
        {"hint", "bubble/frame", "bubble/text", tabs},
        {"hint", "bubble/frame", "bubble/text", {"menu\\start\\play_hint"}},
        {"clouds_bubble", "bubble/frame", "bubble/text", {"north_clouds_name", "east_clouds_name"}},
        {"city", "zaplatka/bubble/frame", "zaplatka/bubble/description", researches, false, "zaplatka/bubble/title",
         specs},
        {"room_awards", "bubble/frame", "bubble/bubble_description", awards},
        // A location's rows that name what opens it.
        {"location_criteria", "root/frame", "root/slot_1/criteria/building/route_1", {"map\\route\\name"}},
        {"location_criteria", "root/frame", "root/slot_1/criteria/building/raiting_button_0#1",
         {"map\\criteria\\sun_deck"}},
        {"location_criteria", "root/frame", "root/slot_1/criteria/building/hotel_button_1", {"hotel_button_1"}},
        {"quest_note", "back/frame", "back/message", quests, true},
        {"quest_note_r", "back/frame", "back/message", quests, true},
        {"quest_bubble", "back/frame", "back/message", quests, true},
        {"quest_bubble_r", "back/frame", "back/message", quests, true},
    };
    const TextManager& texts = *TextManager::Instance();
    if (!texts.FindText(tabs.front()))
        GTEST_SKIP() << "the language has the menus' texts only";
    size_t laidOut = 0;
    for (const auto& bubble : bubbles) {
        SCOPED_TRACE(bubble.scene);
        cGameForm* form = Build(bubble.scene);
        ASSERT_NE(form, nullptr);
        cGameObject* frame = form->FindByPath(bubble.frame);
        cGameObject* text = form->FindByPath(bubble.text);
        cGameObject* title = bubble.title ? form->FindByPath(bubble.title) : nullptr;
        ASSERT_TRUE(frame && text && (title || !bubble.title));
        text->ReloadResources();
        if (title)
            title->ReloadResources();
        for (size_t i = 0; i < bubble.keys.size(); ++i) {
            const wstring16 words = texts.GetText(bubble.keys[i]);
            SCOPED_TRACE(bubble.keys[i] + " \"" + Utf8(words) + "\"");
            ASSERT_FALSE(words.empty());
            const sDrawn shown = LayOut(*form, *text, &words);
            ASSERT_NE(shown.visual, nullptr);
            ++laidOut;
            if (bubble.wrapOnly) {
                const cBoundBox& lines = shown.visual->GetTextBlock()->GetBounds();
                const cBoundBox& box = shown.visual->GetBoundingBox();
                EXPECT_GT(shown.visual->GetTextBlock()->GetVertexCount(), 0u);
                EXPECT_LE(lines.max.x - lines.min.x, box.max.x - box.min.x + kSlack) << "wider than its box";
            } else {
                EXPECT_EQ(Misfit(*text, *shown.visual, false), "");
            }
            const cBoundBox edge = frame->GetTransform().GetWorldBox();
            EXPECT_TRUE(shown.left >= edge.min.x - kSlack && shown.right <= edge.max.x + kSlack &&
                        shown.bottom >= edge.min.y - kSlack && shown.top <= edge.max.y + kSlack)
                << "drawn at x " << shown.left << ".." << shown.right << ", y " << shown.bottom << ".." << shown.top
                << " in a frame of x " << edge.min.x << ".." << edge.max.x << ", y " << edge.min.y << ".."
                << edge.max.y;
            if (!title)
                continue;
            const wstring16 heading = texts.GetText(bubble.titleKeys[i]);
            const sDrawn over = LayOut(*form, *title, &heading);
            ASSERT_NE(over.visual, nullptr);
            EXPECT_EQ(Misfit(*title, *over.visual, false), "") << "the title \"" << Utf8(heading) << "\"";
            EXPECT_GE(over.bottom, shown.top) << "the title \"" << Utf8(heading) << "\" runs into the text";
            EXPECT_LE(over.top, edge.max.y + kSlack) << "the title \"" << Utf8(heading) << "\" leaves the frame";
        }
        delete form;
    }
    EXPECT_GT(laidOut, 20u);
}

// The technologies screen names the level under the pointer in its bubble,
// which it fades in ("unhide") and out ("hide") as the pointer comes and
// goes: without those motions the bubble stayed on after the pointer had
// left, over the map and over a message box.
TEST_P(TextFitTest, TheTechnologiesBubbleFadesOutWhenThePointerLeaves) {
    cGameForm* form = Build("city");
    ASSERT_NE(form, nullptr);
    cGameObject* bubble = form->FindByPath("zaplatka/bubble");
    cGameObject* text = form->FindByPath("zaplatka/bubble/description");
    ASSERT_TRUE(bubble && text);
    form->Show();
    const auto alphaAfter = [&](const char* motion) {
        bubble->Motion().Play(motion);
        for (int i = 0; i < 10; ++i)
            manager->Update(0.1f);
        form->UpdateHierarchy(true, true);
        return text->GetTransform().GetAlpha();
    };
    EXPECT_GT(alphaAfter("unhide"), 0.9f) << "shown as the pointer comes";
    EXPECT_LT(alphaAfter("hide"), 0.05f) << "gone once the pointer has left";
    delete form;
}

TEST_P(TextFitTest, ShownTextsStandOutFromWhatTheirSceneDrawsBehindThem) {
    size_t judged = 0;
    for (const std::string& scene : SampleScenes()) {
        SCOPED_TRACE(scene);
        cGameForm* form = Build(scene);
        ASSERT_NE(form, nullptr) << "the scene does not load";
        form->Show();
        for (int i = 0; i < 20; ++i)
            manager->Update(0.1f);
        std::vector<std::pair<std::string, cGameObject*>> texts, shown;
        Walk(*form, "", texts);
        form->UpdateHierarchy(true, true);
        for (const auto& text : texts) {
            auto& visual = *dynamic_cast<cTextVisual*>(text.second->GetVisual());
            // A text the game fills in (a price, a count, a time) is judged
            // with digits standing in.
            if (visual.GetText().empty())
                visual.SetText(u"8888");
            visual.Prepare();
            if (text.second->IsEffectivelyVisible() && !visual.GetText().empty() &&
                text.second->GetTransform().GetAlpha() > 0.5f && visual.GetTextBlock()->GetVertexCount() > 0)
                shown.push_back(text);
        }
        for (const auto& text : shown)
            text.second->SetVisible(false);
        form->UpdateHierarchy(true, true);
        std::vector<uint32_t> overBlack, overWhite;
        ASSERT_NO_FATAL_FAILURE(Render(0xFF000000u, overBlack));
        ASSERT_NO_FATAL_FAILURE(Render(0xFFFFFFFFu, overWhite));
        for (const auto& [path, object] : shown) {
            object->SetVisible(true);
            auto& visual = *dynamic_cast<cTextVisual*>(object->GetVisual());
            const double contrast = ContrastBehind(*object, visual, overBlack, overWhite);
            if (contrast == 0.0)
                continue;
            ++judged;
            // Large text (the bold title font) reads at 3:1.
            const double least = visual.GetFontId() == kFontTitle ? 3.0 : 4.5;
            EXPECT_GE(contrast, least) << scene << ": " << path << " \"" << Utf8(visual.GetText()) << "\"";
        }
        delete form;
    }
    EXPECT_GT(judged, 40u);
}

// The widest names the name entry takes (one word of the widest letters,
// and the same cut in two words) fit every box that shows a player's name:
// the welcome line, the name over the emblem and the player list's rows.
TEST_P(TextFitTest, TheWidestNameTheNameEntryTakesFitsWhereverANameIsShown) {
    cGameForm* dialog = Build("edit_box");
    ASSERT_NE(dialog, nullptr);
    auto* field = dynamic_cast<cGameEditBox*>(dialog->FindByPath("window_profile_small_q/edit_box"));
    ASSERT_NE(field, nullptr);
    field->ReloadResources();
    const float maxWidth = static_cast<float>(std::atof(field->Properties().GetString("max_width").c_str()));
    ASSERT_GT(maxWidth, 0.0f) << "the name field takes names of any width";
    std::vector<wstring16> names;
    for (char16_t letter : {u'W', u'M', u'\u0416', u'm'}) {
        wstring16 name;
        while (name.size() < static_cast<size_t>(field->GetMaxLength()) && field->TextWidth(name + letter) <= maxWidth)
            name += letter;
        names.push_back(name);
        name[name.size() / 2] = u' ';
        names.push_back(name);
    }
    TextManager* texts = TextManager::Instance();
    const wstring16 before = texts->GetText("profile_welcome_0"), after = texts->GetText("profile_welcome_1");
    // Where the scene draws something behind the name, the name stays on it
    // (the welcome line on the menu's column, not on the sky beside it).
    const struct {
        const char* scene;
        const char* path;
        bool welcome;
        const char* behind;
    } places[] = {{"mainmenu", "text_profile_welcome", true, "column"},
                  {"mainmenu", "name", false, nullptr},
                  {"profile_menu", "window_users/user_text_0", false, nullptr}};
    for (const auto& place : places) {
        cGameForm* form = Build(place.scene);
        ASSERT_NE(form, nullptr) << place.scene;
        cGameObject* box = form->FindByPath(place.path);
        ASSERT_NE(box, nullptr) << place.path;
        box->ReloadResources();
        auto* visual = dynamic_cast<cTextVisual*>(box->GetVisual());
        ASSERT_NE(visual, nullptr) << place.path;
        for (const wstring16& name : names) {
            visual->SetText(place.welcome ? before + u" " + name + after : name);
            EXPECT_EQ(Misfit(*box, *visual), "") << place.scene << ": " << place.path << " \"" << Utf8(name) << "\"";
            cGameObject* under = place.behind ? form->FindByPath(place.behind) : nullptr;
            if (!under || !under->GetVisual())
                continue;
            float left, right, bottom, top;
            DrawnRect(*box, *visual, left, right, bottom, top);
            const cBoundBox& area = under->GetVisual()->GetBoundingBox();
            const cMatrix world = under->GetVisual()->GetTransform() * under->GetTransform().GetWorldMatrix();
            const cVector3 low = world.TransformCoord(area.min), high = world.TransformCoord(area.max);
            EXPECT_TRUE(left >= low.x - kSlack && right <= high.x + kSlack)
                << place.path << " drawn at x " << left << ".." << right << " beside its " << place.behind << " at "
                << low.x << ".." << high.x << ": \"" << Utf8(name) << "\"";
        }
        delete form;
    }
    delete dialog;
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
