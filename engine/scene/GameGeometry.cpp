/*
 * Draws an object as a single model, skipping it while there is nothing to draw, and adds a
 * variant that renders with the depth test off.
 */
#include "engine/scene/GameGeometry.h"

#include "engine/render/DirectXGraphics.h"

cGameGeometry::cGameGeometry(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_modelVisual(false) {
    InheritsInputHooks<cGameGeometry>();
    SetVisual(&m_modelVisual);
}

cGameGeometry::~cGameGeometry() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

void cGameGeometry::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    // The test below looks only at the object's own model, so with another visual set the base
    // class decides.
    if (GetVisual() != &m_modelVisual) {
        cGameObject::CollectRenderList(list, camera);
        return;
    }
    const cModelInstance* model = m_modelVisual.GetModel();
    // A visual that still needs materials is queued even when its model is missing or has no
    // parts.
    const bool drawable = m_modelVisual.NeedsMaterials() || (model && !model->GetParts().empty());
    cGameObject::CollectRenderList(list, camera, drawable);
}

cGameObject* cGameGeometry::Create(const std::string& name, cGameObject* parent) {
    return new cGameGeometry(name, parent);
}

bool cIgnoreZObject::Render() {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    // The previous setting is restored rather than simply switched on, since the test may already
    // have been off.
    const bool depth = graphics->GetDepthTest();
    graphics->SetDepthTest(false);
    const bool result = cGameObject::Render();
    graphics->SetDepthTest(depth);
    return result;
}

cGameObject* cIgnoreZObject::Create(const std::string& name, cGameObject* parent) {
    return new cIgnoreZObject(name, parent);
}
