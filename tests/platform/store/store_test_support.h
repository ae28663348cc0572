#pragma once

#include "platform/core/log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace kast::testing {

// A fresh folder per test under the system temp folder, removed afterwards. The process id is in
// its name, so two runs of the suite at once (two builds, two checkouts) never share a folder.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kast-store-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects the engine log lines written while it lives.
class LogCapture {
public:
    struct Line {
        log::Level level;
        std::string text;
    };

    LogCapture() {
        Lines().clear();
        log::SetSink([](log::Level level, std::string_view text) {
            Lines().push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when a line of `level` contains every one of `pieces`.
    bool Has(log::Level level, const std::vector<std::string>& pieces) const {
        for (const Line& line : Lines()) {
            bool all = line.level == level;
            for (const std::string& piece : pieces) {
                all = all && line.text.find(piece) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }
    size_t Count() const { return Lines().size(); }

private:
    static std::vector<Line>& Lines() {
        static std::vector<Line> lines;
        return lines;
    }
};

} // namespace kast::testing
