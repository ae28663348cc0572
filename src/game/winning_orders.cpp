/*
 * Reads the recorded winning orders of a level and answers from them what to pull next, what share
 * of orders win and how short a win can be. Load calls Read, which finds the record through
 * PathFor and passes the parsed document to FromJson. The moves are read before the orders,
 * because each order is checked against them. The weights used by AdviceAfter and WinsShare rely
 * on what FromJson enforces: no move is listed twice, and no order is empty or repeats a move.
 */
#include "game/winning_orders.h"

#include "game/map_level_manager.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace kast {

namespace {

constexpr const char* kShape =
    "a record of winning orders is an object { \"quest\", \"moves\": [names], \"wins\": [[names], ...] }";

// n! as a double: the weights stay exact for any level the solver searches (6! = 720).
double Factorial(size_t n) {
    // For 0 and 1 the loop does not run and the result is 1, so an order that uses every move
    // still has a weight.
    double f = 1.0;
    for (size_t i = 2; i <= n; ++i) {
        f *= static_cast<double>(i);
    }
    return f;
}

bool StartsWith(const std::vector<std::string>& list, const std::vector<std::string>& head) {
    // The size test must come first, since std::equal reads as many elements of the list as the
    // head has. An empty head matches every list, so before the first pull all orders are open.
    return head.size() <= list.size() && std::equal(head.begin(), head.end(), list.begin());
}

bool ReadNames(const Json& node, std::vector<std::string>& out) {
    if (!node.is_array()) {
        return false;
    }
    // On a bad name the list keeps the names before it. An empty array is accepted, which is why
    // FromJson tests for empty orders itself.
    out.clear();
    for (const Json& n : node) {
        if (!n.is_string() || n.get_ref<const std::string&>().empty()) {
            return false;
        }
        out.push_back(n.get<std::string>());
    }
    return true;
}

} // namespace

WinningOrders::Advice WinningOrders::AdviceAfter(const std::vector<std::string>& made) const {
    Advice advice;
    if (wins.empty()) {
        return advice;
    }
    // This has to come before the search for a next pull: with the single win [A] and A already
    // pulled, no longer order is left, and the search would answer Lost.
    if (std::any_of(wins.begin(), wins.end(), [&made](const auto& w) { return StartsWith(made, w); })) {
        advice.kind = Advice::Kind::Done;
        return advice;
    }
    // The next pull that keeps the most winning orders open (each weighed by the orders it stands
    // for); between equals, the one that finishes soonest, then the first recorded.
    struct Choice {
        double weight = 0.0;
        size_t shortest = 0;
        size_t first = 0;
    };
    std::map<std::string, Choice> choices;
    for (size_t i = 0; i < wins.size(); ++i) {
        const std::vector<std::string>& w = wins[i];
        // The size test also keeps w[made.size()] below within range.
        if (w.size() <= made.size() || !StartsWith(w, made)) {
            continue;
        }
        // Moves left over after a win may follow in any order, so with 4 moves a win of 2 pulls
        // weighs 2! = 2 and a win of 3 pulls weighs 1. The comparison keeps the unsigned
        // subtraction from wrapping.
        const size_t rest = moves.size() > w.size() ? moves.size() - w.size() : 0;
        // An existing entry is left as it is, so its index stays that of the first order offering
        // this pull.
        auto [it, added] = choices.try_emplace(w[made.size()], Choice{0.0, w.size(), i});
        it->second.weight += Factorial(rest);
        it->second.shortest = std::min(it->second.shortest, w.size());
    }
    if (choices.empty()) {
        advice.kind = Advice::Kind::Lost;
        return advice;
    }
    // A less-than for max_element: true means a is the worse choice, hence the reversed signs for
    // length and index. Two choices never share an index, because each order offers one next pull,
    // so the result does not depend on the map's name order.
    auto better = [](const auto& a, const auto& b) {
        if (a.second.weight != b.second.weight) {
            return a.second.weight < b.second.weight;
        }
        if (a.second.shortest != b.second.shortest) {
            return a.second.shortest > b.second.shortest;
        }
        return a.second.first > b.second.first;
    };
    advice.kind = Advice::Kind::Next;
    advice.move = std::max_element(choices.begin(), choices.end(), better)->first;
    return advice;
}

double WinningOrders::WinsShare() const {
    if (moves.empty()) {
        return 0.0;
    }
    double won = 0.0;
    for (const std::vector<std::string>& w : wins) {
        // With 3 moves, a single win of 1 pull counts 2! = 2 of the 3! = 6 orders, a share of
        // about 0.33. Recorded orders that begin with one another would count the same full orders
        // twice; the cap below keeps the share at 1 or less.
        won += Factorial(moves.size() - std::min(moves.size(), w.size()));
    }
    return std::min(1.0, won / Factorial(moves.size()));
}

int WinningOrders::ShortestWin() const {
    size_t shortest = 0;
    for (const std::vector<std::string>& w : wins) {
        // Here 0 means that no order has been seen yet, which works because a record that was read
        // holds no empty order.
        if (shortest == 0 || w.size() < shortest) {
            shortest = w.size();
        }
    }
    return static_cast<int>(shortest);
}

std::string WinningOrders::MoveName(const Transform& object) {
    std::string path = object.gameObject().name;
    for (const Transform* t = object.parent(); t != nullptr; t = t->parent()) {
        // Stops before the level root's name is added, so the path is relative to the root.
        // Without a level above, it runs up to the topmost object.
        if (t->gameObject().GetComponent<MapLevelManager>() != nullptr) {
            break;
        }
        path = t->gameObject().name + "/" + path;
    }
    return path;
}

std::string WinningOrders::PathFor(const std::string& levelFile) {
    const std::filesystem::path level(levelFile);
    // generic_string writes forward slashes on every platform.
    return (level.parent_path() / "wins" / level.filename()).generic_string();
}

bool WinningOrders::Read(const std::string& levelFile, WinningOrders& out, ContentErrors& errors) {
    const std::string path = PathFor(levelFile);
    std::error_code ec;
    // With the error_code overload a failed check does not throw; it reads as no record.
    if (!std::filesystem::exists(std::filesystem::path(Content::Root()) / path, ec)) {
        return false;
    }
    const Json* doc = Content::LoadJson(path, &errors);
    return doc != nullptr && FromJson(*doc, path, out, errors);
}

WinningOrders WinningOrders::Load(const std::string& levelFile) {
    WinningOrders out;
    ContentErrors errors;
    if (!Read(levelFile, out, errors)) {
        // The list starts empty here, so a false result with no errors is taken as a missing
        // record and logged only as information.
        if (errors.empty()) {
            log::Info(levelFile, ": no winning orders recorded in ", PathFor(levelFile),
                      "; the level offers no hint");
        }
        for (const ContentError& e : errors) {
            log::Warning(e.ToString(), "; the level offers no hint");
        }
        return {};
    }
    return out;
}

bool WinningOrders::FromJson(const Json& doc, const std::string& file, WinningOrders& out,
                             ContentErrors& errors) {
    // The caller's list may already hold errors, so failure is judged by its growth. The record is
    // built in a local and moved to the result at the end, which leaves the caller's object
    // untouched on failure.
    const size_t before = errors.size();
    WinningOrders read;
    if (!doc.is_object()) {
        errors.push_back({file, {}, {}, kShape});
        return false;
    }
    // The quest is optional: if it is missing or not a string, it stays empty and no error is
    // added.
    if (doc.contains("quest") && doc["quest"].is_string()) {
        read.quest = doc["quest"].get<std::string>();
    }
    if (!doc.contains("moves") || !ReadNames(doc["moves"], read.moves)) {
        errors.push_back({file, {}, "moves", "expected a list of pin and rope names"});
    }
    // A set drops repeats, so a smaller size reveals a move named twice. After a bad move list it
    // holds only the names read before the fault, so orders may be reported too.
    const std::set<std::string> known(read.moves.begin(), read.moves.end());
    if (known.size() != read.moves.size()) {
        errors.push_back({file, {}, "moves", "a move is named twice"});
    }
    if (!doc.contains("wins") || !doc["wins"].is_array()) {
        errors.push_back({file, {}, "wins", "expected a list of winning orders"});
    } else {
        for (size_t i = 0; i < doc["wins"].size(); ++i) {
            const std::string field = "wins[" + std::to_string(i) + "]";
            std::vector<std::string> order;
            if (!ReadNames(doc["wins"][i], order) || order.empty()) {
                errors.push_back({file, {}, field, "expected a list of move names"});
                // Goes on to the next order, so one pass reports the faults of all of them.
                continue;
            }
            const std::set<std::string> once(order.begin(), order.end());
            const bool allKnown = std::all_of(order.begin(), order.end(),
                                              [&known](const std::string& m) { return known.count(m) > 0; });
            // For [A, A] the set holds 1 name against 2 in the order, which reveals the repeat.
            if (once.size() != order.size() || !allKnown) {
                errors.push_back(
                    {file, {}, field, "an order names only the level's moves, each at most once"});
                continue;
            }
            read.wins.push_back(std::move(order));
        }
    }
    if (errors.size() != before) {
        return false;
    }
    out = std::move(read);
    return true;
}

std::string WinningOrders::ToText() const {
    // Json does the quoting, so names with quotes or backslashes are escaped and FromJson can read
    // them back.
    auto list = [](const std::vector<std::string>& names) { return Json(names).dump(); };
    std::string text =
        "{\n  \"quest\": " + Json(quest).dump() + ",\n  \"moves\": " + list(moves) + ",\n  \"wins\": [";
    for (size_t i = 0; i < wins.size(); ++i) {
        text += (i == 0 ? "\n    " : ",\n    ") + list(wins[i]);
    }
    // Without wins the bracket closes on its own line as [], otherwise on a new line after the
    // last order.
    text += wins.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

} // namespace kast
