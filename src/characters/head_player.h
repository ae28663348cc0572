#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

class PlayerManager;

// The trigger on the hero's head: a stone or the sword falling on it kills the hero, and so does
// lava, even if the hero's body touches nothing. Both are refused once the level is lost.
class HeadPlayer : public Component {
public:
    Ref<PlayerManager> pPlayer; // the hero this head belongs to; the one it is part of when unset

    void Describe(Fields& f) override;
    void Awake() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

private:
    void OnContactEnter(Collider2D& other);
};

} // namespace kast
