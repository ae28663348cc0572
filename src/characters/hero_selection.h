#pragma once

#include "characters/hero_data.h"

#include <functional>

namespace kast {

// The hero the player picked in the shop, as the save hub knows it. The save hub fills
// `Current` while it is the live instance (its catalogue entry at DataParam::currentHero) and
// empties it when it goes away; while it is empty there is no save hub, and the play-scene hero
// keeps the skin configured on its skeleton.
struct HeroSelection {
    static inline std::function<const HeroData::Info*()> Current;

    // The selected hero's entry, or null without a save hub (or with a selection it cannot name).
    static const HeroData::Info* Get() { return Current ? Current() : nullptr; }
};

} // namespace kast
