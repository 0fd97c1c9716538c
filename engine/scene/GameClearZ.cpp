#include "engine/scene/GameClearZ.h"

#include "engine/render/DirectXGraphics.h"

bool cClearZVisual::Draw() {
    cDirectXGraphics::Instance()->Clear(GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0, 1.0f, 0);
    return true;
}

cGameClearZ::cGameClearZ(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_clearVisual);
}

cGameClearZ::~cGameClearZ() { SetVisual(nullptr); }

cGameObject* cGameClearZ::Create(const std::string& name, cGameObject* parent) { return new cGameClearZ(name, parent); }
