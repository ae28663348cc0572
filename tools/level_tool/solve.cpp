/*
 * Searches the orders in which a level's moves can be made and counts how they end. FindMoves
 * starts the level in a child process and lists its pins and ropes as taps and swipes; SolveLevel
 * turns orders of them into scripts, plays each in a child of its own and gathers the counts, the
 * winning orders and one winning input in a SolveResult. Verdict judges that result, ToJson and
 * FromJson carry it as text, and WriteSolution stores it. The play scene is opened only inside
 * children, so a crash there reaches the caller as an error text.
 */
#include "level_tool/solve.h"

#include "game/game_manager.h"
#include "game/level_config.h"
#include "game/map_level_manager.h"
#include "level_tool/idle_check.h"
#include "mechanics/physics_layers.h"
#include "mechanics/rope_node.h"
#include "mechanics/stick_barrier.h"
#include "platform/content/json_fields.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_2d.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

namespace kast::level_tool {

namespace {

constexpr int kTouchMask = LayerMask::Of({PhysicsLayers::Pin, PhysicsLayers::Rope});
constexpr float kSwipeHalf = 0.3f;  // a rope cut crosses the rope this far to each side
constexpr float kPanelGrace = 4.0f; // seconds for the panel to show once the level is decided

// Gives 1 for 0 and 1, and 24 for 4. It counts both the orders of a whole level and the orders
// that one play, decided early, stands for. The result fits 64 bits up to n = 20.
long long Factorial(int n) {
    long long f = 1;
    for (int i = 2; i <= n; ++i) {
        f *= i;
    }
    return f;
}

// A cast from a point to itself asks what lies right there among pins and ropes. Comparing the
// object, not just checking for a hit, rejects a spot where something else is found first.
bool TouchFinds(Vec2 p, const SceneObject& target) {
    return Physics2D::LineCast(p, p, kTouchMask).gameObject() == &target;
}

// A point of the pin that a finger finds: the middle of its collider when nothing covers it,
// else a point further along.
bool PinTouchPoint(const StickBarrier& pin, Vec2& out) {
    const Collider2D* collider = pin.gameObject().GetComponent<Collider2D>();
    if (collider == nullptr) {
        return false;
    }
    Bounds b = collider->bounds();
    // The points run along the longer side of the bounds, on its middle line. A pin from x = 0 to
    // x = 2 is tried at 1, 0.7, 1.3, 0.4, 1.6, 0.2 and 1.8, so the most central free point wins.
    const bool wide = b.Size().x >= b.Size().y;
    for (float f : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f, 0.1f, 0.9f}) {
        Vec2 p = wide ? Vec2{b.min.x + (b.max.x - b.min.x) * f, b.Center().y}
                      : Vec2{b.Center().x, b.min.y + (b.max.y - b.min.y) * f};
        if (TouchFinds(p, pin.gameObject())) {
            out = p;
            return true;
        }
    }
    return false;
}

// Writes at most three decimals without trailing zeros: 1.5 gives "1.5" and 10 gives "10", because
// the stripping of zeros stops at the point. A tiny negative such as -0.0001 would end as "-0" and
// is written as "0".
std::string Round(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    std::string s = text;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

} // namespace

// The time of the last move, then the settling time and the grace for the panel. With the default
// settings 3 moves take 1 + 2 * 1.5 + 10 + 4 = 18 seconds. The test for zero keeps the unsigned
// subtraction from wrapping round; a play without moves lasts 15.
float PlaySeconds(size_t moveCount, const SolveSettings& settings) {
    float last = settings.firstMove + settings.wait * static_cast<float>(moveCount == 0 ? 0 : moveCount - 1);
    return last + settings.settle + kPanelGrace;
}

// The child loads the level, works out for each pin and rope a gesture that reaches it, and sends
// names and coordinates back as JSON, since pointers into its scene mean nothing in this process.
// One move that cannot be made fails the whole level: a search without it would give wrong counts.
LevelMoves FindMoves(int levelNumber) {
    std::string text = RunInChild([levelNumber] {
        log::SetEnabled(false);
        Json out = Json::object();
        HeadlessGame game(levelNumber);
        if (!game.loaded()) {
            out["error"] = "the play scene did not load";
            return out.dump();
        }
        game.Play(InputScript{}, 1.0f / 60.0f); // the first frame creates the layout
        MapLevelManager* layout = MapLevelManager::Instance;
        if (layout == nullptr) {
            out["error"] = "the level has no layout";
            return out.dump();
        }
        out["quest"] = MapLevelManager::kQuestTypeNames[static_cast<size_t>(layout->questType)];
        Json moves = Json::array();
        for (StickBarrier* pin : layout->gameObject().GetComponentsInChildren<StickBarrier>()) {
            if (!pin->gameObject().CompareTag("StickBarrie")) {
                continue;
            }
            Vec2 p;
            if (!PinTouchPoint(*pin, p)) {
                out["error"] = "no finger can reach the pin '" + pin->gameObject().name + "'";
                return out.dump();
            }
            // A pin is a key pin when the layout's lstAllStick refers to it. SolveLevel plays
            // these pins on their own before the full search.
            const bool key = std::any_of(layout->lstAllStick.begin(), layout->lstAllStick.end(),
                                         [pin](const Ref<StickBarrier>& k) { return k.Get() == pin; });
            moves.push_back({{"kind", "pin"},
                             {"name", WinningOrders::MoveName(pin->transform())},
                             {"at", {p.x, p.y}},
                             {"key", key}});
        }
        // Ropes: the segments under one rope parent are one rope.
        std::vector<SceneObject*> parents;
        // The map is sorted by address, which can change from run to run, so `parents` remembers
        // the order in which the ropes were met and keeps the numbering of moves steady.
        std::map<SceneObject*, std::vector<RopeNode*>> segments;
        for (RopeNode* node : layout->gameObject().GetComponentsInChildren<RopeNode>()) {
            SceneObject* parent = node->gRopeParent.Get();
            if (parent == nullptr) {
                continue;
            }
            if (segments.count(parent) == 0) {
                parents.push_back(parent);
            }
            segments[parent].push_back(node);
        }
        for (SceneObject* parent : parents) {
            const std::vector<RopeNode*>& list = segments[parent];
            Vec2 first = list.front()->transform().position();
            Vec2 last = list.back()->transform().position();
            Vec2 along = last - first;
            float length = std::sqrt(along.x * along.x + along.y * along.y);
            // A unit vector at right angles to the line from the first segment to the last. For a
            // rope hanging straight down by 2, `along` is (0, -2) and this gives (1, 0), a level
            // swipe 0.6 long. A rope with a single segment has no direction, so it gets the level
            // swipe too.
            Vec2 across = length > 1e-4f ? Vec2{-along.y / length, along.x / length} : Vec2{1.0f, 0.0f};
            bool found = false;
            // Visits each segment once and stops at the first clear swipe. With 5 segments the
            // indexes come as 2, 1, 3, 0, 4; adding the list size before the remainder keeps the
            // steps to the left from going below zero.
            for (size_t k = 0; k < list.size() && !found; ++k) {
                // From the middle segment outwards.
                size_t i = (list.size() / 2 + (k % 2 == 0 ? k / 2 : list.size() - (k + 1) / 2)) % list.size();
                Vec2 mid = list[i]->transform().position();
                Vec2 a = mid - across * kSwipeHalf;
                Vec2 b = mid + across * kSwipeHalf;
                CastHit pinHit = Physics2D::LineCast(a, b, LayerMask::Of(PhysicsLayers::Pin));
                if (pinHit.gameObject() != nullptr) {
                    continue; // the finger would pull a pin on its way
                }
                moves.push_back({{"kind", "rope"},
                                 {"name", WinningOrders::MoveName(parent->transform)},
                                 {"from", {a.x, a.y}},
                                 {"to", {b.x, b.y}}});
                found = true;
            }
            if (!found) {
                out["error"] = "no swipe cuts the rope '" + parent->name + "' without touching a pin";
                return out.dump();
            }
        }
        // The hint and the recorded winning orders tell the moves apart by name.
        std::set<std::string> names;
        for (const Json& m : moves) {
            if (!names.insert(m["name"].get<std::string>()).second) {
                out["error"] = "two moves are named '" + m["name"].get<std::string>() + "': name them apart";
                return out.dump();
            }
        }
        out["moves"] = std::move(moves);
        return out.dump();
    });
    LevelMoves result;
    Json doc = Json::parse(text, nullptr, false);
    // A child that crashed leaves no JSON object behind, which is how the failure is noticed here
    // without a success flag.
    if (doc.is_discarded() || !doc.is_object()) {
        result.error = "the level could not be played";
        return result;
    }
    // Tested before the moves are read: the child returns as soon as it meets a fault, so "moves"
    // is there only when "error" is not.
    if (doc.contains("error")) {
        result.error = doc["error"].get<std::string>();
        return result;
    }
    result.quest = doc.value("quest", std::string());
    for (const Json& m : doc["moves"]) {
        Move move;
        move.name = m.value("name", std::string());
        move.key = m.value("key", false);
        if (m["kind"] == "pin") {
            move.kind = Move::Kind::Pin;
            move.action.kind = InputAction::Kind::Tap;
            // A tap starts and ends at the same point, so both ends are set.
            move.action.from = move.action.to = {m["at"][0].get<float>(), m["at"][1].get<float>()};
        } else {
            move.kind = Move::Kind::Rope;
            move.action.kind = InputAction::Kind::Swipe;
            move.action.from = {m["from"][0].get<float>(), m["from"][1].get<float>()};
            move.action.to = {m["to"][0].get<float>(), m["to"][1].get<float>()};
            move.action.duration = 0.15f;
        }
        result.moves.push_back(std::move(move));
    }
    result.ok = true;
    return result;
}

InputScript ScriptFor(const std::vector<Move>& moves, const std::vector<int>& order,
                      const SolveSettings& settings) {
    // Through the text, so a play sees exactly what a replay of the written input sees.
    InputScript script;
    std::string error;
    InputScript::Parse(ScriptText(moves, order, settings), script, error);
    return script;
}

// `order` holds indexes into `moves` and may name just some of them, as it does for the key pins
// alone. Each move becomes one line, timed by its place in the order: with the default settings
// {1, 0} puts move 1 at 1 second and move 0 at 2.5. The name after the `#` tells a reader which
// pin or rope is meant.
std::string ScriptText(const std::vector<Move>& moves, const std::vector<int>& order,
                       const SolveSettings& settings) {
    std::ostringstream out;
    for (size_t i = 0; i < order.size(); ++i) {
        const Move& m = moves[static_cast<size_t>(order[i])];
        const float t = settings.firstMove + settings.wait * static_cast<float>(i);
        if (m.kind == Move::Kind::Pin) {
            out << Round(t) << " tap " << Round(m.action.from.x) << ' ' << Round(m.action.from.y)
                << "  # pull " << m.name << '\n';
        } else {
            out << Round(t) << " swipe " << Round(m.action.from.x) << ' ' << Round(m.action.from.y) << ' '
                << Round(m.action.to.x) << ' ' << Round(m.action.to.y) << ' ' << Round(m.action.duration)
                << "  # cut " << m.name << '\n';
        }
    }
    return out.str();
}

// An empty text means that the level passes. The order of the tests matters: after an error the
// counts may cover part of the search only, so the error is given first, and the later tests can
// rely on at least one winning order.
std::string SolveResult::Verdict() const {
    if (!error.empty()) {
        return error;
    }
    if (wins == 0) {
        return "no order wins";
    }
    // Stuck orders do not count as losing. A level where a wrong order merely leads nowhere is
    // turned down, and the number of stuck orders is given as the reason.
    if (lost == 0) {
        return "no order loses (" + std::to_string(stuck) + " stuck): not a puzzle";
    }
    // A tutorial level is excused from this test alone; it must still have a winning order, a
    // losing one and hold out untouched.
    if (!tutorial && KeyPinsAloneWin()) {
        return "pulling its key pins alone wins it: a walk, not a puzzle";
    }
    if (!StandsUntouched()) {
        char text[128];
        std::snprintf(text, sizeof text, "%s at %.1f s with no touch: a player must have %.0f s to look first",
                      idle == "win" ? "won" : "lost", idleDecidedAt, static_cast<double>(kIdleSeconds));
        return text;
    }
    return {};
}

// One line of key=value pairs split by spaces. An unknown quest becomes "?" so that its key still
// has a value, and `pins` counts all moves, ropes included.
std::string SolveResult::Line() const {
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.1f", seconds);
    char shareText[32];
    std::snprintf(shareText, sizeof shareText, "%.4f", WinsShare());
    std::ostringstream out;
    out << "level=" << level << " quest=" << (quest.empty() ? "?" : quest) << " pins=" << moves
        << " wins=" << wins << " losses=" << losses << " wins_share=" << shareText << " seconds=" << secondsText;
    return out.str();
}

// FromJson reads these same keys and silently falls back to a default for a missing one, so a
// field added here has to be added there as well.
std::string SolveResult::ToJson() const {
    Json j = {{"level", level},
              {"quest", quest},
              {"moves", moves},
              {"orders", orders},
              {"wins", wins},
              {"losses", losses},
              {"lost", lost},
              {"stuck", stuck},
              {"plays", plays},
              {"seconds", seconds},
              {"winningInput", winningInput},
              {"moveNames", Json(moveNames)},
              {"winningOrders", Json(winningOrders)},
              {"keyPinsAlone", keyPinsAlone},
              {"idle", idle},
              {"idleDecidedAt", idleDecidedAt},
              {"tutorial", tutorial},
              {"error", error}};
    return j.dump();
}

// Text that is not a JSON object, such as the output of a search that broke off, becomes a result
// whose only content is the error, and Verdict then returns that error.
SolveResult SolveResult::FromJson(const std::string& text) {
    SolveResult r;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        r.error = "the search stopped without a result";
        return r;
    }
    r.level = j.value("level", 0);
    r.quest = j.value("quest", std::string());
    r.moves = j.value("moves", 0);
    r.orders = j.value("orders", 0LL);
    r.wins = j.value("wins", 0LL);
    r.losses = j.value("losses", 0LL);
    r.lost = j.value("lost", 0LL);
    r.stuck = j.value("stuck", 0LL);
    r.plays = j.value("plays", 0);
    r.seconds = j.value("seconds", 0.0);
    r.winningInput = j.value("winningInput", std::string());
    // Takes the texts of a list and passes over entries of another type. It serves the move names
    // and each winning order alike.
    auto names = [](const Json& list) {
        std::vector<std::string> out;
        for (const Json& n : list.is_array() ? list : Json::array()) {
            if (n.is_string()) {
                out.push_back(n.get<std::string>());
            }
        }
        return out;
    };
    r.moveNames = names(j.value("moveNames", Json::array()));
    for (const Json& order : j.value("winningOrders", Json::array())) {
        r.winningOrders.push_back(names(order));
    }
    r.keyPinsAlone = j.value("keyPinsAlone", std::string());
    r.idle = j.value("idle", std::string("none"));
    r.idleDecidedAt = j.value("idleDecidedAt", -1.0);
    r.tutorial = j.value("tutorial", false);
    r.error = j.value("error", std::string());
    return r;
}

// The winning orders hold the moves made up to the win only, so they can be shorter than the list
// of all moves.
WinningOrders SolveResult::Record() const {
    WinningOrders record;
    record.quest = quest;
    record.moves = moveNames;
    record.wins = winningOrders;
    return record;
}

std::string SolutionText(int levelNumber, const std::string& winningInput) {
    return "# A winning order of level " + std::to_string(levelNumber) + ", found by kast-level solve.\n" +
           winningInput;
}

// Stores the input that replays one win and, in a second file, the record of all winning orders
// found. It stops at the first write that fails and names that path in `failed`; the solution may
// then already be on disk without its record.
bool WriteSolution(const std::string& levelFile, const SolveResult& r, std::string& failed) {
    for (const auto& [path, text] : {std::pair{SolutionPathFor(levelFile), SolutionText(r.level, r.winningInput)},
                                     std::pair{WinningOrders::PathFor(levelFile), r.Record().ToText()}}) {
        if (!WriteContentText(path, text)) {
            failed = path;
            return false;
        }
    }
    return true;
}

bool IsTutorialLevel(int levelNumber) {
    const LevelConfig catalogue = LevelConfig::Load(LevelConfig::kDefaultPath);
    const int templateIndex = levelNumber - 1; // while the catalogue lasts, level N plays template N-1
    return std::find(catalogue.levelSkips.begin(), catalogue.levelSkips.end(), templateIndex) !=
           catalogue.levelSkips.end();
}

// A number outside the catalogue and a source that cannot be read both give the default settings;
// the faults are dropped, so the caller cannot tell this from a source without a "solve" part.
SolveSettings SettingsForLevel(int levelNumber) {
    std::vector<std::string> levels = CatalogueLevels();
    if (levelNumber < 1 || levelNumber > static_cast<int>(levels.size())) {
        return {};
    }
    LevelSource source;
    ContentErrors ignored;
    if (!ReadSource(SourcePathFor(levels[static_cast<size_t>(levelNumber - 1)]), source, ignored)) {
        return {};
    }
    return source.solve;
}

// Works in stages: find the moves, check their number against the bound, play the level untouched,
// play the key pins alone, then search the full orders. The first error ends it with what was
// gathered so far. `progress`, when given, is called after each scripted play that did not crash,
// with a result that is still growing.
SolveResult SolveLevel(int levelNumber, const SolveSettings& settings,
                       const std::function<void(const SolveResult&)>& progress) {
    const auto started = std::chrono::steady_clock::now();
    SolveResult result;
    result.level = levelNumber;
    // Each return from the search goes through this, so that the time taken is filled in for
    // errors as well.
    auto finish = [&] {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return result;
    };
    LevelMoves found = FindMoves(levelNumber);
    result.quest = found.quest;
    if (!found.ok) {
        result.error = found.error;
        return finish();
    }
    const int n = static_cast<int>(found.moves.size());
    result.moves = n;
    result.orders = Factorial(n);
    for (const Move& m : found.moves) {
        result.moveNames.push_back(m.name);
    }
    // Checked before any order is played, as each further move multiplies the work: 7 moves have
    // seven times the orders of 6.
    if (n > settings.bound) {
        result.error = "the level has " + std::to_string(n) + " moves, more than the search bound of " +
                       std::to_string(settings.bound);
        return finish();
    }
    result.tutorial = IsTutorialLevel(levelNumber);
    // One play of an order of moves, in a fresh copy of this process; discarded when it crashed.
    auto play = [&](const InputScript& script, float seconds) {
        std::string text = RunInChild([&] {
            log::SetEnabled(false);
            HeadlessGame game(levelNumber);
            PlayResult r = game.Play(script, seconds);
            Json j = {{"outcome", OutcomeName(r.outcome)}, {"decidedAt", r.decidedAt}};
            return j.dump();
        });
        // Counted before the reply is looked at, so a play that crashed is included.
        ++result.plays;
        return Json::parse(text, nullptr, false);
    };

    // No touch at all for half a minute: the level must still be in play, neither lost on its own
    // (the gems rolling into lava, gas drifting onto the hero) nor won.
    const IdleResult untouched = IdleCheck(levelNumber);
    ++result.plays;
    if (!untouched.error.empty()) {
        result.error = untouched.error;
        return finish();
    }
    // A level that ends by itself does not stop the search. The outcome is only noted here and
    // judged in Verdict, after the tests on wins and losses.
    result.idle = untouched.outcome;
    result.idleDecidedAt = untouched.decidedAt;

    // The key pins alone, every other pin left in place: what a player gets by only opening the
    // hero's way. When every order of them wins, that is all the level asks; when some order of
    // them loses, their order is the puzzle.
    std::vector<int> keys;
    // Collected in rising order, which next_permutation needs to start from if it is to reach
    // every order.
    for (int i = 0; i < n; ++i) {
        if (found.moves[static_cast<size_t>(i)].key) {
            keys.push_back(i);
        }
    }
    // Stays "win" only while each order of the key pins wins; the first other outcome replaces it
    // and ends the loop. Without key pins the body still runs once with an empty script, as an
    // empty range has no next permutation.
    result.keyPinsAlone = "win";
    do {
        Json walked = play(ScriptFor(found.moves, keys, settings), PlaySeconds(keys.size(), settings));
        if (walked.is_discarded()) {
            result.error = "a play crashed";
            return finish();
        }
        const std::string outcome = walked.value("outcome", std::string("none"));
        if (progress) {
            progress(result);
        }
        if (outcome != "win") {
            result.keyPinsAlone = outcome;
            break;
        }
    } while (std::next_permutation(keys.begin(), keys.end()));

    std::vector<int> order(static_cast<size_t>(n));
    // Starting from the sorted order 0, 1, 2 and so on lets the loop below run through all
    // permutations and know when it is done.
    std::iota(order.begin(), order.end(), 0);
    const float seconds = PlaySeconds(static_cast<size_t>(n), settings);
    for (;;) {
        InputScript script = ScriptFor(found.moves, order, settings);
        Json played = play(script, seconds);
        if (played.is_discarded()) {
            result.error = "a play crashed";
            return finish();
        }
        const std::string outcome = played.value("outcome", std::string("none"));
        const double decidedAt = played.value("decidedAt", -1.0);
        // The moves made before the level was decided; the rest could change nothing.
        int made = n;
        // A negative time means that the play was never decided, so all n moves count as made.
        // Otherwise the script's own times are compared: with moves at 1, 2.5, 4 and 5.5 and a
        // decision at 3.2, `made` is 2.
        if (decidedAt >= 0.0) {
            made = 0;
            for (const InputAction& a : script.actions) {
                if (a.time <= decidedAt) {
                    ++made;
                }
            }
        }
        // Orders that share the decided part end the same way, so one play stands for all
        // arrangements of the rest. With 4 moves and 2 made, that is 2! = 2 orders.
        const long long count = Factorial(n - made);
        if (outcome == "win") {
            result.wins += count;
            // Only the moves made before the win are recorded, so the orders this play stands for
            // appear as one entry, not as many.
            std::vector<std::string>& names = result.winningOrders.emplace_back();
            for (int k = 0; k < made; ++k) {
                names.push_back(found.moves[static_cast<size_t>(order[static_cast<size_t>(k)])].name);
            }
            // Keeps the first win found, cut off after its last needed move.
            if (result.winningInput.empty()) {
                result.winningInput =
                    ScriptText(found.moves, std::vector<int>(order.begin(), order.begin() + made), settings);
            }
        } else {
            // An order that was not won is either lost or stuck, so `losses` is the sum of the
            // two. When the search runs to its end, `wins` and `losses` together make `orders`.
            result.losses += count;
            (outcome == "lose" ? result.lost : result.stuck) += count;
        }
        if (progress) {
            progress(result);
        }
        // On to the next order that starts differently from the decided part.
        std::sort(order.begin() + made, order.end(), std::greater<int>());
        if (!std::next_permutation(order.begin(), order.end())) {
            break;
        }
    }
    return finish();
}

} // namespace kast::level_tool
