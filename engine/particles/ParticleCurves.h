#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/math/Vector3.h"
#include "engine/particles/EmitterParticle.h"

// Keys of the three controller families. Times ascend along a list; a
// two-curve list interleaves curve A (even positions) and curve B (odd
// positions), the two keys of a pair sharing their time.
struct cScalarKey {
    float time;
    float value;
};
struct cVectorKey {
    float time;
    cVector3 value;
};
struct cColorKey {
    cParticleColor value;
    float time;
};

// (1 - f) * a + f * b, component by component. Colours go through a packed
// 32-bit word and back, so every interpolated or blended colour lands on a
// multiple of 1/255 (truncated).
inline float LerpValue(float a, float b, float f) { return (1.0f - f) * a + f * b; }
inline cVector3 LerpValue(const cVector3& a, const cVector3& b, float f) {
    return {LerpValue(a.x, b.x, f), LerpValue(a.y, b.y, f), LerpValue(a.z, b.z, f)};
}
inline cParticleColor UnpackColorArgb(uint32_t argb) {
    return {static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}
// A channel's byte in a packed colour word, as PackColorArgb makes it:
// clamped to 0..1 (not a number counts as 0), times 255, truncated.
inline uint32_t ChannelByte(float v) {
    const float clamped = std::min(v > 0.0f ? v : 0.0f, 1.0f);
    return static_cast<uint32_t>(clamped * 255.0f);
}
// The 0xAARRGGBB word of a colour, the same as PackColorArgb's.
inline uint32_t PackParticleColor(const cParticleColor& c) {
    return ChannelByte(c.a) << 24 | ChannelByte(c.r) << 16 | ChannelByte(c.g) << 8 | ChannelByte(c.b);
}
// One channel through its byte in a packed word and back.
inline float QuantiseChannel(float v) { return static_cast<float>(ChannelByte(v)) / 255.0f; }
inline cParticleColor LerpValue(const cParticleColor& a, const cParticleColor& b, float f) {
    return {QuantiseChannel(LerpValue(a.r, b.r, f)), QuantiseChannel(LerpValue(a.g, b.g, f)),
            QuantiseChannel(LerpValue(a.b, b.b, f)), QuantiseChannel(LerpValue(a.a, b.a, f))};
}

// The first key of [first, last) whose time is greater than t; a key at
// exactly t lies before it.
template <class Key>
[[gnu::always_inline]] inline const Key* KeyUpperBound(const Key* first, const Key* last, float t) {
    size_t count = static_cast<size_t>(last - first);
    while (count > 0) {
        const size_t half = count / 2;
        if (first[half].time > t) {
            count = half;
        } else {
            first += half + 1;
            count -= half + 1;
        }
    }
    return first;
}

// One curve at time t: held flat before the first and after the last key,
// linear between. Needs n >= 1. Keys of equal time make a step: from that
// time on the curve starts at the later key. The divisor is never zero: the
// two keys around t have times p <= t < next.
template <class Key>
[[gnu::always_inline]] inline auto EvalCurve(const Key* keys, size_t n, float t) -> decltype(keys->value) {
    if (n == 1)
        return keys[0].value;
    const Key* it = KeyUpperBound(keys, keys + n, t);
    if (it == keys + n)
        return keys[n - 1].value;
    if (it == keys)
        return keys[0].value;
    const Key* p = it - 1;
    const float f = (t - p->time) / (it->time - p->time);
    return LerpValue(p->value, it->value, f);
}

// Two interleaved curves at time t, blended by w (0 takes curve A, 1 curve
// B). Needs n >= 2. Before the first pair and from the last pair on, the
// end pair is blended; between, both curves are read between the pairs
// around t and then blended.
template <class Key>
[[gnu::always_inline]] inline auto EvalBlendedCurve(const Key* keys, size_t n, float t, float w) -> decltype(keys->value) {
    if (n == 2)
        return LerpValue(keys[0].value, keys[1].value, w);
    const size_t at = static_cast<size_t>(KeyUpperBound(keys, keys + n, t) - keys);
    if (at + 1 >= n)
        return LerpValue(keys[n - 2].value, keys[n - 1].value, w);
    if (at <= 1)
        return LerpValue(keys[0].value, keys[1].value, w);
    const Key* it = keys + at;
    const float f = (t - it[-1].time) / (it[0].time - it[-1].time);
    const auto a = LerpValue(it[-2].value, it[0].value, f);
    const auto b = LerpValue(it[-1].value, it[1].value, f);
    return LerpValue(a, b, w);
}

// The index of the first key crossed by the step that ended at t, that is
// with t - dt < time <= t; -1 when none was. Keys crossed along with it
// never act: the next step's window begins at t.
template <class Key>
ptrdiff_t FindEventKey(const Key* keys, size_t n, float t, float dt) {
    const Key* end = keys + n;
    const Key* lo = KeyUpperBound(keys, end, t - dt);
    if (lo == end)
        return -1;
    const Key* hi = KeyUpperBound(lo, end, t);
    return hi == lo ? -1 : lo - keys;
}
