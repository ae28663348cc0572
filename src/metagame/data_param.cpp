/*
 * Keeps one shared, writable local time, first set when it is asked for.
 */
#include "metagame/data_param.h"

#include "platform/store/clocks.h"

namespace kast {

DateTime& DataParam::oldTimeShowAds() {
    static DateTime first = Clocks::NowLocal();
    return first;
}

} // namespace kast
