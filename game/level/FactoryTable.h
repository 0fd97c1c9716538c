#pragma once
#include <string>
#include <unordered_map>
#include <vector>

// A name-to-factory table: factories kept in registration order, names
// mapped to the index of their newest factory. Building kinds and level
// event types are created through one each.
template <class Factory>
class FactoryTable {
public:
    // Registering a name again maps it to the newest factory; the older
    // factory stays in the list.
    void Register(const std::string& name, Factory factory) {
        m_factories.push_back(factory);
        m_index[name] = m_factories.size() - 1;
    }
    // The name's factory, or null (a default-constructed Factory).
    Factory Find(const std::string& name) const {
        auto it = m_index.find(name);
        return it == m_index.end() ? Factory() : m_factories[it->second];
    }
    size_t GetFactoryCount() const { return m_factories.size(); }
    void Clear() {
        m_factories.clear();
        m_index.clear();
    }

private:
    std::vector<Factory> m_factories;
    std::unordered_map<std::string, size_t> m_index{8};
};
