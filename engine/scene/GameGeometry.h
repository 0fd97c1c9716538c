#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"

// An object that is one model: the base of map objects and water.
class cGameGeometry : public cGameObject {
public:
    cGameGeometry(const std::string& name, cGameObject* parent);
    ~cGameGeometry() override;

    const char* GetTypeName() const override { return "geometry"; }
    // Queued only while its model has something to draw (or textures still
    // to bind); its children are collected either way.
    void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override;

    cModelVisual& GetModelVisual() { return m_modelVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cModelVisual m_modelVisual;
};

// A geometry drawn over whatever is in the depth buffer.
class cIgnoreZObject : public cGameGeometry {
public:
    using cGameGeometry::cGameGeometry;
    const char* GetTypeName() const override { return "ignore_z"; }
    bool Render() override;

    static cGameObject* Create(const std::string& name, cGameObject* parent);
};
