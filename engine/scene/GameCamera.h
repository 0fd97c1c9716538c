#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/math/Matrix.h"

// "camera": an object through whose camera its subtree is seen. Every
// object collected below it is drawn with this camera, and in the input
// pass it hands the scene manager the pick ray under the mouse, so the
// camera visited last before an object decides the ray that object tests.
// The scene manager makes one named "camera" under the root; the game gives
// it the screen's orthographic projection at start-up.
//
// Properties (text): "fov" (vertical field of view, radians), "znear",
// "zfar", "aspect" and "ortho" are write only and take effect at the next
// update; "zenable" forces the depth test on or off for the subtree;
// "offset" (twelve floats, rows 1 to 4 of columns 1 to 3) is read and written.
class cGameCamera : public cGameObject {
public:
    cGameCamera(const std::string& name, cGameObject* parent);

    const char* GetTypeName() const override { return "camera"; }
    void OnCreated() override;
    void PreInput() override;
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;
    void Update(float dt) override;

    cGraphicsCamera& GetGraphicsCamera() { return m_camera; }
    // Multiplied in front of the object's matrix to place the eye.
    void SetOffset(const cMatrix& offset) { m_offset = offset; }
    const cMatrix& GetOffset() const { return m_offset; }
    void SetUseWorld(bool useWorld) { m_useWorld = useWorld; }
    // Camera matrix = offset x (world or local matrix); the view is its inverse.
    void UpdateCameraMatrix();

    // The ray through a screen point (back-buffer pixels, letterbox
    // included) in world space, handed to the scene manager. PreInput calls
    // it with the input manager's cursor.
    void PublishPickRay(float x, float y);
    bool GetPublishPickRay() const { return m_publishPickRay; }
    void SetPublishPickRay(bool on) { m_publishPickRay = on; }

    float GetFov() const { return m_fov; }
    float GetAspect() const { return m_aspect; }
    // As the "aspect" property does, without going through its text.
    void SetAspect(float aspect) {
        m_aspect = aspect;
        m_dirty = true;
    }
    float GetNear() const { return m_znear; }
    float GetFar() const { return m_zfar; }
    bool IsOrtho() const { return m_ortho; }
    // Settings changed since they were last turned into a projection.
    bool IsDirty() const { return m_dirty; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

protected:
    // The projection from the settings: a copy of the scene's default
    // camera when ortho, else a perspective of the field of view whose
    // width is aspect times its height. Clears the dirty flag.
    void ApplyProjection(float aspect);

    cGraphicsCamera m_camera;
    cMatrix m_offset;
    float m_aspect = 4.0f / 3.0f;
    float m_fov = 1.5707964f;
    float m_znear = 1.0f;
    float m_zfar = 1000.0f;
    bool m_useWorld = false;
    bool m_publishPickRay = true;
    bool m_dirty = false;
    bool m_ortho = false;

private:
    void BindSetting(const char* name, float* member);
    // The scene camera's projection, with this camera's own eye, scissor
    // and depth switches.
    void CopyProjection(const cGraphicsCamera& from);
};

// "camera_ex": a camera with an aspect of its own, placed by its world
// matrix; the screen camera's view camera. Its projection is multiplied by
// a projection offset, which the screen camera sets to squeeze the full
// view into its rectangle during its pass.
class cGameCameraEx : public cGameCamera {
public:
    cGameCameraEx(const std::string& name, cGameObject* parent);

    const char* GetTypeName() const override { return "camera_ex"; }
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;
    void Update(float dt) override;

    // Projection from the settings (aspect member), times the projection offset.
    void ApplySettings();
    void SetProjectionOffset(const cMatrix& m) { m_projectionOffset = m; }
    const cMatrix& GetProjectionOffset() const { return m_projectionOffset; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cMatrix m_projectionOffset;
};
