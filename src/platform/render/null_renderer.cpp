/*
 * Answers the renderer interface without drawing: calls are tallied by kind, and state is kept
 * only where a caller can read it back, such as size, clip, blend mode and the frame's texts.
 */
#include "platform/render/null_renderer.h"

#include "platform/render/font_library.h"

#include <algorithm>

namespace kast {

NullRenderer::NullRenderer(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)) {}

// Kinds missing from this list, such as SetClip or MeasureText, stay out of the total, so a new
// drawing call has to be added here by hand.
int NullRenderer::DrawCount() const {
    int total = 0;
    for (Call call : {Call::FillPolygon, Call::FillCircle, Call::FillSoftCircle, Call::FillRect,
                      Call::FillRoundedRect, Call::LineStrip, Call::FillTriangles, Call::DrawText}) {
        total += Count(call);
    }
    return total;
}

void NullRenderer::Resize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

// Clip and blend mode return to their defaults, so neither carries over from the last frame; the
// counts run on.
void NullRenderer::BeginFrame(Color clear) {
    Add(Call::BeginFrame);
    m_clear = clear;
    m_blend = BlendMode::Normal;
    m_clip.reset();
    m_frameTexts.clear();
}

void NullRenderer::DrawText(std::string_view utf8, float, float, float, Color, HAlign, VAlign, bool) {
    Add(Call::DrawText);
    m_frameTexts.emplace_back(utf8);
}

TextSize NullRenderer::MeasureText(std::string_view utf8, float pixelSize, bool) {
    Add(Call::MeasureText);
    return FontLibrary::ApproximateSize(utf8, pixelSize);
}

void NullRenderer::SetClip(const ScreenRect& rect) {
    Add(Call::SetClip);
    m_clip = rect;
}

void NullRenderer::SetBlendMode(BlendMode mode) {
    Add(Call::SetBlendMode);
    m_blend = mode;
}

PixelBuffer NullRenderer::ReadPixels() {
    Add(Call::ReadPixels);
    return PixelBuffer::Filled(m_width, m_height, m_clear);
}

} // namespace kast
