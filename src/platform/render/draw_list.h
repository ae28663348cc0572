#pragma once

#include "platform/render/draw_hash.h"
#include "platform/render/mesh_renderer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kast {

// Records what is drawn on it instead of drawing it. The UI draws each frame into one, so that each
// widget's share (an item: a run of commands, with a hash of all of them and the pixels they may
// touch) can be compared with last frame's and replayed onto the real renderer only when it must
// be. Shapes become triangles at once; triangles drawn one after another with the same blend mode
// and clip share one batch, which a replay hands over in one FillTriangles call. Its size and text
// measures are those of the renderer it records for.
class DrawList final : public MeshRenderer {
public:
    struct Item {
        size_t first = 0; // commands [first, end)
        size_t end = 0;
        uint64_t hash = 0;
        ScreenRect bounds; // empty when the item draws nothing
    };

    // Drops the last recording and starts one for `target`.
    void Reset(Renderer& target);
    // Starts an item: what is drawn until EndItem belongs to it.
    void BeginItem();
    Item EndItem();
    // One item's recording taken out of the list, to be put back in later recordings while what
    // drew it stays the same: a still widget is shaped into triangles once, not every frame.
    struct Kept;
    void Keep(const Item& item, Kept& out) const;
    // Appends a kept recording as an item of its own; the state of the list is as it was.
    Item Restore(const Kept& kept);
    // Draws commands [first, end) onto `target`, with the clip and blend mode each was recorded with.
    void Replay(size_t first, size_t end, Renderer& target) const;
    size_t CommandCount() const { return m_commands.size(); }
    // Takes the blend mode and the clip in force into `hash`.
    void StateTo(DrawHash& hash) const;

    int Width() const override { return m_target != nullptr ? m_target->Width() : 0; }
    int Height() const override { return m_target != nullptr ? m_target->Height() : 0; }
    std::string Name() const override { return "draw list"; }

    void BeginFrame(Color /*clear*/) override {}
    void EndFrame() override {}

    void FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) override;

    void DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                  HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) override;
    TextSize MeasureText(std::string_view utf8, float pixelSize, bool bold = false) override;
    void DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color, float width,
                         HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top,
                         bool bold = false) override;

    void SetClip(const ScreenRect& rect) override { m_clip = rect; }
    void ClearClip() override { m_clip.reset(); }
    std::optional<ScreenRect> Clip() const override { return m_clip; }

    void SetBlendMode(BlendMode mode) override { m_blend = mode; }
    BlendMode GetBlendMode() const override { return m_blend; }

    // A recording has no pixels of its own.
    PixelBuffer ReadPixels() override { return {}; }
    bool SavePng(const std::string& /*path*/) override { return false; }

private:
    struct Command {
        enum class Kind : uint8_t { Triangles, Text, TextOutline };
        Kind kind = Kind::Triangles;
        BlendMode blend = BlendMode::Normal;
        std::optional<ScreenRect> clip;
        size_t firstVertex = 0; // triangles: vertices and indices (relative to firstVertex)
        size_t vertexCount = 0;
        size_t firstIndex = 0;
        size_t indexCount = 0;
        size_t text = 0; // text: its place in m_texts
    };
    struct TextCommand {
        std::string utf8;
        float x = 0.0f;
        float y = 0.0f;
        float pixelSize = 0.0f;
        Color color;
        HAlign hAlign = HAlign::Left;
        VAlign vAlign = VAlign::Top;
        bool bold = false;
        float outline = 0.0f; // an outline's width in pixels; 0 for the text itself
    };
    void AddText(std::string_view utf8, float x, float y, float pixelSize, Color color, float outline,
                 HAlign hAlign, VAlign vAlign, bool bold);
    TextCommand& NextText();

    // The open batch, when the next triangles may join it.
    Command* OpenBatch();
    void Touch(ScreenRect box);

    Renderer* m_target = nullptr;
    std::vector<Command> m_commands;
    std::vector<ColorVertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<TextCommand> m_texts; // kept between recordings so their strings keep their room
    size_t m_textCount = 0;
    // Text measured for the target, kept across recordings (labels rarely change); forgotten
    // when the target changes or it grows past a bound.
    std::unordered_map<std::string, TextSize> m_measured;
    std::string m_measureKey;
    uint64_t m_measuredFor = 0; // the target's serial
    size_t m_itemStart = 0;
    DrawHash m_itemHash;
    ScreenRect m_itemBounds;
    std::optional<ScreenRect> m_clip;
    BlendMode m_blend = BlendMode::Normal;
};

struct DrawList::Kept {
    std::vector<Command> commands; // vertices, indices and texts counted from the kept ones
    std::vector<ColorVertex> vertices;
    std::vector<int> indices;
    std::vector<TextCommand> texts;
    uint64_t hash = 0;
    ScreenRect bounds;
};

} // namespace kast
