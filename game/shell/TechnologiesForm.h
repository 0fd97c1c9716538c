#pragma once
#include <string>
#include <vector>

#include "engine/resources/Resource.h"
#include "engine/scene/GameWindow.h"
#include "engine/scene/SceneResource.h"

// The technologies screen: a window over the levels map (scene "city")
// with a button per spec building of the research list (the window's child
// of that name) that names and prices the building's next level; a click
// buys it with research points. Every bought level also stands on the
// levels map: a model per spec building from the scene "technologies"
// (nodes "<spec>_<level>") under the map's build parent, replaced when the
// level changes, with the upgrade effect "app_effect" played at it. A
// bubble ("zaplatka/bubble") names the level under the pointer.
//
// A click within half a second of the window's show or of the last
// purchase buys nothing. Without a build parent nothing stands on the map.
//
// Main thread only (built on the loading thread outside the tree).
class cTechnologiesForm : public cGameWindow {
public:
    static constexpr const char* kFormName = "build_scene";
    static constexpr const char* kSceneName = "city";
    static constexpr const char* kModelsScene = "technologies";
    static constexpr const char* kEffectScene = "bonus_sfx";
    static constexpr const char* kEffectName = "app_effect";
    static constexpr float kClickGuard = 0.5f;
    static constexpr int kTopLevel = 3;

    explicit cTechnologiesForm(cGameObject* parent);
    ~cTechnologiesForm() override;

    // The levels map's "zoom_parent/zoom_parent_scale/build_parent".
    void SetBuildParent(cGameObject* parent) { m_buildParent = parent; }
    cGameObject* GetBuildParent() const { return m_buildParent; }
    // The effect under the build parent, once.
    void CreateUpgradeEffect();
    // The map's "on_run": the map models follow the profile.
    void OnRun(cGameObject* sender);

    void Show() override;
    void Close() override;
    void Update(float dt) override;
    bool OnInput() override;
    void Buy(cGameObject* object);
    void OnCloseClick(cGameObject*) { Close(); }
    // The global panel's "line/build".
    void OnOpenClick(cGameObject*) { Show(); }

    void RefreshItems();
    void RefreshButtons();
    // The map model of the spec building: exactly "<spec>_<digit>"; null when none.
    cGameObject* FindItem(const std::string& spec) const;
    const std::vector<cGameObject*>& GetItems() const { return m_items; }
    cGameObject* GetUpgradeEffect() const { return m_upgradeEffect; }
    cGameObject* GetHovered() const { return m_hovered; }

private:
    void BindButtons();
    void AddItem(const std::string& key);
    void SetButtonTexts(cGameObject* button, const std::string& key, int32_t cost);
    void ShowBubble(cGameObject* object);
    void HideBubble();

    cResourcePtr<cSceneResource> m_technologiesScene;
    std::vector<cGameObject*> m_buttons;
    std::vector<cGameObject*> m_items;
    cGameObject* m_bubble = nullptr;
    cGameObject* m_hovered = nullptr;
    cGameObject* m_buildParent = nullptr;
    cGameObject* m_upgradeEffect = nullptr;
    float m_clickTimer = 0.0f;
};
