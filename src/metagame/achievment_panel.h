#pragma once

#include "frontend/popup_panel.h"
#include "platform/core/fields.h"

namespace kast {

class ScrollView;
class Text;

// The achievement panel of the menu: a scrolled list of one row per achievement, each with its
// stage, progress, reward and claim button, and the coin total.
class AchievmentPanel : public PopupPanel {
public:
    Ref<ScrollView> sc;
    Ref<Text> coinText;

    // Opens (the list scrolled to its bottom end) or closes the panel; both click.
    void OpenMe(bool open);

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("OpenMe", &AchievmentPanel::OpenMe); }

protected:
    void OnBack() override { OpenMe(false); }
};

} // namespace kast
