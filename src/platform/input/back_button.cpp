/*
 * Routes a back press to the newest registered panel, or to the newest scene action when no panel
 * is left, using two static vectors whose last element is the top. Registering first removes the
 * owner's old entry, so an owner holds at most one entry in each vector. Owners are compared by
 * address alone, so entries left behind could match a later object at the same address.
 */
#include "platform/input/back_button.h"

#include <algorithm>

namespace kast {

namespace {
template <class List> void RemoveOwner(List& list, const void* owner) {
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const auto& e) { return e.owner == owner; }),
               list.end());
}
} // namespace

void BackButton::PushPanel(const void* owner, Action close) {
    RemoveOwner(s_panels, owner);
    s_panels.push_back({owner, std::move(close)});
}

void BackButton::PopPanel(const void* owner) {
    RemoveOwner(s_panels, owner);
}

void BackButton::SetSceneAction(const void* owner, Action action) {
    RemoveOwner(s_scenes, owner);
    s_scenes.push_back({owner, std::move(action)});
}

void BackButton::Forget(const void* owner) {
    RemoveOwner(s_panels, owner);
    RemoveOwner(s_scenes, owner);
}

bool BackButton::Press() {
    if (!s_panels.empty()) {
        // Taken off first: the close action may open another panel, which then sits on top.
        Action close = std::move(s_panels.back().action);
        s_panels.pop_back();
        if (close) {
            close();
        }
        // An empty close action still consumes the press, because its panel was removed; an empty
        // scene action falls through to false.
        return true;
    }
    if (!s_scenes.empty()) {
        Action action = s_scenes.back().action; // copied: it may forget its own owner
        if (action) {
            action();
            return true;
        }
    }
    return false;
}

bool BackButton::PanelOpen() {
    return !s_panels.empty();
}

void BackButton::Clear() {
    s_panels.clear();
    s_scenes.clear();
}

} // namespace kast
