/*
 * Loads the hero catalogue, mends or reports bad entries and gives bounds-checked access by index,
 * with one built-in hero when the list comes out empty.
 */
#include "characters/hero_data.h"

#include "platform/content/content.h"
#include "platform/core/log.h"

namespace kast {

const HeroData::Info* HeroData::At(int index) const {
    return index >= 0 && index < Count() ? &infos[static_cast<size_t>(index)] : nullptr;
}

HeroData HeroData::Fallback() {
    HeroData data;
    data.infos.push_back({"Knight", "knight", "knight-sword", TypeUnlock::COIN, 0});
    return data;
}

HeroData HeroData::Load(const std::string& path) {
    HeroData data;
    Content::ReadDescribed(path, data, "a hero catalogue is an object { \"infos\": [...] }");
    // Faulty entries are mended or reported in place and not removed: dropping one would shift the
    // index of the heroes after it.
    for (size_t i = 0; i < data.infos.size(); ++i) {
        Info& info = data.infos[i];
        if (info.price < 0) {
            log::Warning(path, ": hero ", i, " (", info.itemName, ") has the price ", info.price,
                         "; it reads as 0");
            info.price = 0;
        }
        if (info.nameSkin.empty() || info.nameSkinSword.empty()) {
            log::Warning(path, ": hero ", i, " (", info.itemName,
                         ") names no skin; it wears the default hero");
        }
    }
    if (data.infos.empty()) {
        log::Error(path, ": the hero catalogue holds no hero; only the default hero can be played");
        return Fallback();
    }
    // Five heroes fill cells 0 to 4, so cell 5 is missing and At(5) gives null; six are enough.
    if (data.Count() <= kDailyGiftHero) {
        log::Warning(path, ": the hero catalogue holds ", data.Count(),
                     " heroes; the daily gift's hero (cell ", kDailyGiftHero, ") is missing");
    }
    return data;
}

} // namespace kast
