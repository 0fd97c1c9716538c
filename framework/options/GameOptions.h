#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/GameWindow.h"

class cGameCheckControl;

// The options window: full screen, wide screen, cursor kind and low quality
// check boxes, sound and music sliders with plus and minus buttons, and the
// help, back, close, support, tell-a-friend, subscribe and achievements
// buttons. Every change is written to the settings at once and the
// services bound to the keys apply it: the sound manager the volumes, the
// cursor manager the cursor switches, a device reset the video mode. There
// is no cancel. A video mode the device cannot take is undone: the keys get
// their previous values and the previous mode is applied again.
//
// Controls sit below "window_options/" in the scene; a missing one is
// skipped. Events fired with the window as sender: "back_to_mmenu",
// "help", "close". Built on any thread (detached); used on the main thread.
class cGameOptions : public cGameWindow {
public:
    static constexpr const char* kFormName = "Options Menu";
    static constexpr const char* kOnBackToMainMenu = "back_to_mmenu";
    static constexpr const char* kOnHelp = "help";
    static constexpr const char* kOnClose = "close";
    // The box a click on the greyed full-screen box opens on a small desktop.
    static constexpr const char* kWindowModeTitleKey = "window_mode_title";
    static constexpr const char* kWindowModeTextKey = "window_mode_text";

    static constexpr int kShownEvent = 1000014;
    static constexpr int kTellAFriendToken = 1000021;
    static constexpr int kSoundChangedToken = 1000026;
    static constexpr int kMusicChangedToken = 1000027;
    static constexpr int kBothChangedToken = 1000028;
    static constexpr int kSupportToken = 1000029;
    static constexpr int kSubscribeToken = 1000011;
    static constexpr int kAchievementsToken = 1000031;
    static constexpr int kVolumeStep = 10;

    // Builds the window from the scene's root node; with a parent, queues
    // itself under it.
    cGameOptions(const std::string& sceneName, cGameObject* parent);
    ~cGameOptions() override;

    // Re-reads every setting into the controls and comes to the front.
    void Show() override;
    // Escape closes; a click on the disabled full-screen box of a small
    // desktop says why. Never takes the input.
    bool OnInput() override;

    // Full screen on a desktop of 800 x 600 or less, else not "video.window".
    static bool IsFullscreen();

    bool IsSoundChanged() const { return m_soundChanged; }
    bool IsMusicChanged() const { return m_musicChanged; }

    void OnClose(cGameObject* sender);
    void OnSubscribe(cGameObject* sender);

private:
    void BindControls();
    void ShowVideoBoxes();
    void ShowCursorBoxes();
    void ShowVolumes();
    void UpdateWidescreenBox(bool fullScreen);

    void OnHelp(cGameObject* sender);
    void OnBackToMainMenu(cGameObject* sender);
    void OnFullscreen(cGameObject* sender);
    void OnWidescreen(cGameObject* sender);
    void OnSoundVolume(cGameObject* sender);
    void OnMusicVolume(cGameObject* sender);
    void OnSoundPlus(cGameObject* sender);
    void OnSoundMinus(cGameObject* sender);
    void OnMusicPlus(cGameObject* sender);
    void OnMusicMinus(cGameObject* sender);
    void StepVolume(cGameObject* button, int delta, bool& changed);
    void OnHardwareCursor(cGameObject* sender);
    void OnSystemCursor(cGameObject* sender);
    void OnColorCursor(cGameObject* sender);
    void OnLowQuality(cGameObject* sender);
    void OnSupport(cGameObject* sender);
    void OnTellAFriend(cGameObject* sender);
    void OnAchievementsBoard(cGameObject* sender);

    bool m_soundChanged = false;
    bool m_musicChanged = false;
    cGameObject* m_widescreenBox = nullptr;
};

// Writes the settings and resets the device with the configured mode. When
// the reset fails, the keys get their previous texts back and the previous
// mode is applied again (logged); false then. Without a device the keys
// are only written.
bool ApplyVideoSettings(const std::vector<std::pair<const char*, std::string>>& keys);
