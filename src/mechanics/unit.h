#pragma once

#include "game/map_level_manager.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/render/renderer_component.h"

#include <string>
#include <vector>

namespace kast {

struct Collision2D;

// One particle of a level's matter: a drop of water or lava, a gem, a puff of gas, a stone. Each
// is a scene object with a body, its main collider, a look and (for water and lava) a stone look
// it turns into. The matter components derive from this; a plain Unit is a ready-made stone.
class Unit : public Component {
public:
    using SPAWNTYPE = MapLevelManager::SPAWNTYPE;

    std::vector<std::string> spriteGem; // gem looks (sprite names); DisableSprite picks one
    SPAWNTYPE _spawnType = SPAWNTYPE::STONE;
    Ref<SceneObject> effect;  // decoration shown on some water and gem particles
    Ref<SceneObject> effect2; // decoration shown on some lava particles
    Ref<RendererComponent> sp; // the particle's look; its object is hidden when it turns to stone
    Ref<RigidBody2D> rid;
    bool activeChangeStone = false; // has started turning to stone; never cleared
    Ref<SceneObject> stone;         // the stone look, shown when it has turned
    Ref<SceneObject> check;         // hidden when it has turned (lava: its hot skin)
    Ref<Collider2D> colliderBegin;  // the main collider: to the stone layer with the stone material
    int randomDisplayEffect = 0;    // the gem look DisableSprite picked last
    float speedMove = 0.0f;         // gas drift, world units per second
    bool isGravity = false;         // gas: true floats (gravity scale 0), false sinks slowly (0.1)
    float timeFly = 0.0f;           // gas: seconds until the next change of drift direction
    float ranGas = 1.0f;            // gas: the particle's uniform scale

    static constexpr int kStoneLayer = 9;
    static constexpr const char* kFallingStoneName = "FallingStone"; // rocks that never petrify
    static constexpr float kStoneDelay = 0.1f; // seconds from the first touch to the stone look

    // Starts turning into stone: layer and material at once, the look 0.1 s later. Only once.
    virtual void ChangeStone();
    // The per-frame step the owning container gives it; nothing for most matter.
    virtual void OnUpdate(float deltaTime);

    Routine DelayChangeStone();
    // A random look from spriteGem (the container's fill).
    void DisableSprite();
    // Random size, gravity and drift speed of a gas particle (the container's fill).
    void BeginCreateGas();
    // Level authoring: an empty `sp` or `rid` takes the particle's own look and body.
    void BindOwnParts();

    void Describe(Fields& f) override;
    void Awake() override;
    // Contacts of either kind reach OnContact with the other collider.
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

protected:
    // The matter's own rule for a collider it started touching.
    virtual void OnContact(Collider2D& other);

    // A stone that petrifies matter: tagged "Tag_Stone", unless it is a falling rock.
    static bool IsPetrifyingStone(const Collider2D& other);
    // The other collider's object has this tag.
    static bool Tagged(const Collider2D& other, const char* tag);
};

} // namespace kast
