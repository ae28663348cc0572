/*
 * Answers a press of the hint button with a pointing hand or a card. Update loads the winning
 * orders once and keeps the button, badge and card in step with the game state. OnHint either
 * gives the hint at once or first asks for a rewarded video, and both ways end in Give, which
 * turns the current advice into a hand or a card.
 */
#include "mechanics/level_hint.h"

#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "mechanics/tap_hint.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace kast {

namespace {

void SetActive(const Ref<SceneObject>& object, bool active) {
    // Update calls this every frame, so the object is touched only when its own flag differs from
    // the wanted one. An empty Ref is passed over.
    if (SceneObject* o = object.Get(); o != nullptr && o->activeSelf() != active) {
        o->SetActive(active);
    }
}

} // namespace

void LevelHint::Describe(Fields& f) {
    f("handPrefab", handPrefab);
    f("btnHint", btnHint);
    f("videoBadge", videoBadge);
    f("panelHint", panelHint);
    f("lostMessage", lostMessage);
    f("doneMessage", doneMessage);
}

void LevelHint::LoadOrders() {
    GameManager* gm = GameManager::Instance;
    if (m_loaded || gm == nullptr || !gm->mapLevel) {
        return;
    }
    // Set before the index is checked, so loading is tried once. An invalid index leaves the
    // orders empty, which keeps the hint button hidden.
    m_loaded = true;
    const int index = gm->loadedTemplate();
    const LevelConfig& catalogue = gm->catalogue();
    if (catalogue.IsValidIndex(index)) {
        m_orders = WinningOrders::Load(catalogue.lstAllLevel[static_cast<size_t>(index)]);
    }
}

WinningOrders::Advice LevelHint::Advice() const {
    const GameManager* gm = GameManager::Instance;
    return m_orders.AdviceAfter(gm != nullptr ? gm->pullsMade : std::vector<std::string>{});
}

void LevelHint::Update(float dt) {
    LoadOrders();
    const GameManager* gm = GameManager::Instance;
    const bool playing =
        gm != nullptr && !gm->PanelShowing() &&
        (gm->gameState == GameManager::GAMESTATE::BEGIN || gm->gameState == GameManager::GAMESTATE::PLAYING);
    SetActive(btnHint, playing && !m_orders.wins.empty());
    SetActive(videoBadge, !m_unlocked);
    // Leaving play, or opening a panel over it, also closes the card and stops its timer.
    if (!playing) {
        SetActive(panelHint, false);
        m_cardSeconds = 0.0f;
    }
    // Zero means no timer, so the lost card, which ShowCard opens with 0, stays until something
    // closes it. The done card starts at 2.5 and, with a dt of 0.5, closes on the fifth update.
    if (m_cardSeconds > 0.0f) {
        m_cardSeconds -= dt;
        if (m_cardSeconds <= 0.0f) {
            CloseHintPanel();
        }
    }
}

void LevelHint::OnHint() {
    const GameManager* gm = GameManager::Instance;
    if (gm == nullptr || gm->gameState != GameManager::GAMESTATE::PLAYING) {
        return;
    }
    // Only a pull to point at is worth a video.
    if (m_unlocked || Advice().kind != WinningOrders::Advice::Kind::Next) {
        Give();
        return;
    }
    if (!ServiceHooks::ShowRewardedVideo) {
        return;
    }
    // The video reports later, maybe after this scene is gone: the hint needs itself alive.
    Ref<LevelHint> self(this);
    ServiceHooks::ShowRewardedVideo([self](bool rewarded) {
        LevelHint* hint = self.Get();
        // If two videos were asked for, the second to report finds the hints unlocked and stops
        // here, so the reward event is sent once.
        if (!rewarded || hint == nullptr || hint->m_unlocked) {
            return;
        }
        hint->m_unlocked = true;
        // Give works out the advice anew, from the pulls made by now and not from those at the
        // time of the press.
        hint->Give();
        if (ServiceHooks::EventReward) {
            // LEVEL_INDEX counts from 0, so index 0 is reported as "hint_level_1".
            ServiceHooks::EventReward("hint_level_" + std::to_string(Utils::LEVEL_INDEX + 1));
        }
    });
}

void LevelHint::Give() {
    const WinningOrders::Advice advice = Advice();
    switch (advice.kind) {
    case WinningOrders::Advice::Kind::Next:
        CloseHintPanel();
        PointAt(advice.move);
        break;
    case WinningOrders::Advice::Kind::Lost:
        ShowCard(true);
        break;
    case WinningOrders::Advice::Kind::Done:
        ShowCard(false);
        break;
    case WinningOrders::Advice::Kind::None:
        break;
    }
}

void LevelHint::PointAt(const std::string& move) {
    GameManager* gm = GameManager::Instance;
    MapLevelManager* level = gm != nullptr ? gm->mapLevel.Get() : nullptr;
    if (level == nullptr) {
        return;
    }
    // The previous hand goes first, so repeated presses leave one hand on the level.
    if (SceneObject* old = m_hand.Get()) {
        world().Destroy(*old);
    }
    // Under the level's root, where the hand finds the pin by its recorded name.
    SceneObject* hand = Content::Instantiate(world(), handPrefab, Vec2{0.0f, 0.0f}, &level->transform());
    TapHint* tap = hand != nullptr ? hand->GetComponent<TapHint>() : nullptr;
    if (tap == nullptr) {
        log::Error(handPrefab, ": the hint's hand needs a TapHint; no hand shows");
        if (hand != nullptr) {
            world().Destroy(*hand);
        }
        return;
    }
    hand->name = "HintHand";
    tap->pin = move;
    m_hand = hand;
}

void LevelHint::ShowCard(bool lost) {
    if (SceneObject* old = m_hand.Get()) {
        world().Destroy(*old);
    }
    SetActive(lostMessage, lost);
    SetActive(doneMessage, !lost);
    SetActive(panelHint, true);
    m_cardSeconds = lost ? 0.0f : kDoneSeconds;
}

void LevelHint::CloseHintPanel() {
    SetActive(panelHint, false);
    m_cardSeconds = 0.0f;
}

} // namespace kast
