#pragma once

#include "platform/render/renderer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace kast {

// The game's one typeface, DejaVu Sans, regular and bold, opened at the sizes labels ask for.
// Font files are read once into memory; opened sizes are kept up to a bound, least recently used
// first out.
class FontLibrary {
public:
    // Folders searched for DejaVuSans.ttf and DejaVuSans-Bold.ttf, the first that has the file wins.
    explicit FontLibrary(std::vector<std::string> searchDirs = DefaultSearchDirs());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The content's fonts folder first, then the system's DejaVu folder.
    static std::vector<std::string> DefaultSearchDirs();

    // The font opened at `bucketSize` pixels (a value from BucketSize); nullptr when no font file
    // can be found or read, which is logged once per weight.
    TTF_Font* Get(int bucketSize, bool bold);
    // The file a weight was loaded from; empty until Get first finds it, or when none was found.
    const std::string& Path(bool bold) const;
    size_t OpenCount() const { return m_open.size(); }

    // Sizes are rasterised on a ladder, every pixel up to 24 px and then steps of about 6%, and
    // drawn scaled to the exact size asked for; a label whose size is tweened each frame then
    // reuses a handful of fonts and textures.
    static int BucketSize(float pixelSize);
    // Metrics without a font: 0.6 em per character, lines 1.17 em apart. Used when the font is
    // missing and by renderers that draw nothing.
    static TextSize ApproximateSize(std::string_view utf8, float pixelSize);
    // Splits at '\n' (dropping a '\r' before it); an empty text has no lines.
    static void SplitLines(std::string_view utf8, std::vector<std::string_view>& lines);

    static constexpr size_t kMaxOpenFonts = 24;

private:
    struct Face {
        bool searched = false;
        bool syntheticBold = false; // bold drawn by the regular file with a bold style
        std::string path;
        std::vector<uint8_t> bytes;
    };
    struct OpenFont {
        int size = 0;
        bool bold = false;
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };

    Face& LoadFace(bool bold);
    bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) const;

    std::vector<std::string> m_searchDirs;
    Face m_faces[2]; // regular, bold
    std::vector<OpenFont> m_open;
    uint64_t m_clock = 0;
    bool m_ttfReady = false;
};

} // namespace kast
