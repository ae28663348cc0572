/*
 * Finds, reads, checks and writes the text files behind levels: designer sources, the catalogue,
 * and whatever other text the tool stores. Paths are derived from a file's stem alone, so a
 * source, its baked level and its solution belong together by name. Reading a source runs from
 * file text through JSON to ParseSource, which gathers faults in a list and hands out a
 * LevelSource only when it added none. Catalogue functions go back to the file on each call, so
 * they keep no state between them.
 */
#include "level_tool/level_source.h"

#include "game/level_config.h"
#include "level_tool/bake.h"
#include "platform/content/content.h"
#include "platform/content/content_limits.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kast::level_tool {

namespace fs = std::filesystem;

namespace {
// Drops the folder and the last extension: "levels/src/level_003.json" gives "level_003". The path
// functions below build on it, so they accept a name with any folder in front.
std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }
} // namespace

std::string SourceFolder() { return "levels/src"; }

std::string BakedPathFor(const std::string& sourceFile) { return "levels/" + Stem(sourceFile) + ".json"; }

std::string SourcePathFor(const std::string& bakedFile) { return SourceFolder() + "/" + Stem(bakedFile) + ".json"; }

std::string SolutionPathFor(const std::string& bakedFile) { return "levels/solutions/" + Stem(bakedFile) + ".txt"; }

std::vector<std::string> SourceFiles() {
    std::vector<std::string> out;
    // With an error code, a folder that cannot be opened yields an end iterator and so an empty
    // list, not an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Content::Root() + "/" + SourceFolder(), ec)) {
        if (entry.path().extension() == ".json") {
            out.push_back(SourceFolder() + "/" + entry.path().filename().string());
        }
    }
    // Directory iteration has no promised order; sorting makes the list the same on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

bool ReadTextFile(const std::string& path, std::string& out) {
    std::error_code ec;
    // Rules out folders as well as missing files, since some platforms let a stream open a folder.
    if (!fs::is_regular_file(path, ec)) {
        return false;
    }
    // Binary mode keeps line endings as they are on disk, which a byte-for-byte rewrite depends
    // on.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool WriteTextFile(const std::string& file, const std::string& text) {
    fs::path path = file;
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
    }
    // Written beside and moved into place, so a broken run never leaves half a file.
    fs::path temp = path;
    // Added after the full name, so level_003.json is written as level_003.json.part. Being in the
    // same folder, it can be renamed without crossing file systems.
    temp += ".part";
    {
        // The inner scope closes the stream before the rename below, because some platforms refuse
        // to move a file that is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << text;
        // Flushing here brings a full disk or a similar write error to light while the old file is
        // still untouched.
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    // Replaces a file already at the path. The call sets `ec` anew, so the result speaks of the
    // rename alone.
    fs::rename(temp, path, ec);
    return !ec;
}

bool ReadContentText(const std::string& relativePath, std::string& out) {
    return ReadTextFile(Content::Root() + "/" + relativePath, out);
}

bool WriteContentText(const std::string& relativePath, const std::string& text) {
    return WriteTextFile((fs::path(Content::Root()) / relativePath).string(), text);
}

std::string SourceText(const Json& doc) { return FormatLevelJson(doc); }

bool ParseSource(const Json& doc, const std::string& file, LevelSource& out, ContentErrors& errors) {
    // The caller's list may already hold faults from other files, so success is judged by whether
    // it grew, not by whether it is empty.
    size_t before = errors.size();
    // Filled on the side and moved to `out` at the end: a source with faults leaves the caller's
    // value as it was, and absent keys keep the defaults of LevelSource.
    LevelSource src;
    src.file = file;
    if (!doc.is_object()) {
        errors.push_back({file, {}, {}, "a level source is an object { \"seed\", \"solve\", \"level\" }"});
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "seed") {
            // The parser stores a whole number without a minus sign as unsigned, so 7 passes while
            // -1 and 7.0 are refused.
            if (!v.is_number_unsigned()) {
                errors.push_back({file, {}, "seed", "expected a whole number of 0 or more"});
            } else {
                src.seed = v.get<uint64_t>();
            }
        } else if (key == "about") {
            if (!v.is_string()) {
                errors.push_back({file, {}, "about", "expected text"});
            } else {
                src.about = v.get<std::string>();
            }
        } else if (key == "level") {
            if (!v.is_object()) {
                errors.push_back({file, {}, "level", "expected the level template, an object"});
            } else {
                src.level = v;
            }
        } else if (key == "solve") {
            if (!v.is_object()) {
                errors.push_back({file, {}, "solve", "expected { \"wait\", \"settle\", \"firstMove\", \"bound\" }"});
                continue;
            }
            for (auto s = v.begin(); s != v.end(); ++s) {
                const std::string field = "solve." + s.key();
                if (s.key() == "bound") {
                    // The type test must come first, because reading a number out of a text or an
                    // object would throw. The bound matters for time: 6 moves have 720 orders, 8
                    // have 40320.
                    if (!s.value().is_number_integer() || s.value().get<int>() < 1 || s.value().get<int>() > 8) {
                        errors.push_back({file, {}, field, "expected a whole number from 1 to 8"});
                    } else {
                        src.solve.bound = s.value().get<int>();
                    }
                    continue;
                }
                // Picks the field that the key names, so the settings in seconds share one range
                // check; null marks a key that is not known.
                float* target = s.key() == "wait"        ? &src.solve.wait
                                : s.key() == "settle"    ? &src.solve.settle
                                : s.key() == "firstMove" ? &src.solve.firstMove
                                                         : nullptr;
                if (target == nullptr) {
                    errors.push_back({file, {}, field, "unknown key"});
                } else if (!s.value().is_number() || s.value().get<double>() < 0.0 || s.value().get<double>() > 60.0) {
                    errors.push_back({file, {}, field, "expected seconds from 0 to 60"});
                } else {
                    *target = s.value().get<float>();
                }
            }
        } else {
            errors.push_back({file, {}, key, "unknown key (a source holds seed, solve, about and level)"});
        }
    }
    // Null when the key was absent or its value was refused above.
    if (src.level.is_null()) {
        errors.push_back({file, {}, "level", "the source has no level template"});
    }
    // Checked only after the whole document was walked, so a designer sees its faults together
    // instead of one per run.
    if (errors.size() != before) {
        return false;
    }
    out = std::move(src);
    return true;
}

namespace {
// Shared by both readers, which differ in where the text comes from and in the name that faults
// carry.
bool ReadSourceText(const std::string& text, const std::string& file, LevelSource& out, ContentErrors& errors) {
    Json doc;
    std::string why;
    if (!ParseJsonText(text, doc, why, ContentLimits::Text())) {
        errors.push_back({file, {}, {}, why});
        return false;
    }
    return ParseSource(doc, file, out, errors);
}
} // namespace

bool ReadSource(const std::string& relativePath, LevelSource& out, ContentErrors& errors) {
    std::string text;
    if (!ReadContentText(relativePath, text)) {
        errors.push_back({relativePath, {}, {}, "no such file"});
        return false;
    }
    return ReadSourceText(text, relativePath, out, errors);
}

bool ReadSourceAt(const std::string& path, LevelSource& out, ContentErrors& errors) {
    // A copy at "scratch/level_003.json" becomes "levels/src/level_003.json", so BakedPathFor
    // leads to the same baked level as for the original. Only a failed read is reported under the
    // real path.
    const std::string file = SourceFolder() + "/" + fs::path(path).filename().string();
    std::string text;
    if (!ReadTextFile(path, text)) {
        errors.push_back({path, {}, {}, "no such file"});
        return false;
    }
    return ReadSourceText(text, file, out, errors);
}

bool AddToCatalogue(const std::string& bakedFile, std::string& error) {
    std::string text;
    Json doc;
    if (std::string why; ReadContentText(LevelConfig::kDefaultPath, text)) {
        ParseJsonText(text, doc, why, ContentLimits::Text()); // leaves doc null when it cannot
    }
    // A missing file, broken JSON and a list of the wrong type all end here. The `contains` test
    // comes before the brackets, since those would insert the key into a document that lacks it.
    if (!doc.is_object() || !doc.contains("lstAllLevel") || !doc["lstAllLevel"].is_array()) {
        error = std::string(LevelConfig::kDefaultPath) + ": cannot be read as a catalogue";
        return false;
    }
    for (const Json& f : doc["lstAllLevel"]) {
        // An entry that is not text simply compares unequal. Finding the level counts as success
        // and leaves the file unwritten.
        if (f == bakedFile) {
            return true;
        }
    }
    doc["lstAllLevel"].push_back(bakedFile);
    if (!WriteContentText(LevelConfig::kDefaultPath, doc.dump(2) + "\n")) {
        error = std::string(LevelConfig::kDefaultPath) + ": cannot be written";
        return false;
    }
    return true;
}

LevelConfig ReadCatalogue(ContentErrors* errors) {
    // Read afresh each time (the editor adds levels to it), by the game's own reader.
    std::string text;
    Json doc;
    std::string why;
    // When the read fails the parser is not run and `why` stays empty, which is how the fault
    // below tells a missing file from a broken one.
    if (!ReadContentText(LevelConfig::kDefaultPath, text) || !ParseJsonText(text, doc, why, ContentLimits::Text())) {
        if (errors != nullptr) {
            errors->push_back({LevelConfig::kDefaultPath, {}, {}, why.empty() ? "no such file" : why});
        }
        return {};
    }
    return LevelConfig::Read(doc, LevelConfig::kDefaultPath, errors);
}

std::vector<std::string> CatalogueLevels(ContentErrors* errors) { return ReadCatalogue(errors).lstAllLevel; }

} // namespace kast::level_tool
