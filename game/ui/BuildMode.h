#pragma once
#include <cstdint>
#include <string>

#include "engine/math/BoundBox.h"
#include "game/level/GameSide.h"

class cGameObject;

// The state between choosing a building or a tool on the game panel and
// using it on the map. It keeps the pressed build button (its "push" shown,
// the button disabled so it cannot be clicked again), sets the cursor,
// shows a half-transparent ghost of the building under the pointer and
// tells the level through the owner's events "on_build" and
// "on_cancel_build". The level reads the tool, the ghost box and the kind.
//
// The ghost is one of the catalogue's preview objects (the children of the
// preview scene, named after their kinds); a ghost that is not in use is
// hidden and parked off the map.
//
// Main thread only.
class cBuildMode : public iBuildMode {
public:
    // owner fires the events; previews holds one object per kind (may be null).
    void Init(cGameObject* owner, cGameObject* previews);

    // The button shown pressed; null releases the one pressed.
    void SetPressedButton(cGameObject* button);
    // Tool 1 places the kind named like the button; tool 3 toggles
    // demolition (without a button).
    void Start(cGameObject* button, eBuildTool tool);
    // Leaves build mode: cursor back, ghost parked, "on_cancel_build", the
    // button released. Nothing happens without a tool.
    void Stop() override;
    // Puts the ghost's centre over the point (world x, y), in front of the map.
    void UpdateGhost(const cVector3& point) override;
    // Tints the ghost green where it may stand, red where it may not.
    void ShowPlacement(bool allowed) override;
    // What the panel's show does: no tool, no ghost, no button, no event.
    void Reset();

    eBuildTool GetTool() const { return m_tool; }
    const BuildingKind* GetKind() const { return m_kind; }
    const cBoundBox& GetGhostBox() const { return m_ghostBox; }
    cGameObject* GetGhost() const;
    cGameObject* GetPressedButton() const { return m_pressed; }

    // The ghost's depth and the parking place of unused ghosts.
    static constexpr float kGhostDepth = -1200.0f;
    static constexpr float kParkedAt = -1000.0f;
    // The ghost's colour (red, green, blue, alpha) while it is not over the
    // map, where it may stand and where it may not.
    static constexpr float kGhostColour[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    static constexpr float kAllowedColour[4] = {0.7f, 1.0f, 0.7f, 0.85f};
    static constexpr float kRefusedColour[4] = {1.0f, 0.3f, 0.3f, 0.85f};

private:
    void StartPlacing(const std::string& kindName);
    void ToggleDemolish();
    void ParkGhost();
    cGameObject* FindPreview(const std::string& kindName) const;

    cGameObject* m_owner = nullptr;
    int32_t m_previews = 0; // handle: the scene owns the preview objects
    eBuildTool m_tool = eBuildTool::kNone;
    cBoundBox m_ghostBox;
    const BuildingKind* m_kind = nullptr;
    int32_t m_ghost = 0; // handle, as the previews'
    cGameObject* m_pressed = nullptr;
};
