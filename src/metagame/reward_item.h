#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <string>

namespace kast {

class DailyGiftPanel;
class Image;

// One day of the gift calendar: its picture (claimable now, claimed, still to come) and the tick
// of a claimed day.
class RewardItem : public Component {
public:
    Ref<DailyGiftPanel> _dailyGift;
    std::string sprSelected; // sprite of the day that can be claimed now
    std::string sprHasClaim; // a claimed day
    std::string sprDisable;  // a day still to come
    Ref<SceneObject> gTick;
    Ref<Image> imgPreview;
    int dayIndex = 1; // 1 to 7 (configured)

    // Sets the picture, the tick and the panel's claim buttons from the calendar; true when this
    // day can be claimed now.
    bool DisplayAgain();

    void Describe(Fields& f) override;
    void OnEnable() override { DisplayAgain(); }
};

} // namespace kast
