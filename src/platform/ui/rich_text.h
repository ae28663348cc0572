#pragma once

#include "platform/core/math.h"

#include <string>
#include <string_view>
#include <vector>

namespace kast {

// A stretch of a label drawn in one colour.
struct TextRun {
    std::string text;
    Color color;

    bool operator==(const TextRun&) const = default;
};

// The colour markup of labels: "<color=#FFBC01> LEVEL 03</color> COLLECT ALL GEMS".
// Colour spans nest; a colour is "#RRGGBB", "#RRGGBBAA" or a plain name (red, yellow, ...).
// Any other tag, a stray closing tag or a colour that cannot be read is shown as written; a span
// left open runs to the end of the text.
class RichText {
public:
    // The text cut into runs of one colour, in order, without empty runs; neighbours of the same
    // colour are joined. Text outside every span has `base`.
    static std::vector<TextRun> Parse(std::string_view text, Color base);
    // The text with the markup taken out.
    static std::string Strip(std::string_view text);
};

} // namespace kast
