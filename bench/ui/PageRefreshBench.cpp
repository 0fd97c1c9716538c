// The game panel's page refresh after a money change (every income cycle
// and every purchase asks for one): the sample "interface" scene's seven
// pages with their 25 build buttons, 17 of them kinds of a catalogue where
// all are offered.
//
// Ours: what the game runs, the panel's own RefreshPages, which walks every
// page's children and looks each build button's kind up by name and asks to
// load its materials on every refresh. Baseline: the same refresh written by
// hand with each button's kind record and offer looked up once and the
// materials loaded once, so a refresh only compares the stock with the
// kind's needs (the material and worker pages refresh as the panel's do on
// both sides): the floor a cached panel would reach. Each side's time is
// that of 100 refreshes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GamePanel.h"
#include "game/ui/PanelPages.h"
#include "tools/scenec/SampleContent.h"

namespace {

constexpr int kRefreshes = 100;

std::string Catalogue() {
    std::string xml = "<building_config>";
    const std::pair<const char*, int> groups[] = {{"hotel_button_", 5}, {"raiting_button_", 6}, {"income_button_", 6}};
    for (const auto& [prefix, count] : groups)
        for (int i = 0; i < count; ++i)
            xml += "<building name=\"" + std::string(prefix) + std::to_string(i) +
                   "\" size=\"2, 2\" pad_type=\"land\" materials=\"" + std::to_string(2 + i) + "\" worker=\"" +
                   std::to_string(1 + i) + "\"/>";
    return xml + "</building_config>";
}

struct Panel {
    cGamePanel* panel = nullptr;
    cGameProfile profile;

    Panel() {
        bench::HiddenDevice(256, 256);
        char pattern[] = "/tmp/pellorin-pagebench-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        std::string error;
        if (!samplecontent::WriteSampleContent(PELLORIN_SOURCE_DIR "/tools/scenec/sample", folder + "/data", &error))
            std::abort();
        for (const char* scene : {"interface", "in_game_options", "buy_popup", "sell_popup", "demolish_popup",
                                  "upgrade_popup"})
            std::filesystem::copy_file(PELLORIN_SOURCE_DIR "/data/ui/" + std::string(scene) + ".rscene",
                                       folder + "/data/" + scene + ".rscene");
        std::ofstream(folder + "/data/building_config.xml") << Catalogue();
        std::filesystem::current_path(folder);
        // The scene manager registers the scene resource type the folder's scenes need.
        cSceneManager::Instance();
        RegisterPanelPageTypes();
        cResourceManager::Instance()->AddResourceFile("data");
        cBuildingManager* catalogue = cBuildingManager::Instance();
        catalogue->LoadConfig();
        for (const std::string& kind : Kinds())
            catalogue->MakeAvailable(kind);
        profile.m_materials = 4;
        profile.m_workers = 3;
        profile.m_money = 1000;
        cGameProfile::s_current = &profile;
        panel = new cGamePanel();
        cSceneManager::Instance()->QueueReparent(panel, cSceneManager::Instance()->GetCamera(), cDelegatePtr());
        cSceneManager::Instance()->Update(0.0f);
        panel->Show();
    }
    static std::vector<std::string> Kinds() {
        std::vector<std::string> kinds;
        for (const auto& [prefix, count] : {std::pair{"hotel_button_", 5}, {"raiting_button_", 6}, {"income_button_", 6}})
            for (int i = 0; i < count; ++i)
                kinds.push_back(prefix + std::to_string(i));
        return kinds;
    }
};

// A build button with what the hand-made refresh looks up once.
struct sCachedButton {
    cGameObject* button;
    cGameObject* push;
    cGameObject* lock;
    const BuildingKind* kind;
    bool offered;
};

// The hand-made refresh: the building pages' refresh from records made once, then
// the tabs as RefreshPages shows them.
class cCachedRefresh {
public:
    explicit cCachedRefresh(cGamePanel* panel) : m_panel(panel) {
        const cBuildingManager* catalogue = cBuildingManager::Instance();
        for (int i = 0; i < 7; ++i) {
            cGameObject* object = panel->FindChild("page_" + std::to_string(i));
            if (auto* delivery = dynamic_cast<cPanelPage*>(object); delivery && !dynamic_cast<cBuildingPage*>(object))
                m_otherPages.push_back(delivery);
            auto* page = dynamic_cast<cBuildingPage*>(object);
            m_pages.push_back(page);
            m_buttons.emplace_back();
            if (!page)
                continue;
            for (cGameObject* child : page->GetChildren()) {
                if (child->Properties().GetString("ignore") == "true")
                    continue;
                child->LoadMaterials();
                const BuildingKind* kind = catalogue->FindKind(child->GetName());
                m_buttons.back().push_back({child, child->FindChild("push"), child->FindChild("lock"), kind,
                                            kind && catalogue->IsAvailable(child->GetName())});
            }
            m_tabs.push_back(panel->FindChild("button_" + std::to_string(i)));
            m_backs.push_back(panel->FindChild("back_" + std::to_string(i)));
        }
    }
    void Refresh() {
        // The delivery and plain pages refresh as the panel refreshes them.
        for (cPanelPage* page : m_otherPages)
            page->Refresh();
        const cGameProfile* profile = cGameProfile::s_current;
        for (size_t p = 0; p < m_pages.size(); ++p) {
            if (!m_pages[p])
                continue;
            bool hasItems = false;
            for (const sCachedButton& b : m_buttons[p]) {
                if (m_pages[p]->IsEnabled() && b.push)
                    b.push->SetVisible(false);
                const int state = !b.offered ? cGamePanel::kButtonUnavailable
                                  : profile->m_materials < b.kind->materials || profile->m_workers < b.kind->worker ||
                                          m_panel->IsKindExcluded(b.button->GetName())
                                      ? cGamePanel::kButtonShort
                                      : cGamePanel::kButtonReady;
                hasItems = hasItems || state != cGamePanel::kButtonUnavailable;
                b.button->SetVisible(state != cGamePanel::kButtonUnavailable);
                if (state != cGamePanel::kButtonUnavailable)
                    b.button->SetEnabled(state == cGamePanel::kButtonReady);
                if (b.lock)
                    b.lock->SetVisible(state == cGamePanel::kButtonUnavailable);
            }
            if (p < m_tabs.size() && m_tabs[p]) {
                m_tabs[p]->SetVisible(hasItems);
                if (m_backs[p])
                    m_backs[p]->SetVisible(hasItems);
            }
        }
    }

private:
    cGamePanel* m_panel;
    std::vector<cBuildingPage*> m_pages;
    std::vector<cPanelPage*> m_otherPages;
    std::vector<std::vector<sCachedButton>> m_buttons;
    std::vector<cGameObject*> m_tabs, m_backs;
};

void BM_PageRefreshOverCached(benchmark::State& state) {
    static Panel setup;
    cCachedRefresh cached(setup.panel);
    int money = 1000;
    // A money change before each refresh, as the income cycle makes one.
    const auto ours = [&] {
        for (int i = 0; i < kRefreshes; ++i) {
            setup.profile.m_money = ++money;
            setup.panel->RefreshPages();
        }
    };
    const auto base = [&] {
        for (int i = 0; i < kRefreshes; ++i) {
            setup.profile.m_money = ++money;
            cached.Refresh();
        }
    };
    bench::cRatio ratio("ui: page refresh, 100 refreshes (7 pages, 25 buttons), the panel's vs cached by hand",
                        bench::kNoTarget, "us");
    bench::RunRatio(state, ratio, 1, ours, base);
}
BENCHMARK(BM_PageRefreshOverCached)->Iterations(30)->Unit(benchmark::kMicrosecond);

} // namespace
