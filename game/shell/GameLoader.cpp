#include "game/shell/GameLoader.h"

#include <thread>

#include "engine/core/Log.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/MainMenuScreen.h"

cGameLoader::cGameLoader(const std::string& screenScene, bool withLogos, std::chrono::milliseconds stepDelay)
    : cGameLoading(withLogos, true), m_sceneName(screenScene), m_stepDelay(stepDelay) {
    BindEvent(kCompleteEvent, MakeDelegate(this, &cGameLoader::OnComplete));
}

cGameLoader::~cGameLoader() {
    // The steps use this object's members.
    Stop();
    if (!m_screen || m_arrived)
        return;
    // A screen built but not in the tree yet is the loader's; deleting it
    // also drops its queued request. A manager that is going deletes what
    // its queue holds itself.
    if (!m_queued || cSceneManager::Existing())
        delete m_screen;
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
    switch (m_step++) {
    case 0:
        m_scene.SetByName(m_sceneName);
        break;
    case 1:
        m_screen = BuildScreenForm(m_sceneName, m_scene.Get());
        m_scene.Reset();
        break;
    default:
        if (m_screen) {
            cSceneManager* scene = cSceneManager::Instance();
            scene->QueueReparent(m_screen, scene->GetCamera(), MakeDelegate(this, &cGameLoader::OnScreenArrived));
        }
        m_queued = true;
        SetProgress(kShares[2]);
        SetLoadFinished();
        return;
    }
    SetProgress(kShares[m_step - 1]);
}

void cGameLoader::OnLoadFinished() { LOG_MSG("Loading finished\n"); }

void cGameLoader::OnScreenArrived(cGameObject*) {
    m_arrived = true;
    PrepareScreenForm(m_screen);
    if (m_complete)
        ShowScreen();
}

void cGameLoader::OnComplete(cGameObject*) {
    m_complete = true;
    if (m_arrived)
        ShowScreen();
}

void cGameLoader::ShowScreen() {
    // The game starts in the main menu; the first screen stands in for a
    // game without one.
    if (ShowMainMenu())
        return;
    m_screen->Show();
    LOG_MSG("First screen shown: %s\n", m_sceneName.c_str());
}
