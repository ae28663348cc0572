#pragma once

#include "platform/content/content_error.h"
#include "platform/content/json_fields.h"

#include <string>
#include <vector>

namespace kast {

class Transform;

// Every order of pulls that the level tool's solver proved to win a level, kept beside the level
// as levels/wins/level_NNN.json. A winning order stops at the pull after which the level was
// decided: whatever is pulled after it changes nothing. The hint reads it to tell a stuck player
// what to pull next from where he stands, and the level tool reads it to draw the difficulty curve.
//   { "quest": "COLLECT", "moves": ["GemPin", "LavaPin"], "wins": [["GemPin"], ["LavaPin", "GemPin"]] }
struct WinningOrders {
    std::string quest;                          // the layout's quest name, for the curve
    std::vector<std::string> moves;             // every pin and rope of the level as play begins
    std::vector<std::vector<std::string>> wins; // the proven winning orders, each a list of move names

    // What the hint tells a player who has made `made` (pin and rope names, in order) so far.
    struct Advice {
        enum class Kind {
            Next, // `move` is the next pull of a winning order that starts with the pulls made
            Done, // the pulls made already hold a whole winning order: nothing is left to pull
            Lost, // no winning order starts with the pulls made: only a replay can win
            None, // nothing is recorded: the level has no hint to give
        };
        Kind kind = Kind::None;
        std::string move;
    };
    Advice AdviceAfter(const std::vector<std::string>& made) const;

    // The share of all orders of the moves that win: a winning order of k pulls stands for every
    // order that starts with it, (n - k)! of the n! orders of n moves.
    double WinsShare() const;
    // Pulls of the shortest winning order; 0 when none is recorded.
    int ShortestWin() const;

    // The name a pin or rope is recorded by: the path of object names to it from below its level's
    // root ("LavaPin", "RopeLeft/Segments"), which the root's Transform::Find follows back.
    static std::string MoveName(const Transform& object);
    // levels/level_005.json -> levels/wins/level_005.json
    static std::string PathFor(const std::string& levelFile);
    // Reads the record of a level file below the content folder: false when there is none, or
    // (with the faults in `errors`) when it cannot be read.
    static bool Read(const std::string& levelFile, WinningOrders& out, ContentErrors& errors);
    // The same for the game: a level without a record has no hint, and a record that cannot be
    // read is logged with its file and reads as none.
    static WinningOrders Load(const std::string& levelFile);
    // The record in its file layout: one winning order a line, so a change reads in a diff.
    std::string ToText() const;
    bool operator==(const WinningOrders&) const = default;
    static bool FromJson(const Json& doc, const std::string& file, WinningOrders& out, ContentErrors& errors);
};

} // namespace kast
