#pragma once
#include <string>

#include "engine/render/GraphicsCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"

// The "clip_rect" object: its subtree is drawn only inside the screen
// rectangle its own box projects to. Each collection copies the camera it
// is collected under, gives the copy a scissor box made of the object's
// world box (x and y; z from 0 to 1) and collects the subtree under that
// copy. Its model only gives it its box; the object itself draws nothing.
class cGameClipRect : public cGameObject {
public:
    cGameClipRect(const std::string& name, cGameObject* parent);
    ~cGameClipRect() override;

    const char* GetTypeName() const override { return "clip_rect"; }
    bool Render() override { return false; }
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;

    const cGraphicsCamera& GetClipCamera() const { return m_clipCamera; }
    cModelVisual& GetModelVisual() { return m_modelVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cGraphicsCamera m_clipCamera;
    cModelVisual m_modelVisual;
};
