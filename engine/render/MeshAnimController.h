#pragma once
#include <cstdint>

class cModelInstance;
class cShaderResource;

// The animation of one drawn mesh, owned by its model instance and made by
// the instance when it takes a mesh, by the mesh's animation kind. The
// controller kinds register a factory; without one meshes are drawn still.
class cMeshAnimController {
public:
    explicit cMeshAnimController(cModelInstance& owner) : m_owner(&owner) {}
    virtual ~cMeshAnimController();
    cMeshAnimController(const cMeshAnimController&) = delete;
    cMeshAnimController& operator=(const cMeshAnimController&) = delete;

    // True when the controller writes vertices: the instance then draws from
    // a copy of its own.
    virtual bool NeedsCpuVertices() const { return false; }
    // Brings the instance's vertices up to date before its parts are drawn.
    virtual void ApplyVertices(cShaderResource* shader) = 0;
    // A new controller of the same kind for another instance.
    virtual cMeshAnimController* Clone(cModelInstance& instance) const = 0;

    cModelInstance* GetOwner() const { return m_owner; }

    using Factory = cMeshAnimController* (*)(cModelInstance& instance, uint32_t kind);
    static void SetFactory(Factory factory);
    // The factory's controller for the kind, or null.
    static cMeshAnimController* Create(cModelInstance& instance, uint32_t kind);

protected:
    cModelInstance* m_owner;
};
