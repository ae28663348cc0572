/*
 * Breaks a label into lines of coloured runs and draws them aligned in the widget's box, with
 * shadow and outline passes beneath the text. Draw computes sizes in pixels and calls Layout only
 * when something that affects line breaking or run colours has changed; otherwise it uses the
 * cached lines. Layout splits the runs into words, spaces and breaks, fills lines greedily and
 * then measures the finished runs. DrawRuns relies on those widths and on the cached line height,
 * so the cache must be filled before it is called.
 */
#include "platform/ui/text.h"

#include "platform/core/fields.h"
#include "platform/render/draw_hash.h"
#include "platform/render/shape_paths.h"
#include "platform/ui/widget.h"

#include <cmath>

namespace kast {

namespace {
// A piece of a run between breaks: a word, a stretch of spaces or a line break.
struct Piece {
    enum class Kind { Word, Space, Break };
    Kind kind;
    std::string_view text;
    Color color;
};

// "ab  cd" becomes a word, one piece of two spaces and a word. The pieces view the runs' strings,
// so `runs` must outlive `out` and stay unchanged.
void Split(const std::vector<TextRun>& runs, std::vector<Piece>& out) {
    for (const TextRun& run : runs) {
        std::string_view s = run.text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                out.push_back({Piece::Kind::Break, s.substr(i, 1), run.color});
                ++i;
                continue;
            }
            // Dropped, so "\r\n" makes a single line break.
            if (s[i] == '\r') {
                ++i;
                continue;
            }
            bool space = s[i] == ' ';
            size_t j = i;
            while (j < s.size() && s[j] != '\n' && s[j] != '\r' && (s[j] == ' ') == space) {
                ++j;
            }
            out.push_back({space ? Piece::Kind::Space : Piece::Kind::Word, s.substr(i, j - i), run.color});
            i = j;
        }
    }
}

void AddToLine(Text::Line& line, std::string_view text, Color color) {
    if (!line.runs.empty() && line.runs.back().color == color) {
        line.runs.back().text += text;
    } else {
        line.runs.push_back({std::string(text), color});
    }
}
} // namespace

void Text::Describe(Fields& f) {
    f("text", text);
    f("fontSize", fontSize);
    f("color", color);
    f("alignment", alignment, kAlignmentNames);
    f("bold", bold);
    f("wrap", wrap);
    f("richText", richText);
    f("lineSpacing", lineSpacing);
    f("outlineColor", outlineColor);
    f("outlineWidth", outlineWidth);
    f("shadowColor", shadowColor);
    f("shadowOffset", shadowOffset);
}

std::vector<TextRun> Text::Runs() const {
    if (richText) {
        return RichText::Parse(text, color);
    }
    if (text.empty()) {
        return {};
    }
    return {TextRun{text, color}};
}

std::vector<Text::Line> Text::Layout(Renderer& renderer, float pixelSize, float maxWidth) const {
    std::vector<TextRun> runs = Runs();
    std::vector<Piece> pieces;
    Split(runs, pieces);
    auto measure = [&](std::string_view s) { return renderer.MeasureText(s, pixelSize, bold).width; };

    std::vector<Line> lines(1);
    // Spaces wait here until the next word shows whether they stay on the line. The pointers hold
    // because `pieces` no longer grows.
    std::vector<const Piece*> pendingSpaces;
    float pendingWidth = 0.0f;
    size_t i = 0;
    while (i < pieces.size()) {
        const Piece& p = pieces[i];
        // Spaces waiting before a break are discarded, so they do not shift centred or
        // right-aligned lines.
        if (p.kind == Piece::Kind::Break) {
            lines.emplace_back();
            pendingSpaces.clear();
            pendingWidth = 0.0f;
            ++i;
            continue;
        }
        if (p.kind == Piece::Kind::Space) {
            pendingSpaces.push_back(&p);
            pendingWidth += measure(p.text);
            ++i;
            continue;
        }
        // A word may change colour inside: take every word piece up to the next space or break.
        size_t j = i;
        float wordWidth = 0.0f;
        while (j < pieces.size() && pieces[j].kind == Piece::Kind::Word) {
            wordWidth += measure(pieces[j].text);
            ++j;
        }
        Line* line = &lines.back();
        bool lineHasWords = !line->runs.empty();
        // With a limit of 100, a line of 60, a space of 10 and a word of 40 make 110, so the word
        // starts a new line. A word wider than the limit stays whole on a line of its own, and the
        // lineHasWords test avoids an empty line before it.
        if (maxWidth > 0.0f && lineHasWords && line->width + pendingWidth + wordWidth > maxWidth) {
            lines.emplace_back(); // the spaces at the break are dropped
            line = &lines.back();
        } else {
            for (const Piece* s : pendingSpaces) {
                AddToLine(*line, s->text, s->color);
            }
            line->width += pendingWidth;
        }
        pendingSpaces.clear();
        pendingWidth = 0.0f;
        for (size_t k = i; k < j; ++k) {
            AddToLine(*line, pieces[k].text, pieces[k].color);
        }
        line->width += wordWidth;
        i = j;
    }
    // Text that is empty or holds only spaces gives no lines, while a lone line break gives two
    // empty ones.
    if (lines.size() == 1 && lines[0].runs.empty()) {
        lines.clear();
    }
    // Runs are drawn one after another: measure them as joined.
    for (Line& line : lines) {
        // The width of a joined run can differ from the sum of its pieces, and DrawRuns places
        // each run by these widths.
        line.width = 0.0f;
        line.runWidths.clear();
        for (const TextRun& run : line.runs) {
            line.runWidths.push_back(measure(run.text));
            line.width += line.runWidths.back();
        }
    }
    return lines;
}

// Covers each field that Describe lists; a new field that changes the picture belongs here too.
bool Text::DrawKey(DrawHash& key) const {
    key.Text(text);
    key.Float(fontSize);
    key.Colour(color);
    key.Value(alignment);
    key.Value(bold);
    key.Value(wrap);
    key.Value(richText);
    key.Float(lineSpacing);
    key.Colour(outlineColor);
    key.Float(outlineWidth);
    key.Colour(shadowColor);
    key.Point(shadowOffset);
    return true;
}

void Text::Draw(const UIDrawContext& ctx) {
    if (ctx.renderer == nullptr || text.empty()) {
        return;
    }
    const float px = fontSize * ctx.pixelsPerUnit;
    if (px < 2.0f) {
        return;
    }
    Bounds rect = ctx.widget != nullptr ? ctx.widget->LocalRect() : Bounds{};
    Bounds box = shape_paths::Transformed(rect, ctx.localToPixels);
    // 0 stands for no wrapping, both here and in Layout.
    float maxWidth = wrap && ctx.widget != nullptr ? box.max.x - box.min.x : 0.0f;

    Cache& c = m_cache;
    // Alignment, line spacing, shadow and outline are left out because they are applied while
    // drawing and do not change the lines. The run colours are stored in the lines, so `color` has
    // to be compared.
    if (c.renderer != ctx.renderer || c.text != text || c.pixelSize != px || c.maxWidth != maxWidth ||
        c.bold != bold || c.richText != richText || !(c.color == color)) {
        c.renderer = ctx.renderer;
        c.text = text;
        c.pixelSize = px;
        c.maxWidth = maxWidth;
        c.bold = bold;
        c.richText = richText;
        c.color = color;
        // Allow a hair of slack so a label sized to its own text does not wrap.
        c.lines = Layout(*ctx.renderer, px, maxWidth > 0.0f ? maxWidth + 1.0f : 0.0f);
        // One sample with a tall and a descending letter gives all lines the same height, whatever
        // characters they hold.
        c.lineHeight = ctx.renderer->MeasureText("Ag", px, bold).height;
    }
    if (c.lines.empty()) {
        return;
    }
    // Later passes paint over earlier ones, so the order is shadow, outline, text.
    if (shadowColor.a > 0.0f) {
        // Canvas y runs up and pixel y runs down, hence the sign change: an offset of -6 at 2
        // pixels per unit moves the shadow 12 pixels down.
        Vec2 off{shadowOffset.x * ctx.pixelsPerUnit, -shadowOffset.y * ctx.pixelsPerUnit};
        DrawRuns(ctx, c.lines, px, off, shadowColor, true);
    }
    if (outlineColor.a > 0.0f && outlineWidth > 0.0f) {
        DrawRuns(ctx, c.lines, px, {}, outlineColor, true, outlineWidth * ctx.pixelsPerUnit);
    }
    DrawRuns(ctx, c.lines, px, {}, Color{}, false);
}

void Text::DrawRuns(const UIDrawContext& ctx, const std::vector<Line>& lines, float px, Vec2 offset,
                    Color only, bool useOnly, float outline) const {
    Bounds rect = ctx.widget != nullptr ? ctx.widget->LocalRect() : Bounds{};
    Bounds box = shape_paths::Transformed(rect, ctx.localToPixels);
    const float lineHeight = m_cache.lineHeight * lineSpacing;
    // Spacing counts only between lines: three lines of height 20 with spacing 1.5 take 30 * 2 +
    // 20 = 80.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + m_cache.lineHeight;
    const int a = static_cast<int>(alignment);
    // The alignment values must stay in row order, three to a row: value 5 gives column 2 and row
    // 1, the middle right.
    const int column = a % 3; // left, centre, right
    const int row = a / 3;    // upper, middle, lower
    float top = box.min.y;
    if (row == 1) {
        top = (box.min.y + box.max.y - blockHeight) * 0.5f;
    } else if (row == 2) {
        top = box.max.y - blockHeight;
    }
    Renderer& r = *ctx.renderer;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float x = box.min.x;
        if (column == 1) {
            x = (box.min.x + box.max.x - line.width) * 0.5f;
        } else if (column == 2) {
            x = box.max.x - line.width;
        }
        float y = top + lineHeight * static_cast<float>(i);
        for (size_t k = 0; k < line.runs.size(); ++k) {
            const TextRun& run = line.runs[k];
            // In the shadow and outline passes a run gives only its alpha, so half-transparent
            // text under a shadow of alpha 0.5 casts one of 0.25.
            Color c = ctx.Apply(useOnly ? only.WithAlpha(only.a * run.color.a) : run.color);
            if (outline > 0.0f) {
                r.DrawTextOutline(run.text, x + offset.x, y + offset.y, px, c, outline, HAlign::Left, VAlign::Top,
                                  bold);
            } else {
                // Whole pixel positions keep the letters from landing between pixels; x itself
                // stays unrounded, so rounding errors do not add up along the line.
                r.DrawText(run.text, std::round(x + offset.x), std::round(y + offset.y), px, c, HAlign::Left,
                           VAlign::Top, bold);
            }
            x += line.runWidths[k];
        }
    }
}

} // namespace kast
