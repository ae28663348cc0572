/*
 * Cuts marked-up text into coloured stretches with one scan that both public calls share: Parse
 * gathers the stretches into runs, while Strip joins them and ignores the colours. The scan keeps
 * a stack of open colours and hands over the plain text gathered so far whenever it recognises a
 * tag. Sharing the scan keeps both calls agreed on what counts as markup.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <utility>

namespace kast {

namespace {
constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

bool NamedColor(std::string_view name, Color& out) {
    static const std::array<std::pair<std::string_view, uint32_t>, 12> kNames = {{
        {"black", 0x000000},
        {"white", 0xFFFFFF},
        {"red", 0xFF0000},
        {"green", 0x008000},
        {"blue", 0x0000FF},
        {"yellow", 0xFFFF00},
        {"orange", 0xFFA500},
        {"cyan", 0x00FFFF},
        {"magenta", 0xFF00FF},
        {"grey", 0x808080},
        {"gray", 0x808080},
        {"lime", 0x00FF00},
    }};
    for (const auto& [n, rgb] : kNames) {
        if (n == name) {
            out = Color::Hex(rgb);
            return true;
        }
    }
    return false;
}

bool ReadColor(std::string_view value, Color& out) {
    // Quotes come off only as a matching pair; the size check stops a lone quote from counting as
    // both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value.front() == '#') {
        return Color::FromHex(std::string(value).c_str(), out);
    }
    return NamedColor(value, out);
}

void Append(std::vector<TextRun>& runs, std::string_view text, Color color) {
    // Two tags in a row hand over an empty stretch, which must not become a run.
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text += text;
    } else {
        runs.push_back({std::string(text), color});
    }
}

// Walks the markup: `text` gets each stretch of plain text with its colour.
template <class F> void Walk(std::string_view s, Color base, F&& text) {
    std::vector<Color> stack;
    size_t plainStart = 0;
    size_t i = 0;
    auto current = [&] { return stack.empty() ? base : stack.back(); };
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        std::string_view rest = s.substr(i);
        if (rest.starts_with(kOpen)) {
            size_t end = rest.find('>');
            // A '<' before the '>' means the tag was never finished: in "<color=<color=red>x" the
            // first seven characters stay text and the second tag is then tried on its own.
            size_t nextOpen = rest.find('<', 1);
            Color c;
            if (end != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > end) &&
                ReadColor(rest.substr(kOpen.size(), end - kOpen.size()), c)) {
                // The text before the tag goes out before the push, since it still belongs to the
                // colour outside the span.
                text(s.substr(plainStart, i - plainStart), current());
                stack.push_back(c);
                i += end + 1;
                plainStart = i;
                continue;
            }
        } else if (rest.starts_with(kClose) && !stack.empty()) {
            text(s.substr(plainStart, i - plainStart), current());
            stack.pop_back();
            i += kClose.size();
            plainStart = i;
            continue;
        }
        ++i; // not markup we know: shown as written
    }
    text(s.substr(plainStart), current());
}
} // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    Walk(text, base, [&runs](std::string_view piece, Color c) { Append(runs, piece, c); });
    return runs;
}

std::string RichText::Strip(std::string_view text) {
    std::string out;
    Walk(text, Color{}, [&out](std::string_view piece, Color) { out += piece; });
    return out;
}

} // namespace kast
