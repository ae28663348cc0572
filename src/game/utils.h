#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kast {

class PreferenceBatch;

// The player's progress and settings for the whole run, with the keys they persist under and
// the constants the game shares. Each value has its own save that writes one key at once.
class Utils {
public:
    static inline int LEVEL_INDEX = 0; // 0-based; the level number shown is LEVEL_INDEX + 1
    static inline int currentCoin = 0; // persisted by the save hub, not here
    static inline bool useMediumImage = false;
    static inline bool isSoundOn = false;
    static inline bool isMusicOn = false;
    static inline bool isVibrateOn = false;
    static inline int curDailyGift = 0; // 1..7 after loading
    static inline bool cantakegiftdaily = false; // never persisted

    // The highest level index a stored value is read as: level 1,000,000, past any real play, so
    // the level number and the next index never overflow.
    static constexpr int kMaxLevelIndex = 999999;

    static constexpr const char* GAME_KEY = "quvo.brinel.kast";
    static constexpr int BASE_COIN = 100;
    static constexpr const char* REAL_INDEX_LEVEL_PLAY = "real_index_level_play";
    static constexpr const char* LEVEL_KEY = "quvo.brinel.kast.level";
    static constexpr const char* QUALITY_IMAGE = "quvo.brinel.kast.quality.image";
    static constexpr const char* CHANGE_SOUND = "quvo.brinel.kast.change.sound";
    static constexpr const char* CHANGE_MUSIC = "quvo.brinel.kast.change.music";
    static constexpr const char* CHANGE_VIBRATE = "quvo.brinel.kast.change.vibrate";
    static constexpr const char* KEY_CURRENT_DAILY_GIFT = "quvo.brinel.kast.KEY_CURRENT_DAILY_GIFT";
    static constexpr const char* KEY_DAILY_REWARD = "quvo.brinel.kast.KEY_DAILY_REWARD";
    static constexpr const char* SHOW_SPLASH = "ShowSplash";

    static constexpr const char* TAG_STICKBARRIE = "StickBarrie";
    static constexpr const char* TAG_LAVA = "Trap_Lava";
    static constexpr const char* TAG_GAS = "Trap_Gas";
    static constexpr const char* TAG_WIN = "Tag_Win";
    static constexpr const char* TAG_STONE = "Tag_Stone";
    static constexpr const char* TAG_CHEST = "Chest";
    static constexpr const char* TAG_WALL_BOTTOM = "Wall_Bottom";
    static constexpr const char* TAG_SWORD = "Sword";

    // The ad network's application and unit ids. They are settings: the stand-in network reads
    // them from here, and a real build would take its own from its configuration.
    static inline std::string APP_ID = "kast-local-app";
    static inline std::string BANNER_ID = "kast-local-banner";
    static inline std::string INTERS_ID = "kast-local-interstitial";
    static inline std::string VIDEO_ID = "kast-local-rewarded";

    // Reads level, image quality, sound, music, vibration and daily-gift day, in that order.
    // A stored day of 8 or more reads as 1. Coins are left alone. A stored value outside what it
    // can mean is read as the nearest that it can (a level index 0..kMaxLevelIndex, a day 1..7),
    // with a log line.
    static void LoadGameData();
    static void SaveLevel();
    // Saves LEVEL_INDEX and the template the play scene is to load for it (the real level index)
    // in one commit, so a kill or a full disk never leaves the level of one and the layout of
    // another. A negative template index saves the level alone.
    static void SaveLevelAndTemplate(int templateIndex);
    // These write the flag's current value; the settings panel flips it first.
    static void SaveImageSeting();
    static void ChangeSound();
    static void ChangeMusic();
    static void ChangeVibrate();
    // Writes the day at once, or into `batch` when one is given (a claim commits it together with
    // the coins it pays).
    static void SaveDailyGift(PreferenceBatch* batch = nullptr);
    // The coin balance is saved by the save hub: callers that changed it say so here, and the hub
    // writes its state at the end of the frame. The hub installs `onCoinChanged` while it is
    // live; without one nothing is saved.
    static void SaveCoin() {
        if (onCoinChanged) {
            onCoinChanged();
        }
    }
    static inline std::function<void()> onCoinChanged;

    // The stored daily-reward text ("day_month" of a local date), "" when none.
    static std::string SReward();
    // Marks today's reward as claimed: at once, or into `batch` when one is given.
    static void HasClaimReward(PreferenceBatch* batch = nullptr);
    // True when today's reward was already claimed. A stored text that names no day is logged
    // and counts as not claimed.
    static bool IsClaimReward();
    // True for a text of the daily-reward form: "9_7", "25_12".
    static bool IsRewardText(std::string_view text);
    // Today's daily-reward text, e.g. "9_7" for the 9th of July.
    static std::string TodayRewardText();

    // The stored template index; a negative one reads as 0.
    static int RealLevelIndex();
    static void SetRealLevelIndex(int index);
};

} // namespace kast
