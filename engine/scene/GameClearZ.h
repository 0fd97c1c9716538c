#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Visual.h"

// Draws by clearing the depth and stencil buffers where it stands in the
// render order, so what comes after is not hidden by what came before.
class cClearZVisual : public cNoClipVisual {
public:
    bool Draw() override;
    void Update(float) override {}
    void SetModel(const std::string&) override {}
};

class cGameClearZ : public cGameObject {
public:
    cGameClearZ(const std::string& name, cGameObject* parent);
    ~cGameClearZ() override;
    const char* GetTypeName() const override { return "clear_z"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cClearZVisual m_clearVisual;
};
