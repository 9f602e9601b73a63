#pragma once
// The files one scene is made of: the scene file and every file it includes, each read and parsed
// once, within limits that keep a few small files from multiplying into gigabytes. The scene
// loader and the atlas packer both read scenes through this, so they agree on what a scene holds.
//
// An entry {"include": "file.json"} in a scene's "objects" or "templates" list stands for that
// file's list of the same name (the path relative to the including file, never absolute or upward).
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

// A scene file, or all the files of one scene together, may hold this much.
constexpr size_t kMaxSceneFileBytes = 2u << 20;
constexpr size_t kMaxSceneBytes = 4u << 20;

// Parses scene data (comments allowed). On a syntax error `why` says where:
// "line 3, column 14: is not valid JSON (syntax error while parsing ...)".
bool ParseSceneJson(const std::string& text, nlohmann::json& out, std::string& why);

class SceneIncludes {
  public:
    // Takes one entry of an expanded list and the file it was written in; false stops the walk.
    using Visit = std::function<bool(const nlohmann::json& entry, const std::string& file)>;

    // Included files must lie inside `root`, links followed; `bytesRead` is what the scene file
    // itself took of the scene's byte budget.
    SceneIncludes(std::string root, size_t bytesRead);
    ~SceneIncludes();
    SceneIncludes(const SceneIncludes&) = delete;
    SceneIncludes& operator=(const SceneIncludes&) = delete;

    // Hands `visit` the entries of `holder[key]` in order, an include entry replaced by the entries
    // of the included file's own `key` list, each file read when the walk reaches it. `file` is
    // where `holder` was read and `baseDir` its folder. False when `visit` stopped the walk, or with
    // `error` ("file: why") at the first fault of the files; an entry stays valid as long as this object.
    bool Expand(const nlohmann::json& holder, const char* key, const std::string& file,
                const std::string& baseDir, const Visit& visit, std::string& error);

  private:
    bool ExpandAt(const nlohmann::json& holder, const char* key, const std::string& file,
                  const std::string& baseDir, int depth, const Visit& visit, std::string& error);
    const nlohmann::json* Included(const std::string& path, const std::string& file, const std::string& rel,
                                   std::string& error);

    std::string root_;
    size_t bytesRead_;
    size_t includeCount_ = 0;
    std::unordered_map<std::string, std::unique_ptr<nlohmann::json>> included_;
};

} // namespace eng
