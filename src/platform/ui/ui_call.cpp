/*
 * Sends a binding's method by name to its target, or to the owner when the target resolves to
 * null.
 */
#include "platform/ui/ui_call.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace kast {

void UICall::Invoke(SceneObject& owner, const std::string& value) const {
    if (method.empty()) {
        return;
    }
    SceneObject* to = target.Get();
    if (to == nullptr) {
        to = &owner;
    }
    // A set argument wins: with "5" here, a toggle's "true" is not sent.
    const std::string& arg = argument.empty() ? value : argument;
    if (to->SendMessage(method, arg) == 0) {
        log::Warning("control '", owner.name, "': no component of '", to->name, "' has a method '", method,
                     "'");
    }
}

} // namespace kast
