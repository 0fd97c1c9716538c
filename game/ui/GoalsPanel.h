#pragma once
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameSide.h"
#include "game/progress/LocationDesc.h"

class cGameObject;
class cGamePanel;
class cGameWindow;
struct cGoalTask;

// A level's tasks, shown twice: as up to three goal rows on the game panel
// ("goal_1" to "goal_3", each given a "goals" child from the scene "goals")
// and as up to three task rows in the modal goals window (scene
// "window_goals"), which also shows the level's name, the medal times and
// the research points each result earns.
//
// The tasks live in the current progress profile (m_tasks) and are saved
// with it; rows follow the order in which the level first set or changed
// each task. The order is kept by task name, never by pointer into the
// profile's map, since the map is emptied at restarts and profile switches
// while the panel lives on. A task past the third keeps its record in the
// profile but gets no row (logged once per level).
//
// Owned by the game panel, which builds it, resets it per level and
// updates the window while the panel is busy. Main thread only.
class cGoalsPanel : public iGoalsPanel {
public:
    static constexpr int kRows = 3;
    // The largest target a row's box shows (six figures).
    static constexpr int kMaxNeed = 999'999;
    static constexpr const char* kCompletionSound = "goal_complete";

    cGoalsPanel();
    ~cGoalsPanel() override;

    void Build(cGamePanel* panel);

    // iGoalsPanel
    void SetText(const std::string& textId) override;
    void OpenWithCallback(const cDelegatePtr& onClose) override;
    // Shown, or closed with its callback still to run.
    bool IsOpen() const override;
    bool IsForcedDone() const override { return m_forceDone; }
    void SetForcedDone(bool done) override { m_forceDone = done; }
    void SetTask(const std::string& name, const std::string& icon, int need, int stars,
                 const std::string& textId) override;
    // A negative value counts as 0; a done task keeps its value.
    void ModifyTask(int value, const std::string& name) override;
    bool AreTasksDone() const override;

    void Reset();
    // The research points per result, then the window shows.
    void OpenWindow();
    void CloseWindow();
    void UpdateWindow(float step);
    // The window's blank cover.
    void SetBlank(bool shown);
    // The running level's location: its research points are shown.
    void SetLocation(const cLocationDesc& location) { m_location = location; }

    cGameWindow* GetWindow() const { return m_window; }
    const std::vector<std::string>& GetDisplayOrder() const { return m_order; }

    // Click handlers.
    void OnOpenClick(cGameObject* sender);
    void OnOkClick(cGameObject* sender);

    // One row's objects; any may be null.
    struct sRow {
        cGameObject* row = nullptr;
        cGameObject* openBack = nullptr;
        cGameObject* doneBack = nullptr;
        cGameObject* doneCheck = nullptr;
        cGameObject* need[2] = {};  // short, long
        cGameObject* cur[2] = {};
        cGameObject* slash[2] = {};
        cGameObject* description = nullptr;
        cGameObject* stars[3] = {};
        std::vector<cGameObject*> icons;
    };

private:
    void BuildWindow();
    static sRow MakeRow(cGameObject* row, cGameObject* part, cGameObject* description);
    static void DrawRow(sRow& row, const cGoalTask& task);
    // The profile's task of that name, made when missing; null without a
    // profile or when the tasks' bounds refuse it (logged for function).
    // textBytes: what the call sets besides the name (0 keeps the task's).
    cGoalTask* Record(const char* function, const std::string& name, size_t textBytes);
    // The task's row index; -1 once every row is taken.
    int RowIndex(const std::string& name);
    void Redraw(const std::string& name, const cGoalTask& task);
    cGameObject* InWindow(const std::string& path) const;
    // The panel's gold, silver and bronze times in the window.
    void ShowMedalTimes();

    cGamePanel* m_panel = nullptr;
    std::vector<sRow> m_goalRows;
    std::vector<sRow> m_taskRows;
    std::vector<std::string> m_order;
    cSoundHandle m_completionSound;
    cLocationDesc m_location;
    cDelegatePtr m_onClose;
    std::string m_textId;
    cGameWindow* m_window = nullptr;
    bool m_forceDone = false;
    bool m_awaitingClose = false;
    bool m_rowsFullLogged = false;
};
