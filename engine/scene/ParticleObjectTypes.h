#pragma once
#include <string>

#include "engine/scene/SceneManager.h"

// Makers of the "psystem" and "emitter" object types. Their objects play the
// particle engines, which are built on the scene, so the particle library
// installs the makers at start-up; until then making either type fails
// like making a type whose class is missing.
void SetParticleObjectFactories(cSceneManager::ObjectFactory psystem, cSceneManager::ObjectFactory emitter);
cGameObject* CreateParticleSystemObject(const std::string& name, cGameObject* parent);
cGameObject* CreateEmitterObject(const std::string& name, cGameObject* parent);
