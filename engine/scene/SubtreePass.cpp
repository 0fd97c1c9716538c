/*
 * Counts the render targets an object's update leaves on the device's stack and runs a nested draw
 * of that object's subtree. BeginUpdate and EndUpdate bracket the update and leave a count that
 * PushPending replays later; the size it answers goes to PopTo once the drawing is done. Draw
 * raises m_rendering for the length of the pass, and that flag switches Collect from the owner's
 * own entry to the owner's children.
 */
#include "engine/scene/SubtreePass.h"

#include "engine/render/DirectXGraphics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace {

size_t StackSize() {
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    return graphics ? graphics->GetRenderTargetStackSize() : 0;
}

} // namespace

void cSubtreePass::BeginUpdate() { m_stackBefore = StackSize(); }

void cSubtreePass::EndUpdate(bool pop) {
    const size_t now = StackSize();
    // A stack of 1 before and 3 after gives 2. The comparison comes first because the sizes are
    // unsigned: a stack that shrank would wrap to a huge count.
    m_pendingTargets = now > m_stackBefore ? static_cast<int>(now - m_stackBefore) : 0;
    if (pop)
        PopTo(m_stackBefore);
}

void cSubtreePass::Collect(cGameObject* owner, cRenderList& list, cGraphicsCamera* camera) {
    // An entry for the owner here would put it into the list of its own pass.
    if (m_rendering) {
        for (cGameObject* child : owner->GetChildren())
            if (child->IsVisible())
                child->CollectRenderList(list, camera);
        return;
    }
    if (owner->HasFlag(cGameObject::kFlagSkipRender) || owner->GetTransform().GetAlpha() <= cGameObject::kInvisibleAlpha)
        return;
    list.emplace_back(owner, camera, 0, owner->GetSortKey(), owner->GetTransform().GetWorldZ());
}

size_t cSubtreePass::PushPending(uint32_t argb) {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    const size_t before = graphics->GetRenderTargetStackSize();
    for (int i = 0; i < m_pendingTargets; ++i) {
        graphics->PushRenderTarget(nullptr);
        graphics->Clear(GFXCLEAR_TARGET, argb, 1.0f, 0);
    }
    return before;
}

void cSubtreePass::PopTo(size_t size) {
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    while (graphics && graphics->GetRenderTargetStackSize() > size)
        graphics->PopRenderTarget();
}

void cSubtreePass::Draw(cGameObject* owner, cGraphicsCamera* camera) {
    // Cleared at the start, not the end, so GetEntries still answers the last pass's list
    // afterwards.
    m_entries.clear();
    m_rendering = true;
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->RenderSubtree(owner, m_entries, camera);
    m_rendering = false;
}
