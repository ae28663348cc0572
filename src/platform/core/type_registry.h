#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/core/component.h"

namespace kast {

// A method a button, an animation event or a message can call by name. The argument is empty
// for methods that take none.
using MethodCall = std::function<void(Component&, const std::string& argument)>;

template <class T> class MethodTable {
public:
    explicit MethodTable(std::unordered_map<std::string, MethodCall>& out) : m_out(out) {}
    void operator()(const std::string& name, void (T::*fn)()) {
        m_out[name] = [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); };
    }
    void operator()(const std::string& name, void (T::*fn)(int)) {
        m_out[name] = [fn](Component& c, const std::string& arg) { (static_cast<T&>(c).*fn)(ToInt(arg)); };
    }
    void operator()(const std::string& name, void (T::*fn)(bool)) {
        m_out[name] = [fn](Component& c, const std::string& arg) {
            (static_cast<T&>(c).*fn)(arg == "true" || ToInt(arg) != 0);
        };
    }
    void operator()(const std::string& name, void (T::*fn)(const std::string&)) {
        m_out[name] = [fn](Component& c, const std::string& arg) { (static_cast<T&>(c).*fn)(arg); };
    }

private:
    static int ToInt(const std::string& s);
    std::unordered_map<std::string, MethodCall>& m_out;
};

// Every component type content files can name, with its factory and its callable methods.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type{typeid(void)};
        std::function<std::unique_ptr<Component>()> create;
        std::unordered_map<std::string, MethodCall> methods;
    };

    // A component type lists its callable methods in a static template:
    //   template <class M> static void DescribeMethods(M& m) { m("OnNextLevel", &GameManager::OnNextLevel); }
    template <class T> static void Register(const std::string& name) {
        Entry e;
        e.name = name;
        e.type = std::type_index(typeid(T));
        e.create = [] { return std::make_unique<T>(); };
        MethodTable<T> table(e.methods);
        if constexpr (requires(MethodTable<T>& m) { T::DescribeMethods(m); }) {
            T::DescribeMethods(table);
        }
        Add(std::move(e));
    }

    static const Entry* Find(std::string_view name);
    static const Entry* Find(std::type_index type);
    static const Entry* Of(const Component& c) { return Find(std::type_index(typeid(c))); }
    // Calls a registered method by name; false when the component has no such method.
    static bool Invoke(Component& c, std::string_view method, const std::string& argument = {});

private:
    static void Add(Entry entry);
};

template <class T> int MethodTable<T>::ToInt(const std::string& s) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return end == s.c_str() ? 0 : static_cast<int>(v);
}

} // namespace kast
