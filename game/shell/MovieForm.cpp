#include "game/shell/MovieForm.h"

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"

cMovieForm::cMovieForm(const std::string& movieName, cScriptInterface* script, const std::string& callback,
                       cGameObject* parent)
    : cGameWindow(movieName, parent), m_callback(script, callback) {
    cResourcePtr<cSceneResource> scene(kSceneName);
    if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr)
        BuildFromNode(root);
    else
        LOG_ERR("Movie scene not found: %s\n", kSceneName);
    // The dark backdrop is opaque over the whole picture once the window
    // is: nothing of the screens beneath would show through it.
    if (cGameObject* dark = FindChild(kBackdropName))
        dark->SetFlag(cGameObject::kFlagCover, true);
    m_player = FindChild(kPlayerName);
    if (m_player) {
        m_player->Properties().SetByName("video", movieName);
        m_player->Properties().SetByName("subtitle", movieName + kSubtitleSuffix);
    } else {
        LOG_ERR("Movie scene \"%s\" has no \"%s\" object\n", kSceneName, kPlayerName);
    }
    GetTransform().SetWorldMatrix(MatrixTranslation(0.0f, 0.0f, kDepth));
    SetDeleteOnClose(true);
}

cMovieForm::~cMovieForm() = default;

void cMovieForm::Show() {
    cGameWindow::Show();
    m_closing = false;
    Animator().PlayClip(kClipName);
}

void cMovieForm::Update(float dt) {
    cGameWindow::Update(dt);
    // Only an appearing or working form closes: in the disappear phase the
    // clip has long stopped, and closing again would call back again.
    const int state = GetState();
    if ((state == kAppear || state == kWorking) && !Animator().IsPlayingClip(kClipName))
        Close();
}

void cMovieForm::Close() {
    if (m_closing)
        return;
    m_closing = true;
    cGameWindow::Close();
    m_callback.Call();
}
