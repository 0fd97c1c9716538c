/*
 * Lays out a text in a box, keeps it as a mesh and draws that mesh at the box's minimum corner in
 * the owner's space. Setters only store values and mark the mesh dirty; Draw goes through Prepare,
 * which rebuilds at most once however many setters ran before. Update counts revealed vertices,
 * and Draw turns that count into a number of glyphs. Nothing is marked dirty through MarkDirty
 * until a font id is set, so SetFontId itself picks up a text that was set earlier.
 */
#include "engine/scene/TextVisual.h"

#include <algorithm>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/text/TextManager.h"

namespace {

// A box size from a model file may be anything a float holds.
int32_t ToBoxInt(float v) {
    // 2147483520 is the largest float below 2^31, so values at or past the limits saturate instead
    // of overflowing the cast, which would be undefined. The negated test also catches NaN, which
    // is neither above nor below zero and becomes 0.
    if (!(v > -2147483520.0f))
        return v > 0.0f ? INT32_MAX : (v < 0.0f ? INT32_MIN : 0);
    return v < 2147483520.0f ? static_cast<int32_t>(v) : INT32_MAX;
}

} // namespace

cTextVisual::cTextVisual() {
    // The screen's viewport as the graphics object keeps it, not the device's
    // current one: text objects are also made on the loading thread.
    const GfxViewport v = cDirectXGraphics::Instance()->GetScreenViewport();
    // These bounds hold until SetModel finds a mesh to take a box from.
    m_bounds = cBoundBox(cVector3(static_cast<float>(v.x), static_cast<float>(v.y), v.minZ),
                         cVector3(static_cast<float>(v.x + v.width), static_cast<float>(v.y + v.height), v.maxZ));
    m_transform = MatrixTranslation(m_bounds.min.x, m_bounds.min.y, m_bounds.min.z);
}

cTextVisual::~cTextVisual() { DetachFrom(m_owner, this); }

void cTextVisual::Attach(cGameObject* owner) {
    cVisual::Attach(owner);
    if (!owner)
        return;
    cPropertyStore& properties = owner->Properties();
    properties.BindBool("appear_text", &m_appearText);
    properties.BindBool("anim_text", &m_animText);
    properties.BindFunctionProperty("anim_restart", [this](const std::string&) { RestartAnimation(); });
    properties.BindBoolMethods("short_text", this, &cTextVisual::GetShortText, &cTextVisual::SetShortText);
    AttachTo(owner, this);
}

// --- setters --------------------------------------------------------------------

void cTextVisual::SetText(const wstring16& text) {
    // A text set directly comes from no key.
    m_textKey.clear();
    m_keyMissing = false;
    m_text = text;
    MarkDirty();
}

void cTextVisual::SetTextKey(const std::string& key) {
    // Scenes name keys for windows that may never show (a panel slot the
    // game has no building for): a missing text is reported when drawn.
    const wstring16* text = TextManager::Instance()->FindText(key);
    m_text = text ? *text : wstring16();
    m_textKey = key;
    // An empty key means "no text" and is not reported as missing.
    m_keyMissing = !text && !key.empty();
    MarkDirty();
}

void cTextVisual::SetFontId(int id) {
    cGraphicsTextBase& renderer = cTextRenderer::Instance()->Text();
    // An id without a font becomes 0, so GetFontId can answer another id than the one asked for.
    if (!renderer.GetFont(id)) {
        renderer.GetFont(0);
        id = 0;
    }
    m_fontId = id;
    if (!m_text.empty())
        m_dirty = true;
}

void cTextVisual::SetAlignment(const std::string& code) {
    int horizontal = 0, vertical = 0;
    if (!code.empty())
        horizontal = code[0] == 'c' ? cTextMesh::kAlignCentre : (code[0] == 'r' ? cTextMesh::kAlignRight : 0);
    if (code.size() > 1)
        vertical = code[1] == 'c' ? cTextMesh::kAlignMiddle : (code[1] == 't' ? cTextMesh::kAlignTop : 0);
    m_alignment = horizontal | vertical;
    MarkDirty();
}

void cTextVisual::SetShortText(bool on) {
    // Setting the value it already has costs no rebuild.
    if (on == m_shortText)
        return;
    m_shortText = on;
    MarkDirty();
}

// m_appearText is left as it is. Update turns it off when the reveal ends, so replaying a finished
// reveal also needs "appear_text" set again.
void cTextVisual::RestartAnimation() {
    m_revealed = 0;
    m_timer = kRevealStep;
    if (m_appearText)
        Update(0.0f);
}

void cTextVisual::SetModel(const std::string& name) {
    m_boxModel.ReloadModel(name);
    const cGSceneMesh* mesh = m_boxModel.GetMesh();
    // A model without a mesh leaves the earlier box and transform in place.
    if (!mesh)
        return;
    m_bounds = mesh->bounds;
    // The box is the text's hit box too: the pick boxes above must follow.
    if (m_owner) {
        m_owner->GetTransform().SetLocalBox(m_bounds);
        m_owner->GetTransform().MarkForRefresh();
    }
    m_mesh.SetBounds(m_bounds);
    m_transform = MatrixTranslation(m_bounds.min.x, m_bounds.min.y, m_bounds.min.z);
}

void cTextVisual::ReloadResources() {
    cVisual::ReloadResources();
    // SetTextKey also raises m_keyMissing again, so a key still without a text is reported once
    // more at the next draw.
    if (!m_textKey.empty())
        SetTextKey(m_textKey);
    else
        MarkDirty();
    m_mesh.SetFont(cTextRenderer::Instance()->Text().GetFont(m_fontId));
    MarkDirty();
}

// --- frame ------------------------------------------------------------------------

void cTextVisual::Rebuild() {
    m_dirty = false;
    const cVector3 size = m_bounds.Size();
    const cTextBox box{0, 0, ToBoxInt(size.x), ToBoxInt(size.y)};
    m_mesh.SetFlags(m_alignment | (m_replaceMissing ? cTextMesh::kReplaceMissing : 0));
    cTextRenderer::Instance()->Text().BuildText(m_mesh, box, m_text, m_shortText ? cGraphicsTextBase::kShortText : 0);
    if (m_owner) {
        // The owner's box is widened by half the mesh's maximum on both sides of the origin: a
        // maximum of (200, 40, 0) adds (-100, -20, 0) and (100, 20, 0). It starts from m_bounds at
        // each rebuild, so a shorter text shrinks the box again instead of adding to the last
        // result.
        const cVector3 half = m_mesh.GetBounds().max * 0.5f;
        cBoundBox grown = m_bounds;
        grown.AddPoint(-half);
        grown.AddPoint(half);
        m_owner->GetTransform().SetLocalBox(grown);
    }
    // With the animation off the count goes back to zero, so a reveal switched on later starts at
    // the first glyph. With it on, a rebuild keeps the progress made.
    if (!m_animText) {
        m_revealed = 0;
        m_timer = kRevealStep;
    }
    if (m_appearText)
        Update(0.0f);
}

void cTextVisual::Prepare() {
    // After a device reset the vertices can be gone although no setter ran, so the dirty flag
    // alone is not enough.
    if (m_dirty || m_mesh.GetVertexBuffer().IsContentsLost())
        Rebuild();
}

bool cTextVisual::Draw() {
    // Lowering the flag limits the report to one per SetTextKey instead of one per frame.
    if (m_keyMissing) {
        m_keyMissing = false;
        TextManager::Instance()->ReportMissing(m_textKey);
    }
    // Must come before the vertex count is read, which would otherwise be that of the old text.
    Prepare();
    if (VertexCount() == 0 || !m_owner)
        return false;
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->SetWorldMatrix(m_transform * m_owner->GetTransform().GetWorldMatrix());
    cGraphicsTextBase& renderer = cTextRenderer::Instance()->Text();
    // The renderer is shared by the text objects, so its box is put back after the draw.
    const cTextBox saved = renderer.GetBox();
    const cVector3 size = m_bounds.Size();
    renderer.SetBox({0, 0, ToBoxInt(size.x), ToBoxInt(size.y)});
    // While the text appears, the share of its glyphs that the revealed
    // share of its vertices stands for is drawn.
    const uint64_t shown = static_cast<uint64_t>(m_mesh.GetGlyphCount()) * static_cast<uint32_t>(m_revealed) /
                           std::max<uint32_t>(VertexCount(), 1);
    // With 10 glyphs, 40 vertices and 10 of them revealed, 10 * 10 / 40 draws 2 glyphs. When no
    // reveal is running the share is ignored and the whole text is drawn.
    m_mesh.SetDrawnGlyphs(IsPlaying() ? static_cast<uint32_t>(shown) : cTextMesh::kAllGlyphs);
    renderer.DrawText(m_mesh, m_owner->GetTransform().GetInheritedColour());
    renderer.SetBox(saved);
    return true;
}

void cTextVisual::Update(float dt) {
    // A zero dt passes even with the animation off; RestartAnimation and Rebuild call it that way.
    if ((!m_animText && dt != 0.0f) || !m_appearText || m_revealed >= static_cast<int64_t>(VertexCount()))
        return;
    m_timer -= dt;
    // A call makes at most one step and reloads the full interval, so a frame of 0.2 seconds still
    // reveals two vertices.
    if (m_timer < 0.0f) {
        m_revealed += 2;
        m_timer = kRevealStep;
    }
    // A text of 40 vertices gets here after 20 steps, at least a second. Clearing the flag makes
    // IsPlaying false, and Draw then shows all glyphs.
    if (m_revealed >= static_cast<int64_t>(VertexCount()))
        m_appearText = false;
}

bool cTextVisual::IsPlaying() {
    return m_animText && m_appearText && m_revealed < static_cast<int64_t>(VertexCount());
}

// --- picking ----------------------------------------------------------------------

bool cTextVisual::IntersectsSegment(const cRay& segment) { return OwnerBoxHitsSegment(m_owner, segment); }

bool cTextVisual::IntersectRay(const cRay& ray, cVector3& point) { return OwnerBoxHitRay(m_owner, ray, point); }
