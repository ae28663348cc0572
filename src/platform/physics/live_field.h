#pragma once

#include "platform/core/fields.h"

#include <utility>

namespace kast {

// Describes a configured value that lives behind a setter (a body's type, a collider's size):
// loaders and copiers see a plain field, and the setter runs only when they change the value, so
// the simulation hears of it. Readers and writers that leave the value alone change nothing.
template <class T, class Apply, class... Extra>
void DescribeLive(Fields& f, const char* key, T value, Apply&& apply, const Extra&... extra) {
    const T before = value;
    f(key, value, extra...);
    if (!(value == before)) {
        std::forward<Apply>(apply)(value);
    }
}

} // namespace kast
