#pragma once
#include <cstdint>

#include "engine/math/Vector3.h"

struct cRay;

// v clamped into the interval between b1 and b2, given in either order.
float Clamp(float b1, float b2, float v);
// |a - b| <= relEps * max(|a|, |b|); false when anything is NaN.
bool FloatNearlyEqual(float a, float b, float relEps);
// 0xAARRGGBB from channels in 0..1; each channel is clamped into 0..1 first
// (NaN counts as 0) and then scaled by 255 and truncated, so 0.999 gives 254.
uint32_t PackColorArgb(float a, float r, float g, float b);
// Seeds the process-wide generator with the current time.
void RandomSeed();
int Random();        // 0..32767
float RandomFloat(); // 0..1 inclusive
// The smallest power of two not below n; n itself when it is one, or <= 0.
int NextPowerOfTwo(int n);

void ClosestPointOnSegment(cVector3& out, const cVector3& a, const cVector3& b, const cVector3& p);
// Crossing-number test in the x/y plane; points on an edge or vertex give onEdgeResult.
bool PointInPolygon(const cVector3* vertices, int count, const cVector3& point, bool onEdgeResult);
// Ray against the plane of vertices 0..2, then the hit against the polygon (edges excluded).
bool RayIntersectsPolygon(const cVector3* vertices, int count, const cRay& ray, float& t);
