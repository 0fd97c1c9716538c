#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/RenderTargetVisual.h"
#include "engine/scene/SubtreePass.h"

class cGameCameraEx;

// "camera_screen": shows its subtree through its "camera" child (a
// "camera_ex") in the screen rectangle its own box covers. With "use_rt"
// (the default) the subtree is drawn into a texture the size of that
// rectangle and the texture is shown on the object's model; without it the
// subtree is drawn straight into the rectangle (the view camera's
// projection squeezed into it, everything else cut off by the scissor
// test) at the depth of the object's position.
//
// In the input pass it hands its subtree the view camera's pick ray
// through the point of the view that is shown under the mouse, so what is
// hit is what is drawn there; the view camera publishes none of its own.
// After its subtree the outer ray is back.
class cGameScreenCamera : public cGameObject {
public:
    cGameScreenCamera(const std::string& name, cGameObject* parent);
    ~cGameScreenCamera() override;

    const char* GetTypeName() const override { return "camera_screen"; }
    void OnCreated() override;
    void PreInput() override;
    void PostInput() override;
    bool Render() override;
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;
    void Update(float dt) override;

    // The "camera" child of type "camera_ex" found when the object was
    // created, while it is still a child; else null.
    cGameCameraEx* GetViewCamera() const;
    bool GetUseRt() const { return m_useRt; }
    cRenderTargetVisual& GetRenderTargetVisual() { return m_visual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    bool RenderThroughTarget();
    bool RenderIntoRectangle();
    // The capture viewport: the width the object's box spans on screen
    // under camera, the height from the box's aspect.
    void SizeCapture(cGameCameraEx* view, cGraphicsCamera* camera);
    // Scissor and projection offset that put the view into the screen
    // rectangle of the object's world box within viewport.
    void SqueezeView(cGameCameraEx* view, cGraphicsCamera* camera, const GfxViewport& viewport);

    cRenderTargetVisual m_visual;
    cSubtreePass m_pass;
    bool m_useRt = true;
    // The ray the objects after this one's subtree see again.
    bool m_rayHanded = false;
    cRay m_outerRay;
    cGameCameraEx* m_viewCamera = nullptr;
};
