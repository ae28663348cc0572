#pragma once

#include "platform/core/component.h"

namespace kast {

// The developer capture: while one is in the scene, Space saves the screen at twice its size
// as "shot_<seconds since start>.png" in the data folder.
class screenshot : public Component {
public:
    void Update(float dt) override;

    // The file name for a capture taken `seconds` after start.
    static std::string FileName(double seconds);
};

} // namespace kast
