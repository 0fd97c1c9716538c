#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/sound/SoundResource.h"

class cLevelMapForm;

// The unlock effect of the levels map: after the player completes a fifth
// location (5, 10, ...) for the first time, the next map building rises
// out of its cloud, a balloon names it for ten seconds or until a click,
// and then the location's script hears "OnLevelComplete". Built from the
// scene "level_up": "clouds_out" with "clouds1", "clouds2", ... (the cloud
// over each building), "new_building" and "effect" (the balloon, with
// "box/text"). The buildings are the map's "building0", "building1", ...
// under "zoom_parent/zoom_parent_scale"; the buildings of the groups
// completed so far stand on the map.
//
// The reveal waits for the global panel to be working; while it runs the
// effect is modal. A reveal for a building the map does not have is none.
//
// Main thread only.
class cLevelMapEffect : public cGameObject {
public:
    static constexpr const char* kObjectName = "level_map_effect";
    static constexpr const char* kSceneName = "level_up";
    static constexpr int kIdle = 6;
    static constexpr float kBalloonSeconds = 10.0f;
    // Logged with the building's number as the building starts to rise.
    static constexpr const char* kRevealLine = "The levels map raises building";

    explicit cLevelMapEffect(cLevelMapForm* map);

    // On every show of the map: the built buildings shown, then a reveal
    // started when the last completed level asks for one.
    void Reset();
    // The buildings of every completed group of five.
    void ShowBuilt();
    // Takes the profile's first completion; a fifth location's makes the reveal pending.
    void StartReveal();
    void Update(float dt) override;

    int GetStage() const { return m_stage; }
    int GetIndex() const { return m_index; }
    bool IsRunning() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    float GetTimer() const { return m_timer; }

private:
    void Step(float dt);
    void BeginReveal();
    bool RevealEnded();
    void Finish();
    cGameObject* Building() const;
    cGameObject* Cloud() const;
    void HideAll();

    cLevelMapForm* m_map;
    std::vector<cGameObject*> m_buildings;
    std::vector<cGameObject*> m_clouds;
    cGameObject* m_newBuilding = nullptr;
    cGameObject* m_balloon = nullptr;
    cGameObject* m_balloonText = nullptr;
    cSoundHandle m_stageDone;
    cSoundHandle m_balloonOut;
    int m_stage = kIdle;
    int m_index = -1;
    bool m_running = false;
    float m_timer = 0.0f;
};
