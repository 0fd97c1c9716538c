#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/TextureAnimationVisual.h"

// The "texture_animation" object: a flip-book played by its visual. Its one
// property, "source" (write only), names the flip-book; the object's bounds
// follow its first frame at once.
class cGameTextureAnimation : public cGameObject {
public:
    cGameTextureAnimation(const std::string& name, cGameObject* parent);
    ~cGameTextureAnimation() override;

    const char* GetTypeName() const override { return "texture_animation"; }
    cTextureAnimationVisual& GetAnimationVisual() { return m_animation; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cTextureAnimationVisual m_animation;
};
