#include "framework/loading/ResolutionSuffix.h"

#include "engine/render/DirectXGraphics.h"
#include "engine/scene/SceneResource.h"

cResolutionSuffix::cResolutionSuffix() {
    // The virtual screen starts at 0, 0: its right and bottom are its size.
    const GfxRect& screen = cDirectXGraphics::Instance()->GetVirtualScreen();
    SetSize(screen.right, screen.bottom);
}

void cResolutionSuffix::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_suffix = "_" + std::to_string(width) + "x" + std::to_string(height);
}

void cResolutionSuffix::FindScene(cResourcePtr<cSceneResource>& scene, const std::string& name) const {
    scene.SetByName(name + m_suffix);
    if (!scene)
        scene.SetByName(name);
}
