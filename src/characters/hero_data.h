#pragma once

#include "platform/core/fields.h"

#include <array>
#include <string>
#include <vector>

namespace kast {

// How a hero of the catalogue is obtained.
enum class TypeUnlock : int { DAILYREWARD = 0, COIN = 1 };

// The hero catalogue: every hero the player can own, each a pair of skins of the one hero
// skeleton. A hero's index in `infos` is its index everywhere (save list, shop cells, the selected
// hero). Read-only once loaded. The file, catalogues/heroes.json:
//   { "infos": [ { "itemName": "Knight", "nameSkin": "knight", "nameSkinSword": "knight-sword",
//                  "typeUnlock": "COIN", "price": 0 }, ... ] }
class HeroData {
public:
    static constexpr const char* kDefaultPath = "catalogues/heroes.json";
    static constexpr std::array<const char*, 2> kTypeUnlockNames = {"DAILYREWARD", "COIN"};
    // The daily gift's last day grants the hero of this cell, so the catalogue holds at least six.
    static constexpr int kDailyGiftHero = 5;

    struct Info {
        std::string itemName;      // shown on the shop cell and reported on unlock
        std::string nameSkin;      // the skin worn without a sword
        std::string nameSkinSword; // the skin worn once a sword is taken in a level
        TypeUnlock typeUnlock = TypeUnlock::COIN;
        int price = 0; // coins; meaningful for COIN heroes

        void Describe(Fields& f) {
            f("itemName", itemName);
            f("nameSkin", nameSkin);
            f("nameSkinSword", nameSkinSword);
            f("typeUnlock", typeUnlock, kTypeUnlockNames);
            f("price", price);
        }
    };

    std::vector<Info> infos;

    void Describe(Fields& f) { f("infos", infos); }

    int Count() const { return static_cast<int>(infos.size()); }
    // The hero at `index`, or null outside the catalogue.
    const Info* At(int index) const;

    // Reads a catalogue file. Faults are logged with the file and the key; a bad entry keeps the
    // values that could be read (a negative price reads as 0), and a file that cannot be read at
    // all, or holds no hero, gives the one-hero catalogue of Fallback().
    static HeroData Load(const std::string& path = kDefaultPath);
    // The default hero alone, for when the catalogue cannot be read.
    static HeroData Fallback();
};

} // namespace kast
