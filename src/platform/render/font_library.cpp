/*
 * Finds the regular and bold font files, keeps their bytes in memory and opens them through
 * SDL_ttf at the pixel sizes asked for. Get is the way in: it returns an open font or has LoadFace
 * search the folders on the first need of a weight, then opens one from the face's bytes.
 * BucketSize limits how many distinct sizes arise, and the least recently used font is closed when
 * too many are open. ApproximateSize and SplitLines need no font at all.
 */
#include "platform/render/font_library.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr int kLadderStart = 24;     // pixels; every size up to here is its own bucket
constexpr float kLadderStep = 1.06f; // ratio between buckets above the start
constexpr int kMaxPixelSize = 1024;
constexpr float kApproxAdvance = 0.6f; // em per character
constexpr float kApproxLine = 1.17f;   // em per line

// An empty folder gives the bare file name, which is then looked up relative to the working
// directory.
std::string JoinPath(const std::string& dir, const char* file) {
    if (dir.empty() || dir.back() == '/') {
        return dir + file;
    }
    return dir + "/" + file;
}

size_t CountCodepoints(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8) {
        // Every byte but a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}
} // namespace

FontLibrary::FontLibrary(std::vector<std::string> searchDirs) : m_searchDirs(std::move(searchDirs)) {
    // On failure m_ttfReady stays false: Get then returns null for everything, and the destructor
    // skips TTF_Quit.
    if (TTF_Init() == 0) {
        m_ttfReady = true;
    } else {
        log::Error("text disabled: SDL_ttf failed to start: ", TTF_GetError());
    }
}

// Fonts are closed before TTF_Quit, and while the face bytes they read from still exist, since
// members are destroyed after this body.
FontLibrary::~FontLibrary() {
    for (OpenFont& open : m_open) {
        TTF_CloseFont(open.font);
    }
    m_open.clear();
    if (m_ttfReady) {
        TTF_Quit();
    }
}

// The order is the priority: LoadFace stops at the first folder that yields the file.
std::vector<std::string> FontLibrary::DefaultSearchDirs() {
    std::vector<std::string> dirs;
#ifdef KAST_CONTENT_DIR
    dirs.push_back(std::string(KAST_CONTENT_DIR) + "/fonts");
#endif
    // An installed game keeps its content beside the executable.
    if (char* base = SDL_GetBasePath()) {
        // SDL's base path already ends in a separator, and the caller has to free the string.
        dirs.push_back(std::string(base) + "content/fonts");
        SDL_free(base);
    }
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    return dirs;
}

// A file that cannot be opened is passed over silently, as most folders may lack it; one that
// opens but is empty or reads short is logged. Either failure lets the search go on to the next
// folder.
bool FontLibrary::ReadFile(const std::string& path, std::vector<uint8_t>& bytes) const {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    Sint64 size = SDL_RWsize(file);
    bool ok = size > 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = SDL_RWread(file, bytes.data(), 1, bytes.size()) == bytes.size();
    }
    SDL_RWclose(file);
    if (!ok) {
        // A partial read must not stay behind, because callers take non-empty bytes to mean a
        // loaded face.
        bytes.clear();
        log::Warning("font file ", path, " could not be read");
    }
    return ok;
}

FontLibrary::Face& FontLibrary::LoadFace(bool bold) {
    Face& face = m_faces[bold ? 1 : 0];
    if (face.searched) {
        return face;
    }
    // Set before the search, so a missing font is looked for and logged once rather than on each
    // call.
    face.searched = true;
    const char* file = bold ? kBoldFile : kRegularFile;
    for (const std::string& dir : m_searchDirs) {
        std::string path = JoinPath(dir, file);
        if (ReadFile(path, face.bytes)) {
            face.path = path;
            return face;
        }
    }
    // Without a bold file the regular face stands in: its bytes stay in m_faces[0] and only the
    // flag and path are set here. If that is missing too, the nested call has already logged the
    // error.
    if (bold) {
        Face& regular = LoadFace(false);
        if (!regular.bytes.empty()) {
            log::Warning("font ", kBoldFile, " not found; bold text is drawn from ", regular.path);
            face.syntheticBold = true;
            face.path = regular.path;
            return face;
        }
        return face;
    }
    std::string searched;
    for (const std::string& dir : m_searchDirs) {
        searched += searched.empty() ? dir : ", " + dir;
    }
    log::Error("font ", file, " not found in ", searched.empty() ? "(no folders)" : searched,
               "; text will not be drawn");
    return face;
}

// Starts no search, so it reports what LoadFace has found so far; for synthetic bold that is the
// regular file.
const std::string& FontLibrary::Path(bool bold) const {
    return m_faces[bold ? 1 : 0].path;
}

// The library owns the returned font. A later call that opens another may close it to make room,
// so fetch it again for each use instead of storing it.
TTF_Font* FontLibrary::Get(int bucketSize, bool bold) {
    if (!m_ttfReady || bucketSize <= 0) {
        return nullptr;
    }
    // The clock counts calls, and the entry with the smallest lastUse is the one that gets closed.
    ++m_clock;
    for (OpenFont& open : m_open) {
        if (open.size == bucketSize && open.bold == bold) {
            open.lastUse = m_clock;
            return open.font;
        }
    }
    Face& face = LoadFace(bold);
    const std::vector<uint8_t>& bytes = face.syntheticBold ? m_faces[0].bytes : face.bytes;
    if (bytes.empty()) {
        return nullptr;
    }
    // SDL reads this memory in place, so the bytes have to stay put while the font is open. The 1
    // passed to TTF_OpenFontRW makes SDL_ttf close the stream, even when opening fails.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = memory != nullptr ? TTF_OpenFontRW(memory, 1, bucketSize) : nullptr;
    if (font == nullptr) {
        log::Error("font ", face.path, " could not be opened at ", bucketSize, " px (", TTF_GetError(),
                   "); text in it will not be drawn");
        // A file that fails once fails at every size: forget it rather than retry each frame.
        Face& owner = face.syntheticBold ? m_faces[0] : face;
        owner.bytes.clear();
        owner.bytes.shrink_to_fit();
        return nullptr;
    }
    if (face.syntheticBold) {
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    // Room is made only after the new font has opened, so a failed open costs no cached one.
    if (m_open.size() >= kMaxOpenFonts) {
        auto oldest =
            std::min_element(m_open.begin(), m_open.end(),
                             [](const OpenFont& a, const OpenFont& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        m_open.erase(oldest);
    }
    m_open.push_back({bucketSize, bold, font, m_clock});
    return font;
}

int FontLibrary::BucketSize(float pixelSize) {
    if (!(pixelSize > 0.0f)) {
        return 0;
    }
    float size = std::min(pixelSize, static_cast<float>(kMaxPixelSize));
    if (size <= static_cast<float>(kLadderStart) + 0.5f) {
        return std::max(1, static_cast<int>(std::lround(size)));
    }
    // Rounds to the nearest step on a logarithmic scale: 40 is 8.77 steps above 24, so it takes
    // step 9, and 24 * 1.06^9 = 40.5 gives bucket 41.
    float steps = std::round(std::log(size / static_cast<float>(kLadderStart)) / std::log(kLadderStep));
    return static_cast<int>(std::lround(static_cast<float>(kLadderStart) * std::pow(kLadderStep, steps)));
}

// "ab\ncde" at 20 pixels has 3 characters in its widest line and 2 lines, giving 36 by 46.8.
TextSize FontLibrary::ApproximateSize(std::string_view utf8, float pixelSize) {
    if (!(pixelSize > 0.0f)) {
        return {};
    }
    std::vector<std::string_view> lines;
    SplitLines(utf8, lines);
    if (lines.empty()) {
        return {};
    }
    size_t widest = 0;
    for (std::string_view line : lines) {
        widest = std::max(widest, CountCodepoints(line));
    }
    return {static_cast<float>(widest) * kApproxAdvance * pixelSize,
            static_cast<float>(lines.size()) * kApproxLine * pixelSize};
}

// The lines are views into the text, which must outlive them. "a\r\nb\n" gives "a", "b" and an
// empty last line, while an empty text gives none.
void FontLibrary::SplitLines(std::string_view utf8, std::vector<std::string_view>& lines) {
    lines.clear();
    if (utf8.empty()) {
        return;
    }
    size_t start = 0;
    while (true) {
        size_t end = utf8.find('\n', start);
        std::string_view line =
            utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
}

} // namespace kast
