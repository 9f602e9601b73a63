#pragma once
// Which sprites a scene names, so that the packer can put the sprites of one scene on pages of their own.
// Header-only so the tests can use it directly.
//
// A scene file is JSON with comments; an entry {"include": "file.json"} in any list pulls in another file,
// relative to the including one. Every string value anywhere in the scene that is a sprite's name counts
// as a use of that sprite, and a string that names a frame sequence ("fx/explosion") uses all its frames.

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zs::atlas {

namespace detail {

inline void collectStrings(const nlohmann::json& value, const std::filesystem::path& dir,
                           std::set<std::string>& strings, std::set<std::filesystem::path>& visited);

inline void collectFile(const std::filesystem::path& file, std::set<std::string>& strings,
                        std::set<std::filesystem::path>& visited) {
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file);
    if (!visited.insert(canonical).second) return;
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read scene file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded()) throw std::runtime_error("scene file " + file.string() + " is not JSON");
    collectStrings(doc, file.parent_path(), strings, visited);
}

inline void collectStrings(const nlohmann::json& value, const std::filesystem::path& dir,
                           std::set<std::string>& strings, std::set<std::filesystem::path>& visited) {
    if (value.is_string()) {
        strings.insert(value.get<std::string>());
    } else if (value.is_object()) {
        if (value.size() == 1 && value.contains("include") && value["include"].is_string()) {
            collectFile(dir / value["include"].get<std::string>(), strings, visited);
            return;
        }
        for (const auto& item : value.items()) collectStrings(item.value(), dir, strings, visited);
    } else if (value.is_array()) {
        for (const auto& item : value) collectStrings(item, dir, strings, visited);
    }
}

} // namespace detail

// The names out of `sprites` that the scene in `sceneFile` (with its includes) uses. Throws
// std::runtime_error when a file is missing or is not JSON.
inline std::set<std::string>
spritesOfScene(const std::filesystem::path& sceneFile, const std::vector<std::string>& sprites,
               const std::map<std::string, std::vector<std::string>>& sequences) {
    std::set<std::string> strings;
    std::set<std::filesystem::path> visited;
    detail::collectFile(sceneFile, strings, visited);
    std::set<std::string> used;
    for (const std::string& name : sprites)
        if (strings.count(name)) used.insert(name);
    for (const auto& [base, frames] : sequences)
        if (strings.count(base)) used.insert(frames.begin(), frames.end());
    return used;
}

} // namespace zs::atlas
