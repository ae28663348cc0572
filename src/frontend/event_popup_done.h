#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// Receives the animation events of popups and loading overlays, in the menu and in the play
// scene: the move from the menu to the play scene, the start of play when the play scene's
// loading cover has faded out, the win panel's coin count-up and the closing of a popup.
class EventPopupDone : public Component {
public:
    static constexpr int kCoinFlyStep = 20; // coins the count-up moves on per flying coin

    int coinTemp = 100; // kept for content that sets it; nothing reads it

    // The menu's loading overlay shows.
    void EventDone();
    // The play scene loads: the menu's one way into play.
    void EventLoadScene();
    // Hides this object (the play scene's loading cover), then play begins.
    void EventDisableLoading();
    // The win panel's count-up moves on by one flying coin.
    void EventCoinFly();
    void EventClosePopUp();
    void EventChangeImage() {}
    void EventDisableAnimCastle() {}

    void Describe(Fields& f) override { f("coinTemp", coinTemp); }
    template <class M> static void DescribeMethods(M& m) {
        m("EventDone", &EventPopupDone::EventDone);
        m("EventLoadScene", &EventPopupDone::EventLoadScene);
        m("EventDisableLoading", &EventPopupDone::EventDisableLoading);
        m("EventCoinFly", &EventPopupDone::EventCoinFly);
        m("EventClosePopUp", &EventPopupDone::EventClosePopUp);
        m("EventChangeImage", &EventPopupDone::EventChangeImage);
        m("EventDisableAnimCastle", &EventPopupDone::EventDisableAnimCastle);
    }
};

} // namespace kast
