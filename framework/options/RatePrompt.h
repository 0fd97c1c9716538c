#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"
#include "engine/scene/GameWindow.h"
#include "framework/profile/ProfileDataBlock.h"

// The answers of the rating prompt, as its handlers receive them.
enum class eRateAnswer : int { kRate = 0, kNo = 1, kLater = 2, kRateFromMenu = 3 };

// Whether and when the player is asked to rate the game, and what the
// player answered. Two triggers open the prompt: the game's own (TryShow,
// at most once per level and never after the player rated) and the main
// menu's button (ShowFromMenu, whenever no prompt is open). The answer
// goes to analytics and to the caller's handler (argument 0 rate, 1 no,
// 2 later); rating opens the rating link.
//
// Stored as data block 0 of the global profile, little-endian: int32
// highest level offered (-1 none), byte rated (no more prompts), byte
// declined (answered "no" once). Main thread only.
class cRatePromptState : public Singletone<cRatePromptState>, public cProfileDataBlock {
public:
    static constexpr uint32_t kBlockVersion = 0;
    static constexpr const char* kShownEvent = "ratePrompt_shown";
    static constexpr const char* kAnsweredEvent = "ratePrompt_tiped";
    static constexpr int kAnswerEventId = 1000010;

    ~cRatePromptState() override;

    bool IsDisabled() const { return m_disabled; }
    bool IsDeclined() const { return m_declined; }
    bool IsActive() const { return m_active; }
    int GetHighestLevel() const { return m_highestLevel; }
    void SetResultHandler(const cDelegatePtr& handler) { m_resultHandler = handler; }

    // The game's trigger: refused (false) once rated, for a level not above
    // the highest one offered (level -1 is not a level), or while a prompt
    // is open.
    bool TryShow(const cDelegatePtr& handler, int level);
    // The main menu's trigger: refused only while a prompt is open.
    bool ShowFromMenu();
    void OpenRateLink();

    // The prompt window's close handler.
    void OnAnswer(int result);

    bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) override;
    bool Write(const wstring16& profileName, cStream& stream) override;
    // Asks again; a stored "no" stays recorded.
    void Reset(const wstring16& profileName) override;

private:
    friend class Singletone<cRatePromptState>;
    cRatePromptState();

    void OpenWindow(bool levelPrompt);
    // The raw event and the table event of the answer.
    void ReportAnswer(int asked, int result);

    int32_t m_highestLevel = -1;
    bool m_disabled = false;
    bool m_declined = false;
    bool m_active = false;
    bool m_windowOpen = false;
    cDelegatePtr m_resultHandler;
};

// The prompt: a modal window built from "rating" (the game's trigger) or
// "window_rating" (the menu's; "rating" when that gives nothing). Its
// buttons: "rate_now" and "rate" rate, "no" refuses, "remind" and "cancel"
// (and Escape) ask later. Once closed it hands its answer to its close
// handler and deletes itself. A prompt without a scene answers "no" at once.
class cRatePromptWindow : public cGameWindow {
public:
    static constexpr const char* kFormName = "rate_menu";
    static constexpr const char* kLevelScene = "rating";
    static constexpr const char* kMenuScene = "window_rating";
    static constexpr const char* kRateTappedEvent = "Rating from rating screen tapped";

    // Built detached; the constructor queues it under the scene root.
    cRatePromptWindow(bool levelPrompt, const cDelegatePtr& onClosed);
    ~cRatePromptWindow() override;

    void Show() override;
    bool OnInput() override;
    void OnClosed() override;

    int GetResult() const { return m_result; }

private:
    void OnRateClick(cGameObject* sender);
    void OnNoClick(cGameObject* sender);
    void OnLaterClick(cGameObject* sender);
    void CloseWith(eRateAnswer answer);

    cDelegatePtr m_onClosed;
    int m_result = 0;
};
