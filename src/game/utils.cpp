#include "game/utils.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "platform/store/clocks.h"
#include "platform/store/date_time.h"
#include "platform/store/preferences.h"

namespace kast {

namespace {
// A stored int within what it can mean; logged when it was not.
int StoredWithin(const char* key, int defaultValue, int low, int high) {
    const int stored = Preferences::GetInt(key, defaultValue);
    if (stored < low || stored > high) {
        const int read = std::clamp(stored, low, high);
        log::Warning("preference \"", key, "\" holds ", stored, ", which it cannot mean; read as ", read);
        return read;
    }
    return stored;
}
} // namespace

void Utils::LoadGameData() {
    LEVEL_INDEX = StoredWithin(LEVEL_KEY, 0, 0, kMaxLevelIndex);
    useMediumImage = Preferences::GetInt(QUALITY_IMAGE, 0) != 0;
    isSoundOn = Preferences::GetInt(CHANGE_SOUND, 1) != 0;
    isMusicOn = Preferences::GetInt(CHANGE_MUSIC, 1) != 0;
    isVibrateOn = Preferences::GetInt(CHANGE_VIBRATE, 0) != 0;
    curDailyGift = Preferences::GetInt(KEY_CURRENT_DAILY_GIFT, 1);
    if (curDailyGift >= 8) {
        curDailyGift = 1; // the calendar starts again after its seventh day
    } else if (curDailyGift < 1) {
        log::Warning("preference \"", KEY_CURRENT_DAILY_GIFT, "\" holds ", curDailyGift, ", no day; read as 1");
        curDailyGift = 1;
    }
}

void Utils::SaveLevel() { Preferences::SetInt(LEVEL_KEY, LEVEL_INDEX); }

void Utils::SaveLevelAndTemplate(int templateIndex) {
    PreferenceBatch batch;
    batch.SetInt(LEVEL_KEY, LEVEL_INDEX);
    if (templateIndex >= 0) {
        batch.SetInt(REAL_INDEX_LEVEL_PLAY, templateIndex);
    }
    Preferences::Store().Commit(batch);
}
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
bool Utils::IsClaimReward() {
    const std::string stored = SReward();
    DateTime day;
    if (!stored.empty() && !DateTime::TryParseExact(stored, "d_M", DateTime::Kind::Local, day)) {
        log::Warning("preference \"", KEY_DAILY_REWARD, "\" holds \"", stored.substr(0, 40),
                     "\", no day; today's gift counts as not claimed");
        return false;
    }
    return TodayRewardText() == stored;
}

int Utils::RealLevelIndex() { return StoredWithin(REAL_INDEX_LEVEL_PLAY, 0, 0, std::numeric_limits<int>::max()); }
void Utils::SetRealLevelIndex(int index) { Preferences::SetInt(REAL_INDEX_LEVEL_PLAY, index); }

} // namespace kast
