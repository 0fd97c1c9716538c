/*
 * Stores the orientation kind and render-target flag, resetting matrices when either changes.
 */
#include "engine/render/ScreenOrientation.h"

void cScreenOrientation::SetOrientation(int kind, bool renderTarget) {
    if (kind == m_kind && renderTarget == m_renderTarget)
        return;
    // A refused change keeps the old kind but still takes the new flag; 0 to 4 is no class change,
    // 0 to 1 is.
    if (kind != m_kind && IsPortrait(kind) != IsPortrait(m_kind) && !MayChangeClass())
        kind = m_kind;
    m_kind = kind;
    m_renderTarget = renderTarget;
    for (int i = 0; i < 3; ++i)
        m_matrices[i].SetIdentity();
}
