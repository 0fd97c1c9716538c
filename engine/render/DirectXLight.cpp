/*
 * Holds the settings of one light and lends it a device light slot while it is shown. The setters
 * change only the local copy, so a change reaches the device at the next Apply. All lights share
 * one bit mask of held slots, which Apply and Disable keep in step with each light's own slot
 * number.
 */
#include "engine/render/DirectXLight.h"

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"

namespace {
// Bit n set: slot n is held.
unsigned g_usedSlots = 0;
} // namespace

cDirectXLight::cDirectXLight() {
    m_light.type = GFXLIGHT_POINT;
    m_light.diffuse = m_light.specular = m_light.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    m_light.position = m_light.direction = {0.0f, 0.0f, 0.0f};
    m_light.range = 1000.0f;
    m_light.falloff = 0.0f;
    // Constant attenuation 1 with the other two at 0 means no fading with distance inside the
    // range.
    m_light.attenuation0 = 1.0f;
    m_light.attenuation1 = m_light.attenuation2 = 0.0f;
    m_light.theta = m_light.phi = 0.0f;
}

cDirectXLight::~cDirectXLight() { Disable(); }

void cDirectXLight::SetType(int kind) {
    m_light.type = kind == 0 ? GFXLIGHT_POINT : kind == 1 ? GFXLIGHT_SPOT : GFXLIGHT_DIRECTIONAL;
}

void cDirectXLight::SetTransform(const cMatrix& m) {
    m_light.position = {m.m41, m.m42, m.m43};
    m_light.direction = {m.m31, m.m32, m.m33};
}

void cDirectXLight::Apply() {
    if (m_slot < 0) {
        // With slots 0, 1 and 3 held the mask is 1011 in binary, the search stops at 2 and the
        // mask becomes 1111.
        int free = 0;
        while (free < kSlotCount && (g_usedSlots & (1u << free)))
            ++free;
        if (free == kSlotCount)
            return; // a fifth light is not shown
        m_slot = free;
        g_usedSlots |= 1u << free;
    }
    if (cGfxDevice* device = cDirectXGraphics::GetGfxDevice()) {
        device->SetLight(static_cast<uint32_t>(m_slot), m_light);
        device->LightEnable(static_cast<uint32_t>(m_slot), true);
    }
}

void cDirectXLight::Disable() {
    // Makes a second Disable harmless, as when the destructor follows one, and keeps the shift
    // below from a negative count.
    if (m_slot < 0)
        return;
    if (cGfxDevice* device = cDirectXGraphics::GetGfxDevice())
        device->LightEnable(static_cast<uint32_t>(m_slot), false);
    g_usedSlots &= ~(1u << m_slot);
    m_slot = -1;
}

int cDirectXLight::GetUsedSlotCount() { return __builtin_popcount(g_usedSlots); }
