#include "game/utils.h"

#include "platform/store/clocks.h"
#include "platform/store/preferences.h"

namespace kast {

void Utils::LoadGameData() {
    LEVEL_INDEX = Preferences::GetInt(LEVEL_KEY, 0);
    useMediumImage = Preferences::GetInt(QUALITY_IMAGE, 0) != 0;
    isSoundOn = Preferences::GetInt(CHANGE_SOUND, 1) != 0;
    isMusicOn = Preferences::GetInt(CHANGE_MUSIC, 1) != 0;
    isVibrateOn = Preferences::GetInt(CHANGE_VIBRATE, 0) != 0;
    curDailyGift = Preferences::GetInt(KEY_CURRENT_DAILY_GIFT, 1);
    if (curDailyGift >= 8) {
        curDailyGift = 1;
    }
}

void Utils::SaveLevel() { Preferences::SetInt(LEVEL_KEY, LEVEL_INDEX); }
void Utils::SaveImageSeting() { Preferences::SetInt(QUALITY_IMAGE, useMediumImage ? 1 : 0); }
void Utils::ChangeSound() { Preferences::SetInt(CHANGE_SOUND, isSoundOn ? 1 : 0); }
void Utils::ChangeMusic() { Preferences::SetInt(CHANGE_MUSIC, isMusicOn ? 1 : 0); }
void Utils::ChangeVibrate() { Preferences::SetInt(CHANGE_VIBRATE, isVibrateOn ? 1 : 0); }
void Utils::SaveDailyGift(PreferenceBatch* batch) {
    if (batch != nullptr) {
        batch->SetInt(KEY_CURRENT_DAILY_GIFT, curDailyGift);
    } else {
        Preferences::SetInt(KEY_CURRENT_DAILY_GIFT, curDailyGift);
    }
}

std::string Utils::TodayRewardText() { return Clocks::NowLocal().Format("d_M"); }
std::string Utils::SReward() { return Preferences::GetString(KEY_DAILY_REWARD, ""); }
void Utils::HasClaimReward(PreferenceBatch* batch) {
    if (batch != nullptr) {
        batch->SetString(KEY_DAILY_REWARD, TodayRewardText());
    } else {
        Preferences::SetString(KEY_DAILY_REWARD, TodayRewardText());
    }
}
bool Utils::IsClaimReward() { return TodayRewardText() == SReward(); }

int Utils::RealLevelIndex() { return Preferences::GetInt(REAL_INDEX_LEVEL_PLAY, 0); }
void Utils::SetRealLevelIndex(int index) { Preferences::SetInt(REAL_INDEX_LEVEL_PLAY, index); }

} // namespace kast
