/*
 * Collects the layers laid between Begin and SameAsShown, then compares them, in order, with the
 * frame last shown. SameAsShown is called once per frame.
 */
#include "platform/render/frame_record.h"

namespace kast {

void FrameRecord::Begin(Color clear, int width, int height) {
    m_frame.clear = clear;
    m_frame.width = width;
    m_frame.height = height;
    m_frame.layers.clear();
    m_drewOwn = false;
}

void FrameRecord::Laid(uint32_t layer, uint64_t version, const ScreenRect& area) {
    m_frame.layers.push_back({layer, version, area});
}

bool FrameRecord::SameAsShown() {
    const bool same = !m_drewOwn && !m_mustShow && m_frame.clear == m_lastShown.clear &&
                      m_frame.width == m_lastShown.width && m_frame.height == m_lastShown.height &&
                      m_frame.layers == m_lastShown.layers;
    if (same) {
        ++m_skipped;
        return true;
    }
    // The swap leaves the older frame in m_frame, so Begin must run before more is recorded.
    std::swap(m_lastShown, m_frame);
    m_mustShow = false;
    ++m_shown;
    return false;
}

} // namespace kast
