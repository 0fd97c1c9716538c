#include "framework/loading/GameLoading.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/render/ResourceTexture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/loading/FormResources.h"
#include "framework/loading/MessageBoxHooks.h"

namespace {

// Main thread only.
cGameLoading* g_currentLoading = nullptr;

intptr_t QuitOnWindowClose(bool) { return cWin32Application::Instance()->Quit() ? 1 : 0; }

} // namespace

float NextBarPosition(float shown, float dt, float target) {
    const float next = shown + dt;
    if (target >= 0.0f)
        return next < 0.0f ? 0.0f : std::min(next, target);
    return std::clamp(next, target, 0.0f);
}

cGameLoading* cGameLoading::Current() { return g_currentLoading; }

cGameLoading::cGameLoading(bool withLogos, bool withScene)
    : cGameForm(kFormName, cSceneManager::Instance()->GetCamera()) {
    g_currentLoading = this;
    const std::vector<sLogoRecord> logos = withLogos ? BuildLogoList() : std::vector<sLogoRecord>();
    SetupScene(withScene, logos);
    InstallCloseHandler();
}

cGameLoading::~cGameLoading() {
    // No step may run against a form that is going.
    Stop();
    DropLogos(false);
    if (g_currentLoading == this)
        g_currentLoading = nullptr;
}

void cGameLoading::InstallCloseHandler() {
    cWin32Application::Instance()->SetCloseHandler(MakeDelegate(this, &cGameLoading::OnWindowClose));
}

void cGameLoading::SetupScene(bool withScene, const std::vector<sLogoRecord>& logos) {
    if (withScene) {
        cResourcePtr<cSceneResource> scene(kSceneName);
        if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr)
            BuildFromNode(root);
        ReloadResourcesTree(this);
    }
    // The request names the form as its parent only so that it goes with
    // the form: a form closed before the next update is never shown.
    if (logos.empty())
        cSceneManager::Instance()->QueueReparent(nullptr, this, MakeDelegate(this, &cGameLoading::OnQueuedShow));
    else
        StartLogoChain(logos);
}

void cGameLoading::StartLogoChain(const std::vector<sLogoRecord>& logos) {
    for (const sLogoRecord& record : logos) {
        cGameForm* next = m_logos.empty() ? static_cast<cGameForm*>(this) : m_logos.back();
        auto* logo = new cGameLogo(record, next);
        // Logos still in the tree when the scene goes may die first.
        logo->BindEvent("on_delete", MakeDelegate(this, &cGameLoading::OnLogoDeleted));
        // A record without a texture name keeps its scene's own picture;
        // only a named texture that is not there is worth a line.
        if (!record.texture.empty()) {
            cResourcePtr<cResourceTexture> texture(record.texture);
            logo->SetTexture(texture.Get());
        }
        m_logos.push_back(logo);
    }
    cGameLogo* first = m_logos.back();
    first->Show();
    first->Motion().Play("fadein");
    first->Animator().PlayClip("fadein");
}

void cGameLoading::OnQueuedShow(cGameObject*) { Show(); }

bool cGameLoading::AnyLogoShown() const {
    return std::any_of(m_logos.begin(), m_logos.end(), [](const cGameLogo* l) { return l && l->IsShown(); });
}

bool cGameLoading::ThreadStep() {
    if (!m_boxesBuilt.load()) {
        CreateMessageBoxesHook();
        m_boxesBuilt.store(true);
        return true;
    }
    bool logosShown = false;
    if (m_sharedState.load() != kClosed)
        logosShown = AnyLogoShown();
    if (!m_loadFinished.load())
        LoadStep();
    return !(m_loadFinished.load() && (m_logos.empty() || !logosShown));
}

void cGameLoading::Show() {
    InstallCloseHandler();
    // The bar is loaded and held at its start; the update moves it.
    Motion().Play(kProgressName);
    Animator().PlayClip(kProgressName);
    Motion().Stop();
    Animator().Pause();
    cGameForm::Show();
    LOG_MSG("Loading screen shown\n");
    m_barLength = std::max(Animator().GetClipDuration(kProgressName), Motion().GetMotionLength(kProgressName));
    if (m_progress.load() >= 1.0f) {
        m_shownProgress = m_barLength;
        Motion().SeekMotion(kProgressName, m_barLength);
        Animator().SetClipTimeNormalizedFor(kProgressName, 1.0f);
        if (LogosEnded())
            Close();
    }
}

void cGameLoading::ShowBar() {
    Motion().SeekMotion(kProgressName, m_shownProgress);
    Animator().SetClipTimeNormalizedFor(kProgressName, m_barLength > 0.0f ? m_shownProgress / m_barLength : 0.0f);
}

void cGameLoading::Update(float dt) {
    cGameForm::Update(dt);
    if (m_frameSleep.count() > 0)
        std::this_thread::sleep_for(m_frameSleep);
    m_shownProgress = NextBarPosition(m_shownProgress, dt, m_progress.load() * m_barLength);
    ShowBar();
    if (!m_loadFinished.load())
        return;
    if (!m_finishHandled) {
        cWin32Application::Instance()->SetCloseHandler(cDelegatePtr());
        OnLoadFinished();
        m_finishHandled = true;
    }
    if (std::fabs(m_shownProgress - m_barLength) < kEndTolerance && GetState() == kWorking && LogosEnded())
        Close();
}

void cGameLoading::SelectState(int state) {
    cGameForm::SelectState(state);
    m_sharedState.store(state);
    if (state == kDisappear) {
        FireEvent(kCompleteEvent);
    } else if (state == kClosed) {
        // The loader reads the logo list: it ends before the list changes.
        Stop();
        DropLogos(true);
        MarkForDeletion();
    }
}

void cGameLoading::DropLogos(bool sequenceEnds) {
    bool anyShown = false;
    for (cGameLogo*& logo : m_logos) {
        if (!logo)
            continue;
        anyShown = anyShown || logo->IsShown();
        logo->ForgetNext();
        logo->BindEvent("on_delete", cDelegatePtr());
        logo->MarkForDeletion();
        logo = nullptr;
    }
    // A logo taken away before it closed ends the sequence as its close would have.
    if (sequenceEnds && anyShown) {
        Properties().SetByName(cGameLogo::kLogoEndProperty, "true");
        CloseMessageBoxesHook();
    }
}

bool cGameLoading::LogosEnded() { return Properties().GetString(cGameLogo::kLogoEndProperty) != "false"; }

void cGameLoading::OnLogoDeleted(cGameObject* object) {
    Stop();
    // A chain cut short ends here: nothing is left to wait for.
    Properties().SetByName(cGameLogo::kLogoEndProperty, "true");
    for (cGameLogo*& logo : m_logos)
        if (logo == object)
            logo = nullptr;
}

intptr_t cGameLoading::OnWindowClose(bool) {
    Stop();
    // Later close requests (before the loop ends) must not reach this form.
    cWin32Application::Instance()->SetCloseHandler(MakeFunctionDelegate(&QuitOnWindowClose));
    delete this;
    return cWin32Application::Instance()->Quit() ? 1 : 0;
}
