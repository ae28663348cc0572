/*
 * Holds finished clips in a map by name and moves them to and from one binary file. The file is a
 * magic, a clip count and then, for each clip, its name length, name, key, channels, loop flag,
 * sample count and raw float samples. Load and Save must agree on that order and on the width of
 * each value. In a run, Load fills the map, Take hands out clips whose key still matches, Put
 * files clips and Save writes what the map then holds.
 */
#include "platform/audio/clip_cache.h"

#include "platform/audio/sound_synth.h"
#include "platform/core/log.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kast {

namespace {
constexpr char kMagic[8] = {'K', 'A', 'S', 'T', 'S', 'N', 'D', '1'};
constexpr uint32_t kMostClips = 4096;
constexpr uint32_t kLongestName = 256;
constexpr uint64_t kMostSamples = uint64_t{AudioClip::kSampleRate} * 2 * 600; // ten minutes of stereo

// Copies the value's bytes as they lie in memory, so T must be a plain type of the exact width
// that Load reads back; hence the casts in Save.
template <class T> void Write(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Reads values off a byte buffer; fails once, and stays failed, when the buffer runs out.
class Reader {
public:
    explicit Reader(const std::vector<char>& bytes) : m_bytes(bytes) {}
    template <class T> bool Read(T& v) { return Bytes(&v, sizeof v); }
    bool Bytes(void* out, size_t n) {
        // m_at never passes the end, so the subtraction cannot wrap, whereas m_at + n could for a
        // huge n.
        if (!m_ok || m_bytes.size() - m_at < n) {
            m_ok = false;
            return false;
        }
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    bool AtEnd() const { return m_ok && m_at == m_bytes.size(); }

private:
    const std::vector<char>& m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};
} // namespace

// A 64-bit FNV-1a hash. The synthesiser version and sample rate go in ahead of the text, so a
// change to either gives new keys and the kept clips no longer match, even where the recipes are
// the same.
uint64_t ClipCache::KeyOf(const std::string& recipeText) {
    uint64_t h = 0xCBF29CE484222325ULL;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h = (h ^ p[i]) * 0x100000001B3ULL;
        }
    };
    const int version = SoundSynth::kVersion;
    const int rate = AudioClip::kSampleRate;
    mix(&version, sizeof version);
    mix(&rate, sizeof rate);
    mix(recipeText.data(), recipeText.size());
    return h;
}

bool ClipCache::Load() {
    m_clips.clear();
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        return false; // not made yet
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // An empty file, or one whose size cannot be told, gives an empty buffer; the magic then fails
    // to read and the file is treated as damaged.
    std::vector<char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty() && !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        bytes.clear();
    }
    Reader r(bytes);
    char magic[sizeof kMagic] = {};
    uint32_t count = 0;
    bool ok = r.Bytes(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof kMagic) == 0 && r.Read(count) &&
              count <= kMostClips;
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t nameLength = 0;
        Entry e;
        uint8_t channels = 0;
        uint8_t loop = 0;
        uint64_t samples = 0;
        // Lengths are checked before they size a buffer, so a damaged number cannot ask for an
        // enormous allocation.
        ok = r.Read(nameLength) && nameLength > 0 && nameLength <= kLongestName;
        if (ok) {
            e.clip.name.resize(nameLength);
            // The order of the tests matters: channels is known to be 1 or 2 before it divides
            // samples. Seven samples in two channels are refused, as they do not make whole
            // frames.
            ok = r.Bytes(e.clip.name.data(), nameLength) && r.Read(e.key) && r.Read(channels) && r.Read(loop) &&
                 r.Read(samples) && (channels == 1 || channels == 2) && samples <= kMostSamples &&
                 samples % channels == 0;
        }
        if (ok) {
            e.clip.channels = channels;
            e.clip.loop = loop != 0;
            e.clip.samples.resize(static_cast<size_t>(samples));
            ok = r.Bytes(e.clip.samples.data(), e.clip.samples.size() * sizeof(float));
        }
        if (ok) {
            std::string name = e.clip.name;
            m_clips[name] = std::move(e);
        }
    }
    // One bad entry or leftover bytes at the end discard all the clips, including those already
    // read.
    if (!ok || !r.AtEnd()) {
        log::Warning("audio: the clip cache ", m_path, " is damaged; its clips are made again");
        m_clips.clear();
        return false;
    }
    return true;
}

// The clip is moved out, so it must be Put back before Save if it is to stay in the file. On a key
// mismatch the old entry remains until a Put under that name replaces it.
std::optional<AudioClip> ClipCache::Take(const std::string& name, uint64_t key) {
    auto it = m_clips.find(name);
    if (it == m_clips.end() || it->second.key != key) {
        return std::nullopt;
    }
    AudioClip clip = std::move(it->second.clip);
    m_clips.erase(it);
    return clip;
}

void ClipCache::Put(const AudioClip& clip, uint64_t key) {
    m_clips[clip.name] = Entry{key, clip};
}

bool ClipCache::Save() const {
    std::string out(kMagic, sizeof kMagic);
    Write(out, static_cast<uint32_t>(m_clips.size()));
    for (const auto& [name, e] : m_clips) {
        Write(out, static_cast<uint32_t>(name.size()));
        out += name;
        Write(out, e.key);
        Write(out, static_cast<uint8_t>(e.clip.channels));
        Write(out, static_cast<uint8_t>(e.clip.loop ? 1 : 0));
        Write(out, static_cast<uint64_t>(e.clip.samples.size()));
        out.append(reinterpret_cast<const char*>(e.clip.samples.data()), e.clip.samples.size() * sizeof(float));
    }
    // Each writer its own temporary file, renamed into place whole.
    const std::string temporary = m_path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(out.data(), static_cast<std::streamsize>(out.size()))) {
            log::Info("audio: the clip cache ", m_path, " cannot be written; clips are made at every start");
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, m_path, ec);
    if (ec) {
        // The message is logged first because the remove below overwrites ec.
        log::Info("audio: the clip cache ", m_path, " cannot be written: ", ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace kast
