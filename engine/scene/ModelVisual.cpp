/*
 * Shows one mesh for a game object and keeps the owner's transform in step with it, giving it the
 * mesh's box and a collision handle that points at the model held here. Scene properties come in
 * through SetProperty and end up as a mesh, a shader, a filter and a blend state on the model's
 * parts. SetModel applies the blend state again and refreshes the owner's box, as both depend on
 * the mesh. Draw binds materials that are still unbound, adds a tinted pass in debug mode 1, then
 * draws the mesh normally. The clip calls go to the mesh's animation controller, which may be null
 * and is tested each time.
 */
#include "engine/scene/ModelVisual.h"

#include <atomic>
#include <cstdint>

#include "engine/render/BlendState.h"
#include "engine/render/DebugBoundsDrawer.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/scene/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshAnimController.h"
#include "engine/scene/ModelHandle.h"
#include "engine/core/Log.h"
#include "engine/core/NameRegistry.h"
#include "engine/render/ResourceTexture.h"
#include "engine/scene/SceneManager.h"
#include "engine/render/ShaderResource.h"

namespace {

// Atomic because GetHighlightTexture reads it first without taking the lock.
std::atomic<cDirectXTexture*> g_highlight{nullptr};

// The match is exact: "True" or "yes" counts as false.
bool IsTrueText(const std::string& text) { return text == "1" || text == "true"; }

} // namespace

cModelVisual::cModelVisual(bool loadNow) : m_loadNow(loadNow) {}

cModelVisual::~cModelVisual() {
    // The owner outlives its visual by a moment; its collision handle must
    // not point at the model that goes now.
    if (!m_owner)
        return;
    // The owner may hold another kind of collision shape by now; the cast then gives null and that
    // shape stays.
    auto* handle = dynamic_cast<cModelHandle*>(m_owner->GetTransform().GetCollisionShape());
    if (handle && handle->GetModel() == &m_model)
        m_owner->GetTransform().SetCollisionShape(nullptr);
}

void cModelVisual::Attach(cGameObject* owner) {
    cVisual::Attach(owner);
    if (!owner)
        return;
    // The handle keeps the address of m_model, a member of this visual, so it stays valid when
    // SetModel changes the mesh and needs no new handle.
    auto* handle = new cModelHandle;
    handle->Init(&m_model);
    owner->GetTransform().SetCollisionShape(handle);
}

// False means the id is not handled here. An odd value still gives true, since each setter falls
// back to a default for text it does not know or reports it itself.
bool cModelVisual::SetProperty(int id, const std::string& value) {
    switch (id) {
    case cNameRegistry::kShader:
        SetShader(value);
        return true;
    case cNameRegistry::kFilter:
        SetFilter(value);
        return true;
    case cNameRegistry::kModel:
        SetModel(value);
        return true;
    case cNameRegistry::kIntensive:
        // Both blend flags feed one state, so each change rebuilds it and the two properties may
        // arrive in either order.
        m_intensive = IsTrueText(value);
        RebuildBlend();
        return true;
    case cNameRegistry::kAlphaBlend:
        m_alphaBlend = IsTrueText(value);
        RebuildBlend();
        return true;
    default:
        return false;
    }
}

void cModelVisual::SetModel(const std::string& name) {
    cSceneManager* manager = cSceneManager::Existing();
    // Either setting is enough to load at once; without a scene manager the visual's own flag
    // decides.
    const bool loadNow = (manager && manager->GetLoadNow()) || m_loadNow;
    m_model.SetModel(name, loadNow);
    // The model's box is the owner's hit box: the pick boxes above must follow.
    if (m_owner)
        m_owner->GetTransform().MarkForRefresh();
    // An empty name leaves the visual without a mesh on purpose, so only a name that gave no mesh
    // is reported.
    if (!name.empty() && !m_model.GetMesh())
        cLog::Instance()->Report(cLog::kWarning, __FILE__, __LINE__, "Model not found: %s\n", name.c_str());
    // The blend state sits on the parts' materials, so the flags kept here must be put on those of
    // the new model.
    RebuildBlend();
    UpdateOwnerBounds();
}

void cModelVisual::SetShader(const std::string& name) {
    cShaderPtr shader;
    shader.SetByName(name);
    m_model.SetShader(shader);
}

void cModelVisual::SetFilter(const std::string& text) {
    // Text that is not listed, "false" included, turns filtering off.
    if (text == "true" || text == "linear")
        m_filter = kFilterLinear;
    else if (text == "anisotropic")
        m_filter = kFilterAnisotropic;
    else
        m_filter = kFilterNone;
    std::vector<cModelPart>& parts = m_model.GetParts();
    // Only the first part's material takes the filter, while RebuildBlend reaches every part that
    // has a material.
    if (!parts.empty() && parts.front().GetMaterial())
        parts.front().GetMaterial()->SetFilter(m_filter);
}

void cModelVisual::RebuildBlend() {
    cBlendState block;
    block.enabled = m_alphaBlend;
    if (m_alphaBlend) {
        block.colorOp = GFXBLENDOP_ADD;
        block.srcBlend = GFXBLEND_SRCALPHA;
        // Intensive adds the source to what is behind it, otherwise the two are mixed. A source of
        // 0.8 at alpha 0.5 over 0.6 gives 0.4 + 0.6 = 1.0 when intensive, and 0.4 + 0.3 = 0.7 when
        // not.
        block.destBlend = m_intensive ? GFXBLEND_ONE : GFXBLEND_INVSRCALPHA;
    }
    // The materials get the graphics object's pointer, not the address of block, which ends with
    // this function.
    const cBlendState* interned = cDirectXGraphics::Instance()->GetBlendState(block);
    for (cModelPart& part : m_model.GetParts())
        if (cMaterial* material = part.GetMaterial().Get())
            material->SetBlendState(interned);
}

cDirectXTexture* cModelVisual::GetHighlightTexture() {
    if (cDirectXTexture* texture = g_highlight.load())
        return texture;
    cSceneManager* manager = cSceneManager::Existing();
    // The manager supplies the lock, so without one nothing is created and Draw leaves the
    // highlight out.
    if (!manager)
        return nullptr;
    cScopedLock lock(manager->GetLock());
    // Tested again under the lock: two threads can both have seen null above, and the second must
    // not create another texture.
    if (!g_highlight.load())
        g_highlight.store(CreateWhiteTexture());
    return g_highlight.load();
}

// The exchange leaves null behind, so a second call deletes nothing and the next
// GetHighlightTexture makes a new texture. Pointers handed out earlier are dead after this.
void cModelVisual::ReleaseHighlightTexture() { delete g_highlight.exchange(nullptr); }

void cModelVisual::HighlightColour(const cModelVisual* visual, float out[4]) {
    cDebugBoundsDrawer::ColorFor(visual, out);
    // Set after ColorFor, so that 0.5 stands whatever that call wrote.
    out[3] = 0.5f;
}

bool cModelVisual::Draw() {
    if (!m_model.GetMesh() || !m_owner)
        return false;
    if (!m_model.AreMaterialsBound())
        LoadMaterials();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    cMatrix world = m_owner->GetTransform().GetWorldMatrix();

    if (m_owner->GetDebugMode() == 1 && !m_model.GetParts().empty()) {
        cMaterial* material = m_model.GetParts().front().GetMaterial().Get();
        cDirectXTexture* white = GetHighlightTexture();
        if (material && white && material->GetStageCount() > 0) {
            // The colour the bounds outline uses too, so neighbours tell apart.
            float colour[4];
            HighlightColour(this, colour);
            // world is a local copy, so the owner's matrix is untouched. The shift sets the tinted
            // pass apart from the normal one and is taken back below.
            world.m43 += 1.0f;
            graphics->SetWorldMatrix(world);
            cMaterialStage& stage = material->GetStage(0);
            // A texture set on the stage directly goes back; otherwise the
            // stage returns to its resource's.
            cDirectXTexture* previous = stage.GetTexture();
            // Both textures must be read before the white one is set, or the stage could not be
            // put back.
            cDirectXTexture* fromResource = stage.GetResource() ? stage.GetResource()->GetTexture() : nullptr;
            stage.SetTexture(white);
            m_model.Draw(colour);
            stage.SetTexture(previous == fromResource ? nullptr : previous);
            world.m43 -= 1.0f;
        }
    }

    // Needed even after the highlight pass, which leaves the shifted matrix on the device.
    graphics->SetWorldMatrix(world);
    m_model.Draw(m_owner->GetTransform().GetInheritedColour());
    return true;
}

void cModelVisual::Update(float dt) {
    cMeshAnimController* controller = Controller();
    if (!controller)
        return;
    if (controller->IsPlaying()) {
        controller->Update(dt);
        return;
    }
    // A dynamic buffer rebuilt by a device reset comes back empty; a paused
    // pose is written into it again.
    cDirectXVertexBuffer* buffer = m_model.GetDrawVertexBuffer();
    // A step of zero writes the pose again without moving the clip on. It matters only to
    // controllers that write vertices on the CPU.
    if (controller->NeedsCpuVertices() && buffer && buffer->IsContentsLost())
        controller->Update(0.0f);
}

void cModelVisual::UpdateOwnerBounds() {
    if (!m_owner)
        return;
    const cGSceneMesh* mesh = m_model.GetMesh();
    // Without a mesh the owner gets a default box, so the bounds of an earlier model do not
    // linger.
    m_owner->GetTransform().SetLocalBox(mesh ? mesh->bounds : cBoundBox());
}

const cBoundBox& cModelVisual::GetBoundingBox() {
    const cGSceneMesh* mesh = m_model.GetMesh();
    // The reference can point into the mesh, so do not keep it across a SetModel.
    return mesh ? mesh->bounds : EmptyBox();
}

void cModelVisual::SetTextureOffset(float u, float v) { m_model.SetTextureOffset(u, v); }

void cModelVisual::LoadMaterials() {
    if (!m_model.AreMaterialsBound())
        m_model.LoadMaterials();
}

// A visual without a mesh has nothing to bind and answers false.
bool cModelVisual::NeedsMaterials() { return m_model.GetMesh() && !m_model.AreMaterialsBound(); }

// Clips.

float cModelVisual::GetClipDuration() { return Controller() ? Controller()->GetDuration() : 0.0f; }

float cModelVisual::GetClipTime() { return Controller() ? Controller()->GetTime() : 0.0f; }

void cModelVisual::PlayClip(const std::string& name) {
    if (!Controller())
        return;
    // Only the clip name is filled in; the other parameters keep their defaults. Play's answer is
    // dropped, so ask IsPlayingClip whether the clip runs.
    cMeshAnimPlayParams params;
    params.clip = name;
    Controller()->Play(0, params);
}

void cModelVisual::Resume() {
    if (Controller())
        Controller()->Resume();
}

void cModelVisual::Pause() {
    if (Controller())
        Controller()->Pause(0);
}

void cModelVisual::SetClipLooped(const std::string& name, bool loop) {
    if (Controller())
        Controller()->SetClipLooped(name, loop);
}

void cModelVisual::SetPlayForward(bool forward) {
    if (Controller())
        Controller()->SetForward(forward);
}

bool cModelVisual::IsPlayingForward() { return Controller() ? Controller()->IsForward() : true; }

void cModelVisual::SetClipTime(float seconds) {
    if (Controller())
        Controller()->SetTime(seconds);
}

void cModelVisual::SetClipTimeNormalized(float fraction) {
    // The fraction is scaled by the current duration: 0.25 of a 2-second clip sets 0.5 seconds. It
    // is not clamped here.
    if (Controller())
        Controller()->SetTime(Controller()->GetDuration() * fraction);
}

bool cModelVisual::IsPlaying() { return Controller() && Controller()->IsPlaying(); }

// Needs the controller to be playing as well; IsCurrentClip compares the name alone and so also
// holds for a clip that is not running.
bool cModelVisual::IsPlayingClip(const std::string& name) { return IsPlaying() && Controller()->GetClipName() == name; }

bool cModelVisual::IsCurrentClip(const std::string& name) { return Controller() && Controller()->GetClipName() == name; }

const std::string& cModelVisual::GetClipName() {
    return Controller() ? Controller()->GetClipName() : EmptyClipName();
}

bool cModelVisual::IsClipLooped() { return Controller() && Controller()->IsLooped(); }

void cModelVisual::SetClipDuration(const std::string& name, float seconds) {
    if (Controller())
        Controller()->SetClipDuration(name, seconds);
}
