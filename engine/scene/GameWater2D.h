#pragma once
#include <string>

#include "engine/scene/GameGeometry.h"

// The "water2d" object: a geometry object that also carries the settings of
// an animated water shader. This renderer draws without shaders, so the
// settings are only kept and read back: "frames" (60), "frames_per_line"
// (8) and "speed" (2.0).
class cGameWater2D : public cGameGeometry {
public:
    cGameWater2D(const std::string& name, cGameObject* parent);
    ~cGameWater2D() override;

    const char* GetTypeName() const override { return "water2d"; }
    int GetFrames() const { return m_frames; }
    int GetFramesPerLine() const { return m_framesPerLine; }
    float GetSpeed() const { return m_speed; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    int m_frames = 60;
    int m_framesPerLine = 8;
    float m_speed = 2.0f;
};
