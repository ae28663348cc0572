/*
 * Ties a panel's visible state to its animations and its hold on the back key, from OnEnable
 * through ClosePopup to OnDisable.
 */
#include "frontend/popup_panel.h"

#include "platform/core/scene_object.h"
#include "platform/input/back_button.h"

namespace kast {

void PopupPanel::Describe(Fields& f) {
    f("anim", anim);
}

void PopupPanel::OnEnable() {
    m_closing = false;
    PlayOpen();
    // Goes through the virtual OnBack, so a derived panel's own close handler runs.
    BackButton::PushPanel(this, [this] { OnBack(); });
}

void PopupPanel::PlayOpen() {
    if (AnimationPlayer* player = anim.Get()) {
        player->Play(kOpenClip);
    }
}

void PopupPanel::OnDisable() {
    m_closing = false;
    BackButton::PopPanel(this);
}

void PopupPanel::OnDestroy() {
    BackButton::Forget(this);
}

void PopupPanel::ClosePopup() {
    // A hidden panel must not take the back key, as no OnDisable would follow to release it.
    if (!gameObject().activeInHierarchy()) {
        return;
    }
    m_closing = true;
    BackButton::PushPanel(this, [] {}); // swallowed until the panel is hidden
    AnimationPlayer* player = anim.Get();
    // Without a closing clip no end event would come to hide the panel, so it is hidden directly.
    if (player == nullptr || !player->HasClip(kCloseClip)) {
        gameObject().SetActive(false);
        return;
    }
    player->Play(kCloseClip);
}

bool PopupPanel::isOpen() const {
    return gameObject().activeInHierarchy() && !m_closing;
}

} // namespace kast
