/*
 * Builds the logo forms that play before the loading screen and passes the screen from one to the
 * next. Building a logo sets "logo_end" of the form after it to "false"; the start of its fade-out
 * shows that form, and its closing sets the property to "true". Update counts down the delay that
 * OnInput checks before a click may cut the logo short, and SelectState publishes the shown flag
 * for the loader thread.
 */
#include "framework/loading/GameLogo.h"

#include <algorithm>

#include "engine/core/Lock.h"
#include "engine/core/Log.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/Visual.h"
#include "framework/loading/FormResources.h"
#include "framework/loading/MessageBoxHooks.h"

std::vector<sLogoRecord> BuildLogoList() {
    std::vector<sLogoRecord> logos{{"marrowby_logo", ""}};
    bool splash = false;
    {
        // The lock covers just the lookup in the shared texture map and is released before the
        // list grows.
        cScopedLock lock(cResourceManager::Instance()->GetLock());
        splash = ResourceRegistry<cResourceTexture>::GetMap().count("splash") > 0;
    }
    if (splash) {
        logos.push_back({"studio_logo_splash", ""});
        logos.push_back({"portal_logo", ""});
    } else {
        logos.push_back({"studio_logo", ""});
    }
    return logos;
}

cGameLogo::cGameLogo(const sLogoRecord& record, cGameForm* next) : cGameForm(record.name, nullptr), m_next(next) {
    cResourcePtr<cSceneResource> scene(record.name);
    if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr)
        BuildFromNode(root);
    ReloadResourcesTree(this);
    if (m_next)
        m_next->Properties().SetByName(kLogoEndProperty, "false");
    GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, -1000.0f));
    // A scene that times its logo lets the chain run on by itself.
    SetKeepWorking(Animator().GetClipDuration("working") <= 0.0f && Motion().GetMotionLength("working") <= 0.0f);
    cSceneManager* manager = cSceneManager::Instance();
    manager->QueueReparent(this, manager->GetCamera(), cDelegatePtr());
}

cGameLogo::~cGameLogo() = default;

void cGameLogo::SetTexture(cResourceTexture* texture) {
    if (!texture) {
        cLog::Instance()->Report(cLog::kMessage, "source\\windows\\cGameLogo", 75, "GameLogo: texture not found");
        return;
    }
    cGameObject* logo = FindDescendant("logo");
    cModelInstance* model = logo && logo->GetVisual() ? logo->GetVisual()->GetModel() : nullptr;
    if (model && !model->GetParts().empty() && model->GetParts().front().GetMaterial())
        model->GetParts().front().GetMaterial()->SetTexture(0, texture);
}

void cGameLogo::Update(float dt) {
    cGameForm::Update(dt);
    // Runs on below zero: at 0.016 s a frame the 0.3 s are used up after 19 updates (0.304 s).
    m_skipDelay -= dt;
}

void cGameLogo::SelectState(int state) {
    cGameForm::SelectState(state);
    // Stored before the switch: if Close below enters SelectState again, a later store here would
    // overwrite the newer state's value with the older one.
    m_shown.store(state == kAppear || state == kWorking || state == kDisappear);
    switch (state) {
    case kAppear:
        LOG_MSG("Logo shown: %s\n", GetName().c_str());
        break;
    case kWorking:
        if (GetChildren().empty())
            Close();
        break;
    case kDisappear:
        if (m_next)
            m_next->Show();
        break;
    case kClosed:
        if (m_next)
            m_next->Properties().SetByName(kLogoEndProperty, "true");
        CloseMessageBoxesHook();
        break;
    default:
        break;
    }
}

bool cGameLogo::OnInput() {
    if (m_skipDelay < 0.0f && pointer::LeftPressed() && GetState() != kDisappear && GetState() != kClosed)
        SkipToFadeOut();
    return false;
}

void cGameLogo::SkipToFadeOut() {
    // Time and length are read before Close, which can change what is playing. A click 0.5 s into
    // a 2 s fade-in gives h = 0.75, so a 1 s fade-out starts at 0.75 s with a quarter left to run.
    // A logo fully faded in gives 0 and the whole fade-out; a length of zero gives 1, its end.
    const float t = std::max(Animator().GetTime(), Motion().GetTime());
    const float length = std::max(Animator().GetDuration(), Motion().GetLength());
    Close();
    const float h = length > 0.0f ? 1.0f - t / length : 1.0f;
    Animator().SetClipTimeNormalized(h);
    const float fadeLength = std::max(Animator().GetDuration(), Motion().GetLength());
    Motion().SeekMotion("disappear", fadeLength * h);
}
