#include "engine/scene/GameCamera.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputManager.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/scene/MotionPlayerBase.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The design screen's width over its height; 4/3 before it is known.
float VirtualScreenAspect() {
    const GfxRect& screen = cDirectXGraphics::Instance()->GetVirtualScreen();
    const int width = screen.right - screen.left, height = screen.bottom - screen.top;
    return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 4.0f / 3.0f;
}

} // namespace

// Camera.

cGameCamera::cGameCamera(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    BindSetting("fov", &m_fov);
    BindSetting("znear", &m_znear);
    BindSetting("zfar", &m_zfar);
    BindSetting("aspect", &m_aspect);
    cPropertyStore& properties = Properties();
    properties.BindFunctionProperty("ortho", [this](const std::string& text) {
        ParseBool(text, m_ortho);
        m_dirty = true;
    });
    properties.BindFunctionProperty("zenable", [this](const std::string& text) {
        ParseBool(text, m_camera.depthTestValue);
        m_camera.depthOverride = true;
    });
    properties.BindMatrix("offset", &m_offset);
}

void cGameCamera::BindSetting(const char* name, float* member) {
    Properties().BindFunctionProperty(name, [this, member, name](const std::string& text) {
        const float value = TextToFloat(text);
        // A projection of infinities would hide the whole subtree for good.
        if (!std::isfinite(value)) {
            LOG_WARN("Camera %s: %s \"%s\" is not a number\n", GetName().c_str(), name, text.c_str());
            return;
        }
        *member = value;
        m_dirty = true;
    });
}

void cGameCamera::OnCreated() {
    // The world matrices of the tree the camera is in: the scene's, or a
    // subtree the loading thread builds apart from it, which must not
    // touch the scene the main thread is drawing.
    cGameObject* top = this;
    while (top->GetParent())
        top = top->GetParent();
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->UpdateObject(top);
    UpdateCameraMatrix();
    // Updated, given input and collected before its siblings.
    MoveInParent(true);
}

void cGameCamera::PreInput() {
    if (!m_publishPickRay)
        return;
    float x = 0.0f, y = 0.0f;
    if (cInputManager* input = cInputManager::InstanceIfCreated()) {
        x = input->GetCursorX();
        y = input->GetCursorY();
    }
    PublishPickRay(x, y);
}

void cGameCamera::PublishPickRay(float x, float y) {
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->SetPickRay(m_camera.GetPickRay(x, y, cMatrix()));
}

void cGameCamera::CollectRenderList(cRenderList& list, cGraphicsCamera*) {
    cGameObject::CollectRenderList(list, &m_camera);
}

void cGameCamera::Update(float dt) {
    const cMotionPlayerBase* player = Motion().GetPlayer();
    const bool moving = player && player->IsPlaying();
    cGameObject::Update(dt);
    if (m_dirty) {
        // Always the design screen's shape: a plain camera fills the screen.
        ApplyProjection(VirtualScreenAspect());
        UpdateCameraMatrix();
    } else if (moving) {
        UpdateCameraMatrix();
    }
}

void cGameCamera::ApplyProjection(float aspect) {
    m_dirty = false;
    if (m_ortho) {
        cSceneManager* manager = cSceneManager::Existing();
        auto* screen = manager ? dynamic_cast<cGameCamera*>(manager->GetCamera()) : nullptr;
        if (screen && screen != this)
            CopyProjection(screen->m_camera);
        return;
    }
    // The projection scales x by the factor times the y scale: the factor
    // is height over width, so squares stay square on a screen of that shape.
    const float factor = aspect != 0.0f ? 1.0f / aspect : 1.0f;
    m_camera.SetPerspective(m_fov * kDegreesPerRadian, factor, m_znear, m_zfar);
}

void cGameCamera::CopyProjection(const cGraphicsCamera& from) {
    // The switches stay this camera's own: a scissor or depth override set
    // on it (a screen camera's rectangle, "zenable") outlives the copy.
    cGraphicsCamera copy = from;
    if (m_camera.IsScissorFromBox())
        copy.SetScissorBox(m_camera.IsScissorEnabled(), m_camera.GetScissorBox());
    else
        copy.SetScissorRect(m_camera.IsScissorEnabled(), m_camera.GetScissorRect());
    copy.depthTestValue = m_camera.depthTestValue;
    copy.depthOverride = m_camera.depthOverride;
    m_camera = copy;
    // The eye stays where this object puts it.
    UpdateCameraMatrix();
}

void cGameCamera::UpdateCameraMatrix() {
    const cTransform& t = GetTransform();
    m_camera.SetCameraMatrix(m_offset * (m_useWorld ? t.GetWorldMatrix() : t.GetLocalMatrix()));
}

cGameObject* cGameCamera::Create(const std::string& name, cGameObject* parent) { return new cGameCamera(name, parent); }

// Camera with its own aspect.

cGameCameraEx::cGameCameraEx(const std::string& name, cGameObject* parent) : cGameCamera(name, parent) {
    m_useWorld = true;
    m_publishPickRay = true;
}

void cGameCameraEx::ApplySettings() {
    ApplyProjection(m_aspect);
    m_camera.SetProjection(m_camera.GetProjection() * m_projectionOffset);
}

void cGameCameraEx::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    if (m_dirty)
        ApplySettings();
    cGameCamera::CollectRenderList(list, camera);
}

void cGameCameraEx::Update(float dt) {
    cGameObject::Update(dt);
    if (m_dirty)
        ApplySettings();
    UpdateCameraMatrix();
}

cGameObject* cGameCameraEx::Create(const std::string& name, cGameObject* parent) {
    return new cGameCameraEx(name, parent);
}
