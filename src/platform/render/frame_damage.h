#pragma once

#include "platform/render/raster.h"

#include <cstdint>
#include <vector>

namespace kast {

// The parts of a kept frame that must be drawn again, on a grid of square tiles: whatever changed
// since the frame was last drawn marks the tiles it touches, and the marked tiles come back as a
// few rectangles to draw the frame's commands into, each clipped to its rectangle. A tile is a
// trade: a smaller one draws less needlessly, a larger one gives fewer rectangles to go over.
class FrameDamage {
public:
    static constexpr int kTile = 32; // pixels

    // A frame of this size with nothing marked.
    void Reset(int width, int height);
    void MarkAll();
    void Mark(const PixelRect& area);
    bool Empty() const { return !m_any; }

    // The marked tiles, clipped to the frame, as runs of tiles along a row joined with the rows
    // below that run over the same columns.
    const std::vector<PixelRect>& Rects();

private:
    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint8_t> m_tiles;
    bool m_any = false;
    std::vector<PixelRect> m_rects;
};

} // namespace kast
