/*
 * Implements the clickable scene objects as a small state machine of hover, pushed and armed
 * flags, driven once per input pass. OnInput settles hover first, then handles a press or a
 * release, and each change of state ends in the type's own UpdateView. A click runs through the
 * virtual OnClick, where the api button puts its action ahead of the "on_click" event. The plain
 * button shows its state by moving the texture offset, the animated one by starting clips and
 * motions named after the state.
 */
#include "engine/scene/GameButton.h"

#include <algorithm>

#include "engine/core/PropertyValue.h"
#include "engine/scene/ButtonServices.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/text/TextManager.h"

namespace {

// An empty handle is silent, which is how a button without a select sound gets by.
void PlayOnce(const cSoundHandle& sound) {
    if (sound)
        cSoundPlayer::Instance()->PlayEffect(sound, false, 0.0f, 1.0f);
}

} // namespace

// --- base ---------------------------------------------------------------------------

cGameButtonBase::cGameButtonBase(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_clickSound(kClickSound) {
    // The callbacks capture this and the flag is bound by address, so the bindings are valid only
    // as long as the button lives.
    cPropertyStore& properties = Properties();
    properties.BindFunctionProperty("click_snd", [this](const std::string& v) { m_clickSound.SetByName(v); });
    properties.BindFunctionProperty("select_snd", [this](const std::string& v) { m_selectSound.SetByName(v); });
    properties.BindBool("check_model", &m_checkModel);
}

cGameButtonBase::~cGameButtonBase() {
    m_clickSound.Reset();
    m_selectSound.Reset();
}

bool cGameButtonBase::OnInput() {
    // Leaves before the pointer is tested: no events fire and the hover, pushed and armed flags
    // stay as they were.
    if (GetTransform().GetAlpha() <= kInvisibleAlpha)
        return cGameObject::OnInput();
    // Kept for Release: if the pointer slips off in the very frame the button is let go, m_hover
    // is already false but the click still counts.
    const bool wasHover = m_hover;
    const bool hit = pointer::HitsOwnModel(*this);
    if (hit != m_hover) {
        m_hover = hit;
        if (hit) {
            PlayOnce(m_selectSound);
            FireEvent("on_mouse_over");
        } else {
            FireEvent("on_mouse_out");
            // Only the pressed look is dropped. m_armed stays set, so returning and releasing
            // still clicks. Handlers of "on_mouse_out" run before this and still see the button as
            // pushed.
            m_pushed = false;
        }
        if (!m_pushed)
            UpdateView();
    }
    // Runs after hover is settled and before any press or release is handled; its result is not
    // used here.
    cGameObject::OnInput();
    if (m_hover && pointer::LeftPressed()) {
        Press();
        return false;
    }
    if (pointer::LeftReleased())
        return Release(wasHover);
    return false;
}

void cGameButtonBase::Press() {
    // A second press without a release in between repeats the event but not the sound.
    if (!m_pushed)
        PlayOnce(m_clickSound);
    FireEvent("on_mouse_down");
    m_pushed = true;
    m_armed = true;
    UpdateView();
}

bool cGameButtonBase::Release(bool wasHover) {
    // The pressed look goes first, so click handlers find the button already released.
    m_pushed = false;
    UpdateView();
    bool clicked = false;
    // m_armed demands a press that began on this button; a press started elsewhere and released
    // here fires only "on_mouse_up".
    if ((m_hover || wasHover) && m_armed) {
        OnClick();
        ReportVariant(true);
        cSceneManager::SetInputStop();
        clicked = true;
    }
    // Disarmed whether or not it clicked, so one press gives at most one click.
    m_armed = false;
    FireEvent("on_mouse_up");
    return clicked;
}

void cGameButtonBase::OnEnableChanged() {
    // Clearing m_armed means a press made before disabling cannot become a click after enabling
    // again. No "on_mouse_out" is fired for the lost hover.
    if (!IsEnabled()) {
        m_hover = false;
        m_pushed = false;
        m_armed = false;
    }
    UpdateView();
}

void cGameButtonBase::Update(float dt) {
    cGameObject::Update(dt);
    pointer::FollowDebugBounds(*this);
    // Waits for the first visible update, so a button that is never shown reports no showing.
    if (m_variantsRead || !IsVisible())
        return;
    const std::string text = Properties().GetString("variants");
    // Clamped to at least 1 because UpdateView of the plain button divides by this count; "0"
    // becomes 1.
    if (!text.empty())
        m_variants = std::max(1, TextToInt(text));
    m_variantsRead = true;
    ReportVariant(false);
    UpdateView();
}

void cGameButtonBase::OnClick() { FireEvent("on_click"); }

// The variant is counted from 0 here, so a button named "play" showing its first variant reports
// "play_0", while the clip names of cGameAnimButton count from 1.
void cGameButtonBase::ReportVariant(bool clicked) {
    if (m_variants == 1)
        return;
    cButtonServices::Get()->ReportWithText(clicked ? kReportClicked : kReportShown,
                                           GetName() + "_" + IntToText(m_variant));
}

// --- "button" -------------------------------------------------------------------------

cGameButton::cGameButton(const std::string& name, cGameObject* parent)
    : cGameButtonBase(name, parent), m_modelVisual(false) {
    SetVisual(&m_modelVisual);
    SetSelectSound(kSelectSound);
}

cGameButton::~cGameButton() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

void cGameButton::UpdateView() {
    const bool single = GetVariants() == 1;
    // Top of the variant's row as a fraction of the texture height: variant 1 of 4 gives 0.25, a
    // single variant gives 0.
    const float row = static_cast<float>(GetVariant()) / static_cast<float>(GetVariants());
    if (!IsEnabled()) {
        // With several variants the atlas has no cell for disabled or pushed, so the offset last
        // set stays in place.
        if (single)
            m_modelVisual.SetTextureOffset(0.5f, 0.5f);
    } else if (IsPushed()) {
        if (single)
            m_modelVisual.SetTextureOffset(0.0f, 0.5f);
    } else if (IsHover()) {
        m_modelVisual.SetTextureOffset(0.5f, row);
    } else {
        m_modelVisual.SetTextureOffset(0.0f, row);
    }
}

cGameObject* cGameButton::Create(const std::string& name, cGameObject* parent) { return new cGameButton(name, parent); }

// --- "api_button" -------------------------------------------------------------------

// The rating prompt's answer reaches the button only while it exists.
class cGameApiButton::cRatePromptDone : public cDelegate {
public:
    explicit cRatePromptDone(cGameApiButton* button) : m_button(button) {}
    const void* GetTarget() const override { return this; }
    FunctionKey GetFunction() const override { return FunctionKey{}; }
    intptr_t Invoke(intptr_t) override {
        if (m_button)
            m_button->OnRatePromptDone();
        return 0;
    }
    // Cuts the link back to the button; a later Invoke then does nothing and returns 0.
    void Forget() { m_button = nullptr; }

private:
    cGameApiButton* m_button;
};

// The raw pointer is kept to reach Forget, the share to hold the delegate. m_rateDone must stay
// declared before m_rateDoneShare, since members are initialised in declaration order and the
// share is built from it.
cGameApiButton::cGameApiButton(const std::string& name, cGameObject* parent)
    : cGameButton(name, parent), m_rateDone(new cRatePromptDone(this)), m_rateDoneShare(m_rateDone) {}

// The share member is destroyed only after this body, so the delegate still exists here.
cGameApiButton::~cGameApiButton() { m_rateDone->Forget(); }

void cGameApiButton::OnClick() {
    cButtonServices* services = cButtonServices::Get();
    const std::string& name = GetName();
    if (name == "subscribe") {
        services->Report(kReportSubscribe);
    } else if (name == "more_games") {
        services->OpenLink(kMoreGamesLink);
        if (cGameObject* mark = FindByPath("mark"))
            mark->SetVisible(false);
        services->Report(kReportMoreGames);
    } else if (name == "rate") {
        services->TryShowRatePrompt(std::string(), m_rateDoneShare, -1);
    } else if (name == "invite_friend") {
        const wstring16* invite = TextManager::Instance()->FindText(Properties().GetString("text_id"));
        // A missing and an empty text both skip the report; "on_click" fires regardless.
        if (invite && !invite->empty())
            services->Report(kReportInvite);
    }
    cGameButtonBase::OnClick();
}

void cGameApiButton::OnRatePromptDone() { SetVisible(!cButtonServices::Get()->IsRatePromptDisabled()); }

cGameObject* cGameApiButton::Create(const std::string& name, cGameObject* parent) {
    return new cGameApiButton(name, parent);
}

// --- "anim_button" ------------------------------------------------------------------

cGameAnimButton::cGameAnimButton(const std::string& name, cGameObject* parent)
    : cGameButtonBase(name, parent), m_modelVisual(false) {
    SetVisual(&m_modelVisual);
    SetSelectSound(kSelectSound);
}

// The visual is a member and is destroyed before the base class part, so the object must let go of
// it here.
cGameAnimButton::~cGameAnimButton() { SetVisual(nullptr); }

std::string cGameAnimButton::StateName() const {
    // The order sets the priority: disabled wins over pushed, and pushed over hover.
    const char* state = !IsEnabled() ? "disabled" : IsPushed() ? "pushed" : IsHover() ? "mouse_over" : "normal";
    if (GetVariants() == 1)
        return state;
    return std::string(state) + "_" + IntToText(GetVariant() + 1);
}

void cGameAnimButton::UpdateView() {
    const std::string clip = StateName();
    // Clip and motion are compared separately, so a repeated UpdateView in the same state restarts
    // neither. The clip test reads the own visual only, but PlayClip then goes to the whole
    // subtree.
    if (Animator().GetClipName() != clip)
        Animator().PlayClip(clip);
    if (Motion().GetCurrentAnimationName() != clip)
        Motion().Play(clip);
}

cGameObject* cGameAnimButton::Create(const std::string& name, cGameObject* parent) {
    return new cGameAnimButton(name, parent);
}
