#pragma once
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

// Blend render states as one interned value. All disabled blocks are the
// same block; interning stamps its factors with a value no real factor has.
struct cBlendState {
    static constexpr int32_t kDisabledFactor = 0xFFFFFFF;

    int32_t colorOp = GFXBLENDOP_ADD;
    int32_t srcBlend = GFXBLEND_SRCALPHA;
    int32_t destBlend = GFXBLEND_INVSRCALPHA;
    int32_t alphaOp = GFXBLENDOP_ADD;
    int32_t alphaSrcBlend = GFXBLEND_ONE;
    int32_t alphaDestBlend = GFXBLEND_INVSRCALPHA;
    bool enabled = false;

    // Disabled before enabled; disabled blocks are all equivalent.
    struct Less {
        bool operator()(const cBlendState& a, const cBlendState& b) const {
            if (a.enabled != b.enabled)
                return !a.enabled;
            if (!a.enabled)
                return false;
            const int32_t ka[6] = {a.colorOp, a.srcBlend, a.destBlend, a.alphaOp, a.alphaSrcBlend, a.alphaDestBlend};
            const int32_t kb[6] = {b.colorOp, b.srcBlend, b.destBlend, b.alphaOp, b.alphaSrcBlend, b.alphaDestBlend};
            for (int i = 0; i < 6; ++i)
                if (ka[i] != kb[i])
                    return ka[i] < kb[i];
            return false;
        }
    };
};
