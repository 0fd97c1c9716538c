#pragma once
#include <cstdint>
#include <string>

#include "engine/core/SharedPtr.h"
#include "engine/scene/ModelVisual.h"
#include "platform/gfx/GfxTypes.h"

class cDirectXTexture;
class cMaterial;

// The visual of objects that draw their subtree into a texture and show it:
// around its owner's nested render pass it captures (BeginCapture or
// BeginRender), then ends and shows the result (EndRender or EndCapture),
// either on the first part of its model (a screen, a panel) with the
// owner's world matrix, or without a model as a quad over the whole
// current viewport. Draw does nothing: the owner shows the texture itself.
//
// It carries a model and plays its clips as the model visual does, but the
// model is only a surface to show the texture on: the owner's collision
// shape does not point at it and GetModel answers null. The owner gets a
// write-only "filter" property for the model's first part.
//
// Captures come from the device's pool of screen-sized targets; a
// viewport of non-zero size makes the capture use only that top-left
// corner of the target (clamped to it), and showing samples only that
// corner. Main thread only.
class cRenderTargetVisual : public cModelVisual {
public:
    cRenderTargetVisual();
    ~cRenderTargetVisual() override;

    void Attach(cGameObject* owner) override;
    // Nothing: the owner's store holds "filter".
    bool SetProperty(int id, const std::string& value) override;
    cModelInstance* GetModel() override { return nullptr; }
    const cModelInstance* GetModel() const override { return nullptr; }
    // Takes the model (textures bound at once), draws its first part with
    // the "default" shader and gives the owner the model's bounds.
    void SetModel(const std::string& name) override;
    // The model's box becomes the owner's; without a model nothing changes.
    void UpdateOwnerBounds() override;
    bool Draw() override { return false; }
    // Starts the clip at once, without fading.
    void PlayClip(const std::string& name) override;
    void Resume() override {}
    void SetClipTimeNormalized(float) override {}
    bool IsCurrentClip(const std::string&) override { return false; }
    const std::string& GetClipName() override { return EmptyClipName(); }
    void LoadMaterials() override {}
    bool NeedsMaterials() override { return false; }

    // Makes target (or, for null, a pooled screen-sized texture pushed on
    // the device's stack) the render target, clears it to the colour with
    // depth 1 and stencil 0, narrows the viewport when one is set, and
    // applies the current camera again for the new target.
    virtual void BeginCapture(uint32_t argb, cDirectXTexture* target);
    virtual void BeginRender(uint32_t argb) { BeginCapture(argb, nullptr); }
    // Ends a capture: with null pops the pooled target (EndCapture);
    // with the target given to BeginCapture goes back to the back buffer.
    // Either way the texture is shown.
    virtual void EndRender(cDirectXTexture* target);
    // Pops the pushed target and shows it; answers it (null when the
    // stack was empty, and then nothing is shown).
    virtual cDirectXTexture* EndCapture();
    virtual void DrawTexture(cDirectXTexture* texture);
    // The colour the texture is shown with (red, green, blue, alpha).
    virtual void SetColor(float r, float g, float b, float a);

    void SetViewport(const GfxViewport& viewport) { m_viewport = viewport; }
    const GfxViewport& GetViewport() const { return m_viewport; }
    const GfxViewport& GetSavedViewport() const { return m_savedViewport; }
    const float* GetColor() const { return m_colour; }
    cMaterial* GetOwnMaterial() const { return m_material.Get(); }

    // For owners whose tint belongs to the shown texture rather than to
    // their subtree: the owner's own colour (kept from frame to frame)
    // times its parent's becomes the show colour, and the owner's own
    // colour is set to its parent's, so the subtree draws untinted.
    void TakeOwnerColour();

private:
    void DrawOnModel(cDirectXTexture* texture);
    void DrawFullScreen(cDirectXTexture* texture);

    cSharedPtr<cMaterial> m_material;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GfxViewport m_viewport{0, 0, 0, 0, 0.0f, 1.0f};
    GfxViewport m_savedViewport{0, 0, 0, 0, 0.0f, 1.0f};
    // The owner's own colour as its scene or its code last set it, and what
    // TakeOwnerColour last wrote there instead.
    float m_ownerColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_writtenColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_colourTaken = false;
};
