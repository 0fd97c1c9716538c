#include "engine/scene/Transform.h"

void ColorMin(const float a[4], const float b[4], float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] > b[i] ? b[i] : a[i];
}

cTransform::~cTransform() = default;

void cTransform::MarkForRefresh() {
    if (!m_refreshPending) {
        m_refreshPending = true;
        ++m_refreshGeneration;
    }
    // A marked transform's ancestors are marked too (refreshes clear marks
    // top down), so the climb ends at the first marked one.
    for (cTransform* t = m_parent; t && !t->m_refreshPending; t = t->m_parent) {
        t->m_refreshPending = true;
        ++t->m_refreshGeneration;
    }
}

void cTransform::UpdateWorld(bool& changed) {
    if (!changed && !m_worldDirty)
        return;
    m_worldDirty = false;
    ++m_worldGeneration;
    if (m_parent)
        MatrixMultiply(m_world, m_local, m_parent->m_world);
    else
        m_world = m_local;
    m_digest->depth = m_world.m43;
    changed = true;
    m_inverseValid = false;
    m_worldBoxDirty = true;
}

void cTransform::UpdateColour(bool& changed) {
    if (!changed && !m_colourDirty)
        return;
    if (m_parent)
        ColorMin(m_parent->m_inheritedColour, m_colour, m_inheritedColour);
    else
        for (int i = 0; i < 4; ++i)
            m_inheritedColour[i] = m_colour[i];
    m_digest->alpha = m_inheritedColour[3];
    m_colourDirty = false;
    changed = true;
}

const cMatrix& cTransform::GetInverseWorld() {
    // A local matrix written since the last refresh makes the cached
    // inverse stale as well, not only the world matrix: pick rays of an
    // object moved this frame must use where it is now.
    if (m_inverseValid && !m_worldDirty)
        return m_inverse;
    cMatrix source;
    if (m_worldDirty) {
        if (m_parent)
            MatrixMultiply(source, m_local, m_parent->m_world);
        else
            source = m_local;
    } else {
        source = m_world;
    }
    if (!MatrixInverse(m_inverse, nullptr, source))
        m_inverse = cMatrix();
    m_inverseValid = true;
    return m_inverse;
}

void cTransform::SetWorldMatrix(const cMatrix& m) {
    m_inverseValid = false;
    m_worldBoxDirty = true;
    SetWorldDirty();
    ++m_worldGeneration;
    m_world = m;
    m_digest->depth = m.m43;
    if (m_parent)
        MatrixMultiply(m_local, m, m_parent->GetInverseWorld());
    else
        m_local = m;
}

void cTransform::UpdateWorldBounds() {
    m_worldBox = m_localBox;
    if (!m_worldBox.IsEmpty())
        m_worldBox.Transform(m_world);
    m_worldBoxDirty = false;
}

void cTransform::SetColour(float r, float g, float b, float a) {
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    m_colour[3] = a;
    SetColourDirty();
}
