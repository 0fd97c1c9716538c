/*
 * Keeps values by name id, where a value is either text of its own or a binder that writes through
 * to a caller's member. The calls taking a name get its id from cNameRegistry and pass on to the
 * entry. Writing text goes to whatever value is there, while installing replaces the value and
 * carries its text over.
 */
#include "engine/core/PropertyMap.h"

#include "engine/core/NameRegistry.h"

cPropertyValuePtr* cPropertyMap::Find(int id) {
    auto it = m_values.find(id);
    return it == m_values.end() ? nullptr : &it->second;
}

const cPropertyValuePtr* cPropertyMap::Find(int id) const {
    auto it = m_values.find(id);
    return it == m_values.end() ? nullptr : &it->second;
}

bool cPropertyMap::HasValue(int id) const {
    const cPropertyValuePtr* entry = Find(id);
    return entry && *entry;
}

bool cPropertyMap::GetString(const std::string& name, std::string& out) const {
    // GetId enters an unknown name, so even a read can add to the registry, though not to this
    // map.
    return GetStringById(cNameRegistry::Instance()->GetId(name), out);
}

bool cPropertyMap::GetStringById(int id, std::string& out) const {
    const cPropertyValuePtr* entry = Find(id);
    if (!entry || !*entry)
        return false;
    (*entry)->GetString(out);
    return true;
}

bool cPropertyMap::SetString(const std::string& name, const std::string& text) {
    return SetStringById(cNameRegistry::Instance()->GetId(name), text);
}

bool cPropertyMap::SetStringById(int id, const std::string& text) { return SetStringById(Entry(id), text); }

bool cPropertyMap::SetStringById(cPropertyValuePtr& entry, const std::string& text) {
    // An existing value is kept and given the text, so a bound name stays bound.
    if (!entry)
        entry = MakeShared<cStringValue>();
    return entry->SetString(text);
}

void cPropertyMap::InstallValue(cPropertyValuePtr& entry, const cPropertyValuePtr& value) {
    // With text "12" stored earlier, binding an int sets the member to 12; without an earlier
    // value the member is left alone. Installing the same object again skips the transfer.
    if (entry && value && entry.Get() != value.Get()) {
        std::string text;
        entry->GetString(text);
        value->SetString(text);
    }
    // A null value is stored too and leaves the entry without a value.
    entry = value;
}

void cPropertyMap::Install(const std::string& name, const cPropertyValuePtr& value) {
    InstallValue(Entry(cNameRegistry::Instance()->GetId(name)), value);
}

void cPropertyMap::BindBool(const std::string& name, bool* member) {
    Install(name, cPropertyValuePtr(new cBoolBinder(member)));
}

void cPropertyMap::BindInt(const std::string& name, int* member) {
    Install(name, cPropertyValuePtr(new cIntBinder(member)));
}

void cPropertyMap::BindFloat(const std::string& name, float* member) {
    Install(name, cPropertyValuePtr(new cFloatBinder(member)));
}

void cPropertyMap::BindString(const std::string& name, std::string* member) {
    Install(name, cPropertyValuePtr(new cStringBinder(member)));
}

void cPropertyMap::Unbind(const std::string& name) {
    cPropertyValuePtr* entry = Find(cNameRegistry::Instance()->GetId(name));
    // The text is read before the assignment drops the old value.
    if (entry && *entry)
        *entry = cPropertyValuePtr(new cStringValue((*entry)->GetText()));
}
