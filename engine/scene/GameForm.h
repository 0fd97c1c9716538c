#pragma once
#include <string>

#include "engine/core/Delegate.h"
#include "engine/scene/GameObject.h"
#include "engine/sound/SoundResource.h"

// A screen, panel or dialog: a scene object that is shown, works, and is
// closed, each phase carried by the clips and motions named "appear",
// "working" and "disappear" of its subtree. A phase without any such clip or
// motion ends at the next update.
//
// States: 0 hidden, 1 appear, 2 working, 3 disappear, 4 closed (then 0 at
// the next update). Show and Close may be called from any state.
//
// A form on screen (appearing, working or disappearing) is a window layer
// (cRenderQueue): whatever else its render pass draws cannot cover it, and
// the form shown last draws over the others. Only a backdrop form, the
// ground the other forms stand on (a level, the levels map), draws among
// the scene's plain objects.
class cGameForm : public cGameObject {
public:
    enum eState { kHidden = 0, kAppear = 1, kWorking = 2, kDisappear = 3, kClosed = 4 };

    // Starts hidden.
    cGameForm(const std::string& name, cGameObject* parent);
    ~cGameForm() override;

    // The object update of the subtree, then the step of the current state.
    void Update(float dt) override;

    // Plays the show sound and the show music (when set) and starts appearing.
    virtual void Show();
    // Plays the close sound and starts disappearing.
    virtual void Close();
    // Enters a state: shows or hides the form and starts that phase's clip
    // and motion. An unknown state is logged and changes nothing.
    virtual void SelectState(int state);
    // Whether the phase is over.
    virtual bool AppearStep(float dt);
    virtual bool WorkingStep(float dt);
    virtual bool DisappearStep(float dt);
    // After the form reached the closed state.
    virtual void OnClosed();
    // After every state change.
    virtual void OnStateChanged(int state);

    int GetState() const { return m_state; }

    void SetBackdrop(bool on);
    bool IsBackdrop() const { return m_backdrop; }

    // When set, reaching the closed state marks the form for deletion, so
    // its parent's next update deletes it.
    void SetDeleteOnClose(bool on) { m_deleteOnClose = on; }
    bool GetDeleteOnClose() const { return m_deleteOnClose; }
    // On (the default), the working state lasts until the form is closed;
    // off, it ends when the subtree's clips and motions started for it end
    // (at once when none plays), and the form then closes by itself.
    void SetKeepWorking(bool on) { m_keepWorking = on; }
    bool GetKeepWorking() const { return m_keepWorking; }

    // Sounds by resource name; an empty or unknown name plays nothing.
    void SetShowSound(const std::string& name) { m_showSound.SetByName(name); }
    void SetCloseSound(const std::string& name) { m_closeSound.SetByName(name); }
    void SetShowMusic(const std::string& name) { m_showMusic.SetByName(name); }
    const cSoundHandle& GetShowSound() const { return m_showSound; }
    const cSoundHandle& GetCloseSound() const { return m_closeSound; }
    const cSoundHandle& GetShowMusic() const { return m_showMusic; }

    // Binds the event of the object at the path below the form (nothing
    // when the path finds none).
    void FindAndBind(const std::string& path, const std::string& event, const cDelegatePtr& handler);
    // Binds the event of the first descendant of that name; the object or null.
    cGameObject* FindDescendantAndBind(const std::string& name, const std::string& event, const cDelegatePtr& handler);
    // An event handler that closes the form, whoever sent the event.
    void CloseOnEvent(cGameObject* sender);
    // CloseOnEvent as a handler to bind.
    cDelegatePtr MakeCloseHandler();

private:
    bool IsPlayingPhase(const char* name) const;
    // Showing raises the form over the other windows; leaving the screen
    // makes it a plain object again.
    void UpdateWindowLayer(int state);

    cSoundHandle m_showSound;
    cSoundHandle m_closeSound;
    cSoundHandle m_showMusic;
    int m_state = kHidden;
    bool m_deleteOnClose = false;
    // Whether the current phase started a clip or motion it waits for.
    bool m_clipRunning = false;
    bool m_keepWorking = true;
    bool m_backdrop = false;
};
