#pragma once

namespace kast {

// The physics layers of the puzzle's objects. Touch input casts against the pin, ring and rope layers;
// the hero's casts decide for themselves which of the others count as ground.
struct PhysicsLayers {
    static constexpr int Default = 0;     // walls, floors, traps; burnt gems are moved here
    static constexpr int Pin = 8;         // pin bodies, found by the finger
    static constexpr int Stone = 9;       // petrified matter and the stone skin it grows
    static constexpr int Water = 10;      // liquid water particles
    static constexpr int Lava = 11;       // liquid lava particles
    static constexpr int LavaContact = 12; // the hot skin of a lava particle ("Trap_Lava")
    static constexpr int Gem = 13;
    static constexpr int Gas = 14;
    static constexpr int PinHead = 15;    // the trigger at a pin's leading end
    static constexpr int Rope = 16;       // rope segments, cut by the finger
    static constexpr int PinRing = 24;    // the grip around a pin's ring: only the finger sees it
    // The "Tag_Stone" skin petrified lava grows: liquids turn to stone on it and characters hop
    // it, but other stone and the level's structure need not see it (a heap of stone skins would
    // otherwise cost tens of contacts per particle every step).
    static constexpr int StoneSkin = 23;

    // Switches off the pairs nothing in the game listens to (a lava skin against other lava, a
    // pin head against matter, a stone skin against stone, a ring's grip against anything), which
    // would otherwise cost contacts every step. Idempotent; call it with the world whose physics
    // it should set.
    static void Apply();
};

} // namespace kast
