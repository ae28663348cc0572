#pragma once

#include "mechanics/physics_layers.h"
#include "platform/physics/layer_mask.h"

namespace kast {

// The physics layers the characters sit on and the masks they look through, beside the puzzle's
// own layers (PhysicsLayers: structure 0, pins 8, stone 9, matter 10 to 14, pin heads 15,
// ropes 16, stone skin 23). Levels may override any mask on a character; these are the values the character
// templates are built for.
struct CharacterLayers {
    static constexpr int kHero = 17;    // the hero's body ("BodyPlayer")
    static constexpr int kEnemies = 18; // enemies' bodies and feet
    static constexpr int kHostage = 19;
    static constexpr int kHeads = 20;   // head triggers of the hero and the enemies; no cast sees them
    static constexpr int kMarkers = 21; // direction markers ("ChangeDir")
    static constexpr int kPickups = 22; // the sword

    // What a character stands on and hops over: structure (floors, "Chan" obstacles,
    // "Wall_Bottom" edges), pins and stone, petrified lava's skin included.
    static constexpr int kGroundMask =
        LayerMask::Of({PhysicsLayers::Default, PhysicsLayers::Pin, PhysicsLayers::Stone, PhysicsLayers::StoneSkin});
    // What holds the hero back while it has no sword.
    static constexpr int kHeroPinMask = LayerMask::Of(PhysicsLayers::Pin);
    // What an enemy's sight lines meet: everything that hides a target, and the targets.
    static constexpr int kEnemySightMask = kGroundMask | LayerMask::Of({kHero, kHostage});
    // What an enemy can strike.
    static constexpr int kEnemyReachMask = LayerMask::Of({kHero, kHostage});

    // Switches off the pairs that must not meet: the hero and the enemies pass through each
    // other (combat goes by the reach check, and a fallen enemy must not block the hero's walk),
    // and direction markers answer to the hero's body alone. Idempotent; the hero and the
    // enemies call it when they are created.
    static void Apply();
};

} // namespace kast
