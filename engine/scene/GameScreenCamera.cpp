/*
 * Shows a subtree through its own camera inside the rectangle that the object's box covers, and
 * makes mouse picking agree with that picture. PreInput swaps the scene manager's pick ray for one
 * of the view camera and PostInput puts the outer ray back, so the two must enclose the subtree's
 * input. In the frame, Update and CollectRenderList feed the pass, and Render draws it either
 * through a texture or straight into the rectangle. Both ways measure the box with the outer
 * camera before the view camera takes over.
 */
#include "engine/scene/GameScreenCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/PropertyValue.h"
#include "engine/math/Vector4.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/ScreenQuad.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/SceneManager.h"

namespace {

struct sUnitPoint {
    float x, y;
};

// A point through a view-projection, divided by w, with x and y mapped
// from -1..1 to 0..1 (y up).
sUnitPoint ToUnit(const cMatrix& viewProjection, const cVector3& p) {
    cVector4 v;
    Vec4Transform(v, cVector4(p, 1.0f), viewProjection);
    // A point with w of zero has no projection; the middle of the screen stands in for it and
    // avoids the division.
    if (v.w == 0.0f)
        return {0.5f, 0.5f};
    return {v.x / v.w * 0.5f + 0.5f, v.y / v.w * 0.5f + 0.5f};
}

// A pixel count or coordinate from a float that a degenerate box may make
// infinite or undefined.
int ToPixel(float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0; }

float BoxAspect(const cBoundBox& box) {
    const cVector3 size = box.Size();
    // A 400 by 200 box gives 2. A box without height, or with an infinite width, gives 1, so
    // callers can divide by the result.
    return size.y > 0.0f && std::isfinite(size.x) ? size.x / size.y : 1.0f;
}

cMatrix ViewProjectionOf(cGraphicsCamera* camera) {
    return camera ? camera->GetViewMatrix() * camera->GetProjection()
                  : cDirectXGraphics::Instance()->GetViewProjection();
}

} // namespace

cGameScreenCamera::cGameScreenCamera(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_visual);
    Properties().BindBool("use_rt", &m_useRt);
}

// The visual is a member and is destroyed before the base class, so it is detached first.
cGameScreenCamera::~cGameScreenCamera() { SetVisual(nullptr); }

void cGameScreenCamera::OnCreated() {
    cGameObject* child = FindChild("camera");
    // The type name is checked because the static_cast below does not check anything itself.
    if (child && std::strcmp(child->GetTypeName(), "camera_ex") == 0) {
        m_viewCamera = static_cast<cGameCameraEx*>(child);
        m_viewCamera->SetPublishPickRay(false);
    }
}

cGameCameraEx* cGameScreenCamera::GetViewCamera() const {
    if (!m_viewCamera)
        return nullptr;
    const cChildList& children = GetChildren();
    // The stored pointer is only compared with the current children, not dereferenced, so a child
    // that has since been removed yields null.
    return std::find(children.begin(), children.end(), m_viewCamera) != children.end() ? m_viewCamera : nullptr;
}

// Input.

void cGameScreenCamera::PreInput() {
    cGameCameraEx* view = GetViewCamera();
    cSceneManager* manager = cSceneManager::Existing();
    const cBoundBox& box = GetTransform().GetLocalBox();
    if (!view || !manager || box.IsEmpty())
        return;
    // Saved before either branch below replaces the ray, so PostInput can restore it whichever way
    // this method leaves.
    m_outerRay = manager->GetPickRay();
    m_rayHanded = true;
    // Where the outer ray meets the front of the box, as a fraction of the
    // box from its top-left corner: the same fraction of the view is shown there.
    const cRay ray = GetLocalPickRay();
    const cVector3 size = box.Size();
    float u = -1.0f, v = -1.0f;
    // For a box from -200 to 200 in x and -150 to 150 in y, a hit at (100, 75) gives u = 300 / 400
    // = 0.75 and v = 75 / 300 = 0.25. On a 1024 by 768 screen at the origin that becomes pixel
    // (768, 192). A ray parallel to the front, or a flat box, keeps the -1 values and counts as
    // outside.
    if (ray.direction.z != 0.0f && size.x > 0.0f && size.y > 0.0f) {
        const float t = (box.min.z - ray.origin.z) / ray.direction.z;
        u = (ray.origin.x + ray.direction.x * t - box.min.x) / size.x;
        v = (box.max.y - (ray.origin.y + ray.direction.y * t)) / size.y;
    }
    // Written as a negated range test so that an undefined u or v also counts as outside.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) {
        // Beside the rectangle nothing of the view is shown: a ray of no
        // length hits nothing.
        manager->SetPickRay(cRay(ray.origin, cVector3(0.0f, 0.0f, 0.0f)));
        return;
    }
    const GfxViewport screen = cDirectXGraphics::Instance()->GetScreenViewport();
    const float x = static_cast<float>(screen.x) + u * static_cast<float>(screen.width);
    const float y = static_cast<float>(screen.y) + v * static_cast<float>(screen.height);
    manager->SetPickRay(view->GetGraphicsCamera().GetPickRay(x, y, cMatrix()));
}

void cGameScreenCamera::PostInput() {
    // PreInput may have left early without touching the ray; then there is nothing to restore.
    if (!m_rayHanded)
        return;
    m_rayHanded = false;
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->SetPickRay(m_outerRay);
}

// Frame.

void cGameScreenCamera::Update(float dt) {
    m_pass.BeginUpdate();
    cGameObject::Update(dt);
    cSceneManager* manager = cSceneManager::Existing();
    if (manager)
        manager->UpdateObject(this);
    m_visual.TakeOwnerColour();
    if (manager)
        manager->UpdateObject(this);
    m_pass.EndUpdate(true);
}

void cGameScreenCamera::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    m_pass.Collect(this, list, camera);
}

bool cGameScreenCamera::Render() { return m_useRt ? RenderThroughTarget() : RenderIntoRectangle(); }

bool cGameScreenCamera::RenderThroughTarget() {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    const size_t stack = m_pass.PushPending(0);
    graphics->SetScissorTest(false);
    cGraphicsCamera* camera = graphics->GetCurrentCamera();
    // Must come before BeginCapture, which uses the viewport set here, and while the outer camera
    // is still current.
    if (cGameCameraEx* view = GetViewCamera())
        SizeCapture(view, camera);
    m_visual.BeginCapture(0, nullptr);
    ClearDepthStencil();
    m_pass.Draw(this, camera);
    ClearDepthStencil();
    const bool result = cGameObject::Render();
    if (camera && graphics->GetCurrentCamera() != camera)
        camera->Apply();
    const bool depthTest = graphics->GetDepthTest();
    graphics->SetDepthTest(false);
    m_visual.EndRender(nullptr);
    graphics->SetDepthTest(depthTest);
    cSubtreePass::PopTo(stack);
    return result;
}

void cGameScreenCamera::SizeCapture(cGameCameraEx* view, cGraphicsCamera* camera) {
    const cBoundBox& box = GetTransform().GetLocalBox();
    if (box.IsEmpty())
        return;
    const float aspect = BoxAspect(box);
    view->SetAspect(aspect);
    const cMatrix m = GetTransform().GetWorldMatrix() * ViewProjectionOf(camera);
    const sUnitPoint a = ToUnit(m, box.min);
    const sUnitPoint b = ToUnit(m, cVector3(box.max.x, box.min.y, box.min.z));
    // Length of the box's lower front edge as a fraction of the screen. With a span of 0.5, a
    // viewport 1024 wide and an aspect of 2, the capture is 512 by 256.
    const float span = std::hypot(b.x - a.x, b.y - a.y);
    const float width = static_cast<float>(cDirectXGraphics::Instance()->GetSavedViewport().width);
    const int w = std::max(0, ToPixel(span * width));
    const int h = std::max(0, ToPixel(static_cast<float>(w) / aspect));
    m_visual.SetViewport(GfxViewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0.0f, 1.0f});
}

bool cGameScreenCamera::RenderIntoRectangle() {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    cGraphicsCamera* camera = graphics->GetCurrentCamera();
    const GfxViewport viewport = graphics->GetSavedViewport();
    // Every pixel of the pass gets the depth of the object's position.
    cVector4 at;
    Vec4Transform(at, cVector4(GetTransform().GetWorldMatrix().GetTranslation(), 1.0f), graphics->GetViewProjection());
    GfxViewport flat = viewport;
    // Equal limits flatten the subtree's whole depth range to one value; a depth that is not
    // finite becomes 0.
    flat.minZ = flat.maxZ = std::isfinite(at.z) ? std::clamp(at.z, 0.0f, 1.0f) : 0.0f;
    graphics->SetViewport(flat);

    cGameCameraEx* view = GetViewCamera();
    cGraphicsCamera saved;
    if (view) {
        // A full copy, taken before SqueezeView changes the camera's scissor rectangle and
        // projection.
        saved = view->GetGraphicsCamera();
        SqueezeView(view, camera, viewport);
    }
    m_pass.Draw(this, camera);
    if (view) {
        // Unsqueezed again, with the box's aspect: the projection the
        // pick ray of the view is made with.
        view->GetGraphicsCamera() = saved;
        view->SetProjectionOffset(cMatrix());
        view->ApplySettings();
        graphics->SetScissorTest(false);
    }
    graphics->SetViewport(viewport);
    if (camera && graphics->GetCurrentCamera() != camera)
        camera->Apply();
    return true;
}

void cGameScreenCamera::SqueezeView(cGameCameraEx* view, cGraphicsCamera* camera, const GfxViewport& viewport) {
    const cBoundBox& box = GetTransform().GetWorldBox();
    // With nothing to measure, the view keeps its projection and is drawn unsqueezed.
    if (box.IsEmpty() || viewport.width == 0 || viewport.height == 0)
        return;
    view->SetAspect(BoxAspect(box));
    const cMatrix m = ViewProjectionOf(camera);
    const sUnitPoint low = ToUnit(m, box.min), high = ToUnit(m, box.max);
    const float vw = static_cast<float>(viewport.width), vh = static_cast<float>(viewport.height);
    // Unit y runs up and pixel y runs down, so the high corner gives the top. In a 1024 by 768
    // viewport, x from 0.25 to 0.5 and y from 0.5 to 0.75 give left 256, right 512, top 192 and
    // bottom 384.
    const int left = ToPixel(low.x * vw), right = ToPixel(high.x * vw);
    const int top = ToPixel((1.0f - high.y) * vh), bottom = ToPixel((1.0f - low.y) * vh);
    const int iw = static_cast<int>(viewport.width), ih = static_cast<int>(viewport.height);
    // Only the scissor rectangle is clamped to the viewport. The offset below uses the unclamped
    // edges, so a rectangle partly off screen is cut off rather than shrunk.
    view->GetGraphicsCamera().SetScissorRect(
        true, {std::clamp(left, 0, iw), std::clamp(top, 0, ih), std::clamp(right, 0, iw), std::clamp(bottom, 0, ih)});
    const float cx = static_cast<float>(left + right) / 2.0f / vw;
    const float cy = static_cast<float>(top + bottom) / 2.0f / vh;
    // Scales clip space to the rectangle's share of the viewport, then moves it to the rectangle's
    // centre. The numbers above give a scale of 0.25 both ways and a shift of (-0.25, 0.25), so
    // clip x runs from -0.5 to 0.
    view->SetProjectionOffset(MatrixScaling(static_cast<float>(right - left) / vw, static_cast<float>(bottom - top) / vh, 1.0f) *
                              MatrixTranslation(2.0f * cx - 1.0f, 1.0f - 2.0f * cy, 0.0f));
}

cGameObject* cGameScreenCamera::Create(const std::string& name, cGameObject* parent) {
    return new cGameScreenCamera(name, parent);
}
