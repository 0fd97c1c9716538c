/*
 * Shows a movie on the first material of a model and draws its subtitle in front. PlayClip opens
 * the movie and makes a texture of its size. Update moves the clock and rebuilds the subtitle mesh
 * only when the entry changes, and Draw decodes into the texture before drawing the model and then
 * the text. Clips must be registered through SetClipDuration before PlayClip accepts them.
 */
#include "engine/movie/MovieVisual.h"

#include "engine/core/StringUtils.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/GraphicsTextBase.h"
#include "engine/render/Material.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/GameObject.h"

namespace {

// The movie texture as a frame target: locked on the first write of a
// frame, unlocked once the frame is done.
class cTextureFrameTarget : public cFrameTarget {
public:
    explicit cTextureFrameTarget(cDirectXTexture& texture) : m_texture(texture) {}
    ~cTextureFrameTarget() override {
        if (m_locked)
            m_texture.Unlock();
    }
    // The result is remembered, so the colour and alpha passes of one frame write to the same
    // bits. A failed lock yields a height of 0, which leaves no rows to copy.
    Bits Lock() override {
        if (!m_locked) {
            const cDirectXTexture::Locked locked = m_texture.Lock();
            m_bits = {locked.bits, locked.pitch, m_texture.GetImageWidth(), locked.bits ? locked.height : 0};
            m_locked = true;
        }
        return m_bits;
    }

private:
    cDirectXTexture& m_texture;
    Bits m_bits;
    bool m_locked = false;
};

constexpr const char* kMovieClipPrefix = "movie_";

} // namespace

cMovieVisual::cMovieVisual() : cModelVisual(true) {}

// Only a first stage that still holds this movie's texture is cleared; a texture set there since
// by other code stays.
cMovieVisual::~cMovieVisual() {
    m_instance.Stop();
    // The material may still point at the texture; it goes with the model.
    for (cModelPart& part : Model().GetParts())
        if (part.GetMaterial() && part.GetMaterial()->GetStageCount() > 0 &&
            part.GetMaterial()->GetStage(0).GetTexture() == m_texture.get())
            part.GetMaterial()->SetStageTexture(0, nullptr);
}

// A null owner has no properties to bind. "video" and "y" go straight into members that are read
// later, the name at the next PlayClip, while "subtitle" and "font_id" need work done when they
// are set.
void cMovieVisual::Attach(cGameObject* owner) {
    cModelVisual::Attach(owner);
    if (!owner)
        return;
    cPropertyStore& properties = owner->Properties();
    properties.BindStringProperty("video", &m_videoName);
    properties.BindFunctionProperty("subtitle", [this](const std::string& v) { SetSubtitleName(v); });
    properties.BindFunctionProperty("font_id", [this](const std::string& v) { SetFontId(TextToInt(v)); });
    properties.BindFloatProperty("y", &m_subtitleY);
}

void cMovieVisual::SetSubtitleName(const std::string& name) {
    cResourcePtr<cXmlResource> xml;
    xml.SetByName(name);
    m_instance.SetSubtitles(xml ? ReadXmlSubtitles(xml->GetDocument().GetRoot()) : std::vector<cSubtitleEntry>());
    // Forgets the entry of the replaced list, so nothing is drawn from it and the next Update
    // compares afresh.
    m_shownEntry = nullptr;
}

void cMovieVisual::SetFontId(int id) { m_subtitleMesh.SetFont(cTextRenderer::Instance()->Text().GetFont(id)); }

void cMovieVisual::SetClipDuration(const std::string& name, float seconds) {
    // Matches at the start of the name only: "movie_intro" is kept, "my_movie_intro" is not. The
    // stored seconds are not reported by GetClipDuration; it is the key that makes the clip known.
    if (name.rfind(kMovieClipPrefix, 0) == 0)
        m_clips[name] = seconds;
}

bool cMovieVisual::HasParts() { return Model().GetMesh() && !Model().GetParts().empty(); }

void cMovieVisual::PlayClip(const std::string& name) {
    if (!HasClip(name))
        return;
    m_clipName = name;
    // A model without a mesh or parts plays its movie silently, since HasParts decides the sound.
    m_instance.Open(m_videoName, HasParts());
    cMovieDecoder* decoder = m_instance.GetDecoder();
    if (!decoder || !decoder->HasVideo())
        return;
    // The format has an alpha channel because an alpha movie writes its luma there.
    m_texture = std::make_unique<cDirectXTexture>(decoder->GetWidth(), decoder->GetHeight(), kPixelA8R8G8B8,
                                                  cDirectXTexture::kDynamic);
    if (HasParts())
        if (cMaterial* material = Model().GetParts().front().GetMaterial().Get())
            material->SetStageTexture(0, m_texture.get());
}

// Resume does nothing, so a pause ends the playback and PlayClip starts again from the beginning.
void cMovieVisual::Pause() { m_instance.Stop(); }

bool cMovieVisual::IsPlaying() { return m_instance.IsPlaying(); }

bool cMovieVisual::IsPlayingClip(const std::string& name) { return name == m_clipName && IsPlaying(); }

void cMovieVisual::Update(float dt) {
    cModelVisual::Update(dt);
    m_instance.Update(dt);
    // Only a change of entry rebuilds the mesh; the opacity is read at each draw, so a fade costs
    // no rebuild.
    if (m_instance.GetSubtitle().entry != m_shownEntry) {
        m_shownEntry = m_instance.GetSubtitle().entry;
        RebuildSubtitle();
    }
}

void cMovieVisual::RebuildSubtitle() {
    if (!m_shownEntry || !m_owner)
        return;
    const cVector3 size = m_owner->GetTransform().GetLocalBox().Size();
    m_subtitleMesh.SetFlags(cTextMesh::kAlignCentre);
    cTextRenderer::Instance()->Text().BuildText(
        m_subtitleMesh, {0, 0, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)}, m_shownEntry->text, 0);
}

bool cMovieVisual::Draw() {
    if (!Model().GetMesh() || !m_owner)
        return false;
    if (m_texture) {
        // The inner scope ends before the model is drawn, because the target's destructor is what
        // unlocks the texture. Decoding happens only here, so a movie that is not drawn moves its
        // clock but decodes no frames.
        cTextureFrameTarget target(*m_texture);
        m_instance.DecodeFrame(target);
    }
    cModelVisual::Draw();
    DrawSubtitle();
    return true;
}

void cMovieVisual::DrawSubtitle() {
    if (!m_shownEntry || m_subtitleMesh.GetVertexCount() == 0)
        return;
    // The mesh is otherwise built only when the entry changes, so lost buffer contents have to be
    // rebuilt from the text here.
    if (m_subtitleMesh.GetVertexBuffer().IsContentsLost())
        RebuildSubtitle();
    const cTransform& transform = m_owner->GetTransform();
    cMatrix world = transform.GetWorldMatrix();
    const float z = world.m43;
    // Changes a copy of the object's matrix: rotation and scale stay, x becomes 0, y the "y"
    // property, and z goes one unit down, from 5 to 4 for example.
    world.m41 = 0.0f;
    world.m42 = m_subtitleY;
    world.m43 = z - 1.0f;
    cDirectXGraphics::Instance()->SetWorldMatrix(world);
    cGraphicsTextBase& renderer = cTextRenderer::Instance()->Text();
    // The text renderer is shared, so its box is put back after drawing.
    const cTextBox saved = renderer.GetBox();
    const cVector3 size = transform.GetLocalBox().Size();
    renderer.SetBox({0, 0, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)});
    const float* own = transform.GetInheritedColour();
    // Takes the lower of the two alphas, not their product: 0.5 for the object and 0.8 for the
    // subtitle give 0.5.
    const float colour[4] = {own[0], own[1], own[2], std::min(own[3], m_instance.GetSubtitle().opacity)};
    renderer.DrawText(m_subtitleMesh, colour);
    renderer.SetBox(saved);
}
