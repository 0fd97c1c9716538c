/*
 * Runs a form through appearing, working and disappearing to closed and then hidden. Show and
 * Close play their sounds and enter a state through SelectState, which sets the visibility and
 * window layer, starts the phase's clips and calls the hooks. Update then asks the current phase's
 * step method whether to move on. m_clipRunning is set on entry and tells those steps whether
 * there is something to wait for.
 */
#include "engine/scene/GameForm.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundPlayer.h"

namespace {

// Indexed by eState; the first entry only fills the place of kHidden, and kClosed has no name.
const char* const kPhaseNames[] = {"", "appear", "working", "disappear"};

} // namespace

cGameForm::cGameForm(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    // Set directly to match the initial m_state: from a constructor, the virtual SelectState would
    // not reach a derived class.
    SetVisible(false);
}

cGameForm::~cGameForm() = default;

bool cGameForm::IsPlayingPhase(const char* name) const {
    return Animator().IsPlayingClip(name) || Motion().IsPlayingMotion(name);
}

void cGameForm::Show() {
    // Asking for the player only with a sound to play keeps silent forms
    // from starting the sound system.
    if (m_showSound)
        cSoundPlayer::Instance()->PlayEffect(m_showSound, false, 0.0f, 1.0f);
    if (m_showMusic)
        cSoundPlayer::Instance()->PlayMusic(m_showMusic, cSoundPlayer::Instance()->GetDefaultMusicFade(), 1.0f, true);
    SelectState(kAppear);
}

void cGameForm::Close() {
    if (m_closeSound)
        cSoundPlayer::Instance()->PlayEffect(m_closeSound, false, 0.0f, 1.0f);
    SelectState(kDisappear);
}

void cGameForm::SelectState(int state) {
    if (state < kHidden || state > kClosed) {
        cLog::Instance()->Report(cLog::kMessage, "source\\cGameForm", 104,
                                 "cGameForm::SelectState : unknown state %i received", state);
        return;
    }
    m_state = state;
    UpdateWindowLayer(state);
    switch (state) {
    case kHidden:
        SetVisible(false);
        break;
    case kAppear:
    case kWorking:
    case kDisappear: {
        SetVisible(true);
        const char* name = kPhaseNames[state];
        Animator().PlayClip(name);
        Motion().Play(name);
        // Latched on entry: while it is false WorkingStep cannot end the phase, and a later
        // SetKeepWorking counts only when the working state is entered again.
        if (state == kWorking)
            m_clipRunning = !m_keepWorking;
        else
            m_clipRunning = IsPlayingPhase(name);
        break;
    }
    case kClosed:
        SetVisible(false);
        if (m_deleteOnClose)
            MarkForDeletion();
        OnClosed();
        break;
    }
    // Passes the state this call entered, even if OnClosed has already selected another.
    OnStateChanged(state);
}

void cGameForm::SetBackdrop(bool on) {
    m_backdrop = on;
    UpdateWindowLayer(m_state);
}

void cGameForm::UpdateWindowLayer(int state) {
    if (m_backdrop || state == kHidden || state == kClosed)
        DropWindowLayer();
    else if (state == kAppear)
        RaiseWindowLayer();
    else
        KeepWindowLayer();
}

bool cGameForm::AppearStep(float) { return !m_clipRunning || !IsPlayingPhase("appear"); }

// Waits for whatever is still playing, not just "working", unlike the other two steps.
bool cGameForm::WorkingStep(float) { return m_clipRunning && !Animator().IsPlaying() && !Motion().IsPlaying(); }

bool cGameForm::DisappearStep(float) { return !m_clipRunning || !IsPlayingPhase("disappear"); }

void cGameForm::OnClosed() {}

void cGameForm::OnStateChanged(int) {}

void cGameForm::Update(float dt) {
    cGameObject::Update(dt);
    // Makes at most one transition per update. With no clips and keep-working off, Show gives
    // state 1 and the next four updates give 2, 3, 4 and 0.
    switch (m_state) {
    case kAppear:
        if (AppearStep(dt))
            SelectState(kWorking);
        break;
    case kWorking:
        if (WorkingStep(dt))
            SelectState(kDisappear);
        break;
    case kDisappear:
        if (DisappearStep(dt))
            SelectState(kClosed);
        break;
    case kClosed:
        SelectState(kHidden);
        break;
    default:
        break;
    }
}

void cGameForm::FindAndBind(const std::string& path, const std::string& event, const cDelegatePtr& handler) {
    if (cGameObject* object = FindByPath(path))
        object->BindEvent(event, handler);
}

cGameObject* cGameForm::FindDescendantAndBind(const std::string& name, const std::string& event,
                                              const cDelegatePtr& handler) {
    cGameObject* object = FindDescendant(name);
    if (object)
        object->BindEvent(event, handler);
    return object;
}

// Goes through the virtual Close, so a derived form's own closing code runs.
void cGameForm::CloseOnEvent(cGameObject*) { Close(); }

cDelegatePtr cGameForm::MakeCloseHandler() { return MakeDelegate(this, &cGameForm::CloseOnEvent); }
