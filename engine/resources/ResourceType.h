#pragma once
#include <string>
#include <type_traits>

#include "engine/resources/Resource.h"

namespace resource_detail {
// The class whose name table a base already enters its resources in, or
// void when the base enters none of its own (cResource's shared table).
template <class Base, class = void>
struct InheritedRegistry {
    using type = void;
};
template <class Base>
struct InheritedRegistry<Base, std::void_t<typename Base::RegistryType>> {
    using type = typename Base::RegistryType;
};
} // namespace resource_detail

// What every resource type would otherwise write out again: its factory for
// the resource manager, its type name (Derived::kTypeName), and entering its
// resources in a name table and taking them out. A type that extends a type
// made with this template shares that type's table (every texture type is
// found by name through cResourceTexture's); any other has its own.
//
//   class cSoundResource : public cResourceType<cSoundResource> { ... };
//   manager->RegisterType<cSoundResource>({"wav", "ogg"});
template <class Derived, class Base = cResource>
class cResourceType : public Base {
    using Inherited = typename resource_detail::InheritedRegistry<Base>::type;

public:
    using RegistryType = std::conditional_t<std::is_void_v<Inherited>, Derived, Inherited>;

    using Base::Base;

    static cResource* Create(const std::string& name, const cResourceSource& source) {
        return new Derived(name, source);
    }

    void Register() override { ResourceRegistry<RegistryType>::Register(Self()); }
    void Unregister() override { ResourceRegistry<RegistryType>::Unregister(Self()); }
    const char* GetTypeName() const override { return Derived::kTypeName; }

private:
    RegistryType* Self() { return static_cast<RegistryType*>(static_cast<Derived*>(this)); }
};
