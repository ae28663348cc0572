#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level_config.h"
#include "platform/content/content_error.h"
#include "platform/content/json_fields.h"

namespace kast::level_tool {

// How the solver plays a level: the first move at `firstMove` seconds (after the loading cover),
// one move every `wait` seconds, then `settle` seconds for the level to end; levels with more
// than `bound` moves are not searched.
struct SolveSettings {
    float firstMove = 1.0f;
    float wait = 1.5f;
    float settle = 10.0f;
    int bound = 6;
};

// A level as its designer writes it, in content/levels/src/: the template with its containers
// still empty, the seed their fill draws from, and how the solver should play it.
//   { "seed": 7, "solve": { "wait": 1.5, "settle": 10 }, "about": "...", "level": { template } }
struct LevelSource {
    std::string file;  // the source, relative to the content folder ("levels/src/level_003.json")
    uint64_t seed = 1; // the container fill's seed
    SolveSettings solve;
    std::string about; // one line for the designer: the idea of the level
    Json level;        // the template
};

// Reads a source file below the content folder; false with every fault in `errors`.
bool ReadSource(const std::string& relativePath, LevelSource& out, ContentErrors& errors);
bool ParseSource(const Json& doc, const std::string& file, LevelSource& out, ContentErrors& errors);
// Reads a source file from anywhere (a level being edited, a copy in a scratch folder); it is
// named in faults, and baked and played, as the source of that name in the source folder.
bool ReadSourceAt(const std::string& path, LevelSource& out, ContentErrors& errors);

// The text of a source document in the house layout of level files. A source read and written
// again without a change keeps every byte: the layout depends on the values alone, and keys keep
// the order they were read in.
std::string SourceText(const Json& doc);

// Where things live, relative to the content folder.
std::string SourceFolder();                                 // "levels/src"
std::string BakedPathFor(const std::string& sourceFile);    // levels/src/x.json -> levels/x.json
std::string SourcePathFor(const std::string& bakedFile);    // levels/x.json -> levels/src/x.json
std::string SolutionPathFor(const std::string& bakedFile);  // levels/x.json -> levels/solutions/x.txt
// Every source file, sorted by name.
std::vector<std::string> SourceFiles();

// The catalogue's level files in play order (empty, with an error, when it cannot be read).
// The catalogue as the game reads it, read from its file afresh.
LevelConfig ReadCatalogue(ContentErrors* errors = nullptr);
std::vector<std::string> CatalogueLevels(ContentErrors* errors = nullptr);

// Appends a level file to the catalogue (kept in its layout); false with `error` when the
// catalogue cannot be read or written. A level already listed is left where it is.
bool AddToCatalogue(const std::string& bakedFile, std::string& error);

// Reads a text file from anywhere; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);
// Writes a text file beside itself and moves it into place, so a broken run never leaves half a
// file; false when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text);

// Reads a text file below the content folder; false when it does not exist.
bool ReadContentText(const std::string& relativePath, std::string& out);
bool WriteContentText(const std::string& relativePath, const std::string& text);

} // namespace kast::level_tool
