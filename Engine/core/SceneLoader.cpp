/*
 * Builds a Scene from JSON in three passes: create all objects and components, then fill in the
 * component fields, then validate each component. The fields wait in a pending list because a
 * reference may name an object that comes later or in another file. The first fault ends the load,
 * its message goes to the caller's error string, and the partly built scene is dropped. The
 * creation step is not run here, so a returned scene still needs RunCreation.
 */
#include "SceneLoader.h"

#include "DataFile.h"
#include "FieldJson.h"
#include "Registry.h"
#include "Scene.h"
#include "SceneIncludes.h"
#include "Services.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

using nlohmann::json;

namespace {

// The game's scenes hold about a thousand objects and components each: these leave
// room for far bigger ones, and stop a few included files from multiplying into gigabytes.
constexpr size_t kMaxObjects = 50000;
// Both limits cover scene objects and templates together, and a file included twice counts twice.
constexpr size_t kMaxComponents = 100000;
// Children below children; the loader and every tree walk recurse once per level.
constexpr int kMaxNesting = 64;
// The largest scene file is about 40 KB, all of the game's scene together 200 KB; parsed, JSON
// takes up to thirty-five times its size (4 MiB of empty lists held 150 MB): see SceneIncludes.h
// for the limits on the files.
constexpr float kMinPhysicsStep = 0.0001f;

// A bare file name gives ".", so that joining the result with "/" and a relative path still works.
std::string DirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A component that exists in the scene but whose fields are not yet applied. The object and the
// file are kept for error messages.
struct PendingComponent {
    Component* component;
    // Points into the scene's document or an included one, so both must stay alive until
    // ResolveAll is done.
    const json* data;
    GameObject* object;
    std::string file;
    GameObject* templateRoot; // null for scene objects
};

// Serves one load: the pending list and the counts are not reset between calls.
class Loader {
  public:
    // Included files must lie inside `root`, links followed.
    Loader(Scene& scene, std::string& error, std::string root, size_t bytesRead)
        : scene_(scene), error_(error), files_(std::move(root), bytesRead) {}

    // Unknown keys fail the load, so a misspelled key is reported and not silently ignored.
    bool LoadRoot(const json& root, const std::string& file, const std::string& baseDir) {
        if (!root.is_object()) return Fail(file, "the scene must be a JSON object");
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& k = it.key();
            if (k != "objects" && k != "templates" && k != "physicsStep" && k != "name")
                return Fail(file, "unknown key '" + k + "'");
        }
        if (auto it = root.find("physicsStep"); it != root.end()) {
            // Checked as stored: 1e-40 is above 0 as a double, but as a float it is 0 or a
            // denormal that the physics clock cannot advance by.
            const float step = IsFiniteFloat(*it) ? it->get<float>() : 0.0f;
            // Anything that is not a finite float has become 0 above and fails this same check, so
            // one message covers wrong types and wrong ranges.
            if (!(step >= kMinPhysicsStep) || step > 1.0f)
                return Fail(file, "'physicsStep' must be a number of seconds from 0.0001 to 1");
            scene_.SetFixedDeltaTime(step);
        }
        if (!LoadList(root, "objects", file, baseDir, false)) return false;
        if (!LoadList(root, "templates", file, baseDir, true)) return false;
        // References run both ways between objects and templates, so both lists must be complete
        // before any is looked up.
        return ResolveAll();
    }

  private:
    bool LoadList(const json& holder, const char* key, const std::string& file, const std::string& baseDir,
                  bool templates) {
        std::string why;
        // Entries of the list are top-level objects, with no parent and nesting 0. `from` is the
        // file the entry was written in, so a message names the included file and not the scene.
        const bool loaded = files_.Expand(
            holder, key, file, baseDir,
            [&](const json& entry, const std::string& from) {
                return LoadObject(entry, nullptr, from, templates, nullptr, 0);
            },
            why);
        // A fault in LoadObject is already in error_ and leaves `why` empty, while a fault in the
        // files themselves arrives only in `why`.
        if (!loaded && error_.empty()) error_ = why;
        return loaded;
    }

    // Creates one object, then its components, then its children by recursion, so a parent exists
    // before its children. A fault leaves what was built so far in the scene, which the caller
    // then discards whole.
    bool LoadObject(const json& data, GameObject* parent, const std::string& file, bool templ,
                    GameObject* templateRoot, int nesting) {
        if (!data.is_object()) return Fail(file, "an object must be a JSON object");
        if (++objectCount_ > kMaxObjects)
            return Fail(file, "more than " + std::to_string(kMaxObjects) + " objects in one scene");
        std::string name;
        if (auto it = data.find("name"); it != data.end()) {
            if (!it->is_string()) return Fail(file, "an object's 'name' must be a string");
            name = it->get<std::string>();
        }
        if (name.empty()) return Fail(file, "every object needs a name");
        std::string where = file + ": object '" + name + "'";
        for (auto it = data.begin(); it != data.end(); ++it) {
            const std::string& k = it.key();
            if (k != "name" && k != "tag" && k != "active" && k != "position" && k != "rotation" &&
                k != "components" && k != "children")
                return Fail(where, "unknown key '" + k + "'");
        }
        GameObject* o = scene_.CreateObject(name, parent, templ);
        // The top object of a template tree is passed down to all its descendants. With a template
        // Enemy holding Gun holding Muzzle, the components of all three record Enemy, and their
        // references are searched in that tree first.
        if (!templateRoot && templ) templateRoot = o;
        if (auto it = data.find("tag"); it != data.end()) {
            if (!it->is_string()) return Fail(where, "'tag' must be a string");
            o->SetTag(it->get<std::string>());
        }
        if (auto it = data.find("active"); it != data.end()) {
            if (!it->is_boolean()) return Fail(where, "'active' must be true or false");
            o->SetActive(it->get<bool>());
        }
        if (auto it = data.find("position"); it != data.end()) {
            std::string why;
            // The writer's own reason is replaced, because it would speak of a field and not of
            // the file's 'position' key and its range.
            if (!WriteObjectField(*o, "localPosition", *it, why))
                return Fail(where, "'position' must be [x, y] or [x, y, z] of finite numbers from " +
                                       FloatJson(-kMaxCoordinate).dump() + " to " +
                                       FloatJson(kMaxCoordinate).dump());
        }
        if (auto it = data.find("rotation"); it != data.end()) {
            if (!IsFiniteFloat(*it)) return Fail(where, "'rotation' must be a finite number of degrees");
            o->SetLocalRotation(it->get<float>());
        }
        if (auto it = data.find("components"); it != data.end()) {
            if (!it->is_array()) return Fail(where, "'components' must be a list");
            for (const json& c : *it) {
                // Only "type" is checked here; the rest of the entry is left to ApplyFields.
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return Fail(where, "every component needs a \"type\"");
                std::string type = c["type"].get<std::string>();
                const ComponentClass* info = Registry::Get().Find(type);
                if (!info) return Fail(where, "unknown component '" + type + "'");
                if (++componentCount_ > kMaxComponents)
                    return Fail(where,
                                "more than " + std::to_string(kMaxComponents) + " components in one scene");
                auto comp = info->make();
                // Taken before the move, which leaves `comp` empty. The scene then owns the
                // component, and the pending entry only borrows it.
                Component* raw = comp.get();
                scene_.AddComponent(o, std::move(comp));
                pending_.push_back({raw, &c, o, file, templateRoot});
            }
        }
        if (auto it = data.find("children"); it != data.end()) {
            if (!it->is_array()) return Fail(where, "'children' must be a list");
            // Top-level objects are level 0, so children at level 63 are the deepest allowed: 62 +
            // 1 passes and 63 + 1 fails. An empty list passes at any level.
            if (!it->empty() && nesting + 1 >= kMaxNesting)
                return Fail(where, "children nest more than " + std::to_string(kMaxNesting) + " levels deep");
            for (const json& child : *it)
                if (!LoadObject(child, o, file, templ, templateRoot, nesting + 1)) return false;
        }
        return true;
    }

    // Finds by name or by path; `within` limits the search to one template tree.
    GameObject* Find(const std::string& ref, const std::vector<GameObject*>& pool, std::string& why) {
        // Null has two meanings: with `why` set the name was ambiguous, with `why` untouched
        // nothing matched. Callers rely on this difference to decide whether to search further.
        // Two objects named Gun make "Gun" an error, where a path such as "Boss/Gun" can pick one.
        std::vector<std::string> parts = GameObject::SplitPath(ref);
        std::vector<GameObject*> matches;
        for (GameObject* o : pool)
            if (o->MatchesPath(parts)) matches.push_back(o);
        if (matches.size() > 1) {
            why = "refers to '" + ref + "', but " + std::to_string(matches.size()) +
                  " objects have that name; use a path such as 'Parent/" + parts.back() + "'";
            return nullptr;
        }
        return matches.empty() ? nullptr : matches[0];
    }

    // All fields are applied before the first Validate, so a check that looks at another component
    // sees its loaded values. Merging the two loops would make the result depend on the order in
    // the file.
    bool ResolveAll() {
        std::vector<GameObject*> sceneObjects = scene_.Objects();
        // Each template's tree is collected at the first reference made from inside it and reused
        // for its other components.
        std::unordered_map<GameObject*, std::vector<GameObject*>> templateTrees;
        for (auto& p : pending_) {
            RefFinder finder = [&](const std::string& name, bool wantTemplate,
                                   std::string& why) -> GameObject* {
                // A template reference looks only among templates, so a scene object of the same
                // name cannot satisfy it.
                if (wantTemplate) {
                    GameObject* t = scene_.FindTemplate(name);
                    if (!t) why = "refers to the template '" + name + "', which does not exist";
                    return t;
                }
                // Inside a template a name means the template's own object first, even if the
                // scene has one of the same name. Only a name that the tree lacks is looked up
                // among the scene's objects.
                if (p.templateRoot) {
                    auto& tree = templateTrees[p.templateRoot];
                    if (tree.empty()) p.templateRoot->CollectTree(tree);
                    if (GameObject* o = Find(name, tree, why)) return o;
                    // An ambiguous name within the tree is an error and must not fall through to
                    // the scene, where a single match would hide it.
                    if (!why.empty()) return nullptr;
                }
                return Find(name, sceneObjects, why);
            };
            std::string why;
            // Templates are checked here too, so a broken template fails the scene at load.
            if (!ApplyFields(*p.component, *p.data, finder, why, true))
                return Fail(p.file + ": object '" + p.object->Name() + "', component '" +
                                p.component->ClassName() + "'",
                            why);
        }
        for (auto& p : pending_) {
            std::string why;
            if (!p.component->Validate(why))
                return Fail(p.file + ": object '" + p.object->Name() + "', component '" +
                                p.component->ClassName() + "'",
                            why);
        }
        return true;
    }

    // Keeps the first message, so a later and more general failure on the way out cannot replace
    // the exact one. It returns false so that callers can fail in one statement.
    bool Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = where + ": " + what;
        return false;
    }

    Scene& scene_;
    std::string& error_;
    std::vector<PendingComponent> pending_;
    SceneIncludes files_;
    size_t objectCount_ = 0;
    size_t componentCount_ = 0;
};

} // namespace

std::unique_ptr<Scene> LoadSceneText(const std::string& text, const std::string& fileLabel,
                                     const std::string& baseDir, Services& services, std::string& error) {
    // The loader writes a message only into an empty string, so an old one left here would hide
    // the new fault.
    error.clear();
    // Checked before parsing, because parsed JSON takes many times the size of its text. This also
    // covers text that did not come through LoadSceneFile.
    if (text.size() > kMaxSceneFileBytes) {
        error = fileLabel + ": is larger than " + ByteSize(kMaxSceneFileBytes);
        return nullptr;
    }
    // Declared before the loader and alive until the function returns, as the pending components
    // point into it.
    json doc;
    std::string why;
    if (!ParseSceneJson(text, doc, why)) {
        error = fileLabel + ": " + why;
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(services);
    // Included files lie in the data folder; without one (a test's scene), beside the scene.
    Loader loader(*scene, error, services.DataDir().empty() ? baseDir : services.DataDir(), text.size());
    // Returning null destroys the unfinished scene. The fallback text ensures that a null result
    // comes with a message.
    if (!loader.LoadRoot(doc, fileLabel, baseDir)) {
        if (error.empty()) error = fileLabel + ": could not be loaded";
        return nullptr;
    }
    return scene;
}

std::unique_ptr<Scene> LoadSceneFile(const std::string& path, Services& services, std::string& error) {
    // The scene files themselves lie in the data folder too, whatever links it holds.
    DataFileRead read = ReadDataFile(path, kMaxSceneFileBytes, services.DataDir());
    if (!read.ok) {
        error = path + ": " + (read.missing ? "cannot be read (no such file)" : read.why);
        return nullptr;
    }
    // The path serves as the label in messages, and its folder is the base for the scene's
    // includes.
    return LoadSceneText(read.text, path, DirOf(path), services, error);
}

// With "Data" and 2 this gives "Data/Scenes/scene2.json". Whether the file exists shows only when
// it is loaded.
std::string ScenePath(const std::string& dataDir, int index) {
    return dataDir + "/Scenes/scene" + std::to_string(index) + ".json";
}

} // namespace eng
