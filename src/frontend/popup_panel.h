#pragma once

#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// What every modal panel of the menu shares. Showing the panel's object opens it with
// "PopupAnim"; ClosePopup plays "PopUpAnimClose", whose end event hides the object (the clip's
// EventClosePopUp, received by EventPopupDone on the same object). While the panel is shown the
// back key closes it through OnBack; during the closing animation the back key does nothing, so
// that a quick second press does not fall through to the menu (which would quit).
//
// A panel is modal by construction: its first child is a full-screen shade that takes every
// press the panel's own controls do not.
class PopupPanel : public Component {
public:
    static constexpr const char* kOpenClip = "PopupAnim";
    static constexpr const char* kCloseClip = "PopUpAnimClose";

    Ref<AnimationPlayer> anim; // configured; plays the opening and closing animations

    // Plays the closing animation; the panel hides itself at its end.
    void ClosePopup();
    // Shown and not closing.
    bool isOpen() const;

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("ClosePopup", &PopupPanel::ClosePopup); }
    // Plays the opening animation and takes the back key. Panels that extend it call it first.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // What the back key does while the panel is open: the panel's own close handler.
    virtual void OnBack() { ClosePopup(); }
    void PlayOpen();

private:
    bool m_closing = false;
};

} // namespace kast
