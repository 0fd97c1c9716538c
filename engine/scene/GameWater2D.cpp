/*
 * Binds three settings to members that already hold their defaults, so a setting that is never
 * written reads back as its default.
 */
#include "engine/scene/GameWater2D.h"

cGameWater2D::cGameWater2D(const std::string& name, cGameObject* parent) : cGameGeometry(name, parent) {
    cPropertyStore& properties = Properties();
    properties.BindIntMember("frames", &m_frames);
    properties.BindIntMember("frames_per_line", &m_framesPerLine);
    properties.BindFloatProperty("speed", &m_speed);
}

cGameWater2D::~cGameWater2D() = default;

cGameObject* cGameWater2D::Create(const std::string& name, cGameObject* parent) {
    return new cGameWater2D(name, parent);
}
