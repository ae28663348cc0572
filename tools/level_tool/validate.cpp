/*
 * Builds level content into a throwaway world and inspects the live objects, adding what it finds
 * to one shared error list instead of stopping at the first fault. ValidateAll reads the catalogue
 * and sends each listed file through ValidateLevel, which loads the JSON for ValidateLevelJson to
 * build and pass to CheckLive. The build has to come first, because the live checks read
 * components, world positions and drawn bounds. Entries are only ever appended here, so a caller
 * can pass the same list through several calls.
 */
#include "level_tool/validate.h"

#include "game/winning_orders.h"

#include "characters/enemy_base.h"
#include "characters/hostage_manager.h"
#include "characters/player_manager.h"
#include "game/level_config.h"
#include "level_tool/level_source.h"
#include "game/map_level_manager.h"
#include "game/winning_orders.h"
#include "mechanics/chest.h"
#include "mechanics/gems.h"
#include "mechanics/spawn_object.h"
#include "mechanics/stick_barrier.h"
#include "mechanics/unit.h"
#include "platform/app/input_script.h"
#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/render/shape_renderer.h"

#include <cstdio>
#include <set>

namespace kast::level_tool {

namespace {

constexpr int kMostParticles = 450; // past this a level's physics step grows too slow on phones

// Walks up the parents and puts each name in front, so a Pin under Walls under Level reads
// "Level/Walls/Pin". The result is a copy, so it stays good after the object is destroyed.
std::string PathOf(const SceneObject& o) {
    std::string path = o.name;
    for (Transform* p = o.transform.parent(); p != nullptr; p = p->parent()) {
        path = p->gameObject().name + "/" + path;
    }
    // Siblings can share a name, so the content id is added to tell them apart. An empty id, or
    // one containing '#', is left out.
    if (!o.contentId.empty() && o.contentId.find('#') == std::string::npos) {
        path += " (id " + o.contentId + ")";
    }
    return path;
}

// The drawn shape lies in the view, but for a hair of outline.
bool InView(const Bounds& b) {
    // With the slack, x may reach 2.8325 and y 5.02 either way. Both corners are tested, so a
    // shape that is only partly outside fails too.
    constexpr float kSlack = 0.02f;
    return b.min.x >= -View::kHalfWidth - kSlack && b.max.x <= View::kHalfWidth + kSlack &&
           b.min.y >= -View::kHalfHeight - kSlack && b.max.y <= View::kHalfHeight + kSlack;
}

// Tests one point with the edges included. Callers pass an object's position, so its drawn extent
// plays no part here.
bool InPlayArea(Vec2 p) {
    return p.x >= PlayArea::kMinX && p.x <= PlayArea::kMaxX && p.y >= PlayArea::kMinY && p.y <= PlayArea::kMaxY;
}

// Only a missing layout ends these checks early, since later ones read its fields. The others
// carry on after a fault, so one run can report several.
void CheckLive(SceneObject& root, const std::string& file, ContentErrors& errors) {
    using Q = MapLevelManager::QUEST_TYPE;
    auto fault = [&](const SceneObject& o, const std::string& field, const std::string& message) {
        errors.push_back({file, PathOf(o), field, message});
    };
    MapLevelManager* layout = root.GetComponent<MapLevelManager>();
    if (layout == nullptr) {
        fault(root, "MapLevelManager", "the root of a level must carry the layout (MapLevelManager)");
        return;
    }
    // A bad quest is reported but not fatal: the switch below falls to its default and skips the
    // goal check, while the pin, container and view checks still run.
    const Q quest = layout->questType;
    if (quest == Q::NONE || quest == Q::ALL) {
        fault(root, "MapLevelManager.questType", "a level needs a quest: COLLECT, KILL, SAVE_HOSTAGE or OPEN_CHEST");
    }
    std::vector<PlayerManager*> heroes = root.GetComponentsInChildren<PlayerManager>(true);
    std::vector<HostageManager*> hostages = root.GetComponentsInChildren<HostageManager>(true);
    if (heroes.empty() && hostages.empty()) {
        fault(root, "PlayerManager", "a level needs a hero or a hostage");
    }
    // However many heroes there are, this gives one fault, naming the second. The position check
    // below still looks at each of them.
    if (heroes.size() > 1) {
        fault(heroes[1]->gameObject(), "PlayerManager", "a level holds one hero");
    }
    for (HostageManager* h : hostages) {
        if (h->gameObject().name != HostageManager::kObjectName) {
            fault(h->gameObject(), "name",
                  std::string("the hostage must be named \"") + HostageManager::kObjectName + "\" for the enemies to see her");
        }
    }
    for (PlayerManager* hero : heroes) {
        if (!InPlayArea(hero->transform().position())) {
            fault(hero->gameObject(), "position", "the hero stands outside the play area");
        }
    }

    // The quest's goal, and who has to reach it.
    auto goalsInArea = [&](const auto& list, const char* what) {
        // Counts the goals inside and gives each one outside its own fault. A level whose only gem
        // lies outside therefore gets two faults, the gem's position and the quest's missing goal;
        // with a second gem inside, the count is 1 and only the position is reported.
        int inside = 0;
        for (auto* g : list) {
            if (InPlayArea(g->transform().position())) {
                ++inside;
            } else {
                fault(g->gameObject(), "position", std::string(what) + " lies outside the play area");
            }
        }
        return inside;
    };
    std::vector<Gems*> gems = root.GetComponentsInChildren<Gems>(true);
    std::vector<EnemyBase*> enemies = root.GetComponentsInChildren<EnemyBase>(true);
    std::vector<Chest*> chests = root.GetComponentsInChildren<Chest>(true);
    // Only the goal of the level's own quest is checked, so a chest outside the play area goes
    // unreported here in a COLLECT level.
    switch (quest) {
    case Q::COLLECT:
        if (goalsInArea(gems, "a gem") == 0) {
            fault(root, "questType", "a COLLECT level needs gems (is its gem container baked?)");
        }
        if (heroes.empty()) {
            fault(root, "questType", "a COLLECT level needs a hero to reach the gems");
        }
        break;
    // Unlike the other three quests, this one does not ask for a hero, so a level with a hostage
    // and an enemy passes this step.
    case Q::KILL:
        if (goalsInArea(enemies, "an enemy") == 0) {
            fault(root, "questType", "a KILL level needs an enemy");
        }
        break;
    case Q::SAVE_HOSTAGE:
        if (goalsInArea(hostages, "the hostage") == 0) {
            fault(root, "questType", "a SAVE_HOSTAGE level needs the hostage");
        }
        if (heroes.empty()) {
            fault(root, "questType", "a SAVE_HOSTAGE level needs a hero to reach her");
        }
        break;
    case Q::OPEN_CHEST:
        if (goalsInArea(chests, "the chest") == 0) {
            fault(root, "questType", "an OPEN_CHEST level needs a chest");
        }
        if (heroes.empty()) {
            fault(root, "questType", "an OPEN_CHEST level needs a hero to reach the chest");
        }
        break;
    default:
        break;
    }

    // Baked: containers filled, key pins collected, and the hero has a reason to set off.
    int particles = 0;
    // An unfilled container is a fault only if it has something to instantiate and a total above
    // zero; one set to produce nothing is left alone.
    for (SpawnObject* c : root.GetComponentsInChildren<SpawnObject>(true)) {
        if (!c->loadObjectChild && !c->gInstantiate.empty() && c->totalGems > 0) {
            fault(c->gameObject(), "SpawnObject.loadObjectChild", "the container was never filled: bake the level");
        }
        particles += static_cast<int>(c->gGems.size());
    }
    // The limit is on the sum over all containers: two of 250 make 500 and are reported, though
    // each alone would pass.
    if (particles > kMostParticles) {
        fault(root, "SpawnObject", "the level holds " + std::to_string(particles) + " particles; keep it under " +
                                       std::to_string(kMostParticles));
    }
    if (!layout->loadListStick) {
        fault(root, "MapLevelManager.loadListStick", "the key pins were never collected: bake the level");
    }
    // Levels without a hero are exempt, as nobody has to set off, and so are KILL levels, which
    // are not required to have a hero reach anything.
    if (!heroes.empty() && layout->lstAllStick.empty() && quest != Q::KILL) {
        fault(root, "MapLevelManager.lstAllStick", "no key pin: the hero would never set off");
    }
    // The pins in the layout's list, kept so the two loops can compare both ways: listed but not
    // marked key, then marked key but not listed. References that resolve to nothing are passed
    // over.
    std::set<const StickBarrier*> listed;
    for (const Ref<StickBarrier>& pin : layout->lstAllStick) {
        if (const StickBarrier* p = pin.Get()) {
            listed.insert(p);
            if (!p->key) {
                fault(p->gameObject(), "StickBarrier.key", "listed as a key pin but not marked key");
            }
        }
    }
    // The position check applies to ordinary pins as well as key pins, since either kind has to be
    // touched.
    for (StickBarrier* pin : root.GetComponentsInChildren<StickBarrier>()) {
        if (pin->key && listed.count(pin) == 0) {
            fault(pin->gameObject(), "StickBarrier.key", "a key pin missing from the layout's list: bake the level again");
        }
        if (!InPlayArea(pin->transform().position())) {
            fault(pin->gameObject(), "position", "the pin lies outside the play area, where it cannot be touched");
        }
    }
    // Walls, pins and their rings, ropes, saws: everything drawn as a shape must be on every
    // screen, or a phone of another shape cuts it off. A level's own backdrop is the exception:
    // it is made larger than any screen so that every shape is filled.
    for (ShapeRenderer* shape : root.GetComponentsInChildren<ShapeRenderer>()) {
        if (shape->sortingLayer == "Background") {
            continue;
        }
        const Bounds b = shape->WorldBounds();
        if (!InView(b)) {
            // snprintf cuts the text to fit the buffer, so very large coordinates shorten the
            // message instead of overrunning it.
            char where[96];
            std::snprintf(where, sizeof where, "reaches (%.2f, %.2f) to (%.2f, %.2f)", b.min.x, b.min.y, b.max.x, b.max.y);
            fault(shape->gameObject(), "position",
                  std::string(where) + ", outside the 5.625 x 10 view every screen shows");
        }
    }
}

} // namespace

// Build faults and live faults land in the same list. When no root comes back there is nothing to
// inspect, so only the build faults are reported.
void ValidateLevelJson(const Json& level, const std::string& file, ContentErrors& errors) {
    World world;
    SceneObject* root = Content::Build(world, level, file, nullptr, &errors);
    if (root == nullptr) {
        return;
    }
    CheckLive(*root, file, errors);
    world.DestroyImmediate(*root);
}

// A file that yields no document contributes its loading errors and goes no further.
void ValidateLevel(const std::string& file, ContentErrors& errors) {
    ContentErrors local;
    const Json* doc = Content::LoadJson(file, &local);
    if (doc == nullptr) {
        errors.insert(errors.end(), local.begin(), local.end());
        return;
    }
    ValidateLevelJson(*doc, file, errors);
}

void ValidateAll(ContentErrors& errors) {
    // The catalogue is read as the game reads it, so a fault the game logs is a fault here; on top
    // come the rules of a sound catalogue the game would live with.
    const std::string catalogueFile = LevelConfig::kDefaultPath;
    const LevelConfig catalogue = ReadCatalogue(&errors);
    const std::vector<std::string>& levels = catalogue.lstAllLevel;
    if (levels.empty()) {
        errors.push_back({catalogueFile, {}, "lstAllLevel", "expected a list of level files"});
    }
    // The first listing is accepted and each repeat is reported at its own index: for A, B, A the
    // fault names lstAllLevel[2].
    std::set<std::string> seen;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!seen.insert(levels[i]).second) {
            errors.push_back({catalogueFile, {}, "lstAllLevel[" + std::to_string(i) + "]",
                              "'" + levels[i] + "' is listed twice"});
        }
    }
    // A set, so that a repeated skip counts once: with three templates and skips 0, 0, 1 its size
    // is 2 and one template is still left. Skips that name no template are kept out of the count.
    std::set<int> skipped;
    for (int skip : catalogue.levelSkips) {
        if (!catalogue.IsValidIndex(skip)) {
            errors.push_back({catalogueFile, {}, "levelSkips", std::to_string(skip) + " names no template"});
        } else {
            skipped.insert(skip);
        }
    }
    // Without the check for an empty list, 0 >= 0 would hold and add a second fault to a catalogue
    // already reported as having no levels.
    if (!levels.empty() && skipped.size() >= levels.size()) {
        errors.push_back({catalogueFile, {}, "levelSkips", "every template is skipped: the replay has none left"});
    }
    for (const std::string& level : levels) {
        ValidateLevel(level, errors);
        std::string text;
        const std::string solution = SolutionPathFor(level);
        // A recorded solution is optional: if its text cannot be read, nothing is reported. One
        // that is read is only parsed, not played, so this does not show that it still wins.
        if (ReadContentText(solution, text)) {
            InputScript script;
            std::string why;
            if (!InputScript::Parse(text, script, why)) {
                errors.push_back({solution, {}, {}, why});
            }
        }
        WinningOrders record; // the hint's; whether it is still true is the solver's to say
        WinningOrders::Read(level, record, errors);
    }
    // Each source gets its own World, so objects of one never mix with those of the next.
    // CheckLive is not run on them, as it would report the unbaked containers and pins.
    for (const std::string& source : SourceFiles()) {
        LevelSource src;
        if (ReadSource(source, src, errors)) {
            // A source builds on its own; its containers and key pins are filled by the bake.
            World world;
            if (SceneObject* root = Content::Build(world, src.level, source, nullptr, &errors)) {
                world.DestroyImmediate(*root);
            }
        }
    }
}

} // namespace kast::level_tool
