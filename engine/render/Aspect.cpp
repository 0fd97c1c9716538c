/*
 * Finds the class with the smallest distance to the given ratio in one pass over a fixed table.
 */
#include "engine/render/Aspect.h"

#include <cmath>

void MatchAspect(float x, cAspect& out) {
    struct Class { int numerator, denominator; float reference; };
    static const Class classes[] = {
        {5, 4, 1.25f}, {4, 3, 1.3333334f}, {8, 5, 1.6f}, {5, 3, 1.6666666f}, {16, 9, 1.7777778f},
    };
    int best = 1; // 4:3 unless something is closer
    float bestDiff = 1e20f;
    for (int i = 0; i < 5; ++i) {
        float diff = std::fabs(classes[i].reference - x);
        // For 1.5 the distances to 4:3 and 8:5 are about 0.167 and 0.1, so 8:5 wins.
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    out.numerator = classes[best].numerator;
    out.denominator = classes[best].denominator;
    out.ratio = x;
}
