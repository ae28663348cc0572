/*
 * Builds the editor's list of placeable parts and the document for a new level, as JSON nodes.
 * Small builders make either a plain object with its own components or a prefab reference with
 * optional overrides, and MakePalette collects them in display order. Palette builds that list on
 * first use and then hands out the same one, which FindPaletteEntry searches by label. Palette
 * nodes carry no position, since it is written when a part is added to a document; BlankLevel
 * positions its frame itself.
 */
#include "editor/palette.h"

#include <array>
#include <cstdint>

namespace kast::editor {

namespace {

// The walls' brick: brown with a darker outline and mortar lines.
Json Brick(Json size, int seed) {
    return {{"type", "ShapeRenderer"}, {"sortingLayer", "Level"}, {"kind", "box"},
            {"size", size},            {"seed", seed},            {"color", "#6B4F3A"},
            {"outlineColor", "#2E2118"}, {"outlineWidth", 0.05},  {"pattern", "brick"},
            {"patternColor", "#3E2D20"}, {"patternScale", 0.2}};
}

Json Wall(const std::string& name, double w, double h, int seed, const std::string& tag = {}) {
    // One size feeds both the collider and the drawn brick, so what is seen and what is hit stay
    // equal.
    Json size = Json::array({w, h});
    Json node = {{"name", name}};
    if (!tag.empty()) {
        node["tag"] = tag;
    }
    node["components"] = Json::array({{{"type", "BoxCollider2D"}, {"size", size}}, Brick(size, seed)});
    return node;
}

Json Stone(const std::string& name, double radius) {
    return {{"name", name},
            {"tag", "Tag_Stone"},
            {"layer", 9},
            {"components",
             Json::array({{{"type", "RigidBody2D"}, {"mass", 2.0}, {"freezeRotation", true}},
                          {{"type", "CircleCollider2D"}, {"radius", radius}},
                          {{"type", "ShapeRenderer"}, {"sortingLayer", "Matter"}, {"orderInLayer", 3},
                           {"kind", "circle"}, {"radius", radius}, {"color", "#7A6E66"},
                           {"outlineColor", "#4A403A"}, {"outlineWidth", 0.04}, {"pattern", "speckle"},
                           {"patternColor", "#A39890"}, {"patternScale", 0.08}, {"seed", 1}}})}};
}

Json Prefab(const std::string& prefab, const std::string& name, Json override = nullptr) {
    Json node = {{"prefab", prefab}, {"name", name}};
    // A null override leaves the key out, so the instance takes its template as it is.
    if (!override.is_null()) {
        node["override"] = std::move(override);
    }
    return node;
}

std::vector<PaletteEntry> MakePalette() {
    std::vector<PaletteEntry> out;
    // Labels must differ because lookup goes by them, while names may repeat: the first two walls
    // are both named "Wall".
    auto add = [&out](const char* group, const std::string& label, const std::string& name, Json node) {
        out.push_back({group, label, name, std::move(node)});
    };
    add("Walls", "Wall", "Wall", Wall("Wall", 2.0, 0.2, 1));
    add("Walls", "Wall, upright", "Wall", Wall("Wall", 0.2, 2.0, 2));
    add("Walls", "Floor edge", "FloorEdge", Wall("FloorEdge", 0.2, 0.4, 3, "Wall_Bottom"));
    add("Walls", "Obstacle (hopped)", "Chan", Wall("Chan", 0.4, 0.3, 4, "Chan"));

    // A pin leaves by the end its ring is on; rotating it points the ring that way.
    const std::array<std::pair<const char*, int>, 4> ways = {{{"RIGHT", 0}, {"LEFT", 180}, {"UP", 90}, {"DOWN", -90}}};
    for (const char* length : {"short", "medium", "long"}) {
        for (const auto& [way, rotation] : ways) {
            // Pulled upwards a pin has the whole view to clear before it retires: it flies faster.
            Json fields = {{"_moveType", way}, {"key", true}, {"moveSpeed", std::string(way) == "UP" ? 4.0 : 2.0}};
            // The empty key in the override stands for the prefab's own root, the same path
            // SetPartField uses for the part itself.
            Json node = Prefab(std::string("mechanics/pin_") + length, "Pin", {{"", {{"StickBarrier", fields}}}});
            // A pin facing right needs no rotation key, as PartRotation reads a missing one as 0.
            if (rotation != 0) {
                node["rotation"] = rotation;
            }
            std::string w = way;
            // Shifts each capital to lower case for the label, so "LEFT" gives "Pin, short, left".
            // This holds for A to Z only, which the four ways keep to.
            for (size_t i = 0; i < w.size(); ++i) {
                w[i] = static_cast<char>(w[i] - 'A' + 'a');
            }
            add("Pins", std::string("Pin, ") + length + ", " + w, "Pin", std::move(node));
        }
    }
    // vEndPos is an offset here, not a place: AddPart adds the click position, so a pin placed at
    // (1, 2) ends at (2.2, 2).
    add("Pins", "Free pin (slides and back)", "FreePin",
        Prefab("mechanics/pin_short", "FreePin",
               {{"", {{"StickBarrier", {{"_moveType", "FREE"}, {"key", false}, {"moveSpeed", 2.0},
                                        {"vEndPos", Json::array({1.2, 0.0})}}}}}}));

    const std::array<std::pair<const char*, int>, 5> matter = {
        {{"water", 30}, {"lava", 30}, {"gems", 20}, {"gas", 12}, {"stone", 12}}};
    for (const auto& [kind, count] : matter) {
        std::string name = kind;
        // Only the object's name gets the capital, "water" to "Water"; the prefab path and the
        // label keep the lower-case kind.
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        add("Matter", "Heap of " + std::string(kind), name,
            Prefab(std::string("mechanics/container_") + kind, name,
                   {{"", {{"SpawnObject", {{"totalGems", count}}}}}}));
    }

    add("Characters", "Hero", "Hero", Prefab("characters/hero", "Hero"));
    add("Characters", "Hostage", "Hostage_Female", Prefab("characters/hostage", "Hostage_Female"));
    add("Characters", "Enemy, melee", "Melee", Prefab("characters/enemy_melee", "Melee"));
    add("Characters", "Enemy, archer", "Archer", Prefab("characters/enemy_range", "Archer"));
    add("Characters", "Enemy, monster", "Monster", Prefab("characters/enemy_monster", "Monster"));
    add("Characters", "Sword", "Sword", Prefab("characters/sword", "Sword"));
    add("Characters", "Marker, turn right", "GoRight", Prefab("characters/change_dir_right", "GoRight"));
    add("Characters", "Marker, turn left", "GoLeft", Prefab("characters/change_dir_left", "GoLeft"));

    add("Pieces", "Falling stone", "FallingStone", Stone("FallingStone", 0.28));
    add("Pieces", "Stone (hopped)", "Stone", Stone("Stone", 0.22));
    add("Pieces", "Chest", "Chest", Prefab("mechanics/chest", "Chest"));
    add("Pieces", "Saw", "Saw", Prefab("mechanics/saw", "Saw"));
    add("Pieces", "Rope with a weight", "Rope", Prefab("mechanics/rope", "Rope"));
    add("Pieces", "Tutorial hand", "Hint",
        Prefab("mechanics/tap_hint", "Hint", {{"", {{"TapHint", {{"pin", "Pin"}}}}}}));
    return out;
}

} // namespace

const std::vector<PaletteEntry>& Palette() {
    // Built once and never changed afterwards, so the pointers FindPaletteEntry returns stay valid
    // until the program exits.
    static const std::vector<PaletteEntry> palette = MakePalette();
    return palette;
}

const PaletteEntry* FindPaletteEntry(const std::string& label) {
    for (const PaletteEntry& e : Palette()) {
        if (e.label == label) {
            return &e;
        }
    }
    return nullptr;
}

Json BlankLevel() {
    auto placed = [](Json node, double x, double y) {
        node["position"] = Json::array({x, y});
        return node;
    };
    // With boxes centred on their positions, the side walls cover x from 2.5 to 2.8 on either
    // side, and the floor and ceiling also end at 2.8. The walls run from y -3.9 to 3.5, past the
    // floor's top at -3.7 and the ceiling's underside at 3.3, so the corners overlap without a
    // gap. The room inside is 5 by 7.
    Json children = Json::array({placed(Wall("FrameLeft", 0.3, 7.4, 1), -2.65, -0.2),
                                 placed(Wall("FrameRight", 0.3, 7.4, 2), 2.65, -0.2),
                                 placed(Wall("Floor", 5.6, 0.4, 3), 0.0, -3.9),
                                 placed(Wall("Ceiling", 5.6, 0.3, 4), 0.0, 3.45)});
    Json level = {{"name", "Level_New"},
                  {"components", Json::array({{{"type", "MapLevelManager"}, {"questType", "COLLECT"}}})},
                  {"children", children}};
    // The cast stores the seed as an unsigned JSON number; a plain 1 would be kept as a signed
    // one.
    return {{"seed", static_cast<uint64_t>(1)}, {"about", "A new level."}, {"solve", {{"wait", 2.0}}}, {"level", level}};
}

} // namespace kast::editor
