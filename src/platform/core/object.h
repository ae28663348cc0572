#pragma once

#include <memory>

namespace kast {

// Liveness shared by an engine object and every Ref to it. An object is alive from creation until
// the end of the frame in which it was destroyed; after that every Ref to it tests false.
struct Life {
    bool alive = true;
};

// The base of scene objects and components: identity and liveness.
class Object {
public:
    Object() : m_life(std::make_shared<Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { m_life->alive = false; }

    bool IsAlive() const { return m_life->alive; }
    const std::shared_ptr<Life>& LifeToken() const { return m_life; }

protected:
    void MarkDead() { m_life->alive = false; }

private:
    std::shared_ptr<Life> m_life;
};

// A reference that knows when its target is gone: it tests false once the object or component it
// points at has been destroyed, like a null reference would.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* o) { Reset(o); }

    void Reset(Object* o = nullptr) {
        m_ptr = o;
        m_life = o != nullptr ? o->LifeToken() : nullptr;
    }
    Object* Raw() const { return (m_life && m_life->alive) ? m_ptr : nullptr; }
    explicit operator bool() const { return Raw() != nullptr; }
    bool operator==(const RefBase& o) const { return Raw() == o.Raw(); }

private:
    Object* m_ptr = nullptr;
    std::shared_ptr<Life> m_life;
};

template <class T> class Ref : public RefBase {
public:
    Ref() = default;
    Ref(T* o) : RefBase(o) {} // NOLINT(google-explicit-constructor): stands in for a pointer
    Ref(std::nullptr_t) {}    // NOLINT(google-explicit-constructor)

    T* Get() const { return static_cast<T*>(Raw()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); } // NOLINT(google-explicit-constructor)
    Ref& operator=(T* o) {
        Reset(o);
        return *this;
    }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(T* o) const { return Get() == o; }
};

} // namespace kast
