#pragma once
#include <string>

#include "game/level/MapObject.h"

// The base of every building on a level, and the plain building of a kind
// without a factory.
class cBuilding : public cMapObject {
public:
    using cMapObject::cMapObject;
};
