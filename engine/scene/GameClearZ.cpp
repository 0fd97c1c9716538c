/*
 * Attaches a visual that clears depth and stencil to a scene object, and detaches it before that
 * member is destroyed.
 */
#include "engine/scene/GameClearZ.h"

#include "engine/render/ScreenQuad.h"

bool cClearZVisual::Draw() { return ClearDepthStencil(); }

cGameClearZ::cGameClearZ(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_clearVisual);
}

cGameClearZ::~cGameClearZ() { SetVisual(nullptr); }

cGameObject* cGameClearZ::Create(const std::string& name, cGameObject* parent) { return new cGameClearZ(name, parent); }
