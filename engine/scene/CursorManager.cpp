/*
 * Shows the mouse pointer either as a window cursor or as a model drawn through an orthographic
 * camera. SetCursorName only records a request; Update makes it current, and DrawCursor draws the
 * current model when neither window mode is on. Hardware mode shows the handle stored under the
 * current name, system mode the arrow, and hardware wins when both are set. The handles in
 * m_handles are owned here and destroyed with the manager.
 */
#include "engine/scene/CursorManager.h"

#include "engine/application/Win32Application.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/math/Ray.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ShaderResource.h"
#include "engine/scene/PropertyBinders.h"
#include "platform/system/SystemThread.h"

namespace {

// With the eye at z = -1000 looking at the origin, planes at 1 and 2000 cover z from -999 to 1000.
constexpr float kEyeDistance = 1000.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 2000.0f;

} // namespace

cCursorManager::cCursorManager() {
    SetupCamera();
    cWin32Application* app = cWin32Application::Instance();
    // Kept in a member because the destructor needs the same delegate to remove the listener.
    m_activationListener = MakeDelegate(this, &cCursorManager::OnActivate);
    app->AddActivationListener(m_activationListener);
    // The window's cursors belong to the application's window system.
    SingletoneBase::DestroyBefore(this, app);
    BindSettings();
}

cCursorManager::~cCursorManager() {
    // The bound getters and setters point at this object, so they must be gone from the settings
    // before it is.
    if (m_settingsBound)
        if (cConfig* config = cConfig::InstanceIfCreated()) {
            config->Unbind(cConfig::kHardwareCursor);
            config->Unbind(cConfig::kSystemCursor);
        }
    cWin32Application* app = cWin32Application::InstanceIfCreated();
    if (app)
        app->RemoveActivationListener(m_activationListener);
    for (auto& [name, handle] : m_handles) {
        // The application must not be left holding a handle that is about to be destroyed.
        if (app && app->GetCursor() == handle)
            app->SetCursor(nullptr);
        DestroyWindowCursor(handle);
    }
}

void cCursorManager::BindSettings() {
    // Both keys are saved; a value the settings file gave reaches the
    // setters at once, so the saved mode is applied here.
    cConfig* config = cConfig::Instance();
    config->Bind(cConfig::kHardwareCursor,
                 cPropertyValuePtr(new cAccessorBinder<cBoolText>(
                     binder_detail::MakeGetter<bool>(this, &cCursorManager::GetHardwareCursor),
                     binder_detail::MakeSetter<bool>(this, &cCursorManager::SetHardwareCursor))),
                 true);
    config->Bind(cConfig::kSystemCursor,
                 cPropertyValuePtr(new cAccessorBinder<cBoolText>(
                     binder_detail::MakeGetter<bool>(this, &cCursorManager::GetSystemCursor),
                     binder_detail::MakeSetter<bool>(this, &cCursorManager::SetSystemCursor))),
                 true);
    m_settingsBound = true;
}

void cCursorManager::SetupCamera() {
    // These sizes stay in use when there is no graphics object yet or its virtual screen is empty.
    float width = 1024.0f, height = 768.0f;
    if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated()) {
        const GfxRect& screen = graphics->GetVirtualScreen();
        if (screen.right > screen.left && screen.bottom > screen.top) {
            width = static_cast<float>(screen.right - screen.left);
            height = static_cast<float>(screen.bottom - screen.top);
        }
    }
    m_camera.SetOrtho(0.0f, 0.0f, width, height, kNear, kFar);
    m_camera.SetCameraMatrix(MakeLookFromMatrix(cVector3(0.0f, 0.0f, -kEyeDistance), cVector3(0.0f, 0.0f, 0.0f)));
}

void cCursorManager::AddCursor(const std::string& name, const std::string& modelName) {
    // Adding a known name again reloads the model inside the same object, so m_currentModel stays
    // valid if it points there.
    cModelInstance& model = m_models.try_emplace(name).first->second;
    model.ReloadModel(modelName);
    cShaderPtr shader;
    shader.SetByName("default");
    model.SetShader(shader);
    m_modelNames[name] = modelName;
    // The entry stays even without a mesh; IsSoftwareCursorVisible then keeps it from being drawn.
    if (!model.GetMesh())
        LOG_WARN("Cursor %s: model not found: %s", name.c_str(), modelName.c_str());
}

void cCursorManager::SetCursorOffset(const std::string& name, const cVector3& offset) { m_offsets[name] = offset; }

void cCursorManager::SetCursorResource(int id, const sCursorPicture& picture) { m_pictures[id] = picture; }

void cCursorManager::AddResourceCursor(const std::string& name, int resourceId) {
    // The first handle for a name stays. Overwriting it would lose an owned handle that the
    // destructor could then no longer destroy.
    if (m_handles.count(name))
        return;
    auto it = m_pictures.find(resourceId);
    if (it == m_pictures.end()) {
        LOG_ERR("Cursor resource %d not found", resourceId);
        return;
    }
    // A failed load adds no entry, so hardware mode shows the arrow for this name.
    if (WindowCursorHandle handle = LoadPictureCursor(it->second))
        m_handles[name] = handle;
}

// Takes effect at the next Update; of several names set before it, only the last is used.
void cCursorManager::SetCursorName(const std::string& name) { m_requestedName = name; }

WindowCursorHandle cCursorManager::GetHandle(const std::string& name) const {
    auto it = m_handles.find(name);
    return it == m_handles.end() ? nullptr : it->second;
}

WindowCursorHandle cCursorManager::Arrow() {
    cWin32Application* app = cWin32Application::InstanceIfCreated();
    return app ? app->GetArrowCursor() : nullptr;
}

void cCursorManager::SetWindowPointer(WindowCursorHandle cursor) {
    if (cWin32Application* app = cWin32Application::InstanceIfCreated())
        app->SetCursor(cursor);
}

WindowCursorHandle cCursorManager::HardwareOrArrow() const {
    WindowCursorHandle handle = GetHandle(m_currentName);
    return handle ? handle : Arrow();
}

void cCursorManager::Apply(bool show) {
    // Remembered so that the mode setters can apply a new mode without changing whether the cursor
    // is shown.
    m_shown = show;
    // Stays null when the cursor is drawn as a model, so that the window does not show a second
    // pointer.
    WindowCursorHandle pointer = nullptr;
    if (m_hardware || m_system) {
        // A hardware name without a picture of its own shows the arrow.
        pointer = m_hardware ? HardwareOrArrow() : Arrow();
    }
    SetWindowPointer(show ? pointer : nullptr);
}

void cCursorManager::SetHardwareCursor(bool on) {
    if (on == m_hardware)
        return;
    m_hardware = on;
    // Drops a name that was requested but not yet switched to, so the next Update keeps the
    // current one.
    m_requestedName = m_currentName;
    Apply(m_shown);
}

void cCursorManager::SetSystemCursor(bool on) {
    // While hardware mode is on, Apply still picks the hardware pointer, so this flag shows no
    // effect until that mode is switched off.
    m_system = on;
    Apply(m_shown);
}

void cCursorManager::SwitchToRequested() {
    if (m_requestedName == m_currentName)
        return;
    // Set before the model lookup, so a name without a model is warned about once per switch and
    // not on every Update. Hardware mode can also use such a name, since it needs only a handle.
    m_currentName = m_requestedName;
    if (m_hardware)
        SetWindowPointer(HardwareOrArrow());
    auto model = m_models.find(m_currentName);
    if (model == m_models.end()) {
        LOG_WARN("Cursor %s has no model; the previous one stays", m_currentName.c_str());
        return;
    }
    m_currentModel = &model->second;
    auto offset = m_offsets.find(m_currentName);
    if (offset != m_offsets.end())
        m_offset = offset->second;
}

void cCursorManager::Update(float dt) {
    SwitchToRequested();
    // A drawn cursor may be animated; the window's cursors are still.
    if (m_hardware || !m_currentModel)
        return;
    cMeshAnimController* controller = m_currentModel->GetController();
    if (controller && controller->IsPlaying())
        controller->Update(dt);
}

bool cCursorManager::IsSoftwareCursorVisible() const {
    // In either window mode the window shows the pointer itself, and an inactive window shows the
    // arrow, so drawing the model too would give two cursors.
    return !m_hardware && !m_system && m_shown && !m_inactive && m_currentModel && m_currentModel->GetMesh();
}

void cCursorManager::DrawCursor() {
    ASSERT_MAIN_THREAD();
    if (!IsSoftwareCursorVisible())
        return;
    cInputManager* input = cInputManager::InstanceIfCreated();
    const float x = input ? input->GetCursorX() : 0.0f;
    const float y = input ? input->GetCursorY() : 0.0f;
    // The camera looks straight along z without perspective, so the pick ray runs parallel to z.
    // Its origin's x and y therefore match the cursor position at any depth, and z can be replaced
    // by kDrawDepth.
    const cRay ray = m_camera.GetPickRay(x, y, cMatrix());
    m_camera.Apply();

    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->SetWorldMatrix(MatrixTranslation(m_offset.x + ray.origin.x, m_offset.y + ray.origin.y, kDrawDepth));
    // Both states belong to the shared graphics object and are put back after the draw, so later
    // drawing is not affected. With the depth test off, the scene's depth cannot hide the cursor.
    const bool depthTest = graphics->GetDepthTest();
    const bool lighting = graphics->GetLighting();
    graphics->SetDepthTest(false);
    graphics->SetLighting(false);
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Materials are loaded by the first draw that finds them unbound, not when the cursor is
    // added.
    if (!m_currentModel->AreMaterialsBound())
        m_currentModel->LoadMaterials();
    m_currentModel->Draw(kWhite);
    graphics->SetDepthTest(depthTest);
    graphics->SetLighting(lighting);
}

void cCursorManager::OnActivate(bool active) {
    m_inactive = !active;
    // The window modes keep the pointer they already set; only the drawn cursor has to trade
    // places with the arrow.
    if (m_hardware || m_system)
        return;
    // An inactive window shows the plain pointer in place of the drawn one.
    SetWindowPointer(active ? nullptr : Arrow());
}
