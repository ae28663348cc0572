#pragma once

#include "game/winning_orders.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

#include <string>

namespace kast {

class Text;

// The play screen's hint for a stuck player. The hint button, shown while a level with recorded
// winning orders is played, asks for a rewarded video once per play of the level; after it, every
// press sends the tutorial's pointing hand to the next pin or rope of a winning order that goes on
// from the pulls made so far. When no winning order goes on from them, the press (free: the player
// needs no video to learn that) opens a card that says so and offers the replay; when the pulls
// already make a whole winning order, the card says there is nothing left to pull.
class LevelHint : public Component {
public:
    static constexpr float kDoneSeconds = 2.5f; // how long the "nothing left" card stays

    std::string handPrefab = "mechanics/tap_hint";
    Ref<SceneObject> btnHint;     // the play screen's hint button
    Ref<SceneObject> videoBadge;  // the video mark on the button, until a video has paid for hints
    Ref<SceneObject> panelHint;   // the card of the hint's news, over the play screen
    Ref<SceneObject> lostMessage; // in the card: every winning order is left, with the replay
    Ref<SceneObject> doneMessage; // in the card: nothing is left to pull

    // What a press now would tell: the advice for the pulls made so far.
    WinningOrders::Advice Advice() const;
    const WinningOrders& orders() const { return m_orders; }
    // A video has paid for this play's hints.
    bool unlocked() const { return m_unlocked; }
    // The hand now pointing, or nullptr.
    SceneObject* hand() const { return m_hand.Get(); }

    // Buttons.
    void OnHint();
    void CloseHintPanel();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("OnHint", &LevelHint::OnHint);
        m("CloseHintPanel", &LevelHint::CloseHintPanel);
    }
    // Every frame: reads the level's winning orders once its layout exists, and shows the button
    // only while the level is played.
    void Update(float dt) override;

private:
    void LoadOrders();
    // Shows the advice of this moment: the hand at the next pull, or the card.
    void Give();
    void PointAt(const std::string& move);
    void ShowCard(bool lost);

    WinningOrders m_orders;
    bool m_loaded = false;
    bool m_unlocked = false;
    float m_cardSeconds = 0.0f; // left before the "nothing left" card closes; 0 for none
    Ref<SceneObject> m_hand;
};

} // namespace kast
