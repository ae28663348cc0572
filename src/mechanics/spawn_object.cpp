/*
 * Lays out a heap of particles while a level is authored and runs the little the heap needs during
 * play. The fill copies the template around the container, decorates each copy by its matter and
 * lists it in gGems. In play, Start uses the size of that list for the gem limit and Update steps
 * the listed particles of a gas heap.
 */
#include "mechanics/spawn_object.h"

#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"

#include <algorithm>

namespace kast {

void SpawnObject::Describe(Fields& f) {
    f("gGems", gGems);
    f("_spawnType", _spawnType, MapLevelManager::kSpawnTypeNames);
    f("totalGems", totalGems);
    f("gInstantiate", gInstantiate);
    f("loadObjectChild", loadObjectChild);
    f("randomDisplayEffect", randomDisplayEffect);
}

// The share is cut to a whole number before it is subtracted, so 5 gems give 5 - 1 = 4, and a heap
// of up to 3 gives its full count.
int SpawnObject::BurnableGems(int gemCount) {
    return gemCount - static_cast<int>(static_cast<float>(gemCount) * kBurnableShare);
}

void SpawnObject::Start() {
    if (_spawnType == SPAWNTYPE::GEMS) {
        if (GameManager* gm = GameManager::Instance) {
            // The last gem heap to start sets the limit for the whole level.
            gm->totalGems = BurnableGems(static_cast<int>(gGems.size()));
        }
    }
    if (_spawnType == SPAWNTYPE::LAVA && SoundManager::Instance != nullptr) {
        StartRoutine(PlayLavaAppear());
    }
}

Routine SpawnObject::PlayLavaAppear() {
    co_await WaitSeconds{kLavaSoundDelay};
    // Looked up again, because the sound manager seen in Start may be gone after the wait.
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acLavaApear);
    }
}

void SpawnObject::Update(float dt) {
    if (_spawnType != SPAWNTYPE::GAS) {
        return;
    }
    for (size_t i = 0; i < gGems.size(); ++i) {
        if (Unit* u = gGems[i].Get()) {
            u->OnUpdate(dt);
        }
    }
}

void SpawnObject::FillAtDesignTime(uint64_t seed) {
    Random::InitState(seed);
    FillAtDesignTime();
}

void SpawnObject::FillAtDesignTime() {
    if (loadObjectChild) {
        return;
    }
    // Raised before anything is built, so an empty template name or a fill that stops half way
    // also counts as filled.
    loadObjectChild = true;
    if (gInstantiate.empty()) {
        return;
    }
    const Vec2 centre = transform().position();
    // Counts from what is already listed: with 12 particles and totalGems 30 it adds 18, and a
    // full list adds none.
    for (int i = static_cast<int>(gGems.size()); i < totalGems; ++i) {
        // Each copy draws x, then y, then its decoration roll if it has one. Changing this order
        // or adding a draw changes the layout a given seed produces.
        const float dx = Random::Range(-kSpread, kSpread);
        const float dy = Random::Range(-kSpread, kSpread);
        SceneObject* copy = Content::Instantiate(world(), gInstantiate, centre + Vec2{dx, dy}, &transform());
        if (copy == nullptr) {
            log::Error("container '", name(), "': gInstantiate '", gInstantiate, "' did not build; fill stopped");
            return;
        }
        Unit* unit = copy->GetComponent<Unit>();
        if (unit == nullptr) {
            log::Error("container '", name(), "': gInstantiate '", gInstantiate,
                       "' is not a matter particle; fill stopped");
            // The copy is already in the level at this point, so it is removed before giving up.
            world().DestroyImmediate(*copy);
            return;
        }
        unit->BindOwnParts();
        auto show = [](const Ref<SceneObject>& o) {
            if (SceneObject* obj = o.Get()) {
                obj->SetActive(true);
            }
        };
        // Goes by the particle's own matter, not the container's _spawnType. A lava roll of 20
        // shows effect2 and 21 does not; for water and gems the last roll that shows effect is 30.
        switch (unit->_spawnType) {
        case SPAWNTYPE::LAVA:
            randomDisplayEffect = Random::Range(0, 100);
            if (randomDisplayEffect <= 20) {
                show(unit->effect2);
            }
            break;
        case SPAWNTYPE::GEMS:
            unit->DisableSprite();
            [[fallthrough]];
        case SPAWNTYPE::WATER:
            randomDisplayEffect = Random::Range(0, 100);
            if (randomDisplayEffect <= 30) {
                show(unit->effect);
            }
            break;
        case SPAWNTYPE::GAS:
            // Every second gas particle, by its index in the heap, has its gravity flag cleared
            // before the gas is started.
            if (i % 2 == 0) {
                unit->isGravity = false;
            }
            unit->BeginCreateGas();
            break;
        case SPAWNTYPE::STONE:
            break;
        }
        auto listed = [unit](const Ref<Unit>& r) { return r.Get() == unit; };
        // Keeps a particle from being listed twice, which would step a gas particle twice a frame
        // and inflate the gem count.
        if (std::none_of(gGems.begin(), gGems.end(), listed)) {
            gGems.emplace_back(unit);
        }
    }
}

} // namespace kast
