#pragma once
#include <string>

#include "engine/resources/Resource.h"
#include "framework/menus/PagesList.h"

class cSceneResource;

// The save slots (cheat mode only) on the "profile_menu" layout, paged when
// they do not fit: "ok" loads the selected slot and closes, rename and
// delete act on the profile manager once the player has answered.
//
//   auto* slots = new cSaveSlotMenu(cSaveSlotMenu::kFormName, nullptr);
//   slots->Show(); // re-reads the slot names and selects the first
// Main thread only.
class cSaveSlotMenu : public cPagesList {
public:
    static constexpr const char* kFormName = "save_slots_menu";
    static constexpr const char* kSceneName = "profile_menu";

    cSaveSlotMenu(const std::string& name, cGameObject* parent);
    ~cSaveSlotMenu() override;

    void Show() override;

protected:
    bool OnRenamed(const wstring16& oldName, const wstring16& newName) override;
    void OnChosen(const wstring16& name) override;
    bool OnDeleted(const wstring16& name) override;

private:
    cResourcePtr<cSceneResource> m_scene;
};
