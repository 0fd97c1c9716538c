/*
 * Turns a camera's world matrix, projection and scissor settings into renderer state, and maps
 * points between space and picture in both directions. The view, perspective and orthographic
 * setters rebuild the culling frustum at once, but nothing reaches the graphics object until Apply
 * sends it. Box projection, picking and culling share one combined matrix that includes the screen
 * orientation, so the frustum is stamped with the orientation it was built for and GetFrustum
 * rebuilds it when that has changed.
 */
#include "engine/render/GraphicsCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/ScreenOrientation.h"
#include "engine/math/Vector4.h"

namespace {

// Works without a graphics object, so a camera can be set up before one exists; the static
// fallback keeps the returned reference valid.
const cMatrix& OrientationProjection() {
    static const cMatrix identity;
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    return graphics && graphics->GetScreenOrientation() ? graphics->GetScreenOrientation()->GetProjectionMatrix()
                                                         : identity;
}

// A screen coordinate as a whole pixel; values a degenerate projection makes
// infinite or undefined stay inside the range the rectangle can hold.
int32_t ToPixel(float v) {
    if (!std::isfinite(v))
        return 0;
    // Converting a float outside the int32_t range is undefined, hence the clamp; the cast drops
    // the fraction, so 10.9 becomes 10.
    return static_cast<int32_t>(std::clamp(v, -1.0e9f, 1.0e9f));
}

} // namespace

cGraphicsCamera::cGraphicsCamera() = default;

cMatrix cGraphicsCamera::ViewProjection() const { return m_view * (m_projection * OrientationProjection()); }

// The divide needs a non-zero w. Clip (1, 1) with w 2 gives x 0.75 and y 0.25: y flips because
// clip space points up and the picture down.
void cGraphicsCamera::ToPicture(const cVector4& clip, float& x, float& y) {
    x = clip.x / clip.w * 0.5f + 0.5f;
    y = 0.5f - clip.y / clip.w * 0.5f;
}

bool cGraphicsCamera::ProjectBox(const cBoundBox& box, float width, float height, float rect[4]) const {
    if (box.IsEmpty())
        return false;
    const cMatrix m = ViewProjection();
    rect[0] = rect[1] = INFINITY;
    rect[2] = rect[3] = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose max or min per axis: corner 5 is max x, min y, max z.
        const cVector3 at((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                          (corner & 4) ? box.max.z : box.min.z);
        cVector4 v;
        Vec4Transform(v, cVector4(at, 1.0f), m);
        // Written as a negation so that a NaN w is refused too; rect then holds partial results.
        if (!(v.w > 0.0f))
            return false;
        float x, y;
        ToPicture(v, x, y);
        rect[0] = std::min(rect[0], x * width);
        rect[1] = std::min(rect[1], y * height);
        rect[2] = std::max(rect[2], x * width);
        rect[3] = std::max(rect[3], y * height);
    }
    return true;
}

void cGraphicsCamera::SetCameraMatrix(const cMatrix& world) {
    m_view = world;
    m_view.Invert();
    UpdateFrustum(true);
}

void cGraphicsCamera::SetPerspective(float fovDegrees, float aspect, float zNear, float zFar) {
    MatrixPerspective(m_projection, fovDegrees * 0.017453292f, aspect, zNear, zFar);
    UpdateFrustum(true);
    farDistance = zFar;
}

void cGraphicsCamera::SetOrtho(float left, float top, float width, float height, float zNear, float zFar) {
    MatrixOrthoOffCenter(m_projection, left, left + width, top, top + height, zNear, zFar);
    UpdateFrustum(true);
    farDistance = zFar;
}

// Clearing the box flag makes the last scissor setter win.
void cGraphicsCamera::SetScissorRect(bool enabled, const Rect& rect) {
    m_scissorEnabled = enabled;
    m_scissorFromBox = false;
    m_scissorRect = rect;
}

// m_scissorRect keeps its old value until Apply projects the box into it.
void cGraphicsCamera::SetScissorBox(bool enabled, const cBoundBox& box) {
    m_scissorEnabled = enabled;
    m_scissorFromBox = true;
    m_scissorBox = box;
}

void cGraphicsCamera::Apply() {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->SetViewMatrix(m_view);
    graphics->SetProjectionMatrix(m_projection);
    graphics->SetScissorTest(m_scissorEnabled);
    if (m_scissorEnabled) {
        if (m_scissorFromBox) {
            // Only the minimum and maximum corners are projected.
            const cMatrix p = ViewProjection();
            float sx[2], sy[2];
            const cVector3 corners[2] = {m_scissorBox.min, m_scissorBox.max};
            for (int i = 0; i < 2; ++i) {
                cVector4 v;
                Vec4Transform(v, cVector4(corners[i], 1.0f), p);
                ToPicture(v, sx[i], sy[i]);
            }
            const GfxViewport& vp = graphics->GetSavedViewport();
            const float x0 = static_cast<float>(vp.x), y0 = static_cast<float>(vp.y);
            const float w0 = static_cast<float>(vp.width), h0 = static_cast<float>(vp.height);
            // min and max sort the edges, since y flips on the way to the picture. A viewport at x
            // 100, 800 wide, with corners at 0.25 and 0.75 gives left 300 and right 700.
            m_scissorRect.left = ToPixel(x0 + w0 * std::min(sx[0], sx[1]));
            m_scissorRect.top = ToPixel(y0 + h0 * std::min(sy[0], sy[1]));
            m_scissorRect.right = ToPixel(x0 + w0 * std::max(sx[0], sx[1]));
            m_scissorRect.bottom = ToPixel(y0 + h0 * std::max(sy[0], sy[1]));
        }
        graphics->SetScissorRect(m_scissorRect.left, m_scissorRect.top, m_scissorRect.right, m_scissorRect.bottom);
    }
    // Without the override, the depth test stays as the graphics object has it.
    if (depthOverride)
        graphics->SetDepthTest(depthTestValue);
    graphics->SetCurrentCamera(this);
}

cRay cGraphicsCamera::GetPickRay(float x, float y, const cMatrix& world) const {
    // Inverting the whole chain takes picture points straight back to the object space of world.
    cMatrix m = world * ViewProjection();
    m.Invert();
    GfxViewport vp;
    if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated())
        vp = graphics->GetScreenViewport();
    const float w = vp.width ? static_cast<float>(vp.width) : 1.0f;
    const float h = vp.height ? static_cast<float>(vp.height) : 1.0f;
    const float nx = (x - static_cast<float>(vp.x)) * 2.0f / w - 1.0f;
    const float ny = 1.0f - (y - static_cast<float>(vp.y)) * 2.0f / h;
    const float depth = vp.maxZ != vp.minZ ? vp.maxZ - vp.minZ : 1.0f;
    const float zn = (0.0f - vp.minZ) / depth, zf = (1.0f - vp.minZ) / depth;
    const cVector3 nearPoint = m.TransformCoord(cVector3(nx, ny, zn));
    const cVector3 farPoint = m.TransformCoord(cVector3(nx, ny, zf));
    return cRay(nearPoint, farPoint - nearPoint);
}

void cGraphicsCamera::UpdateFrustum(bool force) {
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    const cScreenOrientation* holder = graphics ? graphics->GetScreenOrientation() : nullptr;
    const int kind = holder ? holder->GetKind() : 0;
    const bool renderTarget = holder && holder->IsRenderTarget();
    // SetProjection changes neither stamp, so a projection copied that way reaches the frustum
    // only at the next rebuild.
    if (!force && m_orientationStamp == kind && m_renderTargetStamp == renderTarget)
        return;
    m_orientationStamp = kind;
    m_renderTargetStamp = renderTarget;
    m_frustum.SetFromMatrix(ViewProjection());
}

const cFrustum& cGraphicsCamera::GetFrustum() {
    UpdateFrustum(false);
    return m_frustum;
}

// The result is a world matrix, to be passed to SetCameraMatrix, which inverts it into the view.
cMatrix MakeLookFromMatrix(const cVector3& eye, const cVector3& target) {
    cMatrix m;
    m.MakeTranslation(eye.x, eye.y, eye.z);
    m.LookAt(target);
    return m;
}
