#pragma once

// Makes both particle engines available to scenes: the "particle" ("psys")
// and "emitter" resource types, and the makers of the "psystem" and
// "emitter" object types. Called once at start-up, before scenes load.
void RegisterParticleEngines();
