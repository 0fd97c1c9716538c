#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/scene/PropertyBinders.h"
#include "engine/core/PropertyMap.h"

class cGameObject;

// The named text properties of one scene object. A name resolves, in this
// order, to the value bound or stored under its id, to the object's own
// property operations (sort, visible, opaque, ..., then its visual's), and
// for a write that nothing answers to a new text value. Object types bind
// names in their constructors; scene files are applied afterwards, so their
// texts pass through the binders, and a text written before a binding is
// handed to the binder when the binding is made.
//
// No lock: a store is used by the thread that builds or updates its object.
class cPropertyStore {
public:
    explicit cPropertyStore(cGameObject* owner) : m_owner(owner) {}
    cPropertyStore(const cPropertyStore&) = delete;
    cPropertyStore& operator=(const cPropertyStore&) = delete;

    void SetById(int id, const std::string& text);
    // Leaves out as it was when nothing answers (and then keeps an empty
    // entry for the id, which a later write fills).
    void GetById(int id, std::string& out);
    void SetByName(const std::string& name, const std::string& text);
    void SetByNameCStr(const std::string& name, const char* text);
    void SetByIdCStr(int id, const char* text);
    void GetByName(const std::string& name, std::string& out);
    // "" when nothing answers.
    std::string GetString(const std::string& name);

    // Puts a value into an entry; the entry's previous text goes to it first.
    static void InstallValue(cPropertyValuePtr& entry, const cPropertyValuePtr& value);
    void Install(const std::string& name, const cPropertyValuePtr& value);

    // Members. Each must outlive the binding.
    void BindIntMember(const std::string& name, int* member);
    void BindBool(const std::string& name, bool* member);
    void BindFloatProperty(const std::string& name, float* member);
    void BindStringProperty(const std::string& name, std::string* member);
    void BindMatrix(const std::string& name, cMatrix* member);
    void BindHexMember(const std::string& name, uint32_t* member);

    // Accessors: free functions taking the object first, or member
    // functions of T. A getter fills its out argument or answers the value.
    // Either may be null.
    template <class T, class G, class S>
    void BindStringCallbacks(const std::string& name, T* object, G getter, S setter) {
        Bind<cStringText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindStringMethods(const std::string& name, T* object, G getter, S setter) {
        Bind<cStringText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindIntMethods(const std::string& name, T* object, G getter, S setter) {
        Bind<cIntText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindWideTextCallbacks(const std::string& name, T* object, G getter, S setter) {
        Bind<cWideText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindWideText(const std::string& name, T* object, G getter, S setter) {
        Bind<cWideText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindBoolMethods(const std::string& name, T* object, G getter, S setter) {
        Bind<cBoolText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindBoolCallbacks(const std::string& name, T* object, G getter, S setter) {
        Bind<cBoolText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindFloat(const std::string& name, T* object, G getter, S setter) {
        Bind<cFloatText>(name, object, getter, setter);
    }
    template <class T, class G, class S>
    void BindVectorCallbacks(const std::string& name, T* object, G getter, S setter) {
        Bind<cVectorText>(name, object, getter, setter);
    }
    // A text setter (and optionally a getter) given as callables.
    void BindFunctionProperty(const std::string& name, std::function<void(const std::string&)> setter,
                              std::function<void(std::string&)> getter = {});

    cPropertyMap& Values() { return m_values; }
    const cPropertyMap& Values() const { return m_values; }
    cGameObject* GetOwner() const { return m_owner; }

private:
    template <class Codec, class T, class G, class S>
    void Bind(const std::string& name, T* object, G getter, S setter) {
        using V = typename Codec::Value;
        Install(name, cPropertyValuePtr(new cAccessorBinder<Codec>(binder_detail::MakeGetter<V>(object, getter),
                                                                   binder_detail::MakeSetter<V>(object, setter))));
    }

    cGameObject* m_owner;
    cPropertyMap m_values;
};
