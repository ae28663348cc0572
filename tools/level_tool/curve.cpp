/*
 * Turns a level's winning-order record into one row of a text table and sums the rows up. PointFor
 * copies the record's figures into a CurvePoint, CurveLine prints it against the points before it,
 * and CurveSummary averages the wins shares. Nothing is kept between calls, so the caller holds
 * the points and their order.
 */
#include "level_tool/curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kast::level_tool {

namespace {

constexpr int kBarCap = 24;         // marks; a share of 1 in 720 (six moves, one order) takes 19
constexpr double kRestDrop = 1.5;   // bits easier than the hardest of the levels just before
constexpr size_t kRestLookBack = 3; // levels

} // namespace

// A share of 0.125 gives 3 bits. A share of zero has no logarithm and reads 0 here, the same as a
// level that every order wins.
double CurvePoint::Difficulty() const {
    return winsShare > 0.0 ? std::max(0.0, -std::log2(winsShare)) : 0.0;
}

CurvePoint PointFor(int level, bool tutorial, const WinningOrders& record) {
    CurvePoint p;
    p.level = level;
    p.tutorial = tutorial;
    p.recorded = !record.moves.empty();
    p.quest = record.quest;
    p.moves = static_cast<int>(record.moves.size());
    p.shortestWin = record.ShortestWin();
    p.winsShare = record.WinsShare();
    return p;
}

std::string CurveHeader() {
    return "level  quest         moves  shortest  wins_share  difficulty";
}

std::string CurveLine(const CurvePoint& p, const std::vector<CurvePoint>& before) {
    char line[160];
    if (!p.recorded) {
        std::snprintf(line, sizeof line,
                      "%5d  no winning orders recorded (kast-level solve --level %d --write-solutions)",
                      p.level, p.level);
        return line;
    }
    // Two marks per bit, so 3 bits draw 6 marks. The cap also keeps the padding count below from
    // going negative before its cast to size_t.
    const int marks = std::min(kBarCap, static_cast<int>(std::lround(2.0 * p.Difficulty())));
    const std::string bar =
        std::string(static_cast<size_t>(marks), '#') + std::string(static_cast<size_t>(kBarCap - marks), ' ');
    double hardest = 0.0;
    // Tutorials and unrecorded levels are skipped below but still use up a place among the three.
    const size_t from = before.size() > kRestLookBack ? before.size() - kRestLookBack : 0;
    for (size_t i = from; i < before.size(); ++i) {
        if (before[i].recorded && !before[i].tutorial) {
            hardest = std::max(hardest, before[i].Difficulty());
        }
    }
    // With 4 bits as the hardest and 2 here, the drop of 2 reaches the limit and the level is a
    // rest.
    const char* note = p.tutorial ? "tutorial" : hardest - p.Difficulty() >= kRestDrop ? "rest" : "";
    std::snprintf(line, sizeof line, "%5d  %-12s  %5d  %8d  %10.4f  %s %s", p.level,
                  p.quest.empty() ? "?" : p.quest.c_str(), p.moves, p.shortestWin, p.winsShare, bar.c_str(),
                  note);
    std::string out = line;
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string CurveSummary(const std::vector<CurvePoint>& points) {
    std::string out;
    int missing = 0;
    // Groups go by position in the list, not by level number; one without any record prints no
    // line, which also avoids dividing by zero.
    for (size_t start = 0; start < points.size(); start += 10) {
        double sum = 0.0;
        int counted = 0;
        const size_t end = std::min(points.size(), start + 10);
        for (size_t i = start; i < end; ++i) {
            if (points[i].recorded) {
                sum += points[i].winsShare;
                ++counted;
            }
        }
        if (counted > 0) {
            char line[96];
            std::snprintf(line, sizeof line, "levels %d-%d: mean wins_share=%.4f\n", points[start].level,
                          points[end - 1].level, sum / counted);
            out += line;
        }
    }
    for (const CurvePoint& p : points) {
        missing += p.recorded ? 0 : 1;
    }
    out += std::to_string(points.size()) + " levels, " + std::to_string(missing) + " without a record\n";
    return out;
}

} // namespace kast::level_tool
