#pragma once

#include "platform/render/renderer.h"

#include <array>
#include <string>
#include <vector>

namespace kast {

// Draws nothing and counts what it is asked to do, so tests, the level solver and benchmarks run
// the whole game without pixels. Text is measured with FontLibrary::ApproximateSize.
class NullRenderer final : public Renderer {
public:
    enum class Call {
        BeginFrame,
        EndFrame,
        FillPolygon,
        FillCircle,
        FillSoftCircle,
        FillRect,
        FillRoundedRect,
        LineStrip,
        FillTriangles,
        DrawText,
        MeasureText,
        SetClip,
        SetBlendMode,
        ReadPixels,
    };
    static constexpr size_t kCallKinds = static_cast<size_t>(Call::ReadPixels) + 1;

    explicit NullRenderer(int width = 720, int height = 1280);

    // Calls of a kind since construction or the last ResetCounts.
    int Count(Call call) const { return m_counts[static_cast<size_t>(call)]; }
    // Every drawing call (shapes, triangles, text), not frame or state calls.
    int DrawCount() const;
    void ResetCounts() { m_counts.fill(0); }
    // The texts drawn since the last BeginFrame, in order.
    const std::vector<std::string>& FrameTexts() const { return m_frameTexts; }
    // Stands in for a window being resized.
    void Resize(int width, int height);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    std::string Name() const override { return "null"; }

    void BeginFrame(Color clear) override;
    void EndFrame() override { Add(Call::EndFrame); }

    void FillPolygon(std::span<const Vec2>, Color) override { Add(Call::FillPolygon); }
    void FillCircle(Vec2, float, Color, int = 0) override { Add(Call::FillCircle); }
    void FillSoftCircle(Vec2, float, Color, Color) override { Add(Call::FillSoftCircle); }
    void FillRect(float, float, float, float, Color) override { Add(Call::FillRect); }
    void FillRoundedRect(float, float, float, float, float, Color) override { Add(Call::FillRoundedRect); }
    void LineStrip(std::span<const Vec2>, float, Color, bool = false) override { Add(Call::LineStrip); }
    void FillTriangles(std::span<const ColorVertex>, std::span<const int>) override {
        Add(Call::FillTriangles);
    }

    void DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                  HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) override;
    TextSize MeasureText(std::string_view utf8, float pixelSize, bool bold = false) override;

    void SetClip(const ScreenRect& rect) override;
    void ClearClip() override { m_clip.reset(); }
    std::optional<ScreenRect> Clip() const override { return m_clip; }

    void SetBlendMode(BlendMode mode) override;
    BlendMode GetBlendMode() const override { return m_blend; }

    // A frame of the last clear colour: what drawing nothing looks like.
    PixelBuffer ReadPixels() override;
    bool SavePng(const std::string& path) override { return ReadPixels().SavePng(path); }

private:
    void Add(Call call) { ++m_counts[static_cast<size_t>(call)]; }

    int m_width;
    int m_height;
    Color m_clear{0.0f, 0.0f, 0.0f, 1.0f};
    BlendMode m_blend = BlendMode::Normal;
    std::optional<ScreenRect> m_clip;
    std::array<int, kCallKinds> m_counts{};
    std::vector<std::string> m_frameTexts;
};

} // namespace kast
