/*
 * Hands its own camera to the subtree's render collection, rebuilds that camera's matrix from the
 * object's transform, and turns the cursor position into the scene's pick ray.
 */
#include "engine/scene/GameCamera.h"

#include "engine/input/InputManager.h"
#include "engine/scene/SceneManager.h"

void cGameCamera::CollectRenderList(cRenderList& list, cGraphicsCamera*) {
    // The incoming camera is ignored, so a nested camera replaces the outer one for its own
    // subtree.
    cGameObject::CollectRenderList(list, &m_camera);
}

void cGameCamera::UpdateCameraMatrix() {
    const cTransform& t = GetTransform();
    m_camera.SetCameraMatrix(m_offset * (m_useWorld ? t.GetWorldMatrix() : t.GetLocalMatrix()));
}

cGameObject* cGameCamera::Create(const std::string& name, cGameObject* parent) { return new cGameCamera(name, parent); }

void cGameCamera::PreInput() {
    cInputManager* input = cInputManager::InstanceIfCreated();
    cSceneManager* manager = cSceneManager::Existing();
    if (!input || !manager)
        return;
    manager->SetPickRay(m_camera.GetPickRay(input->GetCursorX(), input->GetCursorY(), cMatrix()));
}
