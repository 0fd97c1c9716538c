#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scene/RenderQueue.h"

class cGameObject;
class cGraphicsCamera;

// The nested render pass of an object that draws its subtree itself (into
// a texture or a screen rectangle): in the outer pass the object stands for
// its whole subtree with one entry of its own, and from its Render it
// collects, sorts and draws the subtree into an entry list of its own.
//
// Render targets that the subtree's update leaves pushed on the device's
// stack are taken off after the update and pushed again, cleared, around
// the pass, so the stack is the same before and after both.
class cSubtreePass {
public:
    cSubtreePass() { m_entries.reserve(cRenderQueue::kReservedTargetEntries); }

    // Around the owner's update. pop: take off the targets the update
    // left pushed (they are counted either way).
    void BeginUpdate();
    void EndUpdate(bool pop);

    // The owner's CollectRenderList: inside its own pass its visible
    // children, otherwise one entry for the owner (none while it is hidden
    // from drawing).
    void Collect(cGameObject* owner, cRenderList& list, cGraphicsCamera* camera);

    // Pushes the targets the update left, each cleared to the colour;
    // answers the stack size to come back to with PopTo.
    size_t PushPending(uint32_t argb);
    static void PopTo(size_t size);

    // The pass: the owner's subtree collected under camera, sorted and drawn.
    void Draw(cGameObject* owner, cGraphicsCamera* camera);

    bool IsRendering() const { return m_rendering; }
    int GetPendingTargets() const { return m_pendingTargets; }
    const cRenderList& GetEntries() const { return m_entries; }

private:
    cRenderList m_entries;
    size_t m_stackBefore = 0;
    int m_pendingTargets = 0;
    bool m_rendering = false;
};
