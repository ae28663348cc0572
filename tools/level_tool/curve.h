#pragma once

#include "game/winning_orders.h"

#include <string>
#include <vector>

namespace kast::level_tool {

// One level's point on the difficulty curve: how much of the search space of its pulls wins.
struct CurvePoint {
    int level = 0;
    bool tutorial = false;
    bool recorded = false; // a record of winning orders was found (or the search just ran)
    std::string quest;
    int moves = 0;
    int shortestWin = 0; // pulls of the shortest winning order
    double winsShare = 0.0;

    // Bits of luck a blind player needs: -log2 of the wins share (0 for a level every order wins).
    double Difficulty() const;
};

CurvePoint PointFor(int level, bool tutorial, const WinningOrders& record);

// The table header and one aligned line per level:
//   level  quest         moves  shortest  wins_share  difficulty
//      12  OPEN_CHEST        4         3      0.1250  ######       rest
// The bar grows by one mark per half bit of difficulty; "rest" marks a level clearly easier than
// the hardest of the three before it, "tutorial" a level the replay never draws.
std::string CurveHeader();
std::string CurveLine(const CurvePoint& point, const std::vector<CurvePoint>& before);
// The closing lines: how many levels, the mean wins share by tens of levels.
std::string CurveSummary(const std::vector<CurvePoint>& points);

} // namespace kast::level_tool
