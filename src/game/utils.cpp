/*
 * Moves progress, settings and daily-gift state between the static fields of Utils and the
 * preference store. LoadGameData fills the fields, and a save writes whatever its field holds at
 * that moment, so callers change the field first. The claim text and the real level index have no
 * field and are read from the store on each call.
 */
#include "game/utils.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "platform/store/clocks.h"
#include "platform/store/preferences.h"

namespace kast {

namespace {
// A stored int within what it can mean; logged when it was not.
int StoredWithin(const char* key, int defaultValue, int low, int high) {
    const int stored = Preferences::GetInt(key, defaultValue);
    if (stored < low || stored > high) {
        // Only the returned value is clamped; the stored one stays until something saves over it.
        // For the level index, -5 reads as 0 and 2000000 as 999999.
        const int read = std::clamp(stored, low, high);
        log::Warning("preference \"", key, "\" holds ", stored, ", which it cannot mean; read as ", read);
        return read;
    }
    return stored;
}
} // namespace

void Utils::LoadGameData() {
    LEVEL_INDEX = StoredWithin(LEVEL_KEY, 0, 0, kMaxLevelIndex);
    // A flag counts as on for any stored value but 0. Without a stored value, sound and music
    // start on, medium images and vibration off.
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
    // The batch gathers the values; they go to the store together in the Commit below.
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
    // With a batch, nothing is stored here: the day is kept only if the caller commits.
    if (batch != nullptr) {
        batch->SetInt(KEY_CURRENT_DAILY_GIFT, curDailyGift);
    } else {
        Preferences::SetInt(KEY_CURRENT_DAILY_GIFT, curDailyGift);
    }
}

// The format must stay in step with IsRewardText, which refuses leading zeros.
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
    if (!stored.empty() && !IsRewardText(stored)) {
        // It can never equal today's text, so the gift counts as not claimed.
        log::Warning("preference \"", KEY_DAILY_REWARD, "\" holds \"", stored.substr(0, 40), "\", which is no day");
    }
    return TodayRewardText() == stored;
}

bool Utils::IsRewardText(std::string_view text) {
    // "d_M": the day 1..31 and the month 1..12, in plain digits without leading zeros.
    auto number = [](std::string_view digits, int most) {
        // Two digits at most keep n below 100, so it cannot overflow. Refusing a leading zero also
        // rules out 0, so only the upper limit is left to test: "25_12" passes, "09_7" and "32_1"
        // do not.
        if (digits.empty() || digits.size() > 2 || digits[0] == '0') {
            return false;
        }
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                return false;
            }
            n = n * 10 + (c - '0');
        }
        return n <= most;
    };
    // The cut is at the first underscore; a second one falls into the month part and is refused
    // there.
    const size_t cut = text.find('_');
    return cut != std::string_view::npos && number(text.substr(0, cut), 31) && number(text.substr(cut + 1), 12);
}

// Only a negative index is corrected; this call does not check the index against the number of
// templates.
int Utils::RealLevelIndex() { return StoredWithin(REAL_INDEX_LEVEL_PLAY, 0, 0, std::numeric_limits<int>::max()); }
void Utils::SetRealLevelIndex(int index) { Preferences::SetInt(REAL_INDEX_LEVEL_PLAY, index); }

} // namespace kast
