#pragma once

#include "level_tool/game_process.h"
#include "level_tool/level_source.h"
#include "game/winning_orders.h"

#include <functional>
#include <string>
#include <vector>

namespace kast::level_tool {

// One thing the player can do in a level: pull a pin (a tap on it) or cut a rope (a swipe
// across it).
struct Move {
    enum class Kind { Pin, Rope };
    Kind kind = Kind::Pin;
    std::string name;   // the pin's or rope's object name
    InputAction action; // where the finger goes (its time is set per order)
    bool key = false;   // a key pin: the hero waits until every one of them has gone
};

// The moves of a level as it stands when play begins, found by playing its first frame.
struct LevelMoves {
    bool ok = false;
    std::string quest; // the layout's quest name
    std::vector<Move> moves;
    std::string error;
};
LevelMoves FindMoves(int levelNumber);

// The input of one order of moves: move i at settings.firstMove + i * settings.wait.
InputScript ScriptFor(const std::vector<Move>& moves, const std::vector<int>& order,
                      const SolveSettings& settings);
// The same as text with a comment per move, ready to replay with `kast --headless`.
std::string ScriptText(const std::vector<Move>& moves, const std::vector<int>& order,
                       const SolveSettings& settings);
// How long a play of that many moves may last before it counts as stuck.
float PlaySeconds(size_t moveCount, const SolveSettings& settings);

// Every order of a level's moves, counted: an order that ends the level before its last move
// stands for every order that starts the same way.
struct SolveResult {
    int level = 0;
    std::string quest;
    int moves = 0;
    long long orders = 0; // every order of the moves: wins and losses add up to it once the search ends
    long long wins = 0;
    long long losses = 0; // every order that does not win, the stuck ones included
    long long lost = 0;   // orders that end in a loss
    long long stuck = 0;  // orders after which the level neither wins nor loses
    int plays = 0;
    double seconds = 0.0;     // wall time of the search
    std::string winningInput; // one winning order, as input text; empty when none wins
    std::vector<std::string> moveNames;              // the level's pins and ropes, in search order
    std::vector<std::vector<std::string>> winningOrders; // every winning order, up to its deciding move
    // What pulling the key pins alone does, every other pin left in place: "win" when every order of
    // them wins, else how the first order that does not win ends ("lose" or "none"). A level that
    // opening the hero's way already wins is a walk; only the tutorials may be that.
    std::string keyPinsAlone;
    // How the level stands after kIdleSeconds with no touch at all (IdleCheck): "none" while still
    // in play, as it must be (a player looks before acting), else "lose" or "win" and when.
    std::string idle = "none";
    double idleDecidedAt = -1.0;
    bool tutorial = false; // the catalogue lists its template in levelSkips
    std::string error;

    bool KeyPinsAloneWin() const { return keyPinsAlone == "win"; }
    // Nothing happened while nobody touched it.
    bool StandsUntouched() const { return idle == "none"; }
    // Won by some order and lost by some order, not won by merely opening the way, and still in
    // play after half a minute untouched: a puzzle, not a walk or a trap for whoever looks first.
    bool IsPuzzle() const {
        return error.empty() && wins > 0 && lost > 0 && (tutorial || !KeyPinsAloneWin()) && StandsUntouched();
    }
    // Why the level is no puzzle ("no order wins", ...); empty when it is one.
    std::string Verdict() const;
    // The share of all orders that win (0 when the search found none).
    double WinsShare() const { return orders > 0 ? static_cast<double>(wins) / static_cast<double>(orders) : 0.0; }
    // "level=3 quest=COLLECT pins=4 wins=2 losses=22 wins_share=0.0833 seconds=0.8"
    std::string Line() const;
    // The winning orders as the game keeps them beside the level, for its hint.
    WinningOrders Record() const;
    std::string ToJson() const;
    static SolveResult FromJson(const std::string& text);
};

// The text of a level's recorded solution (levels/solutions/), replayed by `kast --headless`.
std::string SolutionText(int levelNumber, const std::string& winningInput);
// Records a solved level beside its file: the winning input (replayed by the tests) and every
// winning order (read by the game's hint). False, with the path that could not be written in
// `failed`, when one of them cannot be.
bool WriteSolution(const std::string& levelFile, const SolveResult& r, std::string& failed);

// Searches one level; each play runs in a fresh copy of this process. `progress`, when given,
// sees the counts so far after every play.
SolveResult SolveLevel(int levelNumber, const SolveSettings& settings,
                       const std::function<void(const SolveResult&)>& progress = {});
// Whether the catalogue lists level N's template in levelSkips: a tutorial, never drawn again.
bool IsTutorialLevel(int levelNumber);
// The solver settings recorded in a level's source; the defaults when it has none.
SolveSettings SettingsForLevel(int levelNumber);

} // namespace kast::level_tool
