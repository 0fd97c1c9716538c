/*
 * Stores a level's tasks in the current player's profile and draws each in two places, a row on
 * the game panel and a row in the goals window. SetTask and ModifyTask both pass through Record,
 * which applies the storage limits, and then Redraw, which finds the row by the order in which
 * names first appeared. That order, m_order, is shared by both row lists and cleared by Reset,
 * while the tasks themselves stay in the profile. A window opened with a callback counts as open
 * until UpdateWindow sees it gone and runs that callback.
 */
#include "game/ui/GoalsPanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/GameWindow.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ProgressLimits.h"
#include "game/ui/GamePanel.h"
#include "game/ui/TimeText.h"

namespace {

// The goals window: Escape's press works as its OK button, as it closes the
// other windows over a level.
class cGoalsWindow : public cGameWindow {
public:
    using cGameWindow::cGameWindow;
    // Escape fires the OK button's own event, so it closes the window through OnOkClick like a
    // click does. Outside the working state the key is ignored here, and the base class gets the
    // input in either case.
    bool OnInput() override {
        const cInputManager* input = cInputManager::InstanceIfCreated();
        if (input && input->Keyboard().IsPressed(kKeyEscape) && GetState() == kWorking) {
            if (cGameObject* ok = FindByPath("window_goal/ok"))
                ok->FireEvent("on_click");
        }
        return cGameWindow::OnInput();
    }
};

constexpr const char* kGoalsScene = "goals";
constexpr const char* kWindowScene = "window_goals";
constexpr const char* kWindowName = "goals";
// The children of a row's part object that are not icons.
constexpr const char* kRowParts[] = {"goal_back", "goal_done_back", "goal_done_check", "need", "long_need",
                                     "cur", "long_cur", "slash", "long_slash", "star_1", "star_2", "star_3"};
// From this need on the row shows the long figures.
constexpr int kLongNeed = 100;

void ShowIf(cGameObject* object, bool shown) {
    if (object)
        object->SetVisible(shown);
}

void SetTextOf(cGameObject* object, const std::string& property, const std::string& text) {
    if (object)
        object->Properties().SetByName(property, text);
}

// MakeRow takes each child not listed in kRowParts for an icon, and DrawRow hides icons whose name
// does not match the task. A new part in the scene that is not an icon therefore has to be added
// to the list.
bool IsRowPart(const std::string& name) {
    return std::find(std::begin(kRowParts), std::end(kRowParts), name) != std::end(kRowParts);
}

} // namespace

cGoalsPanel::cGoalsPanel() { m_completionSound.SetByName(kCompletionSound); }

cGoalsPanel::~cGoalsPanel() {
    cGameSide& side = cGameSide::Get();
    // The pointer is cleared only if it still names this object, so a panel registered later keeps
    // its place.
    if (side.goals == this)
        side.goals = nullptr;
}

// In the paired arrays index 0 is the short figure and index 1 the long one, the order DrawRow
// relies on. Without a part object just the row and its description are filled in.
cGoalsPanel::sRow cGoalsPanel::MakeRow(cGameObject* row, cGameObject* part, cGameObject* description) {
    sRow out;
    out.row = row;
    out.description = description;
    if (!part)
        return out;
    out.openBack = part->FindChild("goal_back");
    out.doneBack = part->FindChild("goal_done_back");
    out.doneCheck = part->FindChild("goal_done_check");
    out.need[0] = part->FindChild("need");
    out.need[1] = part->FindChild("long_need");
    out.cur[0] = part->FindChild("cur");
    out.cur[1] = part->FindChild("long_cur");
    out.slash[0] = part->FindChild("slash");
    out.slash[1] = part->FindChild("long_slash");
    for (int i = 0; i < 3; ++i)
        out.stars[i] = part->FindChild("star_" + std::to_string(i + 1));
    for (cGameObject* child : part->GetChildren())
        if (!IsRowPart(child->GetName()))
            out.icons.push_back(child);
    return out;
}

void cGoalsPanel::Build(cGamePanel* panel) {
    m_panel = panel;
    cResourcePtr<cSceneResource> goals(kGoalsScene);
    const cSceneNode* goalsRoot = goals ? goals->GetRoot() : nullptr;
    if (!goalsRoot)
        LOG_WARN("The goal rows have no scene \"%s\"", kGoalsScene);
    for (int i = 1; i <= kRows; ++i) {
        cGameObject* goal = panel->FindChild("goal_" + std::to_string(i));
        // A missing row is skipped and leaves no gap: without "goal_1", "goal_2" takes index 0 and
        // shows the first task.
        if (!goal)
            continue;
        cGameObject* part = goalsRoot ? CreateNamedObjectFromNode(goalsRoot, "goals", goal) : nullptr;
        if (cGameObject* back = part ? part->FindChild("goal_back") : nullptr)
            back->BindEvent("on_click", MakeDelegate(this, &cGoalsPanel::OnOpenClick));
        m_goalRows.push_back(MakeRow(goal, part, nullptr));
    }
    // The panel's own opener is looked up before the window, which takes the same name.
    cGameObject* opener = panel->FindChild("goals");
    m_window = new cGoalsWindow(kWindowName, panel);
    BuildWindow();
    // Task rows exist only if the window's scene was built, so without it the opener stays unbound
    // and does not bring up an empty window.
    if (opener && !m_taskRows.empty())
        opener->BindEvent("on_click", MakeDelegate(this, &cGoalsPanel::OnOpenClick));
    // The handler holds a bare pointer to this object, which must therefore outlive any call the
    // panel makes through it.
    panel->SetGoalsBlankHandler([this](bool shown) { SetBlank(shown); });
}

void cGoalsPanel::BuildWindow() {
    cResourcePtr<cSceneResource> scene(kWindowScene);
    if (!scene || !scene->GetRoot()) {
        LOG_WARN("The goals window has no scene \"%s\": it stays empty", kWindowScene);
        return;
    }
    m_window->BuildFromNode(scene->GetRoot());
    m_window->FindAndBind("window_goal/ok", "on_click", MakeDelegate(this, &cGoalsPanel::OnOkClick));
    // SetText may have run before the window existed; the key it stored is applied now.
    if (!m_textId.empty())
        SetTextOf(InWindow("window_goal/text"), "text_id", m_textId);
    for (int i = 1; i <= kRows; ++i) {
        const std::string task = "window_goal/task_" + std::to_string(i);
        cGameObject* row = m_window->FindByPath(task);
        // A row is added even when the scene lacks it, so the index stays the task number minus
        // one. DrawRow copes with the null pointers.
        m_taskRows.push_back(MakeRow(row, row ? row->FindChild("goal_icon") : nullptr, InWindow(task + "/goal")));
    }
}

cGameObject* cGoalsPanel::InWindow(const std::string& path) const {
    return m_window ? m_window->FindByPath(path) : nullptr;
}

void cGoalsPanel::SetText(const std::string& textId) {
    m_textId = textId;
    SetTextOf(InWindow("window_goal/text"), "text_id", textId);
}

// Returns the profile's entry for the name, creating it if needed, or null when there is no
// profile or the limits refuse it. Callers must change nothing on null.
cGoalTask* cGoalsPanel::Record(const char* function, const std::string& name, size_t textBytes) {
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return nullptr;
    // The tasks are saved with the player: a script naming tasks without end
    // is bounded as the other stores it fills are.
    progress_limits::sStoreSize others;
    const cGoalTask* kept = nullptr;
    for (const auto& [key, task] : profile->m_tasks) {
        if (key == name) {
            // The task's own entry is left out of the sums, so rewriting an existing task is
            // charged for its new size and not for both.
            kept = &task;
            continue;
        }
        ++others.entries;
        others.bytes += key.size() + task.m_text.size() + task.m_extra.size();
    }
    // Zero textBytes means that the texts stay as they are, so the stored sizes count. A 4-letter
    // name with a 4-byte icon and a 10-byte text is charged 18 bytes, both when set and when
    // modified.
    const size_t bytes = name.size() + (kept && textBytes == 0 ? kept->m_text.size() + kept->m_extra.size() : textBytes);
    if (!progress_limits::Admit(function, name, bytes, others))
        return nullptr;
    return &profile->m_tasks[name];
}

// Asking for a row also assigns one: an unknown name gets the next free index, so the third new
// name since Reset gets 2. A full table gives -1.
int cGoalsPanel::RowIndex(const std::string& name) {
    const auto it = std::find(m_order.begin(), m_order.end(), name);
    if (it != m_order.end())
        return static_cast<int>(it - m_order.begin());
    if (m_order.size() >= kRows) {
        if (!m_rowsFullLogged)
            LOG_WARN("The level sets the task \"%s\" past the %d that have rows: it is kept but not shown",
                     name.c_str(), kRows);
        // Set so that a script updating such a task repeatedly logs a single warning; Reset allows
        // the next one.
        m_rowsFullLogged = true;
        return -1;
    }
    m_order.push_back(name);
    return static_cast<int>(m_order.size()) - 1;
}

void cGoalsPanel::DrawRow(sRow& row, const cGoalTask& task) {
    ShowIf(row.row, true);
    // The task's m_text is the name of the icon to show. With no match every icon in the row is
    // hidden.
    for (cGameObject* icon : row.icons)
        icon->SetVisible(icon->GetName() == task.m_text);
    ShowIf(row.openBack, !task.m_done);
    ShowIf(row.doneBack, task.m_done);
    ShowIf(row.doneCheck, task.m_done);
    SetTextOf(row.description, "text_id", task.m_extra);
    // A need of 99 uses the short figures, 100 the long ones. Both kinds are visited below, so a
    // task whose need goes from 50 to 150 has its short figures hidden.
    const int used = task.m_need >= kLongNeed ? 1 : 0;
    // A task without a need has nothing to count, and a finished one shows its check mark instead
    // of figures.
    const bool figures = task.m_need != 0 && !task.m_done;
    for (int kind = 0; kind < 2; ++kind) {
        const bool shown = kind == used && figures;
        ShowIf(row.need[kind], shown);
        ShowIf(row.cur[kind], shown);
        ShowIf(row.slash[kind], shown);
    }
    SetTextOf(row.cur[used], "text", std::to_string(task.m_current));
    SetTextOf(row.need[used], "text", std::to_string(task.m_need));
    // The value picks one star object and is not a running count: 2 shows "star_2" alone, and 0 or
    // anything above 3 shows none.
    for (int i = 0; i < 3; ++i)
        ShowIf(row.stars[i], task.m_value == i + 1);
}

void cGoalsPanel::Redraw(const std::string& name, const cGoalTask& task) {
    const int index = RowIndex(name);
    if (index < 0)
        return;
    const auto at = static_cast<size_t>(index);
    // The two lists can differ in length, when panel rows are missing or the window has no scene,
    // so each is checked separately.
    if (at < m_goalRows.size())
        DrawRow(m_goalRows[at], task);
    if (at < m_taskRows.size())
        DrawRow(m_taskRows[at], task);
}

// Replaces the task's definition but leaves m_current and m_done alone, so setting a known task
// again keeps its progress.
void cGoalsPanel::SetTask(const std::string& name, const std::string& icon, int need, int stars,
                          const std::string& textId) {
    cGoalTask* task = Record("set_task", name, icon.size() + textId.size());
    if (!task)
        return;
    task->m_text = icon;
    task->m_need = std::clamp(need, 0, kMaxNeed);
    task->m_value = stars;
    task->m_extra = textId;
    Redraw(name, *task);
}

void cGoalsPanel::ModifyTask(int value, const std::string& name) {
    cGoalTask* task = Record("modify_task", name, 0);
    // A finished task takes no further values. It cannot become unfinished here, and the
    // completion sound is not repeated.
    if (!task || task->m_done)
        return;
    // Signed, and never below nothing: a count that went negative has not
    // reached any need.
    task->m_current = std::max(value, 0);
    // The value is the new count itself, not an addition. With a need of 3, values 2 and then 3
    // finish the task; with a need of 0 the first call finishes it, whatever the value.
    task->m_done = task->m_current >= task->m_need;
    if (task->m_done)
        cSoundPlayer::Instance()->PlayEffect(m_completionSound, false, 0.0f, 1.0f);
    Redraw(name, *task);
}

// Without a profile, or with no tasks recorded, the answer is true, so nothing is left to wait
// for. m_forceDone overrides unfinished tasks until Reset.
bool cGoalsPanel::AreTasksDone() const {
    if (m_forceDone)
        return true;
    const cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return true;
    return std::all_of(profile->m_tasks.begin(), profile->m_tasks.end(),
                       [](const auto& entry) { return entry.second.m_done; });
}

// Forgets which task has which row and hides the rows; each reappears when its task is next drawn.
// The profile's tasks are not touched. The medal times are read from the panel at this moment, so
// a later change needs ShowMedalTimes again.
void cGoalsPanel::Reset() {
    m_forceDone = false;
    m_order.clear();
    m_rowsFullLogged = false;
    for (const sRow& row : m_goalRows)
        ShowIf(row.row, false);
    for (const sRow& row : m_taskRows)
        ShowIf(row.row, false);
    ShowMedalTimes();
}

void cGoalsPanel::ShowMedalTimes() {
    static const char* const kTimes[] = {"window_goal/gold_time", "window_goal/silver_time", "window_goal/bronze_time"};
    for (int medal = 0; medal < 3; ++medal)
        if (cGameObject* time = InWindow(kTimes[medal]))
            SetTimeText(m_panel ? m_panel->GetMedalTime(medal) : 0.0f, time);
}

void cGoalsPanel::OpenWindow() {
    static const char* const kPoints[] = {"window_goal/common_rp", "window_goal/bronze_rp", "window_goal/silver_rp",
                                          "window_goal/gold_rp"};
    // Cups count from 1 here, common to gold, while the name table starts at 0, hence cup - 1. The
    // figures are written at each opening because m_location may have changed since the last.
    for (int cup = 1; cup <= 4; ++cup)
        SetTextOf(InWindow(kPoints[cup - 1]), "text", std::to_string(m_location.m_researchPoints[cup]));
    if (m_window)
        m_window->Show();
}

// Only one callback is held, so a second call before the window closes replaces the first. Without
// a window the next UpdateWindow runs the callback straight away.
void cGoalsPanel::OpenWithCallback(const cDelegatePtr& onClose) {
    OpenWindow();
    m_onClose = onClose;
    m_awaitingClose = true;
}

// Closing does not run the callback; UpdateWindow does so once the window is no longer visible.
void cGoalsPanel::CloseWindow() {
    if (m_window && m_window->IsVisible())
        m_window->Close();
}

bool cGoalsPanel::IsOpen() const {
    // A window closed with its callback still to run keeps the level waiting,
    // so the panel's busy rule goes on updating it until the callback ran.
    return (m_window && m_window->IsVisible()) || m_awaitingClose;
}

void cGoalsPanel::UpdateWindow(float step) {
    if (m_window && m_window->IsVisible())
        m_window->Update(step);
    if (!m_awaitingClose)
        return;
    m_awaitingClose = m_window && m_window->IsVisible();
    if (m_awaitingClose)
        return;
    // The callback is taken out of the member, and the waiting flag is already down, before it
    // runs. It may thus call OpenWithCallback itself without its new callback being wiped
    // afterwards.
    cDelegatePtr onClose = m_onClose;
    m_onClose = cDelegatePtr();
    InvokeDelegate(onClose);
}

void cGoalsPanel::SetBlank(bool shown) { ShowIf(InWindow("window_goal/blank"), shown); }

// Opening by click registers no callback, so closing the window afterwards notifies nobody unless
// one was already waiting.
void cGoalsPanel::OnOpenClick(cGameObject*) { OpenWindow(); }

void cGoalsPanel::OnOkClick(cGameObject*) { CloseWindow(); }
