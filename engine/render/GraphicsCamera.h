#pragma once
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix.h"
#include "engine/math/Ray.h"

// The renderer's camera: a view matrix, a projection, the frustum for
// culling, an optional scissor region (a screen rectangle, or a world-space
// box projected at Apply) and an optional depth-test override. Owners set
// the camera matrix and the projection before the first Apply, which makes
// it the graphics object's current camera. Main thread only.
class cGraphicsCamera {
public:
    struct Rect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    cGraphicsCamera();

    // view := the inverse of the camera's world matrix; the frustum is rebuilt.
    void SetCameraMatrix(const cMatrix& world);
    // A perspective projection (field of view in degrees; the aspect factor
    // scales the vertical scale into the horizontal one). The view is kept.
    void SetPerspective(float fovDegrees, float aspect, float zNear, float zFar);
    // An orthographic projection of the rectangle from (left, top) of that
    // size: x from left to left + width and y from top to top + height map to
    // -1..1, z from near to far to 0..1. The view is kept.
    void SetOrtho(float left, float top, float width, float height, float zNear, float zFar);
    // Copies the projection as given (the frustum is not rebuilt).
    void SetProjection(const cMatrix& projection) { m_projection = projection; }
    void SetScissorRect(bool enabled, const Rect& rect);
    void SetScissorBox(bool enabled, const cBoundBox& box);

    // Sends view and projection, the scissor state and rectangle and the
    // depth override, and becomes the current camera.
    void Apply();
    // The ray through a screen point (back-buffer pixels), in the object
    // space of the world matrix: from the near plane to the far plane (the
    // direction is not normalised).
    cRay GetPickRay(float x, float y, const cMatrix& world) const;
    // Rebuilds the frustum when forced, or when the screen orientation or
    // the render-target state changed since the last build.
    void UpdateFrustum(bool force);
    const cFrustum& GetFrustum();

    const cMatrix& GetViewMatrix() const { return m_view; }
    const cMatrix& GetProjection() const { return m_projection; }
    const Rect& GetScissorRect() const { return m_scissorRect; }
    const cBoundBox& GetScissorBox() const { return m_scissorBox; }
    bool IsScissorEnabled() const { return m_scissorEnabled; }
    bool IsScissorFromBox() const { return m_scissorFromBox; }

    // Read and written directly by the owners.
    bool depthTestValue = true;
    bool depthOverride = false;
    float farDistance = 0.0f;

    // The rectangle round the box's eight corners as this camera shows them
    // on a picture of width x height pixels: left, top, right, bottom (x
    // right, y down, edges unrounded). False for an empty box or one that
    // reaches behind the eye.
    bool ProjectBox(const cBoundBox& box, float width, float height, float rect[4]) const;

private:
    // view x (projection x the screen orientation's projection matrix)
    cMatrix ViewProjection() const;
    // A clip-space point's place on the picture, 0..1 from the left and from the top.
    static void ToPicture(const cVector4& clip, float& x, float& y);

    cMatrix m_view;
    cFrustum m_frustum;
    int32_t m_orientationStamp = -1;
    bool m_renderTargetStamp = false;
    cBoundBox m_scissorBox;
    Rect m_scissorRect;
    bool m_scissorEnabled = false;
    bool m_scissorFromBox = false;
    cMatrix m_projection;
};

// The camera matrix of an eye at eye turned to look at target: what the
// screen-space cameras of the cursor and the statistics overlay take.
cMatrix MakeLookFromMatrix(const cVector3& eye, const cVector3& target);
