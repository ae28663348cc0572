#pragma once

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

#include <string>
#include <type_traits>

namespace kast::ui {

// Shows or hides what a configured reference names: an object, or the object of a component
// (a button, a panel). An empty reference (content that left it out) changes nothing.
template <class T> void Show(const Ref<T>& target, bool shown) {
    if (T* t = target.Get()) {
        if constexpr (std::is_same_v<T, SceneObject>) {
            t->SetActive(shown);
        } else {
            t->gameObject().SetActive(shown);
        }
    }
}

// Sets a configured label's text; an empty reference changes nothing.
inline void SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.Get()) {
        t->text = text;
    }
}

} // namespace kast::ui
