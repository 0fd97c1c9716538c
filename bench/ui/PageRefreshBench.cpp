// The game panel's page refresh after a money change (every income cycle
// and every purchase asks for one): the sample "interface" scene's seven
// pages with their 25 build buttons, 17 of them kinds of the catalogue, 14
// of those offered (the three others locked), the stock enough for some.
//
// Ours: what the game runs, the panel's own RefreshPages, which walks every
// page's children and looks each build button's kind up by name and asks to
// load its materials on every refresh. Baseline: the same refresh written by
// hand with each button's kind record and offer looked up once and the
// materials loaded once, so a refresh only compares the stock with the
// kind's needs and sets what the panel's sets (the button, its push and
// lock, its hint, the page tabs; the material and worker pages refresh as
// the panel's do on both sides): the floor a cached panel would reach.
// Before anything is timed, both sides start from the panel's objects all
// scrambled and must leave every object shown, enabled and hinted alike.
// Each side's time is that of 100 refreshes.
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
#include "framework/dialogs/HintManager.h"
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
            if (kind.back() != '3')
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

// One of the seven pages with its tab: a building page's buttons, or
// another page the panel refreshes as it is.
struct sCachedPage {
    cBuildingPage* building = nullptr;
    cPanelPage* other = nullptr;
    bool alwaysShown = false; // the material and worker pages, or no page at all
    std::vector<sCachedButton> buttons;
    cGameObject* tab = nullptr;
    cGameObject* back = nullptr;
};

class cCachedRefresh {
public:
    explicit cCachedRefresh(cGamePanel* panel)
        : m_panel(panel), m_hints(dynamic_cast<cHintManager*>(panel->GetHintLayer())) {
        const cBuildingManager* catalogue = cBuildingManager::Instance();
        for (int i = 0; i < 7; ++i) {
            sCachedPage& page = m_pages.emplace_back();
            cGameObject* object = panel->FindChild("page_" + std::to_string(i));
            page.building = dynamic_cast<cBuildingPage*>(object);
            page.other = page.building ? nullptr : dynamic_cast<cPanelPage*>(object);
            page.alwaysShown = i == cGamePanel::kMaterialPage || i == cGamePanel::kWorkerPage || !object ||
                               (!page.building && !page.other);
            page.tab = panel->FindChild("button_" + std::to_string(i));
            page.back = panel->FindChild("back_" + std::to_string(i));
            if (!page.building)
                continue;
            for (cGameObject* child : page.building->GetChildren()) {
                if (child->Properties().GetString("ignore") == "true")
                    continue;
                child->LoadMaterials();
                const BuildingKind* kind = catalogue->FindKind(child->GetName());
                page.buttons.push_back({child, child->FindChild("push"), child->FindChild("lock"), kind,
                                        kind && catalogue->IsAvailable(child->GetName())});
            }
        }
    }
    void Refresh() {
        const cGameProfile* profile = cGameProfile::s_current;
        for (sCachedPage& page : m_pages) {
            bool hasItems = page.alwaysShown;
            if (page.other) {
                page.other->Refresh();
                hasItems = hasItems || page.other->HasItems();
            }
            for (const sCachedButton& b : page.buttons) {
                if (page.building->IsEnabled() && b.push)
                    b.push->SetVisible(false);
                const int state = !b.offered ? cGamePanel::kButtonUnavailable
                                  : profile->m_materials < b.kind->materials || profile->m_workers < b.kind->worker ||
                                          m_panel->IsKindExcluded(b.button->GetName())
                                      ? cGamePanel::kButtonShort
                                      : cGamePanel::kButtonReady;
                const bool offered = state != cGamePanel::kButtonUnavailable;
                hasItems = hasItems || offered;
                b.button->SetVisible(offered);
                if (offered)
                    b.button->SetEnabled(state == cGamePanel::kButtonReady);
                if (m_hints)
                    m_hints->SetHintEnabled(b.button, offered);
                if (b.lock)
                    b.lock->SetVisible(!offered);
            }
            if (page.tab)
                page.tab->SetVisible(hasItems);
            if (page.back)
                page.back->SetVisible(hasItems);
        }
    }

private:
    cGamePanel* m_panel;
    cHintManager* m_hints;
    std::vector<sCachedPage> m_pages;
};

// Every object under the panel shown or not and enabled or not, then every hint enabled or not.
std::vector<bool> PanelState(cGamePanel* panel) {
    std::vector<bool> state;
    auto walk = [&](auto&& self, cGameObject* object) -> void {
        state.push_back(object->IsVisible());
        state.push_back(object->IsEnabled());
        for (cGameObject* child : object->GetChildren())
            self(self, child);
    };
    walk(walk, panel);
    if (auto* hints = dynamic_cast<cHintManager*>(panel->GetHintLayer()))
        for (const cHintEntry& entry : hints->GetEntries())
            state.push_back(entry.enabled);
    return state;
}

// The panel's objects and hints as they are, to put back after the check.
class cPanelSnapshot {
public:
    explicit cPanelSnapshot(cGamePanel* panel) : m_hints(dynamic_cast<cHintManager*>(panel->GetHintLayer())) {
        auto walk = [&](auto&& self, cGameObject* object) -> void {
            m_objects.push_back({object, object->IsVisible(), object->IsEnabled()});
            for (cGameObject* child : object->GetChildren())
                self(self, child);
        };
        walk(walk, panel);
        if (m_hints)
            m_hintEntries = m_hints->GetEntries();
    }
    void Restore() const {
        for (const sObject& o : m_objects) {
            o.object->SetVisible(o.visible);
            o.object->SetEnabled(o.enabled);
        }
        for (const cHintEntry& entry : m_hintEntries)
            m_hints->SetHintEnabled(entry.target, entry.enabled);
    }

private:
    struct sObject {
        cGameObject* object;
        bool visible, enabled;
    };
    cHintManager* m_hints;
    std::vector<sObject> m_objects;
    std::vector<cHintEntry> m_hintEntries;
};

// Every object shown and enabled, every hint off, the page tabs and build
// buttons' parts hidden: what a refresh must set right, set wrong.
void Scramble(cGamePanel* panel) {
    auto walk = [&](auto&& self, cGameObject* object, int depth) -> void {
        const std::string& name = object->GetName();
        const bool off = name.rfind("button_", 0) == 0 || name.rfind("back_", 0) == 0 || name == "lock" || name == "push";
        if (depth > 0) {
            object->SetVisible(!off);
            object->SetEnabled(!off);
        }
        for (cGameObject* child : object->GetChildren())
            self(self, child, depth + 1);
    };
    walk(walk, panel, 0);
    if (auto* hints = dynamic_cast<cHintManager*>(panel->GetHintLayer()))
        for (const cHintEntry& entry : hints->GetEntries())
            hints->SetHintEnabled(entry.target, false);
}

void BM_PageRefreshOverCached(benchmark::State& state) {
    static Panel setup;
    cCachedRefresh cached(setup.panel);
    const cPanelSnapshot before(setup.panel);
    Scramble(setup.panel);
    setup.panel->RefreshPages();
    const std::vector<bool> oursLeft = PanelState(setup.panel);
    Scramble(setup.panel);
    cached.Refresh();
    const bool same = PanelState(setup.panel) == oursLeft;
    before.Restore();
    if (!same) {
        state.SkipWithError("the hand-made refresh leaves the panel otherwise than the panel's own");
        return;
    }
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
