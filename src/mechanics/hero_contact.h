#pragma once

#include "platform/core/object.h"

namespace kast {

class Component;

// What the level's matter, traps and chest need of the hero: its state and the two ways a level
// ends through it. The hero component implements this and registers itself while it lives, so
// the mechanics never name the hero's own class:
//   class PlayerManager : public Component, public HeroContact { ... };
//   void PlayerManager::Awake() { HeroContact::Register(*this, *this); }
//   void PlayerManager::OnDestroy() { HeroContact::Unregister(*this); }
class HeroContact {
public:
    // The hero's state, with the values of the hero's own P_STATE.
    enum class State : int { PLAYING = 0, DIE = 1, WIN = 2, RUNNING = 3 };
    // The tag of the hero's body collider, by which everything in a level recognises the hero.
    static constexpr const char* kBodyTag = "BodyPlayer";

    virtual ~HeroContact() = default;

    virtual State HeroState() const = 0;
    // The hero dies; `effect` shows the death effect.
    virtual void OnPlayerDie(bool effect) = 0;
    // The hero reached the goal (`playcollect` true) or the level was won otherwise; may come
    // several times in a row, the hero starts its win once.
    virtual void OnWin(bool playcollect) = 0;

    // Still in play: standing or walking.
    bool InPlay() const {
        State s = HeroState();
        return s == State::PLAYING || s == State::RUNNING;
    }

    // The hero of the level being played, or null. It reads as null once the owning component is
    // gone, even if it never unregistered.
    static HeroContact* Current();
    // `owner` is the component that carries `hero` (usually the same object).
    static void Register(Component& owner, HeroContact& hero);
    // Forgets the hero if `owner` is the one registered.
    static void Unregister(const Component& owner);
};

} // namespace kast
