#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/math/Matrix.h"

// An object through whose camera its subtree is seen: every object
// collected below it is drawn with this camera. The scene manager makes
// one named "camera" under the root; the game gives it the screen's
// orthographic projection at start-up.
class cGameCamera : public cGameObject {
public:
    cGameCamera(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {}

    const char* GetTypeName() const override { return "camera"; }
    // Publishes the ray under the mouse cursor through this camera as the
    // scene's pick ray, for the objects the input pass visits after it.
    void PreInput() override;
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;

    cGraphicsCamera& GetGraphicsCamera() { return m_camera; }
    // Multiplied in front of the object's matrix to place the eye.
    void SetOffset(const cMatrix& offset) { m_offset = offset; }
    const cMatrix& GetOffset() const { return m_offset; }
    void SetUseWorld(bool useWorld) { m_useWorld = useWorld; }
    // Camera matrix = offset x (world or local matrix); the view is its inverse.
    void UpdateCameraMatrix();

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cGraphicsCamera m_camera;
    cMatrix m_offset;
    bool m_useWorld = false;
};
