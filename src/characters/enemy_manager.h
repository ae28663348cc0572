#pragma once

#include "platform/core/component.h"

namespace kast {

// Marks the object that groups a level's enemies; it holds no data and does nothing itself.
class EnemyManager : public Component {};

} // namespace kast
