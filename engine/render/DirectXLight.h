#pragma once
#include <cstddef>

#include "engine/render/DeviceResource.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/math/Matrix.h"

// One fixed-function light in one of four light slots. A light takes a
// slot at its first Apply (the lowest free one, so two lights never share
// a slot) and keeps it until Disable or destruction; with all four taken,
// Apply does nothing. Lighting itself is switched by the graphics object.
// Main thread only.
class cDirectXLight : public cDeviceResource {
public:
    static constexpr int kSlotCount = 4;

    cDirectXLight();
    ~cDirectXLight() override;

    // 0 point, 1 spot, any other value directional.
    void SetType(int kind);
    void SetDiffuse(float r, float g, float b, float a) { m_light.diffuse = {r, g, b, a}; }
    void SetSpecular(float r, float g, float b, float a) { m_light.specular = {r, g, b, a}; }
    void SetAmbient(float r, float g, float b, float a) { m_light.ambient = {r, g, b, a}; }
    // Position from the matrix's fourth row, direction from its third.
    void SetTransform(const cMatrix& m);

    // Takes a slot when it has none, then sends the light to its slot and enables it.
    void Apply();
    // Switches the slot's light off and gives the slot back.
    void Disable();

    int GetSlot() const { return m_slot; }
    const GfxLight& GetLight() const { return m_light; }
    // Slots currently held by lights.
    static int GetUsedSlotCount();

private:
    int m_slot = -1;
    GfxLight m_light;
};
