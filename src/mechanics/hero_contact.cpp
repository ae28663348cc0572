/*
 * Holds the one hero that the level's mechanics can reach, in a slot shared by the whole program.
 */
#include "mechanics/hero_contact.h"

#include "platform/core/component.h"

namespace kast {

namespace {
struct Registered {
    Ref<Component> owner;
    HeroContact* hero = nullptr;
};
Registered& Slot() {
    static Registered slot;
    return slot;
}
} // namespace

HeroContact* HeroContact::Current() {
    Registered& s = Slot();
    return s.owner ? s.hero : nullptr;
}

void HeroContact::Register(Component& owner, HeroContact& hero) {
    Slot().owner = &owner;
    Slot().hero = &hero;
}

void HeroContact::Unregister(const Component& owner) {
    Registered& s = Slot();
    // If a new hero registered before the old one left, the owners differ and the new registration
    // stays.
    if (s.owner.Get() == &owner) {
        s.owner = nullptr;
        s.hero = nullptr;
    }
}

} // namespace kast
