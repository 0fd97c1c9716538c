#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "engine/core/PropertyValue.h"

// Name id (from cNameRegistry) to value. An entry may exist without a value:
// a read of a name that nothing answers leaves one behind, and a later write
// puts a text value into it. Ordered by id so walks are deterministic.
//
// No lock of its own: each map is used by one thread at a time (its owner's).
class cPropertyMap {
public:
    using Values = std::map<int, cPropertyValuePtr>;

    // The entry of an id, or null when the map has none.
    cPropertyValuePtr* Find(int id);
    const cPropertyValuePtr* Find(int id) const;
    // The entry of an id, created empty when missing.
    cPropertyValuePtr& Entry(int id) { return m_values[id]; }
    bool HasValue(int id) const;

    // The value's text into out; out stays as it was (and the answer is
    // false) when the name has no value.
    bool GetString(const std::string& name, std::string& out) const;
    bool GetStringById(int id, std::string& out) const;
    // Writes the text to the name's value, creating a text value when the
    // name has none. Answers what the value's SetString answers.
    bool SetString(const std::string& name, const std::string& text);
    bool SetStringById(int id, const std::string& text);
    static bool SetStringById(cPropertyValuePtr& entry, const std::string& text);

    // Puts a value (usually a binder) into the entry. When the entry held a
    // value, its text is handed to the new one first, so a value written
    // before the binding reaches the bound member.
    static void InstallValue(cPropertyValuePtr& entry, const cPropertyValuePtr& value);
    void Install(const std::string& name, const cPropertyValuePtr& value);
    void InstallById(int id, const cPropertyValuePtr& value) { InstallValue(Entry(id), value); }

    // Binds a name to a member of the caller; the member must outlive the
    // binding (owners replace or remove their binders before they go).
    void BindBool(const std::string& name, bool* member);
    void BindInt(const std::string& name, int* member);
    void BindFloat(const std::string& name, float* member);
    void BindString(const std::string& name, std::string* member);

    // Replaces the name's value by a text value holding its current text, so
    // the owner of a bound member can go while the text stays.
    void Unbind(const std::string& name);

    void Erase(int id) { m_values.erase(id); }
    void Clear() { m_values.clear(); }
    size_t Size() const { return m_values.size(); }
    Values::iterator begin() { return m_values.begin(); }
    Values::iterator end() { return m_values.end(); }
    Values::const_iterator begin() const { return m_values.begin(); }
    Values::const_iterator end() const { return m_values.end(); }

private:
    Values m_values;
};
