/*
 * Holds the scissor switch and orders states by it, off before on.
 */
#pragma once

struct cScissorState {
    bool enabled = true;

    struct Less {
        bool operator()(const cScissorState& a, const cScissorState& b) const { return a.enabled < b.enabled; }
    };
};
