#pragma once
#include "Application.h"

// The game's frame handler. For now it only keeps time: nothing is drawn
// until the graphics device exists, so each render paces the loop as a
// presented frame with vertical sync would.
class cGameApplication : public cApplicationHandler {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    bool IsReady() override { return true; }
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
