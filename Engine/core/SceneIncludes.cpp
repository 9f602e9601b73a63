/*
 * Walks a list in parsed scene data and hands its entries one by one to a callback, going into an
 * included file's list wherever an include entry stands. Expand starts the recursion in ExpandAt,
 * which gets each included document from Included, and that reads, parses and caches it by path.
 * The include count and the bytes read belong to the object, so they add up over several Expand
 * calls. A false result with the error text untouched means that the callback stopped the walk.
 */
#include "SceneIncludes.h"

#include "DataFile.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace eng {

using nlohmann::json;

namespace {

// The scene file's own list is depth 0, so an include found in a file eight levels down fails.
// This also ends a file that includes itself, since the cache does not stop the recursion.
constexpr int kMaxIncludeDepth = 8;
// Includes may repeat a file; this bounds how far a few small files can multiply.
constexpr size_t kMaxIncludes = 1000;

std::string DirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool Fail(std::string& error, const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
}

} // namespace

bool ParseSceneJson(const std::string& text, json& out, std::string& why) {
    try {
        // The two flags ask for exceptions and for comments to be skipped. On a throw `out` keeps
        // its old value.
        out = json::parse(text, nullptr, true, true);
        return true;
    } catch (const json::parse_error& e) {
        const size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < at; ++i)
            if (text[i] == '\n') ++line, lineStart = i + 1;
        // The library's own reason, without its numbering and position.
        std::string reason = e.what();
        if (auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
        why = "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
              ": is not valid JSON (" + reason + ")";
        return false;
    } catch (const json::exception& e) {
        // A number too big for a double ("3.4e338") is reported without a position.
        std::string reason = e.what();
        if (auto tag = reason.find("] "); tag != std::string::npos) reason = reason.substr(tag + 2);
        why = "is not valid JSON (" + reason + ")";
        return false;
    }
}

SceneIncludes::SceneIncludes(std::string root, size_t bytesRead)
    : root_(std::move(root)), bytesRead_(bytesRead) {}

// Defined here because the header only forward declares json, and deleting the cached documents
// needs the full type.
SceneIncludes::~SceneIncludes() = default;

bool SceneIncludes::Expand(const json& holder, const char* key, const std::string& file,
                           const std::string& baseDir, const Visit& visit, std::string& error) {
    return ExpandAt(holder, key, file, baseDir, 0, visit, error);
}

bool SceneIncludes::ExpandAt(const json& holder, const char* key, const std::string& file,
                             const std::string& baseDir, int depth, const Visit& visit, std::string& error) {
    auto it = holder.find(key);
    // A missing list counts as empty, so an included file may lack the key and add nothing.
    if (it == holder.end()) return true;
    if (!it->is_array()) return Fail(error, file, std::string("'") + key + "' must be a list");
    for (const json& entry : *it) {
        if (!entry.is_object() || !entry.contains("include")) {
            if (!visit(entry, file)) return false;
            continue;
        }
        if (depth >= kMaxIncludeDepth) return Fail(error, file, "includes nest too deeply");
        // A second key beside "include" is an error, because nothing here would read it.
        if (entry.size() != 1 || !entry["include"].is_string())
            return Fail(error, file, "an include entry holds only \"include\": \"file.json\"");
        const std::string rel = entry["include"].get<std::string>();
        // Scene data may only include files from the data folder, never absolute or upward paths.
        if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
            return Fail(error, file, "include '" + rel + "' must be a relative path inside the data folder");
        // Repeated includes count too, even when the document comes from the cache.
        if (++includeCount_ > kMaxIncludes)
            return Fail(error, file, "more than " + std::to_string(kMaxIncludes) + " includes in one scene");
        const std::string path = baseDir + "/" + rel;
        const json* doc = Included(path, file, rel, error);
        // The included file's folder becomes the base, so its own includes are relative to it and
        // not to the scene file.
        if (!doc || !ExpandAt(*doc, key, path, DirOf(path), depth + 1, visit, error)) return false;
    }
    return true;
}

// Each file is read and parsed once, however often it is included.
const json* SceneIncludes::Included(const std::string& path, const std::string& file, const std::string& rel,
                                    std::string& error) {
    if (auto it = included_.find(path); it != included_.end()) return it->second.get();
    DataFileRead read = ReadDataFile(path, kMaxSceneFileBytes, root_);
    if (!read.ok) {
        Fail(error, file, "included file '" + rel + "' " + read.why);
        return nullptr;
    }
    // The sum starts at the scene file's size, and a cached file is not added again.
    bytesRead_ += read.text.size();
    if (bytesRead_ > kMaxSceneBytes) {
        Fail(error, file,
             "included file '" + rel + "' takes the scene's files over " + ByteSize(kMaxSceneBytes));
        return nullptr;
    }
    json doc;
    std::string why;
    if (!ParseSceneJson(read.text, doc, why)) {
        Fail(error, path, why);
        return nullptr;
    }
    if (!doc.is_object()) {
        Fail(error, path, "an included file must be a JSON object");
        return nullptr;
    }
    return included_.emplace(path, std::make_unique<json>(std::move(doc))).first->second.get();
}

} // namespace eng
