#pragma once

#include "platform/core/component.h"

namespace kast {

// Marks a direction marker: a trigger zone tagged "ChangeDir". The sign of the zone's horizontal
// local scale is the way it sends the hero: positive to the right, zero or negative to the left.
class ChangeDirController : public Component {};

} // namespace kast
