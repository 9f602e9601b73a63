#pragma once
#include <memory>
#include <string>

namespace eng {

class Scene;
class Services;

// Scene files are JSON (comments allowed):
//   { "physicsStep": 0.02, "objects": [ ... ], "templates": [ ... ] }
// An object: { "name", "tag", "active", "position": [x, y, z], "rotation",
//   "components": [ { "type": "ClassName", "<field>": value, ... } ],
//   "children": [ ... ] }
// An entry { "include": "file.json" } in "objects" or "templates" inserts the
// "objects" or "templates" list of that file (paths relative to the scene file).
// References name an object ("Player") or a path ("Canvas/HUD/Bar"); inside
// a template, names of the template's own objects come first.
//
// A scene that fails to load is never half-built: the result is null and
// `error` names the file, object, component and field.
// The scene reaches `services` (profile, random source, assets) for its whole life.
std::unique_ptr<Scene> LoadSceneFile(const std::string& path, Services& services, std::string& error);
std::unique_ptr<Scene> LoadSceneText(const std::string& text, const std::string& fileLabel,
                                     const std::string& baseDir, Services& services, std::string& error);

// data/Scenes/scene<N>.json
std::string ScenePath(const std::string& dataDir, int index);

} // namespace eng
