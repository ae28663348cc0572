#include "game/game_registry.h"
#include "level_tool/bake.h"
#include "level_tool/game_process.h"
#include "level_tool/level_source.h"
#include "level_tool/solve.h"
#include "level_tool/validate.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace kast::level_tool {
namespace {

class LevelTool : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineComponents();
        RegisterGameComponents();
        Content::SetRoot(KAST_CONTENT_DIR);
    }

    static LevelSource Source(const std::string& levelJson, uint64_t seed = 7) {
        LevelSource s;
        s.file = "levels/src/test.json";
        s.seed = seed;
        s.level = Json::parse(levelJson);
        return s;
    }

    static std::string BakeText(const LevelSource& s, BakeReport* report = nullptr) {
        Json baked;
        ContentErrors errors;
        EXPECT_TRUE(Bake(s, baked, errors, report));
        for (const ContentError& e : errors) {
            ADD_FAILURE() << e.ToString();
        }
        return FormatLevelJson(baked);
    }

    static bool Mentions(const ContentErrors& errors, const std::string& file, const std::string& object) {
        for (const ContentError& e : errors) {
            if (e.file == file && e.object.find(object) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Two heaps, two key pins and a plain pin: enough to exercise every design-time step.
const char* kLevel = R"({
  "name": "Tiny",
  "components": [{ "type": "MapLevelManager", "questType": "COLLECT" }],
  "children": [
    { "prefab": "mechanics/container_gems", "name": "Gems", "position": [-1, 1],
      "override": { "": { "SpawnObject": { "totalGems": 6 } } } },
    { "prefab": "mechanics/container_water", "name": "Water", "position": [1, 1],
      "override": { "": { "SpawnObject": { "totalGems": 5 } } } },
    { "prefab": "mechanics/pin_short", "name": "First", "position": [-1, 0.2],
      "override": { "": { "StickBarrier": { "key": true } } } },
    { "prefab": "mechanics/pin_short", "name": "Plain", "position": [0, -1] },
    { "prefab": "mechanics/pin_short", "name": "Second", "position": [1, 0.2],
      "override": { "": { "StickBarrier": { "key": true, "_moveType": "FREE", "vEndPos": [1.5, 0.2] } } } },
    { "prefab": "characters/hero", "name": "Hero", "position": [0, -3] }
  ]
})";

TEST_F(LevelTool, BakeFillsOnceAndASecondBakeAddsNothing) {
    BakeReport first;
    const std::string once = BakeText(Source(kLevel), &first);
    EXPECT_EQ(first.particles, 11);
    EXPECT_EQ(first.keyPins, 2);

    // The same source and seed give the same file; a different seed lays the heaps out anew.
    EXPECT_EQ(BakeText(Source(kLevel)), once);
    EXPECT_NE(BakeText(Source(kLevel, 8)), once);

    // Baking the baked file changes nothing: no particle, no pin, no byte.
    BakeReport second;
    const std::string twice = BakeText(Source(once), &second);
    EXPECT_EQ(second.particles, 0);
    EXPECT_EQ(twice, once);

    // What the fill drew comes back when the game loads the file.
    Json baked = Json::parse(once);
    ContentErrors errors;
    ValidateLevelJson(baked, "levels/test.json", errors);
    for (const ContentError& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
}

TEST_F(LevelTool, BakeRecordsPinStartsAndKeepsAFreePinsEnd) {
    Json baked = Json::parse(BakeText(Source(kLevel)));
    std::map<std::string, Json> pins;
    for (const Json& child : baked["children"]) {
        if (child.value("prefab", std::string()).rfind("mechanics/pin", 0) == 0) {
            pins[child["name"]] = child["override"][""]["StickBarrier"];
        }
    }
    EXPECT_EQ(pins["Plain"]["vStartPos"], Json::array({0.0, -1.0}));
    EXPECT_EQ(pins["Second"]["vStartPos"], Json::array({1.0, 0.2}));
    EXPECT_EQ(pins["Second"]["vEndPos"], Json::array({1.5, 0.2}));
}

TEST_F(LevelTool, KeyPinsAreCollectedOnceInHierarchyOrder) {
    Json baked = Json::parse(BakeText(Source(kLevel)));
    const Json& layout = baked["components"][0];
    ASSERT_TRUE(layout["loadListStick"].get<bool>());
    ASSERT_EQ(layout["lstAllStick"].size(), 2u);
    std::map<std::string, std::string> nameOf;
    for (const Json& child : baked["children"]) {
        if (child.contains("id")) {
            nameOf[child["id"]] = child["name"];
        }
    }
    EXPECT_EQ(nameOf[layout["lstAllStick"][0]], "First");
    EXPECT_EQ(nameOf[layout["lstAllStick"][1]], "Second");

    // A pin made key after the list was collected stays out of it.
    for (Json& child : baked["children"]) {
        if (child.value("name", std::string()) == "Plain") {
            child["override"][""]["StickBarrier"]["key"] = true;
        }
    }
    Json again = Json::parse(BakeText(Source(baked.dump())));
    EXPECT_EQ(again["components"][0]["lstAllStick"], layout["lstAllStick"]);
}

TEST_F(LevelTool, BrokenLevelsAreRejectedNamingFileAndObject) {
    struct Case {
        const char* level;
        const char* object; // part of the path of the object at fault
    };
    const Case cases[] = {
        // A typo in a field of a named object.
        {R"({ "name": "Broken", "components": [{ "type": "MapLevelManager", "questType": "COLLECT" }],
              "children": [{ "name": "Shelf", "components": [{ "type": "BoxCollider2D", "sise": [1, 1] }] }] })",
         "Broken/Shelf"},
        // A reference to nothing.
        {R"({ "name": "Dangling", "components": [{ "type": "MapLevelManager", "questType": "KILL",
              "lstAllStick": ["nowhere"] }] })",
         "Dangling"},
        // A quest without anyone to play it.
        {R"({ "name": "Empty", "components": [{ "type": "MapLevelManager", "questType": "COLLECT", "loadListStick": true }] })",
         "Empty"},
        // What the game refuses to load, the tool refuses too: a size past what physics takes, a
        // type that is no text.
        {R"({ "name": "Huge", "components": [{ "type": "MapLevelManager", "questType": "COLLECT" }],
              "children": [{ "name": "Wall", "components": [{ "type": "BoxCollider2D", "size": [1e30, 1] }] }] })",
         "Huge/Wall"},
        {R"({ "name": "Typed", "components": [{ "type": "MapLevelManager", "questType": "COLLECT" }],
              "children": [{ "name": "Odd", "components": [{ "type": 5 }] }] })",
         "Typed/Odd"},
        // A hostage the enemies could not recognise.
        {R"({ "name": "Misnamed", "components": [{ "type": "MapLevelManager", "questType": "SAVE_HOSTAGE", "loadListStick": true }],
              "children": [{ "prefab": "characters/hostage", "name": "Princess", "position": [0, 0] }] })",
         "Misnamed/Princess"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        ContentErrors errors;
        ValidateLevelJson(Json::parse(c.level), "levels/broken.json", errors);
        EXPECT_TRUE(Mentions(errors, "levels/broken.json", c.object));
    }

    // A source that cannot be baked says where, and nothing is baked.
    ContentErrors errors;
    LevelSource source;
    EXPECT_FALSE(ParseSource(Json::parse(R"({ "seed": -3, "solve": { "wiat": 1 } })"), "levels/src/x.json",
                             source, errors));
    ASSERT_EQ(errors.size(), 3u); // the seed, the solver key and the missing level
    EXPECT_EQ(errors[0].field, "seed");
    EXPECT_EQ(errors[1].field, "solve.wiat");
    Json baked;
    ContentErrors bakeErrors;
    EXPECT_FALSE(Bake(Source(cases[0].level), baked, bakeErrors));
    EXPECT_TRUE(Mentions(bakeErrors, "levels/src/test.json", "Broken/Shelf"));
}

TEST_F(LevelTool, SolverWritesReplayableInputAndItsTableLine) {
    std::vector<Move> moves(2);
    moves[0].name = "Left";
    moves[0].action.from = {-1.25f, 0.5f};
    moves[1].kind = Move::Kind::Rope;
    moves[1].name = "Rope";
    moves[1].action.kind = InputAction::Kind::Swipe;
    moves[1].action.from = {0.7f, 1.0f};
    moves[1].action.to = {1.3f, 1.0f};
    moves[1].action.duration = 0.15f;
    SolveSettings settings;
    InputScript script = ScriptFor(moves, {1, 0}, settings);
    ASSERT_EQ(script.actions.size(), 2u);
    EXPECT_EQ(script.actions[0].kind, InputAction::Kind::Swipe);
    EXPECT_FLOAT_EQ(script.actions[0].time, 1.0f);
    EXPECT_EQ(script.actions[1].kind, InputAction::Kind::Tap);
    EXPECT_FLOAT_EQ(script.actions[1].time, 2.5f);
    EXPECT_FLOAT_EQ(script.actions[1].from.x, -1.25f);

    SolveResult r;
    r.level = 3;
    r.quest = "COLLECT";
    r.moves = 4;
    r.wins = 2;
    r.losses = 22;
    r.lost = 20;
    r.orders = 24;
    r.seconds = 0.84;
    r.moveNames = {"GemPin", "LavaPin", "Gate", "Rope/Segments"};
    r.winningOrders = {{"GemPin", "Gate"}}; // decided after two pulls: stands for both orders of the rest
    EXPECT_EQ(r.Line(), "level=3 quest=COLLECT pins=4 wins=2 losses=22 wins_share=0.0833 seconds=0.8");
    EXPECT_DOUBLE_EQ(r.Record().WinsShare(), r.WinsShare());
    EXPECT_TRUE(r.IsPuzzle());
    r.keyPinsAlone = "win"; // opening the hero's way already wins: a walk, allowed in tutorials only
    EXPECT_FALSE(r.IsPuzzle());
    r.tutorial = true;
    EXPECT_TRUE(r.IsPuzzle());
    SolveResult back = SolveResult::FromJson(r.ToJson());
    EXPECT_EQ(back.Line(), r.Line());
    EXPECT_EQ(back.Record(), r.Record());
    EXPECT_EQ(back.keyPinsAlone, "win");
    EXPECT_TRUE(back.tutorial);
    r.idle = "lose"; // lost while the player was still looking, even in a tutorial
    r.idleDecidedAt = 6.5;
    EXPECT_FALSE(r.IsPuzzle());
    back = SolveResult::FromJson(r.ToJson());
    EXPECT_EQ(back.idle, "lose");
    EXPECT_DOUBLE_EQ(back.idleDecidedAt, 6.5);
    r.idle = "none";
    r.lost = 0; // only stuck orders: the level cannot be lost, so it is no puzzle
    EXPECT_FALSE(r.IsPuzzle());
}

} // namespace
} // namespace kast::level_tool

namespace kast::level_tool {
namespace {

// The solver's plays run in copies of the process: results come back in job order whatever order
// the copies finish in, and a copy that crashes is reported, not taken for a result.
TEST(LevelToolProcesses, ResultsComeBackInOrderAndCrashesAreReported) {
    std::vector<std::function<std::string()>> jobs;
    for (int i = 0; i < 5; ++i) {
        jobs.push_back([i] {
            usleep(static_cast<useconds_t>((5 - i) * 20000)); // later jobs finish first
            return std::to_string(i);
        });
    }
    jobs.push_back([]() -> std::string { _exit(7); });
    std::vector<std::string> results;
    std::vector<bool> oks;
    RunInChildren(jobs, 6, [&](size_t index, const std::string& result, bool ok) {
        EXPECT_EQ(index, results.size());
        results.push_back(result);
        oks.push_back(ok);
    });
    EXPECT_EQ(results, (std::vector<std::string>{"0", "1", "2", "3", "4", ""}));
    EXPECT_EQ(oks, (std::vector<bool>{true, true, true, true, true, false}));

    // What a copy changes stays in the copy.
    static int touched = 0;
    bool ok = false;
    EXPECT_EQ(RunInChild([] { return std::to_string(++touched); }, &ok), "1");
    EXPECT_TRUE(ok);
    EXPECT_EQ(touched, 0);
}

} // namespace
} // namespace kast::level_tool
