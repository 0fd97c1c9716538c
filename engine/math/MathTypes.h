#pragma once
// Every math type and helper in one include.
#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/MathUtils.h"
#include "engine/math/Matrix.h"
#include "engine/math/Path.h"
#include "engine/math/Plane.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
