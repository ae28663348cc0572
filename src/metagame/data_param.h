#pragma once

namespace kast {

// The save hub's preference keys and the few values that sit beside it for the whole run: the
// selected hero, the castle level, the first-run marker and the ad-pacing numbers that the
// remote configuration delivers.
class DataParam {
public:
    static constexpr const char* CURRENTHERO = "currenthero";
    static constexpr const char* SAVEHERO = "savehero";
    static constexpr const char* SAVEACHIEVEMENT = "saveachievement";
    static constexpr const char* SAVECASTLE = "savecastle";
    static constexpr const char* CURRENTLEVELCASTLE = "currentlevelcastle";
    static constexpr const char* TOTALCOIN = "totalcoin";
    static constexpr const char* FIRSTTIME = "firsttime";

    static inline int currentHero = 0;        // index in the hero catalogue; loaded by the save hub
    static inline int currentLevelCastle = 0; // index into the castle's price list of the next piece
    static inline int firsttime = 0;          // loaded and written back unchanged

    // The fetched ad-pacing numbers, before the first fetch their start values. Nothing in the game
    // decides on them: interstitials follow the rules of the places that ask for them.
    static inline int delayshowAds = 2;
    static inline float timedelayShowAds = 30.0f;
    static inline int levelpassshowad = 2;
};

} // namespace kast
