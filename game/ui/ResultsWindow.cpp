/*
 * Fills in a level's result figures, reveals them step by step and reports when the player accepts
 * them. Show reads the figures once, from the location, the resource display's medal and the
 * current profile, so SetLocation has to come before it. After that each Update of the visible
 * window can start the music and move m_stage on by one step, while a click or key jumps it
 * straight to kAllShown. OnOk fires "on_close" and closes the window only from that last stage.
 */
#include "game/ui/ResultsWindow.h"

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/GameProfile.h"
#include "game/ui/TimeText.h"

namespace {

cResultsWindow* g_results = nullptr;

// Figures of the scene and the line each belongs under.
struct sFigure {
    const char* figure;
    const char* line;
};
constexpr sFigure kFigures[] = {{"time", "line_4"},     {"rp", "line_3"},        {"rp_sum", "line_5"},
                                {"money", "line_1"},    {"money_sum", "line_5"}, {"bonus", "line_2"}};

constexpr const char* kLines = "window_results/";

void SetShown(cGameObject* object, bool shown) {
    if (object)
        object->SetVisible(shown);
}

// The cup a medal of the resource display brings: gold 4, silver 3, bronze 2, none 1.
int CupOfMedal(int medal) {
    // Anything outside 1 to 3 falls back to kPassed, so FillLines can use the result as an index
    // into m_researchPoints without a check of its own.
    return medal >= 1 && medal <= 3 ? 5 - medal : cLocationResult::kPassed;
}

} // namespace

cResultsWindow* cResultsWindow::GetInstance() { return g_results; }

// The base is built without a parent, and the move under the given one is queued at the end. The
// scene has to be built before OK is bound and the figures are moved, since both look objects up
// by path.
cResultsWindow::cResultsWindow(const std::string& name, cGameObject* parent) : cGameWindow(name, nullptr) {
    cResourcePtr<cSceneResource> scene(kScene);
    if (scene && scene->GetRoot())
        BuildFromNode(scene->GetRoot());
    else
        LOG_WARN("The results window has no scene \"%s\"", kScene);
    SetSortKeyTree(kSortKey);
    FindAndBind("window_results/ok", "on_click", MakeDelegate(this, &cResultsWindow::OnOk));
    MoveFiguresUnderLines();
    m_lineSound.SetByName("result_line");
    m_levelSound.SetByName("level_complete");
    m_music.SetByName("track02game");
    if (parent)
        cSceneManager::Instance()->QueueReparent(this, parent, cDelegatePtr());
    g_results = this;
}

cResultsWindow::~cResultsWindow() {
    // Another window may have taken over either pointer since, so each is cleared only while it
    // still names this one.
    if (g_results == this)
        g_results = nullptr;
    cGameSide& side = cGameSide::Get();
    if (side.results == this)
        side.results = nullptr;
}

void cResultsWindow::InstallIntoGameSide() { cGameSide::Get().results = this; }

void cResultsWindow::MoveFiguresUnderLines() {
    // The figures keep their place on screen: world matrices first.
    UpdateHierarchy(true, false);
    for (const sFigure& move : kFigures) {
        // After the move "time" is found at window_results/line_4/time, the path FillLines uses,
        // so this has to run before the first Show.
        cGameObject* figure = FindByPath(std::string(kLines) + move.figure);
        cGameObject* line = FindByPath(std::string(kLines) + move.line);
        if (figure && line)
            figure->SetParent(line, true);
    }
}

cGameObject* cResultsWindow::Line(const std::string& path) const { return FindByPath(kLines + path); }

void cResultsWindow::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    // The base is named explicitly because an unqualified call would come back to this override
    // without end.
    cGameObject::BindEvent(event, handler);
}

void cResultsWindow::FillLines() {
    const iResourceHud* hud = cGameSide::Get().hud;
    const int medal = hud ? hud->GetMedal() : 0;
    const int cup = CupOfMedal(medal);
    SetShown(Line("gold"), medal == 1);
    SetShown(Line("silver"), medal == 2);
    SetShown(Line("bronze"), medal == 3);
    SetShown(Line("done"), medal == 0);
    const cGameProfile* profile = cGameProfile::s_current;
    if (cGameObject* time = Line("line_4/time"))
        SetTimeText(profile ? profile->m_levelTime : 0.0f, time);
    // With 10 points stored for kPassed and 25 for the cup reached, the lines read 10, +15 and 25.
    // Without a medal both reads take the same entry, and the bonus is a plain 0.
    const int common = m_location.m_researchPoints[cLocationResult::kPassed];
    const int reached = m_location.m_researchPoints[static_cast<size_t>(cup)];
    const int bonus = reached - common;
    if (cGameObject* money = Line("line_1/money"))
        money->Properties().SetByName("text", std::to_string(common));
    if (cGameObject* text = Line("line_2/bonus")) {
        std::string shown = bonus > 0 ? "+" : ""; // appended: a literal + a temporary trips GCC 12's -Wrestrict
        shown += std::to_string(bonus);
        text->Properties().SetByName("text", shown);
    }
    if (cGameObject* sum = Line("line_5/rp_sum"))
        sum->Properties().SetByName("text", std::to_string(reached));
}

void cResultsWindow::PlayBoth(const std::string& name) {
    Motion().Play(name);
    Animator().PlayClip(name);
}

bool cResultsWindow::IsDone(const std::string& name) const {
    // The motion and the clip of one name may differ in length, so a step is over only when both
    // have stopped.
    return !Motion().IsPlayingMotion(name) && !Animator().IsPlayingClip(name);
}

void cResultsWindow::Show() {
    cGameWindow::Show();
    m_musicStarted = false;
    FillLines();
    m_stage = 0;
    m_pressRevealed = false;
    PlayBoth("start");
    LOG_MSG("Results window shown\n");
}

void cResultsWindow::Close() {
    cGameWindow::Close();
    m_musicStarted = false;
}

// Starts at most one step per call. Stage 0 waits until the window's opening has reached kWorking;
// stage n waits for step n, kShows[n - 1], to finish. At m_stage 2, for example, "show_3" starts
// once "show_2" is done. The stage becomes kAllShown when "show_all" starts, not when it ends.
void cResultsWindow::Reveal() {
    static const char* const kShows[] = {"show_1", "show_2", "show_3", "show_4", "show_5", "show_all"};
    if (m_stage >= kAllShown)
        return;
    if (m_stage == 0) {
        if (GetState() != kWorking)
            return;
    } else if (!IsDone(kShows[m_stage - 1])) {
        return;
    }
    // The last two steps come without a sound.
    if (m_stage < 4)
        cSoundPlayer::Instance()->PlayEffect(m_lineSound, false, 0.0f, 1.0f);
    PlayBoth(kShows[m_stage]);
    ++m_stage;
}

void cResultsWindow::Update(float dt) {
    cGameWindow::Update(dt);
    if (!IsVisible())
        return;
    // The flag makes the music start once per showing, on the first visible frame on which the
    // level sound is no longer playing.
    if (!m_musicStarted && !cSoundPlayer::Instance()->IsEffectPlaying(m_levelSound)) {
        m_musicStarted = true;
        PlayMusic(m_music);
    }
    Reveal();
}

void cResultsWindow::ShowAll() {
    PlayBoth("show_all");
    // Reveal returns at once from this stage on, so the steps that were skipped are not played
    // afterwards.
    m_stage = kAllShown;
}

bool cResultsWindow::OnInput() {
    const cInputManager* input = cInputManager::Instance();
    if (GetState() == kWorking && input->MouseButtons().IsPressed(cInputManager::kMouseLeft)) {
        // The press that cuts the reveal short is not also the press of OK.
        m_pressRevealed = m_stage != kAllShown;
        // ShowAll sets m_stage to kAllShown, so the flag above has to be worked out before this
        // call. A click at stage 2 sets it, and the next click, at stage 6, clears it.
        ShowAll();
    }
    // Escape or Enter does what a click does, then what OK does, as the
    // level's other windows close on Escape (the input pass reaches the
    // window only while no other stands over it).
    const bool key = input->Keyboard().IsPressed(kKeyEscape) || input->Keyboard().IsPressed(kKeyEnter);
    if (GetState() == kWorking && key) {
        if (m_stage != kAllShown) {
            ShowAll();
        } else {
            // A click beside OK that cut the reveal short leaves the flag set, and OnOk would then
            // swallow this key press.
            m_pressRevealed = false;
            OnOk(nullptr);
        }
    }
    return cGameWindow::OnInput();
}

void cResultsWindow::OnOk(cGameObject*) {
    // Refusing also uses up the flag, so only one OK is lost to the click that revealed the lines.
    if (m_stage != kAllShown || m_pressRevealed) {
        m_pressRevealed = false;
        return;
    }
    FireEvent("on_close");
    Close();
}
