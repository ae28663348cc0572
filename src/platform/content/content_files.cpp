/*
 * Locates the content folder, turns files below it into parsed JSON and hands that JSON to a
 * callback that fills in a target. LoadJson answers from a cache or else checks, reads, parses and
 * stores the file; ReadDescribedWith builds on it and passes the document to ReadDescribedJson.
 * The root folder and the cache are shared by the whole process and belong together, so changing
 * the root empties the cache. Errors gather in local lists first, which lets a caller have them
 * both logged and returned without doubling them.
 */
#include "platform/content/content.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/content/content_limits.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"

// The content folder and the reading of its files; content.cpp builds objects from them.
namespace kast {

namespace {

std::string& RootFolder() {
    static std::string root = KAST_CONTENT_DIR;
    return root;
}

// Keyed by the relative path as the caller spelt it. A map leaves its entries in place when others
// are added, so pointers from LoadJson last until the cache is cleared.
std::map<std::string, Json>& Cache() {
    static std::map<std::string, Json> cache;
    return cache;
}

} // namespace

void Content::SetRoot(std::string folder) {
    RootFolder() = std::move(folder);
    // The same relative path means another file under the new root. This also drops documents
    // given to Provide and ends the life of pointers from LoadJson.
    ClearCache();
}

const std::string& Content::Root() { return RootFolder(); }

bool Content::IsContentFolder(const std::string& folder) {
    std::error_code ec;
    // Without the empty check, "scenes" in the working directory would count. The error code turns
    // a failed lookup into false instead of an exception.
    return !folder.empty() && std::filesystem::is_directory(std::filesystem::path(folder) / "scenes", ec);
}

std::string Content::LocateRoot() {
    std::vector<std::string> candidates;
    if (char* base = SDL_GetBasePath()) {
        const std::filesystem::path exe(base);
        // SDL leaves this string to the caller to free; the path above already holds its own copy.
        SDL_free(base);
        // The ".." is folded as text: "/opt/kast/bin/" gives "/opt/kast/share/kast/content".
        candidates.push_back((exe / ".." / "share" / "kast" / "content").lexically_normal().string());
        candidates.push_back((exe / "content").lexically_normal().string());
    }
    candidates.emplace_back(KAST_CONTENT_DIR);
    // The first match wins, so an installed folder goes before the source tree.
    for (const std::string& folder : candidates) {
        if (IsContentFolder(folder)) {
            return folder;
        }
    }
    return {};
}

void Content::ClearCache() { Cache().clear(); }

// LoadJson looks in the cache before it checks anything, so a provided document needs no file on
// disk.
void Content::Provide(const std::string& relativePath, Json doc) { Cache()[relativePath] = std::move(doc); }

std::string Content::PrefabPath(const std::string& nameOrPath) {
    if (nameOrPath.size() > 5 && nameOrPath.ends_with(".json")) {
        return nameOrPath;
    }
    return "prefabs/" + nameOrPath + ".json";
}

const Json* Content::LoadJson(const std::string& relativePath, ContentErrors* errors) {
    auto& cache = Cache();
    if (auto it = cache.find(relativePath); it != cache.end()) {
        return &it->second;
    }
    // With a list given, the error goes only there and logging is left to the caller.
    auto fail = [&](const std::string& message) -> const Json* {
        if (errors != nullptr) {
            errors->push_back({relativePath, {}, {}, message});
        } else {
            log::Error(relativePath, ": ", message);
        }
        return nullptr;
    };
    if (relativePath.find("..") != std::string::npos) {
        return fail("content paths stay inside the content folder");
    }
    const std::string full = Root() + "/" + relativePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        return fail(std::filesystem::exists(full, ec) ? "not a plain file" : "no such content file");
    }
    // Checked before reading, so an oversized file is never pulled into memory.
    if (std::filesystem::file_size(full, ec) > ContentLimits::Text().textBytes) {
        return fail("larger than " + std::to_string(ContentLimits::Text().textBytes) + " bytes");
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        return fail("cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    Json parsed;
    std::string why;
    if (!ParseJsonText(text.str(), parsed, why, ContentLimits::Text())) {
        return fail(why);
    }
    // Only a successful parse is stored; a failed path is tried afresh on the next call.
    return &cache.emplace(relativePath, std::move(parsed)).first->second;
}

void Content::ReadDescribedWith(const std::string& path, const std::function<void(Fields&)>& describe,
                                const char* shape, ContentErrors* errors) {
    // Holds loading errors only. ReadDescribedJson logs and passes on its own, so nothing is
    // reported twice.
    ContentErrors local;
    if (const Json* node = LoadJson(path, &local)) {
        ReadDescribedJson(*node, path, describe, shape, errors);
    }
    for (const ContentError& e : local) {
        log::Error(e.ToString());
    }
    if (errors != nullptr) {
        errors->insert(errors->end(), local.begin(), local.end());
    }
}

void Content::ReadDescribedJson(const Json& node, const std::string& path,
                                const std::function<void(Fields&)>& describe, const char* shape,
                                ContentErrors* errors) {
    ContentErrors local;
    if (!node.is_object()) {
        local.push_back({path, {}, {}, shape});
    } else {
        ReadContext ctx;
        ctx.file = path;
        ctx.errors = &local;
        try {
            JsonReader reader(node, ctx);
            describe(reader);
            // Has to follow describe, since a key counts as known only once describe has asked for
            // it.
            reader.CheckUnknown({});
        } catch (const std::exception& e) {
            local.push_back({path, {}, {}, ContentError::kInternalFault + std::string(e.what())});
        }
    }
    for (const ContentError& e : local) {
        log::Error(e.ToString());
    }
    if (errors != nullptr) {
        errors->insert(errors->end(), local.begin(), local.end());
    }
}

} // namespace kast
