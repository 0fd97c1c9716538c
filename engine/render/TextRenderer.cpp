#include "engine/render/TextRenderer.h"

#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"

cTextRenderer::cTextRenderer() {
    RegisterDeviceResource(this);
    // Its mesh and material hold fonts, textures and interned states: it
    // goes before the services that own them.
    SingletoneBase::DestroyBefore(this, cDirectXGraphics::Instance());
    SingletoneBase::DestroyBefore(this, cResourceManager::Instance());
}

cTextRenderer::~cTextRenderer() { UnregisterDeviceResource(this); }
