/*
 * Plays clips of textured frames, where a clip is a list of entries that each name a frame and how
 * long it shows. SetModel takes a copy of the resource's clips and makes one material per texture;
 * PlayClip, SetClipTime and Update then move through the entries by way of EnterEntry. EnterEntry
 * sets the frame that Draw, the owner's bounds and the hit box all read. m_current is an iterator
 * into m_clips, with end() standing for no clip, so it must be reset whenever the map is refilled.
 */
#include "engine/scene/TextureAnimationVisual.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/ResourceTexture.h"
#include "engine/scene/GameObject.h"

cTextureAnimationVisual::cTextureAnimationVisual() : m_current(m_clips.end()) {}

cTextureAnimationVisual::~cTextureAnimationVisual() {
    DetachFrom(m_owner, this);
    ReleaseTextures();
}

void cTextureAnimationVisual::Attach(cGameObject* owner) {
    cVisual::Attach(owner);
    AttachTo(owner, this);
}

void cTextureAnimationVisual::ReleaseTextures() {
    // Materials go first, as each was made from a texture in the other list.
    m_materials.clear();
    ClearResourceVector(m_textures);
}

void cTextureAnimationVisual::SetModel(const std::string& name) {
    m_resource.SetByName(name);
    ReleaseTextures();
    m_clips.clear();
    // Clearing the map invalidates an iterator to one of its clips, so m_current may not keep its
    // old value.
    m_current = m_clips.end();
    if (cResourceTextureAnimation* resource = m_resource.Get()) {
        // A copy of its own lets SetClipLooped and SetClipDuration change this visual without
        // touching the shared resource.
        m_clips = resource->GetClips();
        m_current = m_clips.end();
        for (const std::string& texture : resource->GetTextureNames()) {
            m_textures.push_back(ResourceRegistry<cResourceTexture>::Find(texture));
            // A texture that is not found still takes a null place in both lists, so a frame's
            // textureIndex keeps matching. Draw skips frames whose material is null.
            m_materials.push_back(m_textures.back() ? std::make_unique<cMaterial>(m_textures.back()) : nullptr);
        }
    }
    m_frameIndex = 0;
    m_entryIndex = 0;
    m_clipTime = 0.0f;
    m_entryTimeLeft = 0.0f;
    m_playing = false;
    // Comes after the frame index is reset, because the hit box is looked up through it.
    NoteHitBox();
}

// --- clips ----------------------------------------------------------------------

const TexAnimClip* cTextureAnimationVisual::FindClip(const std::string& name) const {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : &it->second;
}

// Needs a current clip and an index below its entry count; the callers check both. m_clipTime is
// left to them too.
void cTextureAnimationVisual::EnterEntry(uint32_t index) {
    const TexAnimClipEntry& entry = m_current->second.entries[index];
    m_entryIndex = index;
    // Set before the two calls below, which read the frame through m_frameIndex.
    m_frameIndex = entry.frame;
    m_entryTimeLeft = entry.duration;
    UpdateOwnerBounds();
    NoteHitBox();
}

void cTextureAnimationVisual::PlayClip(const std::string& name) {
    auto it = m_clips.find(name);
    // An unknown or empty clip leaves the running one untouched, and entry 0 is sure to exist
    // below.
    if (it == m_clips.end() || it->second.entries.empty())
        return;
    m_current = it;
    m_clipTime = 0.0f;
    m_playing = true;
    EnterEntry(0);
}

// Goes on from the entry and time left at the pause. An unlooped clip that ran out has no time
// left, so the next Update stops it again; PlayClip starts it over.
void cTextureAnimationVisual::Resume() {
    if (m_current != m_clips.end())
        m_playing = true;
}

void cTextureAnimationVisual::Pause() { m_playing = false; }

void cTextureAnimationVisual::SetClipLooped(const std::string& name, bool loop) {
    auto it = m_clips.find(name);
    if (it != m_clips.end())
        it->second.loop = loop;
}

void cTextureAnimationVisual::SetClipDuration(const std::string& name, float seconds) {
    auto own = m_clips.find(name);
    const TexAnimClip* shared = m_resource ? m_resource->FindClip(name) : nullptr;
    if (own == m_clips.end() || !shared)
        return;
    TexAnimClip& clip = own->second;
    const size_t n = std::min(clip.entries.size(), shared->entries.size());
    if (shared->totalDuration > 0.0f) {
        // Scaled from the resource's durations, not from the own ones, so repeated calls do not
        // build up. Shared entries of 0.5 and 1.5 seconds asked to last 4 get the factor 2 and
        // become 1 and 3. An entry already showing keeps the time left it was entered with.
        const float factor = seconds / shared->totalDuration;
        for (size_t i = 0; i < n; ++i)
            clip.entries[i].duration = factor * shared->entries[i].duration;
    }
    // The end times follow the new durations, so a jump to a time of the
    // retimed clip finds the entry that shows then.
    clip.SumTimes();
    // Set last, so the total is exactly the time asked for, even where no entry was scaled.
    clip.totalDuration = seconds;
}

void cTextureAnimationVisual::SetClipTime(float seconds) {
    if (m_current == m_clips.end())
        return;
    const TexAnimClip& clip = m_current->second;
    if (clip.entries.empty())
        return;
    // Written so that a NaN time lands at the start.
    const float total = std::max(clip.totalDuration, 0.0f);
    const float time = seconds > 0.0f ? std::min(seconds, total) : 0.0f;
    m_clipTime = time;
    // Finds the first entry that ends at or after the time, which relies on ascending end times.
    // With ends at 0.5, 1.0 and 1.5, a time of 0.7 finds entry 1 with 0.3 left.
    auto ends = std::lower_bound(clip.entries.begin(), clip.entries.end(), time,
                                 [](const TexAnimClipEntry& entry, float t) { return entry.endTime < t; });
    // The total can lie past the last end time, for instance through rounding; the last entry then
    // stands in. Stepping back is valid because the list is not empty.
    if (ends == clip.entries.end())
        --ends;
    EnterEntry(static_cast<uint32_t>(ends - clip.entries.begin()));
    // EnterEntry loaded the full duration, so the remainder has to be written after it.
    m_entryTimeLeft = std::max(ends->endTime - time, 0.0f);
    // An entry whose time is used up hands over at once.
    const bool playing = m_playing;
    // Update does nothing while paused, so playing is forced on for this one call and then put
    // back; a jump during a pause stays paused. At exactly 1.0 in the example above, entry 1 has
    // nothing left and entry 2 shows.
    m_playing = true;
    Update(0.0f);
    m_playing = playing;
}

void cTextureAnimationVisual::SetClipTimeNormalized(float fraction) {
    if (m_current != m_clips.end())
        SetClipTime(m_current->second.totalDuration * fraction);
}

float cTextureAnimationVisual::GetClipDuration() {
    return m_current == m_clips.end() ? 0.0f : m_current->second.totalDuration;
}

// Answers 0 while paused, although m_clipTime keeps its value for Resume.
float cTextureAnimationVisual::GetClipTime() { return m_current != m_clips.end() && m_playing ? m_clipTime : 0.0f; }

bool cTextureAnimationVisual::IsCurrentClip(const std::string& name) {
    return m_current != m_clips.end() && m_current->first == name;
}

bool cTextureAnimationVisual::IsPlayingClip(const std::string& name) { return m_playing && IsCurrentClip(name); }

const std::string& cTextureAnimationVisual::GetClipName() {
    return m_current == m_clips.end() ? EmptyClipName() : m_current->first;
}

bool cTextureAnimationVisual::IsClipLooped() { return m_current != m_clips.end() && m_current->second.loop; }

// --- frame ------------------------------------------------------------------------

void cTextureAnimationVisual::Update(float dt) {
    if (!m_resource || !m_playing || m_current == m_clips.end())
        return;
    m_entryTimeLeft -= dt;
    m_clipTime += dt;
    // One call moves on by at most one entry, and the new entry starts with its full duration: 0.1
    // left and a dt of 0.3 do not shorten it.
    if (m_entryTimeLeft > 0.0f)
        return;
    const TexAnimClip& clip = m_current->second;
    if (m_entryIndex + 1 < clip.entries.size()) {
        EnterEntry(m_entryIndex + 1);
    } else if (clip.loop) {
        m_clipTime = 0.0f;
        EnterEntry(0);
    } else {
        // The frame and m_current stay, so the last picture remains visible and the clip still
        // counts as the current one.
        m_playing = false;
    }
}

bool cTextureAnimationVisual::Draw() {
    cResourceTextureAnimation* resource = m_resource.Get();
    const TexAnimFrame* frame = resource ? resource->GetFrame(m_frameIndex) : nullptr;
    if (!frame || !m_owner || frame->textureIndex >= m_materials.size() || !m_materials[frame->textureIndex])
        return false;
    cDirectXVertexBuffer* vertices = resource->GetVertexBuffer();
    cDirectXIndexBuffer* indices = resource->GetIndexBuffer();
    // Fewer than three indices make no triangle; 12 indices draw 4.
    if (!vertices || !indices || frame->indexCount < 3)
        return false;
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    indices->Bind();
    vertices->Bind();
    const float* colour = m_owner->GetTransform().GetInheritedColour();
    graphics->SetTextureFactor(colour[0], colour[1], colour[2], colour[3]);
    graphics->SetWorldMatrix(m_owner->GetTransform().GetWorldMatrix());
    m_materials[frame->textureIndex]->Apply();
    graphics->DrawIndexed(0, vertices->GetCount(), frame->startIndex, frame->indexCount / 3);
    if (graphics->GetIndexedVertexBlend())
        graphics->SetIndexedVertexBlend(false);
    return true;
}

const cBoundBox& cTextureAnimationVisual::GetHitBox() {
    const TexAnimFrame* frame = m_resource ? m_resource->GetFrame(m_frameIndex) : nullptr;
    // Without a resource or frame the shared empty box is answered, so callers always get a valid
    // reference.
    return frame ? frame->bounds : EmptyBox();
}

void cTextureAnimationVisual::NoteHitBox() {
    // Frames of one size are the common case; only a box that changed
    // makes the pick boxes above the owner be made again.
    const cBoundBox& box = GetHitBox();
    if (box.min == m_notedHitBox.min && box.max == m_notedHitBox.max)
        return;
    m_notedHitBox = box;
    if (m_owner)
        m_owner->GetTransform().MarkForRefresh();
}

// A missing frame keeps the owner's previous box. The refresh mark is left to NoteHitBox, which
// EnterEntry calls next.
void cTextureAnimationVisual::UpdateOwnerBounds() {
    const TexAnimFrame* frame = m_resource ? m_resource->GetFrame(m_frameIndex) : nullptr;
    if (frame && m_owner)
        m_owner->GetTransform().SetLocalBox(frame->bounds);
}
