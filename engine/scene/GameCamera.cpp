#include "engine/scene/GameCamera.h"

void cGameCamera::CollectRenderList(cRenderList& list, cGraphicsCamera*) {
    cGameObject::CollectRenderList(list, &m_camera);
}

void cGameCamera::UpdateCameraMatrix() {
    const cTransform& t = GetTransform();
    m_camera.SetCameraMatrix(m_offset * (m_useWorld ? t.GetWorldMatrix() : t.GetLocalMatrix()));
}

cGameObject* cGameCamera::Create(const std::string& name, cGameObject* parent) { return new cGameCamera(name, parent); }
