#include "game/shell/GameLoader.h"

#include <thread>

#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/loading/FormResources.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/MainMenuForm.h"
#include "game/shell/StandInForms.h"

bool cGameFormSteps::RunStep() {
    if (m_step >= kStepCount)
        return false;
    // Only the main menu is built before it shows; the other screens are
    // built when first asked for (ScreenRegistry.h). The earlier steps keep
    // the bar's pace.
    if (m_step == kStepCount - 2)
        m_mainScript.SetByName("main");
    if (m_step == kStepCount - 1)
        BuildMainMenu();
    ++m_step;
    return true;
}

void cGameFormSteps::Queue(cGameForm* form) {
    cSceneManager::Instance()->QueueReparent(form, cSceneManager::Instance()->GetFormParent(),
                                             MakeDelegate(m_app, &cGameApplication::OnFormArrived));
}

void cGameFormSteps::BuildMainMenu() {
    cResourcePtr<cSceneResource> menuScene(cMainMenuForm::kScene);
    if (!menuScene || !menuScene->GetRoot()) {
        // A game without a main menu starts on its first screen.
        cResourcePtr<cSceneResource> first(kFirstScreenScene);
        m_firstScreen = BuildScreenForm(kFirstScreenScene, first.Get());
        if (m_firstScreen) {
            DecodeShownTexturesAhead(m_firstScreen);
            Queue(m_firstScreen);
        }
        return;
    }
    // The menu queues itself under the camera as it is built.
    cScopedLock lock(cSceneManager::Instance()->GetLock());
    m_mainMenu = new cMainMenuForm();
    m_mainMenu->BindEvent(cGameMainMenu::kOnGame, MakeDelegate(m_app, &cGameApplication::OnPlay));
    m_mainMenu->BindEvent(cGameMainMenu::kOnChangeProfile, MakeDelegate(m_app, &cGameApplication::OnChangeProfile));
    m_mainMenu->FindAndBind("main_menu_back/awards", "on_click", MakeDelegate(m_app, &cGameApplication::OnShowAwards));
    m_mainMenu->SetShowMusic(kMenuMusic);
    // Its pictures decode side by side while the menu is readied for its first frame.
    DecodeShownTexturesAhead(m_mainMenu);
}

void cGameFormSteps::Finish() {
    if (m_mainMenu) {
        ReloadResourcesTree(m_mainMenu);
        m_app->SetMainMenu(m_mainMenu);
        m_app->SetMainScript("main");
        m_mainMenu->Show();
        for (const char* phase : {"working", "appear"}) {
            m_mainMenu->Motion().Play(phase);
            m_mainMenu->Animator().PlayClip(phase);
        }
        LOG_MSG("Main menu shown\n");
        return;
    }
    if (m_firstScreen) {
        m_firstScreen->Show();
        LOG_MSG("First screen shown: %s\n", kFirstScreenScene);
    }
}

cGameLoader::cGameLoader(cGameApplication* app, bool withLogos, std::chrono::milliseconds stepDelay)
    : cGameLoading(withLogos, true), m_stepDelay(stepDelay), m_steps(app) {
    BindEvent(kCompleteEvent, MakeDelegate(this, &cGameLoader::OnLoaded));
    SetShowMusic(cGameFormSteps::kMenuMusic);
}

cGameLoader::~cGameLoader() {
    // The steps use this object's members.
    Stop();
}

cGameLoader* cGameLoader::Start(cGameApplication* app, cGameApplication::eStart how,
                                std::chrono::milliseconds stepDelay) {
    BindSystemCursorOption();
    if (how == cGameApplication::eStart::kAtOnce) {
        // The main menu's name entry asks through the shared dialogs.
        CreateMessageBoxes();
        cGameFormSteps steps(app);
        while (steps.RunStep()) {
        }
        steps.Finish();
        InstallQuitQuestion();
        return nullptr;
    }
    auto* loader = new cGameLoader(app, how == cGameApplication::eStart::kWithLogos, stepDelay);
    loader->Resume();
    return loader;
}

bool cGameLoader::WaitStepDelay() {
    // In slices, so that a close does not wait for the whole delay.
    const auto until = std::chrono::steady_clock::now() + m_stepDelay;
    while (std::chrono::steady_clock::now() < until) {
        if (IsStopping())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void cGameLoader::LoadStep() {
    if (m_stepDelay.count() > 0 && !WaitStepDelay())
        return;
    if (m_steps.RunStep())
        SetProgress(m_steps.GetProgress());
    // The whole share is reported only together with the end: a loading
    // screen that shows with its bar full closes at once, and must find
    // the loading finished then.
    if (m_steps.GetStep() >= cGameFormSteps::kStepCount)
        SetLoadFinished();
}

void cGameLoader::OnLoadFinished() {
    LOG_MSG("Loading finished\n");
    InstallQuitQuestion();
}

void cGameLoader::OnLoaded(cGameObject*) { m_steps.Finish(); }
