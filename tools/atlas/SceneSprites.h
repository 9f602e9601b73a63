#pragma once
// Which sprites a scene names, so that the packer can put the sprites of one scene on pages of their own.
// Header-only so the tests can use it directly.
//
// A scene is read as the game reads it (SceneIncludes: the same includes, the same limits). Every string
// value anywhere in the scene that is a sprite's name counts as a use of that sprite, and a string that
// names a frame sequence ("fx/explosion") uses all its frames.

#include "DataFile.h"
#include "SceneIncludes.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zs::atlas {

namespace detail {

inline void collectStrings(const nlohmann::json& value, std::set<std::string>& strings) {
    if (value.is_string()) {
        strings.insert(value.get<std::string>());
    } else if (value.is_object()) {
        for (const auto& item : value.items()) collectStrings(item.value(), strings);
    } else if (value.is_array()) {
        for (const auto& item : value) collectStrings(item, strings);
    }
}

} // namespace detail

// The names out of `sprites` that the scene in `sceneFile` (with its includes) uses. Throws
// std::runtime_error, saying which file and why, on a scene the game would refuse to read.
inline std::set<std::string>
spritesOfScene(const std::filesystem::path& sceneFile, const std::vector<std::string>& sprites,
               const std::map<std::string, std::vector<std::string>>& sequences) {
    const std::string path = sceneFile.string();
    const std::string dir = sceneFile.has_parent_path() ? sceneFile.parent_path().string() : ".";
    const eng::DataFileRead read = eng::ReadDataFile(path, eng::kMaxSceneFileBytes);
    if (!read.ok)
        throw std::runtime_error(path + ": " + (read.missing ? "cannot be read (no such file)" : read.why));
    nlohmann::json doc;
    std::string why;
    if (!eng::ParseSceneJson(read.text, doc, why)) throw std::runtime_error(path + ": " + why);
    if (!doc.is_object()) throw std::runtime_error(path + ": the scene must be a JSON object");

    std::set<std::string> strings;
    for (const auto& item : doc.items())
        if (item.key() != "objects" && item.key() != "templates")
            detail::collectStrings(item.value(), strings);
    // Included files lie beside the scene, as they do in the game's data folder.
    eng::SceneIncludes files(dir, read.text.size());
    const auto collect = [&strings](const nlohmann::json& entry, const std::string&) {
        detail::collectStrings(entry, strings);
        return true;
    };
    for (const char* list : {"objects", "templates"})
        if (!files.Expand(doc, list, path, dir, collect, why)) throw std::runtime_error(why);

    std::set<std::string> used;
    for (const std::string& name : sprites)
        if (strings.count(name)) used.insert(name);
    for (const auto& [base, frames] : sequences)
        if (strings.count(base)) used.insert(frames.begin(), frames.end());
    return used;
}

} // namespace zs::atlas
