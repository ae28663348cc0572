#pragma once

#include <string>
#include <vector>

#include "platform/content/json_fields.h"

namespace kast::editor {

// One level part the designer can place: what it is called in the palette and the object it
// adds to the level, placed with its origin where the designer clicks.
struct PaletteEntry {
    std::string group; // "Walls", "Pins", "Matter", "Characters", "Pieces"
    std::string label; // "Pin, long, flies left"
    std::string name;  // the placed object's name; a number follows when the name is taken
    Json node;         // the object, position left out
};

// Every part a level can hold: walls, floor edges and obstacles, pins of each length and way and
// a free pin, heaps of every matter, the hero, the hostage, each enemy, the sword, direction
// markers, falling stones, the chest, the saw, the rope and the tutorial hand.
const std::vector<PaletteEntry>& Palette();
const PaletteEntry* FindPaletteEntry(const std::string& label);

// A new level: the outer frame (side walls, floor and ceiling) and a collect quest.
Json BlankLevel();

} // namespace kast::editor
