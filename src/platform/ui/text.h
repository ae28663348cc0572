#pragma once

#include "platform/ui/rich_text.h"
#include "platform/ui/ui_component.h"

#include <array>
#include <string>
#include <vector>

namespace kast {

// A label: DejaVu Sans at `fontSize` canvas units, wrapped inside the widget's width and placed in
// its rectangle by `alignment`. Colour markup (see RichText) is read when `richText` is on. Text is
// always drawn upright; the widget's rotation moves it but does not turn it.
class Text : public UIComponent {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };
    static constexpr std::array<const char*, 9> kAlignmentNames = {
        "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};

    std::string text;
    float fontSize = 36.0f; // canvas units, the em height
    Color color;
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
    bool wrap = true; // break lines at spaces to stay inside the widget's width
    bool richText = true;
    float lineSpacing = 1.0f;                   // times the font's line height
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f}; // transparent: no outline
    float outlineWidth = 2.0f;                  // canvas units
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};  // transparent: no shadow
    Vec2 shadowOffset{0.0f, -3.0f};             // canvas units

    // One laid-out line: its runs in order, their widths and the line's width, in pixels.
    struct Line {
        std::vector<TextRun> runs;
        std::vector<float> runWidths;
        float width = 0.0f;
    };

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("SetText", &Text::SetText); }
    void SetText(const std::string& value) { text = value; }

    // The label cut into colour runs (one run of `color` when rich text is off).
    std::vector<TextRun> Runs() const;
    // Lines as drawn at `pixelSize`, wrapped at `maxWidth` pixels (0: no wrapping).
    std::vector<Line> Layout(Renderer& renderer, float pixelSize, float maxWidth) const;

    void Draw(const UIDrawContext& ctx) override;
    bool DrawKey(DrawHash& key) const override;

private:
    // Every run of the lines, moved by `offset` pixels; in `only` when `useOnly`, else in its
    // own colour; as an outline `outline` pixels wide when that is more than 0.
    void DrawRuns(const UIDrawContext& ctx, const std::vector<Line>& lines, float px, Vec2 offset, Color only,
                  bool useOnly, float outline = 0.0f) const;

    // The last layout, reused while nothing that shapes it changes.
    struct Cache {
        std::string text;
        float pixelSize = -1.0f;
        float maxWidth = -1.0f;
        bool bold = false;
        bool richText = true;
        Color color;
        Renderer* renderer = nullptr;
        std::vector<Line> lines;
        float lineHeight = 0.0f;
    };
    mutable Cache m_cache;
};

} // namespace kast
