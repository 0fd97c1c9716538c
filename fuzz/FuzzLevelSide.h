#pragma once
// What a level meets around it in the game (game/level/GameSide.h), for the
// targets that fuzz a level: a panel with a build tool and a kind in
// placement, its in-game menu (restart, map), the goals window the player
// closes, the resource display over the player's profile and build mode's
// ghost. The level is shown as the shell shows it and worked by a player's
// clicks, frame by frame, so its frame, its input, build mode, timers and
// callbacks run; a player's choices here are fixed steps, so an input runs
// the same every time. The building catalogue is a small one of its own,
// installed as the resource the game reads it from.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Saturating.h"
#include "engine/core/XmlDocument.h"
#include "engine/input/InputManager.h"
#include "engine/math/Ray.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "fuzz/FuzzSupport.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"

namespace fuzz_level {

// The building catalogue as the game's packs hold it: binary XML.
inline cMemoryStream PackedXml(const char* text, size_t size) {
    cMemoryStream source(text, static_cast<uint32_t>(size));
    cXmlDocument document;
    FuzzRequire(document.Load(source, "catalogue.xml"));
    cMemoryStream packed;
    FuzzRequire(document.SaveBinary(packed));
    packed.Seek(0, cStream::kBegin);
    return packed;
}

// Kinds of each ground and size, with the times and costs a location gives.
inline constexpr const char kCatalogue[] = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" income="100" materials="2" worker="1"
            demolish_worker="1" raiting_0="2" building_time="2" demolish_time="1" upgrade_cost_0="100"
            max_people="4" income_0="100" income_1="140" repair_wor="1" repair_mat="1" repair_time="1"
            repair_prob="50"/>
  <building name="hotel_button_1" size="3, 2" pad_type="shore" income="60" materials="1" worker="1"
            building_time="2" upgrade_cost_0="100"/>
  <building name="income_button_0" size="2, 2" pad_type="land" income="80" materials="1" worker="1"
            building_time="2" periodicity_buy_time="3" upgrade_cost_0="90" income_0="80" income_1="110"/>
  <building name="raiting_button_0" size="1, 1" pad_type="land" income="0" materials="1" worker="1"
            building_time="1" people="6"/>
  <building name="raiting_button_1" size="2, 1" pad_type="water" income="0" materials="1" worker="1"
            building_time="1"/>
  <building name="hq" size="3, 3" pad_type="land" income="0" materials="0" worker="0" building_time="1"/>
</building_config>
)";
inline constexpr const char* kPlacedKinds[] = {"hotel_button_0", "hotel_button_1", "income_button_0",
                                               "raiting_button_0", "raiting_button_1"};

// A resource made from bytes and registered under its name while this lives.
class cHeldResource {
public:
    cHeldResource(const char* type, const std::string& name, const void* data, size_t size)
        : cHeldResource(type, name, cMemoryStream(data, static_cast<uint32_t>(size))) {}
    cHeldResource(const char* type, const std::string& name, const cMemoryStream& data) {
        cSharedPtr<cStream> bytes(new cMemoryStream(data));
        m_resource = cResourceManager::Instance()->CreateResource(type, name, cResourceSource(bytes, ""));
        FuzzRequire(m_resource != nullptr);
        m_resource->Register();
    }
    ~cHeldResource() {
        m_resource->Unregister();
        delete m_resource;
    }
    cHeldResource(const cHeldResource&) = delete;
    cHeldResource& operator=(const cHeldResource&) = delete;
    cResource* Get() const { return m_resource; }

private:
    cResource* m_resource = nullptr;
};

class cMenu : public iInGameMenu {
public:
    bool IsVisible() const override { return false; }
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override { m_events[event] = handler; }
    // The menu's button of that event, clicked.
    void Click(const std::string& event) {
        const cDelegatePtr handler = m_events[event];
        InvokeDelegate(handler);
    }

private:
    std::map<std::string, cDelegatePtr> m_events;
};

class cPanel : public iGamePanel {
public:
    void SetLevel(cGameLevel* shown) override { level = shown; }
    cGameLevel* GetLevel() const override { return level; }
    bool IsFrozen() const override { return frozen; }
    void SetFrozen(bool on) override { frozen = on; }
    void SetLocked(bool on) override { locked = on; }
    void SetEnabled(bool) override {}
    bool IsBusy() const override { return frozen || locked || goalsOpen; }
    void SelectFirstPage() override {}
    void ResetForLevel() override {
        tourists = capacity = 0;
        tool = eBuildTool::kNone;
        kind = nullptr;
    }
    void RefreshPages() override {}
    void MarkPagesForRefresh() override {}
    void HideBuildingPage() override {}
    int GetIncomeTotal() const override { return incomeTotal; }
    void SetIncomeTotal(int total) override { incomeTotal = total; }
    int GetTourists() const override { return tourists; }
    void SetTourists(int n) override { tourists = n; }
    int GetCapacity() const override { return capacity; }
    void SetCapacity(int n) override { capacity = n; }
    void SetMedalTimes(float gold, float silver, float bronze) override {
        medals[0] = gold;
        medals[1] = silver;
        medals[2] = bronze;
    }
    float GetMedalTime(int medal) const override { return medal >= 0 && medal < 3 ? medals[medal] : 0.0f; }
    eBuildTool GetBuildTool() const override { return tool; }
    const BuildingKind* GetKindInPlacement() const override { return tool == eBuildTool::kPlaceBuilding ? kind : nullptr; }
    cBoundBox GetGhostBox() const override { return cBoundBox(); }
    bool IsPointerHintShown() const override { return false; }
    void ClearPointerHint() override {}
    cGameObject* GetHintLayer() override { return nullptr; }
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override { m_events[event] = handler; }
    iInGameMenu* GetInGameMenu() override { return &menu; }
    iBuildingInfoPage* GetInfoPage() override { return nullptr; }
    void Close() override {}

    // A build button, the road button or the remove button pressed: the
    // level hears "on_build" as from the game's panel.
    void Choose(eBuildTool chosen, const std::string& kindName) {
        tool = chosen;
        kind = chosen == eBuildTool::kPlaceBuilding ? cBuildingManager::Instance()->FindKind(kindName) : nullptr;
        InvokeDelegate(m_events[chosen == eBuildTool::kNone ? "on_cancel_build" : "on_build"]);
    }

    cGameLevel* level = nullptr;
    bool frozen = false, locked = false, goalsOpen = false;
    int incomeTotal = 0, tourists = 0, capacity = 0;
    float medals[3] = {};
    eBuildTool tool = eBuildTool::kNone;
    const BuildingKind* kind = nullptr;
    cMenu menu;

private:
    std::map<std::string, cDelegatePtr> m_events;
};

class cHud : public iResourceHud {
public:
    explicit cHud(cPanel& panel) : m_panel(panel) {}
    void ChangeMoney(int delta, bool) override {
        if (cGameProfile* profile = cGameSide::Get().profile)
            profile->m_money = SaturatingAdd(profile->m_money, delta);
    }
    int GetMoney() const override {
        const cGameProfile* profile = cGameSide::Get().profile;
        return profile ? profile->m_money : 0;
    }
    void SetMoneyText(int) override {}
    void SetMaterials(int) override {}
    void SetWorkers(int, int) override {}
    void SetBags(int) override {}
    void ShowIncome() override {}
    void RefreshFromProfile() override {}
    void Reset() override {
        m_panel.tourists = m_panel.capacity = 0;
        m_pending = 0;
    }
    void AddTouristCapacity(int n) override { m_panel.capacity = std::max(SaturatingAdd(m_panel.capacity, n), 0); }
    void AddArrivedTourists(int n) override {
        if (n > 0)
            m_pending = SaturatingAdd(m_pending, n);
        m_panel.tourists = std::max(SaturatingAdd(m_panel.tourists, n), 0);
    }
    int GetPendingArrivals() const override { return m_pending; }
    void SetPendingArrivals(int n) override { m_pending = n; }
    void RefreshWarning() override {}
    int GetMedal() const override { return 1; }
    bool IsIncomeHidden() const override { return m_incomeHidden; }
    void SetIncomeHidden(bool hidden) override { m_incomeHidden = hidden; }
    cWorkerPool* GetWorkerPool() override { return nullptr; }

private:
    cPanel& m_panel;
    int m_pending = 0;
    bool m_incomeHidden = false;
};

class cGoals : public iGoalsPanel {
public:
    explicit cGoals(cPanel& panel) : m_panel(panel) {}
    void SetText(const std::string&) override {}
    void OpenWithCallback(const cDelegatePtr& onClose) override {
        m_panel.goalsOpen = true;
        m_onClose = onClose;
    }
    bool IsOpen() const override { return m_panel.goalsOpen; }
    bool IsForcedDone() const override { return m_forced; }
    void SetForcedDone(bool done) override { m_forced = done; }
    void SetTask(const std::string& taskId, const std::string&, int need, int, const std::string&) override {
        // As many as a hostile script asks for would only cost memory here.
        if (m_tasks.size() < 64 || m_tasks.count(taskId))
            m_tasks[taskId] = {need, false};
    }
    void ModifyTask(int value, const std::string& taskId) override {
        auto it = m_tasks.find(taskId);
        if (it != m_tasks.end() && !it->second.done)
            it->second.done = value >= it->second.need;
    }
    bool AreTasksDone() const override {
        return m_forced || std::all_of(m_tasks.begin(), m_tasks.end(), [](const auto& t) { return t.second.done; });
    }
    // The player's OK: the window goes and its callback runs once.
    void Close() {
        if (!m_panel.goalsOpen)
            return;
        m_panel.goalsOpen = false;
        const cDelegatePtr onClose = std::exchange(m_onClose, cDelegatePtr());
        InvokeDelegate(onClose);
    }

private:
    struct sTask {
        int need = 0;
        bool done = false;
    };
    cPanel& m_panel;
    cDelegatePtr m_onClose;
    std::map<std::string, sTask> m_tasks;
    bool m_forced = false;
};

class cBuildMode : public iBuildMode {
public:
    explicit cBuildMode(cPanel& panel) : m_panel(panel) {}
    void UpdateGhost(const cVector3& point) override { ghost = point; }
    void ShowPlacement(bool allowed) override { this->allowed = allowed; }
    void Stop() override {
        if (m_panel.tool != eBuildTool::kNone)
            m_panel.Choose(eBuildTool::kNone, std::string());
    }
    cVector3 ghost;
    bool allowed = false;

private:
    cPanel& m_panel;
};

// The level's surroundings, installed into the game side over the player's
// profile while this lives; the catalogue is read as the game reads it.
class cLevelSide {
public:
    cLevelSide()
        : m_catalogue(cXmlResource::kTypeName, cBuildingManager::kConfigName,
                      PackedXml(kCatalogue, sizeof kCatalogue - 1)) {
        cBuildingManager::Instance()->LoadConfig();
        // The pointer is given as a ray through the design screen (Frame):
        // without a device the scene's camera would make it from a cursor
        // in a viewport of no size, over every point the same.
        if (auto* camera = dynamic_cast<cGameCamera*>(cSceneManager::Instance()->GetFormParent()))
            camera->SetPublishPickRay(false);
        cGameSide& side = cGameSide::Get();
        side.panel = &panel;
        side.hud = &m_hud;
        side.goals = &goals;
        side.buildMode = &m_buildMode;
    }
    ~cLevelSide() {
        cGameSide& side = cGameSide::Get();
        side.panel = nullptr;
        side.hud = nullptr;
        side.goals = nullptr;
        side.buildMode = nullptr;
    }
    cLevelSide(const cLevelSide&) = delete;
    cLevelSide& operator=(const cLevelSide&) = delete;

    // The shell's start of a level made without a parent: it listens for
    // the level's end, shows it, has it put under the camera at the next
    // update and shows it again as it arrives; it closes the level when the
    // level hands back to the map.
    void Show(cGameLevel* level) {
        m_level = ObjectHandles::Get(level);
        level->BindEvent("on_level_stop", MakeDelegate(this, &cLevelSide::OnLevelStop));
        level->Show();
        cSceneManager* scene = cSceneManager::Instance();
        scene->QueueReparent(level, scene->GetFormParent(), MakeDelegate(this, &cLevelSide::OnLevelArrived));
    }

    // One frame as the game runs it: input with the pointer at (x, y) of
    // the design screen (y up) and the left button as given, then the update.
    static void Frame(float x, float y, bool down, float dt) {
        cSceneManager* manager = cSceneManager::Instance();
        manager->SetPickRay(cRay(cVector3(x, y, -1000.0f), cVector3(0.0f, 0.0f, 3000.0f)));
        cInputManager* input = cInputManager::Instance();
        input->SetMouseButton(cInputManager::kMouseLeft, down);
        manager->ProcessInput();
        manager->Update(dt);
    }
    // A click at (x, y): pressed in one frame, released in the next.
    static void Click(float x, float y, float dt) {
        Frame(x, y, true, dt);
        Frame(x, y, false, dt);
    }

    cPanel panel;
    cGoals goals{panel};

private:
    cGameLevel* Level() const { return dynamic_cast<cGameLevel*>(ObjectHandles::Find(m_level)); }
    void OnLevelArrived(cGameObject* arrived) {
        if (cGameLevel* level = Level(); level && arrived == level)
            level->Show();
    }
    void OnLevelStop() {
        if (cGameLevel* level = Level())
            level->Close();
    }

    cHeldResource m_catalogue;
    cHud m_hud{panel};
    cBuildMode m_buildMode{panel};
    int32_t m_level = 0;
};

} // namespace fuzz_level
