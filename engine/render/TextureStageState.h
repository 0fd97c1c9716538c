#pragma once
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

// One texture stage's operations; cached per stage, not interned.
struct cTextureStageState {
    int32_t colorOp = GFXTOP_DISABLE;
    int32_t alphaOp = GFXTOP_DISABLE;
    int32_t colorArg1 = GFXTA_TEXTURE;
    int32_t colorArg2 = GFXTA_CURRENT;
    int32_t alphaArg1 = GFXTA_TEXTURE;
    int32_t alphaArg2 = GFXTA_CURRENT;
    int32_t texCoordFlags = 0;  // OR-ed into the coordinate index (a generation mode)
    int32_t texCoordIndex = -1; // -1: the stage's own number

    bool operator==(const cTextureStageState&) const = default;
};
