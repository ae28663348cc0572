#pragma once

#include "mechanics/unit.h"

namespace kast {

// A gem: lava burns it (too many burnt and the level is lost); the hero touching it wins.
class Gems : public Unit {
public:
    Gems() { _spawnType = SPAWNTYPE::GEMS; }

    int _ranIndex = 0; // the appear sound this gem picked

    // Waits 0.1 s and plays appear sound `ranIndex`.
    Routine PlaySoundApear(int ranIndex);

    void Describe(Fields& f) override;
    // First frame: the gem picks an appear sound and plays it shortly after.
    void Start() override;

protected:
    void OnContact(Collider2D& other) override;
};

} // namespace kast
