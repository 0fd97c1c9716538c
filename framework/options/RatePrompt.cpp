/*
 * Runs the rating prompt from trigger to answer and keeps what must be remembered between runs. A
 * trigger marks the state active and opens a window; a button, Escape or an empty scene settles
 * the window's result and closes it. The window's OnClosed then passes that number to OnAnswer,
 * which records and reports it, calls the waiting handler and frees the state for the next prompt.
 * The active flag ties the two classes together: while it is set no second prompt opens, and
 * without it an answer is ignored.
 */
#include "framework/options/RatePrompt.h"

#include "engine/core/BinaryStream.h"
#include "engine/core/Lock.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/options/Links.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/reporting/ReportEvent.h"
#include "framework/reporting/ReportingAPI.h"
#include "platform/window/InputKeys.h"

// --- state -------------------------------------------------------------------------

cRatePromptState::cRatePromptState() {
    // The registry is handed this object's own pointer, so the destructor has to withdraw it.
    cProfileDataRegistry::RegisterGlobal(cProfileDataRegistry::kRatingPromptBlock, this, kBlockVersion);
}

cRatePromptState::~cRatePromptState() { cProfileDataRegistry::Forget(this); }

bool cRatePromptState::TryShow(const cDelegatePtr& handler, int level) {
    // With 5 as the highest level offered, 5 and 3 are refused and 6 passes. Level -1 skips the
    // comparison, but the other two conditions still hold for it.
    if (m_disabled || (level != -1 && m_highestLevel >= level) || m_active)
        return false;
    m_resultHandler = handler;
    m_active = true;
    // Recorded on opening, not on answering, so "later" does not bring the prompt back for the
    // same level.
    if (level != -1)
        m_highestLevel = level;
    ReportingAPI::Instance()->ReportByName(kShownEvent, std::string(), std::string());
    OpenWindow(true);
    return true;
}

bool cRatePromptState::ShowFromMenu() {
    if (m_active)
        return false;
    m_active = true;
    OpenWindow(false);
    return true;
}

void cRatePromptState::OpenWindow(bool levelPrompt) {
    // Set before Show, because a window without children closes itself from there.
    m_windowOpen = true;
    // The window deletes itself once its answer is handed over.
    (new cRatePromptWindow(levelPrompt, MakeDelegate(this, &cRatePromptState::OnAnswer)))->Show();
}

void cRatePromptState::OpenRateLink() { cLinks::Instance()->Open(cLinks::kRate); }

// Takes both numbers: asked still tells a menu rating (3) apart, result has it folded into 0.
void cRatePromptState::ReportAnswer(int asked, int result) {
    ReportValues values;
    if (asked == static_cast<int>(eRateAnswer::kRateFromMenu))
        values = {{"button", "yes"}};
    else if (asked == static_cast<int>(eRateAnswer::kLater))
        values = {{"button", "later"}};
    else if (asked == static_cast<int>(eRateAnswer::kNo))
        values = {{"button", "no"}};
    SendAnalyticsEvent(kAnsweredEvent, values, false);
    // The table's order differs from the enum's: rate 0 stays 0, no 1 becomes 2, later 2 becomes
    // 1.
    const int valueIndex = result == static_cast<int>(eRateAnswer::kNo)      ? 2
                           : result == static_cast<int>(eRateAnswer::kLater) ? 1
                                                                             : 0;
    // Sent as it goes out of scope.
    cReportEvent event(kAnswerEventId, valueIndex);
    // The event leaves at the closing brace, so its parameters must be set before that. "Later"
    // with highest level 12 gives index 1, list entry 2 and "12" in place of "N".
    if (m_highestLevel != -1) {
        event.SetParamFromList(valueIndex + 1, 0);
        event.Substitute("N", std::to_string(m_highestLevel));
    }
}

void cRatePromptState::OnAnswer(int asked) {
    // Read and Reset clear the flag, so the answer of a window still open at that time is dropped,
    // unless another prompt has been opened since.
    if (!m_active)
        return;
    // Rating from the menu is rating: handlers see 0, 1 or 2.
    const int result = asked == static_cast<int>(eRateAnswer::kRateFromMenu) ? static_cast<int>(eRateAnswer::kRate) : asked;
    {
        cScopedLock lock(cSceneManager::Instance()->GetLock());
        m_disabled = result == static_cast<int>(eRateAnswer::kRate);
        if (result == static_cast<int>(eRateAnswer::kNo))
            m_declined = true;
        ReportAnswer(asked, result);
        // Our own share keeps the handler alive while it runs.
        const cDelegatePtr handler = m_resultHandler;
        // Emptied before the call, so a handler that sets a new one through SetResultHandler does
        // not lose it.
        m_resultHandler = cDelegatePtr();
        InvokeDelegate(handler, static_cast<intptr_t>(result));
        // Cleared only after the handler returns: a TryShow or ShowFromMenu made inside it is
        // refused.
        m_active = false;
    }
    // Runs after the scene lock is released, so the lock is not held while the link opens.
    if (m_windowOpen && result == static_cast<int>(eRateAnswer::kRate))
        OpenRateLink();
    m_windowOpen = false;
}

bool cRatePromptState::Read(const wstring16&, cStream& stream, uint32_t) {
    // Read into locals first; a block that ends early leaves the present state as it was.
    int32_t level = -1;
    bool disabled = false;
    bool declined = false;
    if (!StreamReadInt(stream, level) || !StreamReadBool(stream, disabled) || !StreamReadBool(stream, declined))
        return false;
    m_highestLevel = level;
    m_disabled = disabled;
    m_declined = declined;
    m_resultHandler = cDelegatePtr();
    m_active = false;
    return true;
}

bool cRatePromptState::Write(const wstring16&, cStream& stream) {
    bool ok = StreamWriteInt(stream, m_highestLevel);
    // The write stands before "&& ok" so that it is still attempted after an earlier failure; the
    // result is true only if all three succeed. The order must match Read.
    ok = StreamWriteBool(stream, m_disabled) && ok;
    return StreamWriteBool(stream, m_declined) && ok;
}

void cRatePromptState::Reset(const wstring16&) {
    m_active = false;
    m_resultHandler = cDelegatePtr();
    m_disabled = false;
    m_highestLevel = -1;
}

// --- window ------------------------------------------------------------------------

namespace {
const cSceneNode* RatePromptSceneRoot(const cResourcePtr<cSceneResource>& scene) {
    return scene ? scene->GetRoot() : nullptr;
}

// A window built while the game runs takes its texts and pictures now: the
// loader's pass over the forms is long over.
void ReloadTree(cGameObject* object) {
    object->ReloadResources();
    for (cGameObject* child : object->GetChildren())
        ReloadTree(child);
}
} // namespace

// The result starts as the rate answer of the trigger used, 0 for a level and 3 for the menu.
// OnRateClick relies on this and closes without setting it.
cRatePromptWindow::cRatePromptWindow(bool levelPrompt, const cDelegatePtr& onClosed)
    : cGameWindow(kFormName, nullptr), m_onClosed(onClosed),
      m_result(static_cast<int>(levelPrompt ? eRateAnswer::kRate : eRateAnswer::kRateFromMenu)) {
    cResourcePtr<cSceneResource> scene(levelPrompt ? kLevelScene : kMenuScene);
    if (const cSceneNode* root = RatePromptSceneRoot(scene))
        BuildFromNode(root);
    // Covers a scene that is absent, has no root or yields no children. The result keeps its menu
    // value even when the level scene is used instead.
    if (GetChildren().empty()) {
        cResourcePtr<cSceneResource> fallback(kLevelScene);
        if (const cSceneNode* root = RatePromptSceneRoot(fallback))
            BuildFromNode(root);
    }
    ReloadTree(this);
    // The two scenes may name their buttons differently, so both names are tried for rating, and
    // two more for "later" below.
    for (const char* name : {"rate_now", "rate"})
        FindDescendantAndBind(name, "on_click", MakeDelegate(this, &cRatePromptWindow::OnRateClick));
    FindDescendantAndBind("no", "on_click", MakeDelegate(this, &cRatePromptWindow::OnNoClick));
    for (const char* name : {"remind", "cancel"})
        FindDescendantAndBind(name, "on_click", MakeDelegate(this, &cRatePromptWindow::OnLaterClick));
    SetKeepWorking(true);
    SetDeleteOnClose(true);
    cSceneManager* manager = cSceneManager::Instance();
    // Under the scene camera, as every other form: objects are drawn through
    // the camera above them, and its texts with them.
    manager->QueueReparent(this, manager->GetFormParent(), cDelegatePtr());
}

cRatePromptWindow::~cRatePromptWindow() = default;

void cRatePromptWindow::Show() {
    cGameWindow::Show();
    // With no children there is no button to answer with. Closing with "no" still sends an answer
    // through OnAnswer, so the active flag is released and the handler is called.
    if (GetChildren().empty())
        CloseWith(eRateAnswer::kNo);
}

void cRatePromptWindow::CloseWith(eRateAnswer answer) {
    // Must precede Close, since OnClosed reads the result.
    m_result = static_cast<int>(answer);
    Close();
}

void cRatePromptWindow::OnRateClick(cGameObject*) {
    ReportingAPI::Instance()->ReportByName(kRateTappedEvent, std::string(), std::string());
    Close();
}

void cRatePromptWindow::OnNoClick(cGameObject*) { CloseWith(eRateAnswer::kNo); }

void cRatePromptWindow::OnLaterClick(cGameObject*) { CloseWith(eRateAnswer::kLater); }

bool cRatePromptWindow::OnInput() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    // Once the window has left kWorking, Escape goes to the base class and cannot replace an
    // answer already chosen.
    if (input && input->Keyboard().IsReleased(kKeyEscape) && GetState() == kWorking) {
        CloseWith(eRateAnswer::kLater);
        return false;
    }
    return cGameWindow::OnInput();
}

void cRatePromptWindow::OnClosed() {
    cGameWindow::OnClosed();
    // Hands over the raw number, 3 included; OnAnswer does the folding.
    InvokeDelegate(m_onClosed, static_cast<intptr_t>(m_result));
}
