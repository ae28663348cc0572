#pragma once

#include "platform/content/json_fields.h"
#include "platform/core/fields.h"

#include <string>
#include <vector>

namespace kast {

// The level catalogue: the level templates in play order and the templates that the endless
// replay after the last one never picks. A content file such as levels/catalogue.json:
//   { "lstAllLevel": ["levels/level_001.json", ...], "levelSkips": [0, 3] }
// A template's index is its position in lstAllLevel.
class LevelConfig {
public:
    static constexpr const char* kDefaultPath = "levels/catalogue.json";

    std::vector<std::string> lstAllLevel; // template files below the content folder
    std::vector<int> levelSkips;          // template indices the random replay leaves out

    void Describe(Fields& f) {
        f("lstAllLevel", lstAllLevel);
        f("levelSkips", levelSkips);
    }

    // Reads a catalogue file. A missing or broken file, or a bad entry, is logged (and added to
    // `errors` when given); what could be read is kept, and a file that cannot be read at all
    // gives an empty catalogue.
    static LevelConfig Load(const std::string& path, ContentErrors* errors = nullptr);
    // The same for a catalogue already read; `path` names it in errors.
    static LevelConfig Read(const Json& file, const std::string& path, ContentErrors* errors = nullptr);

    int Count() const { return static_cast<int>(lstAllLevel.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }

    // The templates the replay past the last template may draw, ascending.
    std::vector<int> ReplayCandidates() const;

    // The template of the level index the player has just advanced to: the index itself while
    // the catalogue lasts, past its end a uniform draw among the replay candidates. When every
    // template is skipped the draw is made over the whole catalogue instead (logged), so the
    // endless replay never stops. -1 only for an empty catalogue.
    int TemplateForLevel(int levelIndex) const;

    // The template a starting play scene loads: the stored real index when it is non-zero,
    // otherwise the level index; past the last template always the stored real index. A choice
    // that is no template (a catalogue made shorter since it was stored) is logged and replaced
    // by TemplateForLevel(levelIndex). -1 only for an empty catalogue.
    int TemplateAtStart(int levelIndex, int storedRealIndex) const;
};

} // namespace kast
