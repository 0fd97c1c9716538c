#pragma once
#include <string>

#include "engine/scene/GameObject.h"

// A named place in a scene; game code finds it by type or name and uses its
// transform. The static and the dynamic kind differ only in their type name.
class cGameTargetObject : public cGameObject {
public:
    cGameTargetObject(const std::string& name, cGameObject* parent, bool dynamic)
        : cGameObject(name, parent), m_dynamic(dynamic) {}
    const char* GetTypeName() const override { return m_dynamic ? "dynamic_target_object" : "target_object"; }

    static cGameObject* CreateStatic(const std::string& name, cGameObject* parent);
    static cGameObject* CreateDynamic(const std::string& name, cGameObject* parent);

private:
    bool m_dynamic;
};
