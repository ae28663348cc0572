#pragma once

#include "platform/render/renderer.h"

#include <cstdint>
#include <vector>

namespace kast {

// What a frame is made of, to tell whether it is the same as the one a window last showed: a frame
// that laid only the same layers (same pictures, same areas) over the same clear colour at the same
// size, and drew nothing of its own, is; a window leaves it unshown and the screen as it was.
class FrameRecord {
public:
    // A frame starts.
    void Begin(Color clear, int width, int height);
    // A layer in a given version of its picture was laid over `area`.
    void Laid(uint32_t layer, uint64_t version, const ScreenRect& area);
    // Something was drawn onto the frame itself.
    void DrewOwn() { m_drewOwn = true; }
    bool drewOwn() const { return m_drewOwn; }
    // At the end of the frame: true when it is the same as the last one shown (and need not be
    // shown); otherwise it is taken as shown.
    bool SameAsShown();
    // The next frame is shown whatever it holds (the window was uncovered, its pixels lost).
    void ShowNext() { m_mustShow = true; }

    int shown() const { return m_shown; }
    int skipped() const { return m_skipped; }

private:
    struct Laying {
        uint32_t layer = 0;
        uint64_t version = 0;
        ScreenRect area;
        bool operator==(const Laying&) const = default;
    };
    struct Frame {
        Color clear;
        int width = 0;
        int height = 0;
        std::vector<Laying> layers;
    };

    Frame m_frame;
    Frame m_lastShown;
    bool m_drewOwn = false;
    bool m_mustShow = true;
    int m_shown = 0;
    int m_skipped = 0;
};

} // namespace kast
