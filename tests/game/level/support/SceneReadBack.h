#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/scene/SceneManager.h"
#include "platform/gfx/GfxDevice.h"

namespace test {

// Draws the scene once and reads the frame back: width x height pixels,
// bottom row first. Empty when the read failed.
inline std::vector<uint32_t> DrawAndReadBack(int width, int height) {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->BeginFrame();
    cSceneManager::Instance()->Render();
    std::vector<uint32_t> pixels;
    const bool read = g->GetDevice()->ReadPixels(nullptr, 0, 0, width, height, pixels);
    g->EndFrame();
    if (!read || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        pixels.clear();
    return pixels;
}

} // namespace test
