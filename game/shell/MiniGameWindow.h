#pragma once
#include <string>

#include "engine/scene/GameWindow.h"
#include "game/shell/ScriptedScreen.h"

class cScriptInterface;

// The shared frame of the two mini-games that scripts open: a modal window
// built from the scene resource of its name, with a skip button
// ("back/interface/skip") that ends the game at once and a menu button
// ("back/interface/menu") that leaves for the main menu. A game that ends
// by play starts the form's "win" animation; the window closes once it is
// working and "win" has ended, and calls the script back when it reaches
// the closed state. It then stays hidden in the tree until the screens are
// cleared (the levels map does that); a new Show starts the game again.
//
// Main thread only.
class cMiniGameWindow : public cGameWindow {
public:
    cMiniGameWindow(const std::string& sceneName, cScriptInterface* script, const std::string& callback,
                    cGameObject* parent);
    ~cMiniGameWindow() override;

    void Show() override;
    void Close() override;
    // The base update, then the game's step while it runs, then the close
    // once the game is over.
    void Update(float dt) override;
    void OnStateChanged(int state) override;

    // Written when a player finds or pairs everything (not on a skip).
    static constexpr const char* kWonLine = "Mini-game won: ";

    bool IsFinished() const { return m_finished; }
    // What the skip button does: the game is over, without "win".
    void Skip() { m_finished = true; }
    const cScriptCallback& GetCallback() const { return m_callback; }

    // Starts the motion and the clip of that name on the object's subtree.
    static void PlayAnimation(cGameObject* object, const std::string& name);
    // Whether the motion or the clip of that name plays in the subtree.
    static bool IsPlayingAnimation(const cGameObject* object, const std::string& name);

protected:
    // One frame of the running game (not called once it is over).
    virtual void Advance(float dt) = 0;
    // Ends the game by play: "win" starts.
    void Win();
    // A round with nothing to play (a scene without cards or items, or
    // without the scene): over at once, it closes at the next update,
    // whatever phase its scene's animations hold it in, and calls back.
    void EndWithNothingToPlay();
    void SetFinished(bool finished) { m_finished = finished; }
    // Whether this window is on top of the modal stack and the left button
    // went down in this frame.
    bool ClickedOnTop() const;

private:
    void OnSkipClick(cGameObject* sender);
    void OnMenuClick(cGameObject* sender);
    void ReportClosed();

    cScriptCallback m_callback;
    bool m_finished = false;
    bool m_nothingToPlay = false;
    // Reported shown to the screen tracker and not yet closed.
    bool m_reported = false;
};
