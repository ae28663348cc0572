#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace kast {

class Component;
class SceneObject;
class Transform;
class Fields;

// How a reference field finds its target once the whole template exists.
struct RefKind {
    const char* typeName; // for error messages
    // Turns the referenced object into the field's target: the object itself, or its component.
    Object* (*resolve)(SceneObject& object);
};

struct ListAccess {
    virtual ~ListAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(Fields& f, size_t index) = 0;
};

struct StructAccess {
    virtual ~StructAccess() = default;
    virtual void Visit(Fields& f) = 0;
};

template <class T>
concept Describable = requires(T& t, Fields& f) { t.Describe(f); };

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// Walks the configured fields of a component (or a plain record): a loader sets them from content,
// a writer saves them, a copier copies them. A component lists its fields once:
//   void Describe(Fields& f) override { f("key", key); f("_moveType", _moveType, kMoveTypeNames); }
// A null key addresses the current element of a list.
class Fields {
public:
    virtual ~Fields() = default;

    virtual void Value(const char* key, bool& v) = 0;
    virtual void Value(const char* key, int& v) = 0;
    virtual void Value(const char* key, float& v) = 0;
    virtual void Value(const char* key, std::string& v) = 0;
    virtual void Value(const char* key, Vec2& v) = 0;
    virtual void Value(const char* key, Color& v) = 0;
    virtual void Enum(const char* key, int& v, std::span<const char* const> names) = 0;
    virtual void Reference(const char* key, RefBase& ref, const RefKind& kind) = 0;
    virtual void List(const char* key, ListAccess& list) = 0;
    virtual void Struct(const char* key, StructAccess& record) = 0;

    void operator()(const char* key, bool& v) { Value(key, v); }
    void operator()(const char* key, int& v) { Value(key, v); }
    void operator()(const char* key, float& v) { Value(key, v); }
    void operator()(const char* key, std::string& v) { Value(key, v); }
    void operator()(const char* key, Vec2& v) { Value(key, v); }
    void operator()(const char* key, Color& v) { Value(key, v); }

    template <class E, size_t N>
        requires std::is_enum_v<E>
    void operator()(const char* key, E& v, const std::array<const char*, N>& names) {
        int i = static_cast<int>(v);
        Enum(key, i, std::span<const char* const>(names.data(), N));
        v = static_cast<E>(i);
    }

    template <class T> void operator()(const char* key, Ref<T>& ref) {
        static const RefKind kind{TypeNameOf<T>(), &ResolveAs<T>};
        Reference(key, ref, kind);
    }

    template <class T> void operator()(const char* key, std::vector<T>& list) {
        struct Access final : ListAccess {
            std::vector<T>& v;
            explicit Access(std::vector<T>& l) : v(l) {}
            size_t Size() const override { return v.size(); }
            void Resize(size_t n) override { v.resize(n); }
            void VisitElement(Fields& f, size_t index) override { f(nullptr, v[index]); }
        } access(list);
        List(key, access);
    }

    template <Describable T> void operator()(const char* key, T& record) {
        struct Access final : StructAccess {
            T& r;
            explicit Access(T& x) : r(x) {}
            void Visit(Fields& f) override { r.Describe(f); }
        } access(record);
        Struct(key, access);
    }

private:
    template <class T> static const char* TypeNameOf() {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return "SceneObject";
        } else if constexpr (std::is_same_v<T, Transform>) {
            return "Transform";
        } else {
            return typeid(T).name();
        }
    }
    template <class T> static Object* ResolveAs(SceneObject& object);
};

} // namespace kast

#include "platform/core/scene_object.h"

template <class T> kast::Object* kast::Fields::ResolveAs(SceneObject& object) {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return &object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &object.transform;
    } else {
        return object.template GetComponent<T>();
    }
}
