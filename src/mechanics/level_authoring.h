#pragma once

#include <cstdint>

namespace kast {

class SceneObject;

// What the level tool does to a level template before it is saved; never run during play. Every
// step is deterministic: the same template and seed give the same saved level.
struct LevelAuthoring {
    // Fills every matter container under `root` once, in hierarchy order, drawing from the engine's
    // random source seeded with `seed`.
    static void FillContainers(SceneObject& root, uint64_t seed);
    // Collects the key pins into the layout's list, once (the layout's own rule).
    static void CollectKeyPins(SceneObject& root);
    // Records every pin's rest position where it stands now. A free pin's end is recorded on its
    // own, with StickBarrier::SaveEndPos, once the designer has moved it there.
    static void SavePinPositions(SceneObject& root);
};

} // namespace kast
