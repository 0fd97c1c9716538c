#pragma once
#include <string>

#include "engine/scene/GameWindow.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameSide.h"
#include "game/progress/LocationDesc.h"

// The modal window that closes a level: the medal reached, the level's
// time and the research points it earned, its lines revealed one after the
// other with a sound each ("show_1" ... "show_5", then "show_all"). A
// click while it works shows everything at once; OK works only once all is
// shown (a click that cut the reveal short does not also count as OK),
// fires "on_close" (the level's completion handling) and closes. Escape or
// Enter shows everything at once, then works as OK.
// The level's music starts once the level's own "level_complete" sound has
// ended.
//
// Built from the scene "window_result"; its whole tree draws with sort key
// 50. Six figures of the scene are moved under the lines they belong to,
// keeping where they are on screen; a scene that lacks one leaves it out.
// The one instance is the game side's results window while it lives.
// Main thread only.
class cResultsWindow : public cGameWindow, public iResultsWindow {
public:
    static constexpr const char* kScene = "window_result";
    static constexpr int kSortKey = 50;
    // The last reveal stage: everything shown, OK works.
    static constexpr int kAllShown = 6;

    // With a parent the window queues itself to go under it.
    cResultsWindow(const std::string& name, cGameObject* parent);
    ~cResultsWindow() override;

    // The one live window, or null.
    static cResultsWindow* GetInstance();
    // Makes this window the one the level simulation shows.
    void InstallIntoGameSide();

    // iResultsWindow and cGameWindow
    void SetLocation(const cLocationDesc& location) override { m_location = location; }
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override;
    void Show() override;

    void Close() override;
    void Update(float dt) override;
    bool OnInput() override;

    // "window_results/ok".
    void OnOk(cGameObject* sender);

    int GetStage() const { return m_stage; }
    bool IsMusicStarted() const { return m_musicStarted; }

private:
    void MoveFiguresUnderLines();
    void FillLines();
    void PlayBoth(const std::string& name);
    bool IsDone(const std::string& name) const;
    void Reveal();
    // Every line at once, with "show_all".
    void ShowAll();
    cGameObject* Line(const std::string& path) const;

    cLocationDesc m_location;
    cSoundHandle m_lineSound;
    cSoundHandle m_levelSound;
    cSoundHandle m_music;
    int m_stage = 0;
    bool m_musicStarted = false;
    // The last press cut the reveal short: its release on OK does not close.
    bool m_pressRevealed = false;
};
