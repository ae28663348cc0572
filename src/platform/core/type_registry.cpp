/*
 * Keeps one process-wide table of component types that can be found by name or by C++ type, and
 * uses it to call a component's method from a string.
 */
#include "platform/core/type_registry.h"

#include <vector>

namespace kast {

namespace {
// The entries own the data through unique_ptr, so the raw pointers in both maps stay valid when
// the vector grows.
struct Tables {
    std::vector<std::unique_ptr<ComponentRegistry::Entry>> entries;
    std::unordered_map<std::string, ComponentRegistry::Entry*> byName;
    std::unordered_map<std::type_index, ComponentRegistry::Entry*> byType;
};
Tables& tables() {
    // Built on first use, so a registration made during static initialisation finds the tables
    // ready.
    static Tables t;
    return t;
}
} // namespace

void ComponentRegistry::Add(Entry entry) {
    Tables& t = tables();
    auto it = t.byName.find(entry.name);
    if (it != t.byName.end()) {
        // Registering twice (several test binaries share a set-up) replaces the entry in place.
        *it->second = std::move(entry);
        t.byType[it->second->type] = it->second;
        return;
    }
    t.entries.push_back(std::make_unique<Entry>(std::move(entry)));
    Entry* e = t.entries.back().get();
    t.byName[e->name] = e;
    t.byType[e->type] = e;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    Tables& t = tables();
    auto it = t.byName.find(std::string(name));
    return it == t.byName.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
    Tables& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

bool ComponentRegistry::Invoke(Component& c, std::string_view method, const std::string& argument) {
    // The lookup goes by the exact runtime type of c, even through a base reference.
    const Entry* e = Of(c);
    if (e == nullptr) {
        return false;
    }
    auto it = e->methods.find(std::string(method));
    if (it == e->methods.end()) {
        return false;
    }
    it->second(c, argument);
    return true;
}

} // namespace kast
