/*
 * Sets up the dynamic vertex buffer of built text and manages the reference held on its font.
 */
#include "engine/render/TextMesh.h"

cTextMesh::cTextMesh() {
    m_vertices.SetFormat(GFXFVF_XYZ | GFXFVF_TEX1, nullptr, 0);
    m_vertices.SetDynamic(true);
}

cTextMesh::~cTextMesh() {
    // The batches let go of their texture references while the font is still held.
    m_batches.clear();
    SetFont(nullptr);
}

void cTextMesh::SetFont(cResourceFont* font) {
    if (font)
        font->AddRef();
    // Released last, so setting the same font again cannot drop its final reference.
    cResourceFont* old = m_font;
    m_font = font;
    if (old)
        old->Release();
}
