#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

// The "scene_light" object: a fixed-function point light placed by the
// object's world matrix (position from its translation, direction from its
// third row). Its light lives in a slot of the scene manager's light list,
// which the render queue applies every frame: the light shines in a frame
// exactly when its object is collected (visible, not skipped, not fully
// transparent). The device takes at most four lights at a time; a fifth
// is not shown.
//
// "diffuse" (write only): three floats "r g b", alpha 1.
//
// The slot is taken at the object's first collection rather than in its
// constructor: objects are also built on the loading thread, and the list
// belongs to the main thread that renders.
class cGameSceneLight : public cGameObject {
public:
    cGameSceneLight(const std::string& name, cGameObject* parent);
    ~cGameSceneLight() override;

    const char* GetTypeName() const override { return "scene_light"; }
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;

    // Null until the object is first collected.
    cSceneManager::sLightSlot* GetSlot() const { return m_slot; }
    const GfxColorValue& GetDiffuse() const { return m_diffuse; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    void SetDiffuse(const std::string& text);
    // A point light of range 1000 shining along +z from (512, 384, -600).
    void SetUp(cDirectXLight& light) const;

    GfxColorValue m_diffuse{1.0f, 1.0f, 1.0f, 0.0f};
    cSceneManager::sLightSlot* m_slot = nullptr;
};
