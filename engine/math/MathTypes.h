#pragma once
// Every math type and helper in one include.
#include "BoundBox.h"
#include "Frustum.h"
#include "MathUtils.h"
#include "Matrix.h"
#include "Path.h"
#include "Plane.h"
#include "Quaternion.h"
#include "Ray.h"
#include "Vector3.h"
#include "Vector4.h"
