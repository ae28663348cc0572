/*
 * Keeps one byte per tile, set by Mark and MarkAll and turned into pixel rectangles by Rects.
 * Reset sizes the grid and must come before marking, since until then the frame has no tiles.
 * Rects leaves the marks standing; Reset clears them.
 */
#include "platform/render/frame_damage.h"

#include <algorithm>

namespace kast {

void FrameDamage::Reset(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // Rounded up so a partial tile at the edge counts: a width of 100 gives (100 + 31) / 32 = 4
    // columns.
    m_columns = (m_width + kTile - 1) / kTile;
    m_rows = (m_height + kTile - 1) / kTile;
    m_tiles.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), 0);
    m_any = false;
}

void FrameDamage::MarkAll() {
    std::fill(m_tiles.begin(), m_tiles.end(), uint8_t{1});
    m_any = !m_tiles.empty();
}

void FrameDamage::Mark(const PixelRect& area) {
    // Clipping to the frame keeps the tile indices below inside the grid.
    const PixelRect r = area.Intersect({0, 0, m_width, m_height});
    if (r.Empty()) {
        return;
    }
    const int c0 = r.x0 / kTile;
    // x1 is exclusive, so the last pixel decides: x1 = 32 stays in tile 0, 33 reaches tile 1.
    const int c1 = (r.x1 - 1) / kTile;
    for (int row = r.y0 / kTile; row <= (r.y1 - 1) / kTile; ++row) {
        uint8_t* tiles = m_tiles.data() + static_cast<size_t>(row) * static_cast<size_t>(m_columns);
        std::fill(tiles + c0, tiles + c1 + 1, uint8_t{1});
    }
    m_any = true;
}

const std::vector<PixelRect>& FrameDamage::Rects() {
    m_rects.clear();
    if (!m_any) {
        return m_rects;
    }
    // Runs of the row above that may still grow downwards, by their columns.
    std::vector<size_t> open;
    std::vector<size_t> stillOpen;
    for (int row = 0; row < m_rows; ++row) {
        const uint8_t* tiles = m_tiles.data() + static_cast<size_t>(row) * static_cast<size_t>(m_columns);
        const int y0 = row * kTile;
        const int y1 = std::min(m_height, y0 + kTile);
        stillOpen.clear();
        for (int c = 0; c < m_columns;) {
            if (tiles[c] == 0) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < m_columns && tiles[c] != 0) {
                ++c;
            }
            const int x0 = start * kTile;
            const int x1 = std::min(m_width, c * kTile);
            // Only a run with exactly the same columns is extended, so the rectangles never
            // overlap. Tiles 1 and 2 marked in rows 0 and 1 of a large frame give one rectangle,
            // 32,0 to 96,64.
            auto above = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return m_rects[i].x0 == x0 && m_rects[i].x1 == x1 && m_rects[i].y1 == y0;
            });
            if (above != open.end()) {
                m_rects[*above].y1 = y1;
                stillOpen.push_back(*above);
            } else {
                m_rects.push_back({x0, y0, x1, y1});
                stillOpen.push_back(m_rects.size() - 1);
            }
        }
        open.swap(stillOpen);
    }
    return m_rects;
}

} // namespace kast
