/*
 * While active, diverts the object's subtree into a texture and then puts that texture on screen;
 * while inactive, collection and drawing go straight to cGameObject. Each frame runs in three
 * steps that share one pass: Update brackets the children's update, CollectRenderList gathers them
 * into the pass, and Render plays the pass back between BeginCapture and EndRender.
 */
#include "engine/scene/GameRenderTarget.h"

#include "engine/render/DirectXGraphics.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/ScreenQuad.h"
#include "engine/scene/SceneManager.h"

cGameRenderTarget::cGameRenderTarget(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_visual);
    SetSortKey(kSortKey);
    cPropertyStore& properties = Properties();
    properties.BindHexMember("fill_color", &m_fillColor);
    properties.BindBool("force", &m_force);
    properties.BindBool("clear_z", &m_clearZ);
    properties.BindBool("auto_size", &m_autoSize);
}

cGameRenderTarget::~cGameRenderTarget() {
    // The base destructor must not reach the visual that goes first.
    SetVisual(nullptr);
}

bool cGameRenderTarget::IsActive() { return m_force || m_visual.IsPlaying(); }

void cGameRenderTarget::Update(float dt) {
    m_pass.BeginUpdate();
    cGameObject::Update(dt);
    // Read after the base update, so a change made there to the clip or to "force" already counts
    // for EndUpdate.
    const bool active = IsActive();
    if (active) {
        cSceneManager* manager = cSceneManager::Existing();
        if (manager)
            manager->UpdateObject(this);
        m_visual.TakeOwnerColour();
        if (manager)
            manager->UpdateObject(this);
    }
    m_pass.EndUpdate(active);
}

void cGameRenderTarget::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    if (IsActive())
        m_pass.Collect(this, list, camera);
    else
        cGameObject::CollectRenderList(list, camera);
}

bool cGameRenderTarget::Render() {
    if (!IsActive())
        return cGameObject::Render();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    const size_t stack = m_pass.PushPending(m_fillColor);
    graphics->SetScissorTest(false);
    cGraphicsCamera* camera = graphics->GetCurrentCamera();
    m_visual.BeginCapture(m_fillColor, nullptr);
    if (m_clearZ)
        ClearDepthStencil();
    m_pass.Draw(this, camera);
    if (m_clearZ)
        ClearDepthStencil();
    const bool result = cGameObject::Render();
    // Drawing the subtree may leave another camera current; the outer one is applied again before
    // EndRender.
    if (camera && graphics->GetCurrentCamera() != camera)
        camera->Apply();
    const bool depthTest = graphics->GetDepthTest();
    graphics->SetDepthTest(false);
    m_visual.EndRender(nullptr);
    graphics->SetDepthTest(depthTest);
    // Takes the pass stack back to the depth PushPending returned. The inactive path leaves before
    // the push, so pushes and pops stay paired.
    cSubtreePass::PopTo(stack);
    return result;
}

cGameObject* cGameRenderTarget::Create(const std::string& name, cGameObject* parent) {
    return new cGameRenderTarget(name, parent);
}
