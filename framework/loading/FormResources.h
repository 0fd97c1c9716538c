#pragma once
#include <string>
#include <vector>

#include "engine/resources/Resource.h"

class cGameObject;
class cGSceneResource;
class cSceneResource;

// Asks every object of the subtree to look its resources up again: text
// objects read their texts and take their fonts, which they need once a
// form is built from its scene. Main thread.
void ReloadResourcesTree(cGameObject* object);

// Starts decoding, each on a thread of its own, the pictures of the
// textures the subtree's shown models will draw and that nobody has loaded
// yet, so that the form's first frame finds them decoded instead of
// decoding one after another. Hidden branches are left out: what they show
// is decoded when they first draw, as before. Answers how many started.
// Any thread that may build forms; takes the resource manager's lock.
int DecodeShownTexturesAhead(cGameObject* object);

// A scene about to be built (a level the player chose, while the map zooms
// in on it): the scene and the model files its nodes name are loaded now and
// held, and the pictures of their textures that nobody has loaded yet start
// decoding ahead, so that the frame that builds it finds them ready instead
// of decoding one after another. A model named in full ("file.mesh") gives
// its mesh's textures; a property that names a family of meshes by their
// common beginning (a field's road pieces "file.road" are "road0",
// "road1"...) gives those of every mesh of the family. Let it go once the
// scene is built; what it decoded that the building did not take stays
// until cResourceImageTexture::DropUnclaimedDecodes. Main thread.
class cSceneLoadAhead {
public:
    explicit cSceneLoadAhead(const std::string& sceneName);
    ~cSceneLoadAhead();
    cSceneLoadAhead(const cSceneLoadAhead&) = delete;
    cSceneLoadAhead& operator=(const cSceneLoadAhead&) = delete;

    // How many pictures started decoding.
    int Started() const { return m_started; }

private:
    cResourcePtr<cSceneResource> m_scene;
    std::vector<cResourcePtr<cGSceneResource>> m_models;
    int m_started = 0;
};
