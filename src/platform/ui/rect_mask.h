#pragma once

#include "platform/ui/ui_component.h"

namespace kast {

// Shows the object's children only inside its rectangle, and lets presses reach them only there:
// a window onto something larger, such as the strips of a slot machine's reel.
class RectMask : public UIComponent {
public:
    bool ClipsChildren() const override { return true; }
};

} // namespace kast
