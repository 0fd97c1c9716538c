#pragma once
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/core/Singleton.h"

// Two quads drawn through the shared quad index buffer: the unit quad from
// (0, 0) to (1, 1) and the quad of the whole virtual screen, both with
// texture coordinates running from v = 1 at y = 0 to v = 0 at the top.
// Made on first use, after the virtual screen is known.
class cScreenQuad : public Singletone<cScreenQuad> {
public:
    ~cScreenQuad() override;

    // Draws the screen quad (true) or the unit quad with the depth test off,
    // and gives the depth test back as it was.
    void Draw(bool screen);

    const cDirectXVertexBuffer& GetUnitQuad() const { return m_unit; }
    const cDirectXVertexBuffer& GetScreen() const { return m_screen; }

private:
    friend class Singletone<cScreenQuad>;
    cScreenQuad();

    cDirectXVertexBuffer m_unit;
    cDirectXVertexBuffer m_screen;
};

// Clears depth (to 1.0) and stencil (to 0) of the whole current target;
// false without a device.
bool ClearDepthStencil();
