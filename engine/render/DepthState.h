#pragma once
#include <cstdint>

// Depth test and write as one interned value. The compare kind takes part in
// the ordering only; the device's comparison is fixed at less-or-equal.
struct cDepthState {
    bool zEnable = true;
    bool zWrite = true;
    int32_t compare = 3;

    struct Less {
        bool operator()(const cDepthState& a, const cDepthState& b) const {
            if (a.zEnable != b.zEnable)
                return a.zEnable < b.zEnable;
            if (a.zWrite != b.zWrite)
                return a.zWrite < b.zWrite;
            return a.compare < b.compare;
        }
    };
};
