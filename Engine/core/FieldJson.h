#pragma once
// Declared fields to and from JSON: used by the scene loader, the probes and
// the `set` command of the automation interface.
#include "Fields.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

class Component;
class GameObject;

// Looks up sprites and clips by name for the loader. Returns null for an
// unknown name. Without a resolver, asset names are accepted as they are.
// The app installs one in its services (Services::SetAssets).
class AssetResolver {
  public:
    virtual ~AssetResolver() = default;
    virtual const void* Resolve(AssetKind kind, const std::string& name) = 0;
};
// The resolver of the services a component's scene reaches (null: none).
AssetResolver* AssetsOf(const Component& component);

// Finds the object a reference string names; `templ` is set for template refs.
using RefFinder = std::function<GameObject*(const std::string& name, bool wantTemplate, std::string& error)>;

// Writes the fields present in `data` (a JSON object) into the component.
// Unknown keys and wrong types are errors, reported through `error` with the field name.
bool ApplyFields(Component& component, const nlohmann::json& data, const RefFinder& finder,
                 std::string& error, bool requireRefs, const std::string& skipKey = "type");

// The same reading for any record that declares its fields as a component does (a
// configuration file's, say). `declare` visits the fields; a member of `data` that none of
// them takes goes to `other`, which returns true when it took the member and false, with the
// reason in its third argument, when it refuses it. Stops at the first problem.
struct FieldContext {
    RefFinder finder; // none: no reference can be named
    bool requireRefs = false;
    AssetResolver* assets = nullptr;
    std::string prefix; // put before field names in messages ("fillRate.")
};
using FieldDeclaration = std::function<void(FieldVisitor&)>;
using OtherMember =
    std::function<bool(const std::string& key, const nlohmann::json& value, std::string& error)>;
bool ApplyDeclaredFields(const FieldDeclaration& declare, const nlohmann::json& data,
                         const OtherMember& other, std::string& error, const FieldContext& context = {});

// Reads one declared field as JSON (references as the referred object's name or null).
// `ref` receives the reference behind the field, if it is one, for path walking.
bool ReadField(Component& component, const std::string& name, nlohmann::json& out, RefBase** ref = nullptr);

// The names of a component's declared fields, in declaration order.
std::vector<std::string> FieldNames(Component& component);

// A JSON number that a float holds as a finite value (1e308 would become infinity).
bool IsFiniteFloat(const nlohmann::json& j);
// A whole JSON number that an int holds (3.0 counts, 18446744073709551615 does not).
bool JsonToInt(const nlohmann::json& j, int& out);

// Scene-data forms of vectors and colours: [x, y]; [x, y] or [x, y, z];
// [r, g, b], [r, g, b, a] or "#rrggbb(aa)", of finite numbers. False when the value has another form.
bool JsonToVec2(const nlohmann::json& j, Vec2& out);
bool JsonToVec3(const nlohmann::json& j, Vec3& out);
bool JsonToColor(const nlohmann::json& j, Color& out);
// Names an asset and resolves it; false for a name the resolver does not know.
bool ResolveAsset(AssetResolver* resolver, AssetKind kind, const std::string& name, AssetRef& out);

// A float as the shortest decimal that reads back as the same float (0.04, not 0.0399999991).
nlohmann::json FloatJson(float v);

// The farthest from the origin along each axis that scene data and `set` may place an object:
// far beyond any map, and near enough that the physics keeps its precision.
inline constexpr float kMaxCoordinate = 100000;

// The pseudo-component `GameObject` that every object has in probes.
bool ReadObjectField(const GameObject& object, const std::string& name, nlohmann::json& out);
bool WriteObjectField(GameObject& object, const std::string& name, const nlohmann::json& value,
                      std::string& error);

} // namespace eng
