#pragma once

#include "game/map_level_manager.h"
#include "mechanics/unit.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kast {

// A heap of one matter in a level: a pool of water, a pocket of lava, a pile of gems, a cloud of
// gas, a heap of stones. The heap is laid out once while the level is authored and saved with it;
// during play the container only sets the burnt-gem limit, plays the lava's appear sound and
// steps its gas.
class SpawnObject : public Component {
public:
    using SPAWNTYPE = MapLevelManager::SPAWNTYPE;

    static constexpr float kSpread = 0.2f;        // the fill scatters particles this far in x and y
    static constexpr float kBurnableShare = 0.3f; // of a gem heap that may burn before the level is lost
    static constexpr float kLavaSoundDelay = 0.5f;

    std::vector<Ref<Unit>> gGems; // the particles, in fill order
    SPAWNTYPE _spawnType = SPAWNTYPE::WATER;
    int totalGems = 0;            // how many particles the fill makes (of any matter)
    std::string gInstantiate;     // the particle template (a content name) the fill copies
    bool loadObjectChild = false; // filled once; never again
    int randomDisplayEffect = 0;  // the fill's last decoration roll

    // Level authoring: lays the heap out once, up to totalGems particles, with the engine's random
    // source (seed it first for a repeatable layout). Later calls add nothing.
    void FillAtDesignTime();
    // The same with the random source seeded first: the level tool's call for one container.
    void FillAtDesignTime(uint64_t seed);
    // The gems that may burn before the level is lost, for a heap of `gemCount`.
    static int BurnableGems(int gemCount);

    Routine PlayLavaAppear();

    void Describe(Fields& f) override;
    // First frame: a gem heap sets the level's burnt-gem limit; lava plays its appear sound.
    void Start() override;
    // Every frame: a gas heap steps each of its particles.
    void Update(float dt) override;
};

} // namespace kast
