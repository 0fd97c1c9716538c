#pragma once
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

// Address modes and a filter kind: 0 point, 1 linear, 2 linear with linear
// mip filtering, 3 the device's best (anisotropic where it has it).
struct cSamplerState {
    int32_t addressU = GFXTADDRESS_WRAP;
    int32_t addressV = GFXTADDRESS_WRAP;
    int32_t filter = 0;

    struct Less {
        bool operator()(const cSamplerState& a, const cSamplerState& b) const {
            if (a.addressU != b.addressU)
                return a.addressU < b.addressU;
            if (a.addressV != b.addressV)
                return a.addressV < b.addressV;
            return a.filter < b.filter;
        }
    };
};
