/*
 * Resolves a property id to whatever answers it and keeps the map of bound and stored values. The
 * calls that take a name turn it into an id through the shared registry, and reads and writes end
 * in GetById or SetById, which try the map first and the owner second. The bind methods wrap a
 * member pointer or callables in a binder and pass it to Install, which puts it into the map entry
 * for that id.
 */
#include "engine/scene/PropertyStore.h"

#include "engine/scene/GameObject.h"
#include "engine/core/NameRegistry.h"

void cPropertyStore::SetById(int id, const std::string& text) {
    if (cPropertyValuePtr* entry = m_values.Find(id)) {
        cPropertyMap::SetStringById(*entry, text);
        return;
    }
    if (m_owner && m_owner->SetProperty(id, text))
        return;
    m_values.Entry(id) = cPropertyValuePtr(new cStringValue(text));
}

void cPropertyStore::GetById(int id, std::string& out) {
    if (cPropertyValuePtr* entry = m_values.Find(id)) {
        // An entry without a value leaves out untouched, and the owner is not asked.
        if (*entry)
            (*entry)->GetString(out);
        return;
    }
    if (m_owner && m_owner->GetProperty(id, out))
        return;
    // The empty entry made here is found first by later calls for this id, which then no longer
    // reach the owner.
    m_values.Entry(id);
}

void cPropertyStore::SetByName(const std::string& name, const std::string& text) {
    SetById(cNameRegistry::Instance()->GetId(name), text);
}

void cPropertyStore::SetByNameCStr(const std::string& name, const char* text) {
    // A std::string must not be built from a null pointer, so null is written as empty text.
    SetById(cNameRegistry::Instance()->GetId(name), std::string(text ? text : ""));
}

void cPropertyStore::SetByIdCStr(int id, const char* text) { SetById(id, std::string(text ? text : "")); }

void cPropertyStore::GetByName(const std::string& name, std::string& out) {
    GetById(cNameRegistry::Instance()->GetId(name), out);
}

std::string cPropertyStore::GetString(const std::string& name) {
    std::string out;
    GetByName(name, out);
    return out;
}

void cPropertyStore::InstallValue(cPropertyValuePtr& entry, const cPropertyValuePtr& value) {
    cPropertyMap::InstallValue(entry, value);
}

void cPropertyStore::Install(const std::string& name, const cPropertyValuePtr& value) {
    InstallValue(m_values.Entry(cNameRegistry::Instance()->GetId(name)), value);
}

void cPropertyStore::BindIntMember(const std::string& name, int* member) {
    Install(name, cPropertyValuePtr(new cIntBinder(member)));
}

void cPropertyStore::BindBool(const std::string& name, bool* member) {
    Install(name, cPropertyValuePtr(new cBoolBinder(member)));
}

void cPropertyStore::BindFloatProperty(const std::string& name, float* member) {
    Install(name, cPropertyValuePtr(new cFloatBinder(member)));
}

void cPropertyStore::BindStringProperty(const std::string& name, std::string* member) {
    Install(name, cPropertyValuePtr(new cStringBinder(member)));
}

void cPropertyStore::BindMatrix(const std::string& name, cMatrix* member) {
    Install(name, cPropertyValuePtr(new cMatrixBinder(member)));
}

void cPropertyStore::BindHexMember(const std::string& name, uint32_t* member) {
    Install(name, cPropertyValuePtr(new cHexBinder(member)));
}

void cPropertyStore::BindFunctionProperty(const std::string& name, std::function<void(const std::string&)> setter,
                                          std::function<void(std::string&)> getter) {
    // The binder takes the getter first, the reverse of this method's order. Without a getter,
    // reads leave the caller's text alone.
    Install(name, cPropertyValuePtr(new cAccessorBinder<cStringText>(
                      getter ? std::function<void(std::string&)>(std::move(getter)) : nullptr,
                      setter ? std::function<void(const std::string&)>(std::move(setter)) : nullptr)));
}
