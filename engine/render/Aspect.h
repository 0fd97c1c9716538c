#pragma once

// A width-to-height ratio and the nearest standard aspect class.
struct cAspect {
    int numerator = 1;
    int denominator = 1;
    float ratio = 1.0f;
};

// Classes ratio into 5:4, 4:3, 8:5, 5:3 or 16:9 (the earlier class wins a
// tie); the record keeps ratio itself, not the class's reference ratio.
void MatchAspect(float ratio, cAspect& out);
