#pragma once
#include <string>
#include <vector>

#include "framework/dialogs/HintWindow.h"
#include "game/progress/LocationDesc.h"

class cHintManager;
class cLevelMapForm;

// The window a location button of the levels map shows while the pointer
// rests on it: one slot per condition that opens the location, each ticked
// when the player meets it. Built from the scene the button's property
// "hint" names: its "root" holds "slot_1", "slot_2", ..., each with
// "complete_back", "check" and under "criteria" one child per kind of
// condition ("money", "people", "income", "building"). The button's
// properties "check1", "check2", ... say what each slot shows: a kind, and
// after a comma an argument (the building a "building" condition names).
//
// A figure is met when the player's total reaches it (at most, as the map
// decides whether the location can be played) and shows as "have/need"; a
// building when it is researched. A slot with no condition, or a kind there
// is no line for, shows none of them and is not met. The window is drawn as
// its scene has it: a button names a scene with as many slots as it has
// conditions.
//
// Main thread only.
class cLevelCriteriaWindow : public cHintWindow {
public:
    cLevelCriteriaWindow(const std::string& sceneName, cGameObject* button, cLevelMapForm* map);
    void ShowNextTo(cGameObject* target) override;

    // The location's hint shows: the map knows it and it lies on the first
    // island or its route is bought.
    static bool IsHintEnabled(const cLevelMapForm& map, const std::string& location);
    // Fills slot number (from 1) for a condition text "kind, argument".
    void FillSlot(size_t slot, const std::string& condition);
    bool IsSlotMet(size_t slot) const;
    size_t GetSlotCount() const { return m_slots.size(); }

private:
    static constexpr const char* kBuildingKind = "building";

    struct sSlot {
        cGameObject* root = nullptr;
        cGameObject* completeBack = nullptr;
        cGameObject* check = nullptr;
        std::vector<cGameObject*> criteria;
    };
    bool Evaluate(cGameObject* criterion, const std::string& kind, const std::string& argument) const;

    cLocationDesc m_location;
    cGameObject* m_button;
    cLevelMapForm* m_map;
    std::vector<sSlot> m_slots;
};

// The bubble beside a route's buy button: the route's price in research
// points, with "window/no_money" shown while the player has fewer. Nothing
// shows for a route already bought, one the catalogue has no research for,
// or one whose research needs something not yet researched.
class cRouteBubble : public cHintWindow {
public:
    static constexpr const char* kFormName = "route_bubble";
    static constexpr int kPlacement = 2;

    cRouteBubble(const std::string& formName, const std::string& route, cGameObject* map);
    void ShowNextTo(cGameObject* target) override;

private:
    std::string m_route;
    cGameObject* m_money = nullptr;
    cGameObject* m_noMoney = nullptr;
};

// The clouds of the levels map: the zones of the scene "clouds_zones"
// under the map, each with a bubble that names it.
class cCloudsManager : public cGameObject {
public:
    static constexpr const char* kObjectName = "clouds_manager";
    static constexpr const char* kSceneName = "clouds_zones";

    cCloudsManager(cLevelMapForm* map, cHintManager* hints);
};
