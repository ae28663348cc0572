/*
 * Turns text into a time-sorted list of touches and back again. Load checks and reads a file and
 * hands its text to Parse, which checks each line and stops at the first bad one. Both report
 * failure by returning false with a message in `error`, and ToText writes actions in the line form
 * that Parse reads.
 */
#include "platform/app/input_script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace kast {

bool InputScript::Parse(const std::string& text, InputScript& out, std::string& error) {
    if (text.size() > kMaxBytes) {
        error = "longer than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    // Actions gather here and reach `out` only at the end, so a failure leaves the caller's script
    // as it was.
    InputScript parsed;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the file.
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) {
            continue;
        }
        // Returns false so that a caller can set the message and leave Parse in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + " (\"" + line + "\")";
            return false;
        };
        char* end = nullptr;
        float time = std::strtof(first.c_str(), &end);
        // The whole word must be used up: "1.5x" stops at the x and is refused. strtof also
        // accepts "nan" and "inf" and overflows to infinity, hence the isfinite test.
        if (end == first.c_str() || *end != '\0' || !std::isfinite(time) || time < 0) {
            return fail("expected a time in seconds first");
        }
        if (time > kMaxSeconds) {
            return fail("a time past " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
        }
        std::string verb;
        // With no second word the verb stays empty, matches no form below and ends in the usage
        // message.
        words >> verb;
        InputAction a;
        a.time = time;
        std::vector<float> nums;
        std::string w;
        while (words >> w) {
            float v = std::strtof(w.c_str(), &end);
            if (end == w.c_str() || *end != '\0' || !std::isfinite(v)) {
                return fail("'" + w + "' is not a number");
            }
            nums.push_back(v);
        }
        // The count must fit exactly, so 'tap 1 2 3' is refused rather than its last number
        // dropped.
        if (verb == "tap" && nums.size() == 2) {
            a.kind = InputAction::Kind::Tap;
            // A touch that stays put has both ends at the same point, so playback can move and
            // release it just like a swipe.
            a.from = a.to = {nums[0], nums[1]};
        } else if (verb == "swipe" && (nums.size() == 4 || nums.size() == 5)) {
            a.kind = InputAction::Kind::Swipe;
            a.from = {nums[0], nums[1]};
            a.to = {nums[2], nums[3]};
            a.duration = nums.size() == 5 ? nums[4] : 0.15f;
        } else if (verb == "hold" && nums.size() == 3) {
            a.kind = InputAction::Kind::Hold;
            a.from = a.to = {nums[0], nums[1]};
            a.duration = nums[2];
        } else {
            return fail("expected 'tap x y', 'swipe x1 y1 x2 y2 [seconds]' or 'hold x y seconds'");
        }
        if (a.duration < 0) {
            return fail("a duration cannot be negative");
        }
        if (a.duration > kMaxSeconds) {
            return fail("a duration past " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
        }
        for (float v : {a.from.x, a.from.y, a.to.x, a.to.y}) {
            if (std::fabs(v) > kMaxCoordinate) {
                return fail("a point farther than " + std::to_string(static_cast<int>(kMaxCoordinate)) +
                            " units from the centre");
            }
        }
        // Tested before the push, so action number kMaxActions is still taken and the next one
        // fails.
        if (parsed.actions.size() >= kMaxActions) {
            return fail("more than " + std::to_string(kMaxActions) + " touches");
        }
        parsed.actions.push_back(a);
    }
    // Playback looks only at the next action in the list, so the order must be by time. The stable
    // sort keeps lines with equal times in file order.
    std::stable_sort(parsed.actions.begin(), parsed.actions.end(),
                     [](const InputAction& x, const InputAction& y) { return x.time < y.time; });
    out = std::move(parsed);
    return true;
}

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
    std::error_code ec;
    // Given an error_code, status reports failure there instead of throwing.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read " + path + ": no such file";
        return false;
    }
    // Checked before the file is opened, since opening or reading a pipe or device could block.
    if (!std::filesystem::is_regular_file(status)) {
        error = "cannot read " + path + ": " +
                (std::filesystem::is_directory(status) ? "a folder, not a file of touches" : "not a plain file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Read no more than the limit and one byte, whatever the file claims to be.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer puts the stream in a failed state, which is expected here;
    // gcount tells how much really arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // The one extra byte tells a file of exactly kMaxBytes, which passes, from a longer one.
    if (text.size() > kMaxBytes) {
        error = path + ": longer than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    if (!Parse(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string InputScript::ToText() const {
    std::ostringstream out;
    // This counts significant digits, not decimals: 12.3456 is written as 12.35.
    out << std::setprecision(4);
    for (const InputAction& a : actions) {
        out << a.time << ' ';
        switch (a.kind) {
        case InputAction::Kind::Tap:
            out << "tap " << a.from.x << ' ' << a.from.y;
            break;
        case InputAction::Kind::Swipe:
            // The duration is written even when it equals the default that Parse would fill in.
            out << "swipe " << a.from.x << ' ' << a.from.y << ' ' << a.to.x << ' ' << a.to.y << ' ' << a.duration;
            break;
        case InputAction::Kind::Hold:
            out << "hold " << a.from.x << ' ' << a.from.y << ' ' << a.duration;
            break;
        }
        out << '\n';
    }
    return out.str();
}

} // namespace kast
