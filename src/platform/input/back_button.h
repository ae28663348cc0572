#pragma once

#include <functional>
#include <vector>

namespace kast {

// What the back key does (Escape on desktop, the system back key on a phone). Open panels stack
// their close actions: a press closes the newest one. With no panel open, the scene's own answer
// runs (the play scene returns to the menu, the menu saves and quits). Every entry has an owner,
// the object that registered it, so that an owner going away takes its entries with it.
//
// The app presses it once for each back key that went down this frame, after Update; tests press
// it directly. Everything runs on the main thread.
class BackButton {
public:
    using Action = std::function<void()>;

    // Puts a close action on top of the stack; an owner that pushes again moves to the top.
    static void PushPanel(const void* owner, Action close);
    // Takes the owner's panel off the stack (it closed by other means); nothing when absent.
    static void PopPanel(const void* owner);
    // The answer when no panel is open; the newest scene owner wins.
    static void SetSceneAction(const void* owner, Action action);
    // Forgets everything the owner registered.
    static void Forget(const void* owner);

    // Runs the top panel's close action (taking it off the stack first), or the scene's action.
    // False when there was nothing to run.
    static bool Press();
    // True when at least one panel's close action is on the stack.
    static bool PanelOpen();
    static void Clear();

private:
    struct Entry {
        const void* owner;
        Action action;
    };
    static inline std::vector<Entry> s_panels;
    static inline std::vector<Entry> s_scenes;
};

} // namespace kast
