/*
 * Checks the font library: rounding sizes to buckets, splitting and estimating text, finding font
 * files, limiting open fonts and coping with missing files. The file tests need the DejaVu fonts
 * in the system folder. The last test routes the log into a global list, which it clears before
 * each stage so that the counts start from zero.
 */
#include "platform/core/log.h"
#include "platform/render/font_library.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace kast {
namespace {

// Global because the sink is handed over as a plain function, which can carry no state of its own.
std::vector<std::string> g_logged;
void CaptureLog(log::Level level, std::string_view text) {
    if (level != log::Level::Info) {
        g_logged.emplace_back(text);
    }
}

const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu";

TEST(FontLibrary, BucketsAreExactWhenSmallAndCloseWhenLarge) {
    for (float size : {1.0f, 7.0f, 12.0f, 24.0f}) {
        EXPECT_EQ(FontLibrary::BucketSize(size), static_cast<int>(size));
    }
    EXPECT_EQ(FontLibrary::BucketSize(11.6f), 12);
    // A positive size never rounds down to 0, since 0 is the answer for sizes that cannot be
    // drawn: zero, negative or not a number.
    EXPECT_EQ(FontLibrary::BucketSize(0.2f), 1);
    EXPECT_EQ(FontLibrary::BucketSize(0.0f), 0);
    EXPECT_EQ(FontLibrary::BucketSize(-4.0f), 0);
    EXPECT_EQ(FontLibrary::BucketSize(NAN), 0);

    // A popup scaling a 96 px title in from 24 px, a little each frame, visits few fonts.
    std::set<int> buckets;
    int previous = 0;
    // The 705 sizes must share at most 40 buckets, each within 4.5 percent of the size asked for.
    // Buckets may not go down as the size grows, or growing text would shrink for a frame.
    for (float size = 24.0f; size <= 200.0f; size += 0.25f) {
        int bucket = FontLibrary::BucketSize(size);
        EXPECT_GE(bucket, previous);
        EXPECT_NEAR(static_cast<float>(bucket), size, size * 0.045f) << size;
        previous = bucket;
        buckets.insert(bucket);
    }
    EXPECT_LE(buckets.size(), 40u);
    // Huge sizes are capped, so a runaway scale cannot ask for an enormous font.
    EXPECT_LE(FontLibrary::BucketSize(1e9f), 1100);
}

TEST(FontLibrary, SplitsLinesAtNewlines) {
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    // Empty text has no lines, but a newline at the end opens one more, empty line. A carriage
    // return before the newline is dropped.
    const std::vector<Case> cases = {
        {"", {}},
        {"one", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo\n", {"one", "two", ""}},
        {"\n", {"", ""}},
    };
    // Reused for all cases, so SplitLines must replace the old content. The views point into the
    // case's text, which has to outlive them.
    std::vector<std::string_view> lines;
    for (const Case& c : cases) {
        FontLibrary::SplitLines(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(FontLibrary, ApproximateSizeCountsCharactersNotBytes) {
    TextSize ascii = FontLibrary::ApproximateSize("coins", 10);
    // Five characters but eight bytes in UTF-8; both words must come out 5 * 0.6 * 10 = 30 wide.
    TextSize accented = FontLibrary::ApproximateSize("piéçè", 10);
    EXPECT_FLOAT_EQ(ascii.width, accented.width);
    EXPECT_FLOAT_EQ(ascii.width, 5 * 0.6f * 10);
    // The widest line sets the width, here 3 characters for 18, and the number of lines sets the
    // height, 2 * 11.7 = 23.4.
    EXPECT_FLOAT_EQ(FontLibrary::ApproximateSize("a\nbbb", 10).width, 3 * 0.6f * 10);
    EXPECT_FLOAT_EQ(FontLibrary::ApproximateSize("a\nbbb", 10).height, 2 * 1.17f * 10);
    EXPECT_EQ(FontLibrary::ApproximateSize("", 10).height, 0.0f);
}

TEST(FontLibrary, PrefersTheContentFolderThenTheSystem) {
    std::vector<std::string> dirs = FontLibrary::DefaultSearchDirs();
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs.front(), std::string(KAST_CONTENT_DIR) + "/fonts");
    EXPECT_EQ(dirs.back(), kSystemFonts);

    FontLibrary fonts;
    ASSERT_NE(fonts.Get(20, false), nullptr);
    ASSERT_NE(fonts.Get(20, true), nullptr);
    EXPECT_NE(fonts.Path(false).find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(fonts.Path(true).find("DejaVuSans-Bold.ttf"), std::string::npos);
}

TEST(FontLibrary, KeepsABoundedNumberOfSizesOpen) {
    FontLibrary fonts({kSystemFonts});
    TTF_Font* first = fonts.Get(10, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fonts.Get(10, false), first);
    // Asks for 40 more sizes, alternating bold and regular, and checks the limit after every one.
    for (int size = 11; size < 11 + 40; ++size) {
        ASSERT_NE(fonts.Get(size, size % 2 == 0), nullptr);
        EXPECT_LE(fonts.OpenCount(), FontLibrary::kMaxOpenFonts);
    }
    // Not compared with `first`, which may have been closed to make room; the size must simply be
    // available again.
    EXPECT_NE(fonts.Get(10, false), nullptr);
}

TEST(FontLibrary, MissingFilesAreLoggedOnceAndBoldFallsBackToRegular) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "kast_font_library_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    g_logged.clear();
    log::SetSink(&CaptureLog);
    {
        // Each stage uses a new library in its own scope, so the once-only warnings start afresh
        // and the fonts are closed before the files change.
        FontLibrary none({dir.string()});
        EXPECT_EQ(none.Get(20, false), nullptr);
        EXPECT_EQ(none.Get(30, false), nullptr);
        EXPECT_EQ(none.Get(20, true), nullptr);
        // Three failed requests, over two sizes and both weights, share a single message.
        EXPECT_EQ(g_logged.size(), 1u);
        EXPECT_NE(g_logged.front().find(dir.string()), std::string::npos) << "names where it looked";
    }
    g_logged.clear();
    fs::copy_file(fs::path(kSystemFonts) / "DejaVuSans.ttf", dir / "DejaVuSans.ttf");
    {
        FontLibrary regularOnly({dir.string()});
        EXPECT_NE(regularOnly.Get(20, true), nullptr);
        // Path tells which file is really used for bold, here the regular one.
        EXPECT_EQ(regularOnly.Path(true), (dir / "DejaVuSans.ttf").string());
        EXPECT_EQ(g_logged.size(), 1u); // the bold fallback warning
    }
    g_logged.clear();
    // A damaged file is not a font: no crash, nothing opened.
    fs::remove(dir / "DejaVuSans.ttf");
    {
        std::FILE* f = std::fopen((dir / "DejaVuSans.ttf").string().c_str(), "wb");
        std::fputs("not a font", f);
        std::fclose(f);
    }
    {
        FontLibrary damaged({dir.string()});
        EXPECT_EQ(damaged.Get(20, false), nullptr);
        EXPECT_EQ(damaged.Get(24, false), nullptr);
        EXPECT_EQ(g_logged.size(), 1u);
    }
    // The sink is global too, so it is taken out before other tests log anything.
    log::SetSink(nullptr);
    fs::remove_all(dir);
}

} // namespace
} // namespace kast
