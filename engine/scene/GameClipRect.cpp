#include "engine/scene/GameClipRect.h"

#include "engine/render/DirectXGraphics.h"

cGameClipRect::cGameClipRect(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_modelVisual(false) {
    SetVisual(&m_modelVisual);
}

cGameClipRect::~cGameClipRect() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameClipRect::Create(const std::string& name, cGameObject* parent) {
    return new cGameClipRect(name, parent);
}

void cGameClipRect::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    if (m_modelVisual.NeedsMaterials())
        m_modelVisual.LoadMaterials();
    // Collected straight under the root, the subtree is seen through the
    // camera that is current on the device.
    if (!camera)
        if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated())
            camera = graphics->GetCurrentCamera();
    m_clipCamera = camera ? *camera : cGraphicsCamera();
    // Without a box (no model yet) there is no rectangle to show anything in.
    const cBoundBox& world = GetTransform().GetWorldBox();
    const cBoundBox scissor = world.IsEmpty() ? cBoundBox(cVector3(0.0f, 0.0f, 0.0f), cVector3(0.0f, 0.0f, 1.0f))
                                              : cBoundBox(cVector3(world.min.x, world.min.y, 0.0f),
                                                          cVector3(world.max.x, world.max.y, 1.0f));
    m_clipCamera.SetScissorBox(true, scissor);
    cGameObject::CollectRenderList(list, &m_clipCamera);
}
