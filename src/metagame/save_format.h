#pragma once

#include "metagame/save_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace kast {

// The stored texts of the save hub's lists: one compact JSON array per list, one object per
// record in list order, members named and ordered as the record lists them, no spaces:
//   [{"unlock":true},{"unlock":false}]
// Reading goes by position into a list already built from the catalogue: a record the text lacks
// keeps its defaults, a text longer than the list loses its tail, a null element keeps the
// default record, and a member an object lacks keeps the default value.
namespace save_format {

std::string Write(const std::vector<SaveHero>& list);
std::string Write(const std::vector<SaveDataAchievement>& list);
std::string Write(const std::vector<SaveCastle>& list);

// What became of a stored text.
struct MergeResult {
    bool readable = true;           // false: not a JSON array at all; the list is untouched
    std::string problem;            // why it is not readable
    std::vector<std::string> notes; // members of the wrong kind, elements that are not objects
};

// Overwrites list entries by position from `text`; an empty text changes nothing.
MergeResult Merge(std::string_view text, std::vector<SaveHero>& list);
MergeResult Merge(std::string_view text, std::vector<SaveDataAchievement>& list);
MergeResult Merge(std::string_view text, std::vector<SaveCastle>& list);

} // namespace save_format
} // namespace kast
