#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kast {

// A sound the game can play: float samples in -1..1 at the engine's one sample rate, mono or
// interleaved stereo (left, right). Clips are made once at start-up and then shared read-only by
// sources and by the mixer, which may outlive the source that started them.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100; // frames per second, for every clip and the device

    std::string name;
    int channels = 1;           // 1 or 2
    bool loop = false;          // authored as a seamless loop (music)
    std::vector<float> samples; // channels * FrameCount() values

    std::size_t FrameCount() const { return channels > 0 ? samples.size() / channels : 0; }
    float Length() const { return static_cast<float>(FrameCount()) / kSampleRate; } // seconds
    float Peak() const;                                                             // largest |sample|
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

} // namespace kast
