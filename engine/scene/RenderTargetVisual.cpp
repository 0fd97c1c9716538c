/*
 * Renders a subtree into a texture and then puts that texture on the screen. A capture switches
 * the render target, clears it and may narrow the viewport; its end switches the target back and
 * hands the texture to DrawTexture, which picks the model surface or the full-viewport quad. The
 * two halves share m_viewport and m_savedViewport: the first holds the corner in use, the second
 * the viewport to return to before showing. The show colour, m_colour, has to be set before the
 * capture ends, as the end draws at once.
 */
#include "engine/scene/RenderTargetVisual.h"

#include <algorithm>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/Material.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ScreenQuad.h"
#include "engine/render/ShaderResource.h"
#include "engine/scene/GameObject.h"

namespace {

void ApplyCurrentCamera(cDirectXGraphics* graphics) {
    if (cGraphicsCamera* camera = graphics->GetCurrentCamera())
        camera->Apply();
}

} // namespace

cRenderTargetVisual::cRenderTargetVisual() : cModelVisual(true), m_material(new cMaterial(nullptr)) {}

cRenderTargetVisual::~cRenderTargetVisual() = default;

void cRenderTargetVisual::Attach(cGameObject* owner) {
    // Not the model visual's: the model is no collision shape.
    cVisual::Attach(owner);
    // The callback holds a plain pointer to this visual, so the property may be written only while
    // the visual lives.
    if (owner)
        owner->Properties().BindFunctionProperty("filter", [this](const std::string& text) { SetFilter(text); });
}

bool cRenderTargetVisual::SetProperty(int, const std::string&) { return false; }

void cRenderTargetVisual::SetModel(const std::string& name) {
    cModelVisual::SetModel(name);
    std::vector<cModelPart>& parts = Model().GetParts();
    // Only the first part gets the shader, as DrawOnModel puts the texture on that part alone. A
    // model without a mesh, parts or a first material is left as it is.
    if (Model().GetMesh() && !parts.empty() && parts.front().GetMaterial()) {
        cShaderPtr shader;
        shader.SetByName("default");
        parts.front().GetMaterial()->SetShader(shader);
    }
}

void cRenderTargetVisual::UpdateOwnerBounds() {
    if (m_owner && Model().GetMesh())
        cModelVisual::UpdateOwnerBounds();
}

void cRenderTargetVisual::PlayClip(const std::string& name) {
    cMeshAnimController* controller = Model().GetController();
    if (!controller)
        return;
    cMeshAnimPlayParams params;
    params.clip = name;
    params.fadeIn = params.fadeOut = 0.0f;
    controller->Play(0, params);
}

void cRenderTargetVisual::SetColor(float r, float g, float b, float a) {
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    m_colour[3] = a;
}

// Capture.

void cRenderTargetVisual::BeginCapture(uint32_t argb, cDirectXTexture* target) {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    // The viewport showing goes back to: the one drawn into before the capture.
    const GfxViewport outer = graphics->GetSavedViewport();
    // The branches need different endings: a given target is left by SetRenderTarget(nullptr), a
    // pushed one by a pop. The caller must therefore pass EndRender the same target it passed
    // here.
    if (target)
        graphics->SetRenderTarget(target);
    else
        graphics->PushRenderTarget(nullptr);
    if (cDirectXTexture* current = graphics->GetRenderTarget()) {
        // Cleared before the viewport is narrowed, so the clear is not confined to the corner.
        graphics->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, argb, 1.0f, 0);
        if (m_viewport.width && m_viewport.height) {
            m_savedViewport = outer;
            // The clamped size is written back to m_viewport, so DrawTexture later shows exactly
            // the area drawn into: a width of 800 on a target 512 wide becomes 512 and stays so.
            // The inner max keeps the upper bound from falling below 1, which std::clamp does not
            // allow.
            m_viewport.width = std::clamp<uint32_t>(m_viewport.width, 1, std::max(1u, current->GetLevelWidth()));
            m_viewport.height = std::clamp<uint32_t>(m_viewport.height, 1, std::max(1u, current->GetLevelHeight()));
            graphics->SetViewport(m_viewport);
        }
    }
    ApplyCurrentCamera(graphics);
}

cDirectXTexture* cRenderTargetVisual::EndCapture() {
    // Popped before it is shown, because a texture cannot be sampled while it is still the render
    // target.
    cDirectXTexture* texture = cDirectXGraphics::Instance()->PopRenderTarget();
    if (texture)
        DrawTexture(texture);
    return texture;
}

void cRenderTargetVisual::EndRender(cDirectXTexture* target) {
    if (!target) {
        EndCapture();
        return;
    }
    cDirectXGraphics::Instance()->SetRenderTarget(nullptr);
    DrawTexture(target);
}

// Showing.

void cRenderTargetVisual::DrawTexture(cDirectXTexture* texture) {
    if (!texture)
        return;
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    const bool corner = m_viewport.width && m_viewport.height;
    const uint32_t imageWidth = texture->GetImageWidth(), imageHeight = texture->GetImageHeight();
    if (corner) {
        // The narrowed viewport applied to the capture only; showing uses the one saved by
        // BeginCapture.
        graphics->SetViewport(m_savedViewport);
        // For the draw a 1024x768 image with a 256x128 viewport counts as 256x128, so only that
        // corner is sampled. The size read above is put back afterwards, since the texture may be
        // used again by others.
        texture->SetImageSize(m_viewport.width, m_viewport.height);
    }
    if (Model().GetMesh())
        DrawOnModel(texture);
    else
        DrawFullScreen(texture);
    if (corner)
        texture->SetImageSize(imageWidth, imageHeight);
}

void cRenderTargetVisual::DrawOnModel(cDirectXTexture* texture) {
    std::vector<cModelPart>& parts = Model().GetParts();
    cMaterial* material = parts.empty() ? nullptr : parts.front().GetMaterial().Get();
    if (!m_owner || !material || material->GetStageCount() == 0)
        return;
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    ApplyCurrentCamera(graphics);
    graphics->SetWorldMatrix(m_owner->GetTransform().GetWorldMatrix());
    // The stage goes back to its own texture: the captured one is the
    // pool's and is drawn into again by whoever takes it next.
    cMaterialStage& stage = material->GetStage(0);
    cDirectXTexture* previous = stage.GetTexture();
    cDirectXTexture* fromResource = stage.GetResource() ? stage.GetResource()->GetTexture() : nullptr;
    stage.SetTexture(texture);
    Model().Draw(m_colour);
    // When the stage was showing just its resource's texture, null goes back, so that no separate
    // texture stays set over the resource. A texture that differs from the resource's is restored
    // itself.
    stage.SetTexture(previous == fromResource ? nullptr : previous);
}

void cRenderTargetVisual::DrawFullScreen(cDirectXTexture* texture) {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    // Both switches are saved here and put back after the draw. The view and projection matrices
    // are not saved: the current camera is applied again at the end instead.
    const bool depthTest = graphics->GetDepthTest();
    const bool halfPixel = graphics->GetHalfPixelOffset();
    graphics->SetDepthTest(false);
    graphics->SetHalfPixelOffset(true);
    cMatrix projection;
    // Maps x and y from 0 to 1 onto the whole viewport, so the quad needs no knowledge of its size
    // in pixels.
    MatrixOrthoOffCenter(projection, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    graphics->SetProjectionMatrix(projection);
    graphics->SetWorldMatrix(cMatrix());
    graphics->SetViewMatrix(cMatrix());
    m_material->SetStageTexture(0, texture);
    graphics->SetTextureFactor(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    m_material->Apply();
    cScreenQuad::Instance()->Draw(false);
    // The material outlives the draw, so it must not keep pointing at a captured texture.
    m_material->SetStageTexture(0, nullptr);
    graphics->SetDepthTest(depthTest);
    graphics->SetHalfPixelOffset(halfPixel);
    ApplyCurrentCamera(graphics);
}

// The owner's colour.

void cRenderTargetVisual::TakeOwnerColour() {
    if (!m_owner)
        return;
    cTransform& transform = m_owner->GetTransform();
    const float* own = transform.GetColour();
    // Tells a colour set from outside from the one written here last time. If the owner is set to
    // 0.5 grey under a white parent, 0.5 is kept and white is written to the owner; next frame the
    // owner still reads white, equal to m_writtenColour, so the kept 0.5 stays in force. Without
    // the test the second frame would take white as the tint.
    if (!m_colourTaken || !std::equal(own, own + 4, m_writtenColour))
        std::copy(own, own + 4, m_ownerColour);
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const cGameObject* parent = m_owner->GetParent();
    const float* above = parent ? parent->GetTransform().GetInheritedColour() : kWhite;
    ColorMin(m_ownerColour, above, m_colour);
    std::copy(above, above + 4, m_writtenColour);
    m_colourTaken = true;
    transform.SetColour(m_writtenColour);
    transform.SetColourDirty();
}
