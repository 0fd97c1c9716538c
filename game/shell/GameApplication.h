#pragma once
#include "Application.h"

// The game's frame handler: input, the scene and sound each update; the
// scene drawn through the graphics device each render. Frames are paced to
// at most 60 a second when the display does not pace them.
class cGameApplication : public cApplicationHandler {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    bool IsReady() override;
    bool Update(float step) override;
    void UpdateInactive() override;
    void Render() override;

    long GetFrameCount() const { return m_frames; }
    double GetGameTime() const { return m_gameTime; }

private:
    long m_frames = 0;
    double m_gameTime = 0.0;
    double m_lastPresent = 0.0;
};
