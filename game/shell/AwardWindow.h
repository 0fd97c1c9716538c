#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameWindow.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameSide.h"
#include "game/shell/AwardFlight.h"

class cHintManager;

// The bubble of the award room: the award under the pointer with its
// description ("awards\<award>_descr"), above or below its button as the
// awards balance's arrow says. The room's child "bubble" with "up",
// "down", "bubble_title" and "bubble_description".
class cAwardBubble {
public:
    void Attach(cGameObject* bubble);
    // Shows the award's bubble at x, y (half its height away, on the arrow's side).
    void Show(float x, float y, const std::string& award, bool arrowUp);
    // Hides the bubble when it shows that award.
    void HideFor(const std::string& award);
    const std::string& GetAward() const { return m_award; }

private:
    void Hide();

    cGameObject* m_bubble = nullptr;
    float m_height = 0.0f;
    // Over the room's depth.
    float m_depth = 0.0f;
    std::string m_award;
};

// The award room (scene "room_awards"): on its board "podlogka" a picture
// per award, named by the award, of which the player's show, and a button
// per award ("<award>_button") whose bubble describes it. A received award
// flies from the award window into its picture. Its OK closes it and then
// fires "on_close" with the room, once per binding made by the window.
//
// Main thread only (built on the loading thread outside the tree).
class cAwardRoom : public cGameWindow {
public:
    static constexpr const char* kFormName = "award_room";
    static constexpr const char* kSceneName = "room_awards";
    // In front of a level's buildings and roads, which stand above its ground.
    static constexpr float kDepth = -900.0f;
    static constexpr const char* kCloseEvent = "on_close";

    explicit cAwardRoom(cGameObject* parent);
    ~cAwardRoom() override;

    void Show() override;
    void Update(float dt) override;
    // Escape closes the room as its OK does, unless a window stands over it.
    bool OnInput() override;
    // The window's award object flies to the room's picture of that award.
    void FlyAward(cGameObject* award);
    void OnOk(cGameObject* sender);

    cGameObject* FindPicture(const std::string& award) const;
    const cAwardFlight& GetFlight() const { return m_flight; }
    const cAwardBubble& GetBubble() const { return m_bubble; }

private:
    void OnButtonOver(cGameObject* button);
    void OnButtonOut(cGameObject* button);
    void OnButtonClick(cGameObject*) {}
    void Land();

    cGameObject* m_board = nullptr;
    std::vector<cGameObject*> m_pictures;
    cAwardFlight m_flight;
    cAwardBubble m_bubble;
};

// The award window (scene "window_awards"): the received award's picture
// (one child of "awards" per award name), its description under "parent"
// and "parent/ok". Showing an award shows the room behind it; OK closes the
// window, and the award flies into the room, whose own OK continues with
// the close handler given to ShowAwardThen.
//
// Main thread only (built on the loading thread outside the tree).
class cAwardWindow : public cGameWindow, public iAwardWindow {
public:
    static constexpr const char* kFormName = "award_receive";
    static constexpr const char* kSceneName = "window_awards";
    // In front of the award room.
    static constexpr float kDepth = -1000.0f;

    // The one window of the game, or null.
    static cAwardWindow* s_instance;

    explicit cAwardWindow(cGameObject* parent);
    ~cAwardWindow() override;

    void SetRoom(cAwardRoom* room) { m_room = room; }
    cAwardRoom* GetRoom() const { return m_room; }
    // A hint manager whose hint the award hides when it shows.
    void SetHintManager(cHintManager* hints) { m_hintManager = hints; }

    // iAwardWindow: an id outside 1..11 shows the window with no picture.
    void ShowAward(int award) override;
    void ShowAwardThen(const cDelegatePtr& onClose, int award) override;
    bool IsShown() const override { return IsVisible(); }

    void OnOk(cGameObject* sender);
    // The picture shown; null for none.
    cGameObject* GetShownAward() const;

private:
    cAwardRoom* m_room = nullptr;
    cHintManager* m_hintManager = nullptr;
    cDelegatePtr m_onClose;
    cGameObject* m_awards = nullptr;
    cGameObject* m_description = nullptr;
    cSoundHandle m_sound;
};
