#include "framework/loading/ResolutionSuffix.h"

#include <string>
#include <utility>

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
    // Built apart and moved in: GCC 12 takes a literal copied into an
    // existing string for an overlapping copy (-Wrestrict) in Release.
    std::string suffix(1, '_');
    suffix += std::to_string(width);
    suffix += 'x';
    suffix += std::to_string(height);
    m_suffix = std::move(suffix);
}

void cResolutionSuffix::FindScene(cResourcePtr<cSceneResource>& scene, const std::string& name) const {
    scene.SetByName(name + m_suffix);
    if (!scene)
        scene.SetByName(name);
}
