#include "engine/render/RenderStats.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/TextRenderer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/system/SystemThread.h"

namespace {

constexpr float kEyeDistance = 1000.0f;
constexpr int kMiB = 20;

} // namespace

cRenderStats::cRenderStats(float width, float height, float zNear, float zFar, const cVector3& position)
    : m_camera(std::make_unique<cGraphicsCamera>()), m_position(position) {
    m_camera->SetOrtho(0.0f, 0.0f, width, height, zNear, zFar);
    m_camera->SetCameraMatrix(MakeLookFromMatrix(cVector3(0.0f, 0.0f, -kEyeDistance), cVector3(0.0f, 0.0f, 0.0f)));
    m_textBox = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

cRenderStats::~cRenderStats() = default;

void cRenderStats::Update(float dt) {
    m_windowTime += dt;
    m_sinceDraw += dt;
    if (m_windowTime < 1.0f)
        return;
    m_framesPerSecond = static_cast<float>(m_frames) / m_windowTime;
    m_frames = 0;
    m_windowTime -= 1.0f;
    m_reportedLongest = m_runningLongest;
    m_reportedShortest = m_runningShortest;
    m_runningShortest = kStartShortest;
    m_runningLongest = kStartLongest;
}

void cRenderStats::CountFrame() {
    // A draw with no time since the last one is no frame of the game's
    // clock: the first one after the timer was reset, or one drawn while
    // the window was inactive and the game did not advance. Counted, it
    // would show an endless highest rate and raise the frame rate.
    if (!(m_sinceDraw >= kShortestFrame))
        return;
    ++m_frames;
    m_runningLongest = std::max(m_runningLongest, m_sinceDraw);
    m_runningShortest = std::min(m_runningShortest, m_sinceDraw);
    m_sinceDraw = 0.0f;
}

std::string cRenderStats::FormatLine(uint32_t triangles, uint32_t drawCalls, uint32_t availableBytes,
                                     uint32_t usedBytes) const {
    char line[512];
    std::snprintf(line, sizeof line, "FPS=%3.2f (%3.2f - %3.2f), tri: %i, dip: %i \n %u \n %u",
                  static_cast<double>(m_framesPerSecond), static_cast<double>(GetLowestRate()),
                  static_cast<double>(GetHighestRate()), static_cast<int>(triangles), static_cast<int>(drawCalls),
                  availableBytes >> kMiB, usedBytes >> kMiB);
    return line;
}

void cRenderStats::Draw() {
    ASSERT_MAIN_THREAD();
    CountFrame();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    m_camera->Apply();
    graphics->SetWorldMatrix(MatrixTranslation(m_position.x, m_position.y, m_position.z));
    cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
    const bool depthTest = graphics->GetDepthTest();
    const bool lighting = graphics->GetLighting();
    const cTextBox box = text.GetBox();
    graphics->SetDepthTest(false);
    graphics->SetLighting(false);
    text.SetBox(m_textBox);
    text.SetFont(m_fontId);

    // Texture memory as the device tells it now, against what it told when
    // it was made.
    const cGfxDevice* device = graphics->GetDevice();
    const uint32_t availableNow = device ? device->GetAvailableTextureMem() : 0;
    const uint32_t atCreation = graphics->GetAvailableTextureMemory();
    const uint32_t used = atCreation - std::min(atCreation, availableNow);
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_lastLine = FormatLine(graphics->GetFrameTriangles(), graphics->GetFrameDrawCalls(), availableNow, used);
    text.DrawTextF(0, kWhite, "%s", m_lastLine.c_str());

    graphics->SetDepthTest(depthTest);
    graphics->SetLighting(lighting);
    text.SetBox(box);
}
