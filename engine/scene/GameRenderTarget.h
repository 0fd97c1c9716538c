#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/RenderTargetVisual.h"
#include "engine/scene/SubtreePass.h"

// "render_target": draws its subtree into an off-screen texture and shows
// the texture through its render-target visual (on its model, or over the
// whole viewport without one). It is active while its visual plays a clip
// or "force" is set; an inactive render target is a plain object whose
// children draw straight into the outer pass.
//
// Properties, read and written: "fill_color" (hexadecimal ARGB, the
// texture's clear colour), "force", "clear_z" (clear depth and stencil
// around the subtree's pass) and "auto_size" (kept, nothing reads it).
class cGameRenderTarget : public cGameObject {
public:
    static constexpr int kSortKey = 5;

    cGameRenderTarget(const std::string& name, cGameObject* parent);
    ~cGameRenderTarget() override;

    const char* GetTypeName() const override { return "render_target"; }
    bool Render() override;
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;
    void Update(float dt) override;

    bool IsActive();
    cRenderTargetVisual& GetRenderTargetVisual() { return m_visual; }
    const cSubtreePass& GetPass() const { return m_pass; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cRenderTargetVisual m_visual;
    cSubtreePass m_pass;
    bool m_force = false;
    bool m_autoSize = false;
    bool m_clearZ = false;
    uint32_t m_fillColor = 0;
};
