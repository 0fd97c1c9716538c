/*
 * Two factories with one signature build the same class and differ only in the flag that picks its
 * type name.
 */
#include "engine/scene/GameTargetObject.h"

cGameObject* cGameTargetObject::CreateStatic(const std::string& name, cGameObject* parent) {
    return new cGameTargetObject(name, parent, false);
}

cGameObject* cGameTargetObject::CreateDynamic(const std::string& name, cGameObject* parent) {
    return new cGameTargetObject(name, parent, true);
}
