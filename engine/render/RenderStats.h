#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/GraphicsTextBase.h"

// Frames per second over one-second windows, with the lowest and highest
// rate of single frames in the window, drawn as a line of text over the
// frame together with the frame's triangles and draw calls so far and the
// texture memory the device reports:
//
//   FPS=63.00 (64.00 - 64.00), tri: 1200, dip: 35
//    512        (texture memory available, MiB)
//    3          (texture memory taken since the device was made, MiB)
//
// Update(step) runs with every frame's update, Draw() after the scene and
// the cursor. Until the first window has closed the rates are 0 and the
// reciprocals of the start values. Main thread only.
class cRenderStats {
public:
    // Start values of the shortest and longest frame time of a window.
    static constexpr float kStartShortest = 3.4028235e38f;
    static constexpr float kStartLongest = 1.1754944e-38f;
    // Draws closer together than this in the game's time (none at all, as
    // while the window is inactive) are not counted as frames.
    static constexpr float kShortestFrame = 1e-6f;

    // The overlay's own camera: orthographic over width x height from (0, 0),
    // looking from (0, 0, -1000) at the origin; the text is placed at
    // position and laid out in the rectangle (0, 0, width, height).
    cRenderStats(float width, float height, float zNear, float zFar, const cVector3& position);
    virtual ~cRenderStats();
    cRenderStats(const cRenderStats&) = delete;
    cRenderStats& operator=(const cRenderStats&) = delete;

    // Advances the clock; a window closes once it has lasted one second,
    // keeping what lies beyond for the next one.
    void Update(float dt);
    // Counts a frame and draws the line with the text renderer's font of
    // the overlay's font id; depth test, lighting and the text renderer's
    // box are as before afterwards.
    void Draw();

    // The line for these counters and the figures so far.
    std::string FormatLine(uint32_t triangles, uint32_t drawCalls, uint32_t availableBytes,
                           uint32_t usedBytes) const;

    // The line the last Draw showed.
    const std::string& GetLastLine() const { return m_lastLine; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    // The rate of the previous window's longest and shortest frame.
    float GetLowestRate() const { return 1.0f / m_reportedLongest; }
    float GetHighestRate() const { return 1.0f / m_reportedShortest; }
    int32_t GetFramesInWindow() const { return m_frames; }
    float GetWindowTime() const { return m_windowTime; }
    int32_t GetFontId() const { return m_fontId; }
    void SetFontId(int32_t id) { m_fontId = id; }
    const cTextBox& GetTextBox() const { return m_textBox; }
    cGraphicsCamera& GetCamera() { return *m_camera; }

private:
    void CountFrame();

    std::unique_ptr<cGraphicsCamera> m_camera;
    cVector3 m_position;
    int32_t m_frames = 0;
    float m_reportedShortest = kStartShortest;
    float m_reportedLongest = kStartLongest;
    float m_runningShortest = kStartShortest;
    float m_runningLongest = kStartLongest;
    float m_sinceDraw = 0.0f;
    float m_windowTime = 0.0f;
    float m_framesPerSecond = 0.0f;
    int32_t m_fontId = 0;
    cTextBox m_textBox;
    std::string m_lastLine;
};
