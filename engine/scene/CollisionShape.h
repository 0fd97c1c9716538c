#pragma once
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/math/Ray.h"

// What picking asks of an object's collision model: a hit test against a ray
// given in the object's local space, and the model's bounds. The mesh-based
// model handle implements it; objects without a collision model hold none.
class cCollisionShape {
public:
    virtual ~cCollisionShape();

    // True when the segment origin .. origin + direction meets the shape.
    virtual bool IntersectsRay(const cRay& localRay) const = 0;
    // The shape's bounds in local space; false when it refers to nothing
    // (the object's box then stays as it was). Whoever changes them marks
    // the owner's transform for the refresh (cTransform::MarkForRefresh):
    // its ancestors keep the union of their subtree's boxes until then.
    virtual bool GetBoundingBox(cBoundBox& out) const = 0;

    // Builds the shape a "collision" property names (model file, a dot,
    // node name). The factory is installed by the module that knows model
    // files; without one no shape is made and the name is ignored.
    using Factory = cCollisionShape* (*)(const std::string& name);
    static void SetFactory(Factory factory);
    static Factory GetFactory();
    // Null when no factory is installed or the factory refused the name.
    static cCollisionShape* Create(const std::string& name);
};
