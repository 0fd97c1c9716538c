/*
 * Draws text as a visual and frees the textures of system texts that have dropped out of drawing.
 * Each render reports to the manager, which keeps two lists, one for the running frame and one for
 * the frame before, and swaps their roles when an object reports twice. The lists hold plain
 * pointers, so an object has to leave both before it is gone.
 */
#include "engine/scene/GameSystemText.h"

#include <algorithm>

#include "engine/render/DirectXTexture.h"
#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ModelPart.h"
#include "engine/scene/GameText.h"

namespace {

bool Contains(const std::vector<cGameSystemText*>& list, const cGameSystemText* text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

void EraseFirst(std::vector<cGameSystemText*>& list, const cGameSystemText* text) {
    auto it = std::find(list.begin(), list.end(), text);
    if (it != list.end())
        list.erase(it);
}

} // namespace

cGameSystemText::cGameSystemText(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_textVisual);
    BindTextVisualProperties(Properties(), m_textVisual, true);
}

cGameSystemText::~cGameSystemText() {
    // This comes first because it reaches the model through the visual, which is still attached
    // and alive here.
    ReleaseTexture();
    // No manager means no list holds the object; none is made for the asking.
    if (cSystemTextManager* manager = cSystemTextManager::InstanceIfCreated())
        manager->Remove(this);
    SetVisual(nullptr);
}

bool cGameSystemText::Render() {
    cSystemTextManager::Instance()->NoteDrawn(this);
    return cGameObject::Render();
}

void cGameSystemText::SetTexture(std::unique_ptr<cDirectXTexture> texture) {
    ReleaseTexture();
    m_texture = std::move(texture);
}

// With no texture held, the materials are left alone, so whatever their stage 0 carries stays.
// Otherwise each material of the model is cleared, so that none goes on using the freed texture.
void cGameSystemText::ReleaseTexture() {
    if (!m_texture)
        return;
    m_texture.reset();
    if (cModelInstance* model = m_textVisual.GetModel())
        for (cModelPart& part : model->GetParts())
            if (cMaterial* material = part.GetMaterial().Get())
                material->SetStageTexture(0, nullptr);
}

cGameObject* cGameSystemText::Create(const std::string& name, cGameObject* parent) {
    return new cGameSystemText(name, parent);
}

void cSystemTextManager::NoteDrawn(cGameSystemText* text) {
    std::vector<cGameSystemText*>& current = m_lists[m_current];
    // If A and B draw in frame one and only A from then on, A's draw in frame two starts a new
    // list. Its draw in frame three finds B in the older list but not in the current one, and B's
    // texture is freed.
    if (!current.empty() && Contains(current, text)) {
        // The object draws again: a new frame has begun.
        ReleaseUndrawn();
        // The release above must run before this switch, as the list cleared next is the one it
        // compares against.
        m_current = 1 - m_current;
        m_lists[m_current].clear();
    }
    m_lists[m_current].push_back(text);
}

// An object may stand in both lists, but at most once in each, so erasing the first match is
// enough.
void cSystemTextManager::Remove(cGameSystemText* text) {
    EraseFirst(m_lists[0], text);
    EraseFirst(m_lists[1], text);
}

void cSystemTextManager::ReleaseUndrawn() {
    const std::vector<cGameSystemText*>& current = m_lists[m_current];
    for (cGameSystemText* text : m_lists[1 - m_current])
        if (!Contains(current, text))
            text->ReleaseTexture();
}
