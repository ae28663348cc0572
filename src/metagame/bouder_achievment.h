#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

class Image;
class Text;

// One achievement's row in the achievement panel: name and stage, what the stage asks, the
// reward, the progress as a bar and as count/required, and the claim button under a cover while
// no reward waits.
class BouderAchievment : public Component {
public:
    int index = 0; // the achievement this row shows (configured)
    Ref<Text> nameQuestText;
    Ref<Text> desQuestText;
    Ref<Text> rewardText;
    Ref<Text> processText;
    Ref<Image> fillImg;
    Ref<SceneObject> lockClaim;
    int currentLevel = 0; // the stage shown: the saved stage, the last one once it is passed

    // Refreshes the row from the saved progress; runs whenever the row becomes active.
    void DisplayContent();
    // Pays the waiting reward and moves the achievement to its next stage, counting from zero.
    void BtnClaim();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("BtnClaim", &BouderAchievment::BtnClaim); }
    void OnEnable() override { DisplayContent(); }
};

} // namespace kast
