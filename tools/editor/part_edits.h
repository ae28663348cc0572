#pragma once

#include <string>
#include <vector>

#include "platform/content/json_fields.h"
#include "platform/core/math.h"

namespace kast::editor {

// The edits the editor makes to a source document. A part is one object directly under the
// level's root (a wall, a pin, a heap, a character), addressed by its place in the root's list.
// Numbers are written to a ten-thousandth of a unit, as the bake writes them, so files stay
// readable and stable.

Json& Parts(Json& doc);
const Json& Parts(const Json& doc);
size_t PartCount(const Json& doc);

// Rounds a number as the files keep it.
double Tidy(double v);
Json TidyVec(Vec2 v);
Vec2 PartPosition(const Json& part);
float PartRotation(const Json& part);

// A part name not yet used in the level: `base`, else `base2`, `base3`, ...
std::string UniqueName(const Json& doc, const std::string& base);

// Adds a part at `at`; a rope brings the level's rope manager along when it has none. Returns
// the new part's index.
size_t AddPart(Json& doc, Json node, Vec2 at);
// Removes parts (indices in any order, each once).
void RemoveParts(Json& doc, std::vector<size_t> indices);
// Copies parts, `offset` away, under fresh names; returns the copies' indices.
std::vector<size_t> DuplicateParts(Json& doc, const std::vector<size_t>& indices, Vec2 offset);
// Moves parts by `delta`; a free pin's end moves with it.
void MoveParts(Json& doc, const std::vector<size_t>& indices, Vec2 delta);
// Turns parts by `degrees` about their own origins.
void RotateParts(Json& doc, const std::vector<size_t>& indices, float degrees);
// Sets the part's size: every "size" (boxes) or "radius" (circles) of its own components.
// False when the part has no size of its own (a prefab instance keeps its template's size).
bool ResizePart(Json& doc, size_t index, Vec2 size);
// The size ResizePart would change, if the part has one; a circle gives (2r, 2r).
bool PartSize(const Json& part, Vec2& size, bool& circle);

// Sets an object key of a part ("name", "tag", "layer", "active", "position", "rotation", "scale").
void SetPartKey(Json& part, const std::string& key, Json value);
// Sets a configured field of a component of a part: in the component itself for an object of
// the file, in the instance's override for a prefab instance. `childPath` names a child inside
// the part ("" for the part itself), `typeIndex` which of several components of one type.
void SetPartField(Json& part, const std::string& childPath, const std::string& type, int typeIndex,
                  const std::string& key, Json value);

} // namespace kast::editor
