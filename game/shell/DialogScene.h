#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameWindow.h"
#include "engine/sound/SoundResource.h"
#include "game/shell/DialogLines.h"

class cScriptInterface;

// A modal window that plays one dialog line by line in its own scene.
// Speaker lines show the speaker object of that name (its "show" motion and
// clip, the previous speaker's "hide"), put the line into its "text" child
// and rest 10 seconds or until a click once "show" has ended. Command
// lines run at once, up to the next speaker line or wait:
//   animation NAME   the scene's motion and clip NAME start
//   sound NAME       the sound a following "wait" waits for
//   wait             holds while that animation or sound still plays
//   wait_click       holds until a click
//   music NAME       starts looping music
// An unknown word is logged and skipped. While another modal window covers
// the scene, its time stands still. Once the last line has run (and the
// scene works) it closes and calls the opener's callback; it then stays,
// hidden, until the dialog manager removes it.
//
// Made by cDialogManager::CreateScene. Main thread only.
class cDialogScene : public cGameWindow {
public:
    // Seconds a speaker's line rests.
    static constexpr float kLineSeconds = 10.0f;

    // Named like the dialog, built from the scene resource of that name;
    // lines belong to the dialog manager and outlive the scene.
    cDialogScene(const std::string& dialog, cScriptInterface* script, const std::string& callback,
                 const std::vector<cDialogLine>& lines, cGameObject* parent);
    ~cDialogScene() override;

    void Show() override;
    // Only a shown scene closes, so its callback runs once a showing.
    void Close() override;
    void PreInput() override;
    bool OnInput() override;
    void Update(float dt) override;
    void OnStateChanged(int state) override;

    // The next line to run, the shown speaker (or null), the time left of
    // the shown line, whether a wait holds the script.
    size_t GetLineIndex() const { return m_lineIndex; }
    cGameObject* GetSpeaker() const { return m_speaker; }
    float GetCountdown() const { return m_countdown; }
    bool IsWaiting() const { return m_waiting; }

private:
    void RunLine(const cDialogLine& line);
    void RunSpeakerLine(const cDialogLine& line);
    void RunCommand(const cDialogLine& line);
    void ChangeSpeaker(cGameObject* speaker);
    // The animation or sound stored last still plays.
    bool WaitHolds() const;
    // A click may end the shown line.
    bool TakesClick() const;

    const std::vector<cDialogLine>& m_lines;
    cScriptInterface* m_script;
    std::string m_callback;
    size_t m_lineIndex = 0;
    cGameObject* m_speaker = nullptr;
    bool m_advance = false;
    bool m_waiting = false;
    bool m_waitForClick = false;
    bool m_hadInput = false;
    std::string m_animation;
    cSoundHandle m_sound;
    float m_countdown = 0.0f;
};
