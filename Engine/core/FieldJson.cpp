/*
 * Moves values between JSON and the fields that components declare, by handing different visitors
 * to the same DeclareFields. ApplyFields runs ApplyDeclaredFields, where ApplyVisitor writes the
 * declared members and the leftover keys are then offered to the component's dynamic fields;
 * AfterFieldWrite follows once everything was accepted. ReadField and FieldNames walk the same
 * declarations to fetch one value or list the names. Fields are written as they are visited, so a
 * refusal can leave earlier fields already changed. Position, rotation, tag and similar properties
 * of the game object itself go through ReadObjectField and WriteObjectField instead.
 */
#include "FieldJson.h"

#include "GameObject.h"
#include "Scene.h"
#include "Services.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace eng {

using nlohmann::json;

json FloatJson(float v) {
    // JSON has no form for infinity or NaN, so they become null.
    if (!std::isfinite(v)) return nullptr;
    // Whole numbers print as integers ("_hp":85), as the scene data writes them.
    if (std::trunc(v) == v && std::fabs(v) < 1e9f) return static_cast<int64_t>(v);
    // to_chars writes the shortest text that reads back as the same float, and that text is parsed
    // as a double. So 0.1f shows as 0.1, where a direct conversion to double would show
    // 0.10000000149011612.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::stod(std::string(buf, r.ptr));
}

static json VecJson(Vec2 v) {
    return json::array({FloatJson(v.x), FloatJson(v.y)});
}
static json VecJson(Vec3 v) {
    return json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}
static json ColorJson(Color c) {
    return json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
}

// Tells whether reading the number as a float gives a finite value. 1e39 is a fine double but lies
// beyond the float range, so it is refused here.
bool IsFiniteFloat(const json& j) {
    if (j.is_number_integer()) return true; // even 2^64 is far inside the float range
    if (!j.is_number_float()) return false;
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

// True for a list of lo to hi entries, all of them finite as floats. With lo at 0 an empty list
// passes.
static bool Numbers(const json& j, size_t lo, size_t hi) {
    if (!j.is_array() || j.size() < lo || j.size() > hi) return false;
    for (auto& e : j)
        if (!IsFiniteFloat(e)) return false;
    return true;
}

// A value as an error line can show it: nested lists and objects are named, not printed.
static std::string Shown(const json& value) {
    if (value.is_array()) {
        // Up to four plain values are printed, enough for a vector or a colour. The replace
        // handler keeps dump from throwing on text that is not valid UTF-8.
        bool flat = value.size() <= 4;
        for (const json& e : value) flat = flat && e.is_primitive();
        return flat ? value.dump(-1, ' ', false, json::error_handler_t::replace) : "a list";
    }
    if (value.is_object()) return "an object";
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

static std::string Outside(Range range) {
    return "outside " + FloatJson(range.lo).dump() + " to " + FloatJson(range.hi).dump();
}

// Goes by value and not by JSON type, so 3.0 counts as whole and 3.5 does not.
static bool IsWhole(const json& j) {
    return j.is_number_integer() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
}

// Accepts whole numbers in the 32-bit range, also when written as 3.0. On false, `out` keeps its
// old value, which lets callers pass the field itself.
bool JsonToInt(const json& j, int& out) {
    // Unsigned first: 18446744073709551615 read as a signed number is -1.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
        out = static_cast<int>(j.get<uint64_t>());
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // NaN fails the first test, since it differs from itself. The range is tested before the
        // cast, because casting a double that does not fit an int is undefined.
        if (std::floor(v) != v || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// Why a value is not an int: "holds 4294967297, which is outside ..." or "expects an integer".
static std::string IntProblem(const json& j) {
    // Meant for values JsonToInt has refused: a whole number can then have failed just by its
    // size. 3000000000 gets the range message, 2.5 the other one.
    if (IsWhole(j)) return "holds " + j.dump() + ", which is outside -2147483648 to 2147483647";
    return "expects an integer";
}

// Takes "#rrggbb" or "#rrggbbaa". The loop reads three pairs of digits for 7 characters and four
// for 9, so without an alpha pair the preset 255 stays. "#ff8000" gives 1, about 0.502, 0 and 1.
// `c` is written after all pairs have parsed.
static bool ParseHex(const std::string& s, Color& c) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        auto r = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, v[i], 16);
        // The end pointer must have moved two characters: for "1g" from_chars succeeds but stops
        // after the 1.
        if (r.ec != std::errc() || r.ptr != s.data() + 3 + i * 2) return false;
    }
    c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

bool JsonToVec2(const json& j, Vec2& out) {
    if (!Numbers(j, 2, 2)) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool JsonToVec3(const json& j, Vec3& out) {
    if (!Numbers(j, 2, 3)) return false;
    // Two numbers set z to 0; the z that was there before is not kept.
    out = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0};
    return true;
}

bool JsonToColor(const json& j, Color& out) {
    if (j.is_string()) return ParseHex(j.get<std::string>(), out);
    if (!Numbers(j, 3, 4)) return false;
    // Three numbers give an opaque colour, with alpha 1. List entries are taken as they are,
    // without a limit to the range 0 to 1.
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1};
    return true;
}

// Goes through the component's scene, so the component must already have its object.
AssetResolver* AssetsOf(const Component& component) {
    return component.scene().Services().Assets();
}

bool ResolveAsset(AssetResolver* resolver, AssetKind kind, const std::string& name, AssetRef& out) {
    out.name = name;
    out.handle = nullptr;
    // An empty name means no asset, and without a resolver the name is kept with a null handle.
    // Both count as success; failure means a resolver was asked and gave nothing. The name is
    // stored even then.
    if (name.empty() || !resolver) return true;
    out.handle = resolver->Resolve(kind, name);
    return out.handle != nullptr;
}

static const char* KindName(AssetKind k) {
    return k == AssetKind::Sprite ? "sprite" : "audio clip";
}

namespace {

// Applies the JSON members that name declared fields.
class ApplyVisitor final : public FieldVisitor {
  public:
    // The data, finder and prefix are held by reference, so the JSON and the context must outlive
    // the visitor.
    ApplyVisitor(const json& data, const FieldContext& context)
        : data_(data), finder_(context.finder), requireRefs_(context.requireRefs), assets_(context.assets),
          prefix_(context.prefix) {}

    // The first problem found; while it is empty, fields are still being applied.
    std::string error;
    // Names of the visited fields, whether or not the data has them. ApplyDeclaredFields uses this
    // to tell leftover keys from declared ones.
    std::vector<std::string> seen;

    void Field(const char* n, int& v) override {
        if (auto* j = Get(n)) {
            if (!JsonToInt(*j, v)) Fail(n, IntProblem(*j));
        }
    }
    void Field(const char* n, uint64_t& v) override {
        if (auto* j = Get(n)) {
            // The parser gives the unsigned type to whole numbers without a sign or fraction, so
            // -1 and 5.0 are refused, while values above the signed 64-bit range still fit.
            if (j->is_number_unsigned())
                v = j->get<uint64_t>();
            else
                Fail(n, "expects a whole number, 0 or more");
        }
    }
    void Field(const char* n, float& v) override {
        if (auto* j = Get(n)) {
            if (IsFiniteFloat(*j))
                v = j->get<float>();
            else if (j->is_number())
                Fail(n, "holds " + j->dump() + ", which is not a finite float");
            else
                Fail(n, "expects a number");
        }
    }
    void Field(const char* n, bool& v) override {
        if (auto* j = Get(n)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                Fail(n, "expects true or false");
        }
    }
    void Field(const char* n, std::string& v) override {
        if (auto* j = Get(n)) {
            if (j->is_string())
                v = j->get<std::string>();
            else
                Fail(n, "expects a string");
        }
    }
    void Field(const char* n, int& index, const ChoiceNames& names) override {
        if (auto* j = Get(n)) {
            if (!j->is_string()) {
                Fail(n, "expects one of " + names.List());
                return;
            }
            // The data holds the choice's name and the field its position in the list. An unknown
            // name leaves the index as it was.
            int found = names.Find(j->get<std::string>());
            if (found < 0)
                Fail(n, "is \"" + j->get<std::string>() + "\", which is not one of " + names.List());
            else
                index = found;
        }
    }
    void Field(const char* n, Vec2& v) override {
        if (auto* j = Get(n); j && !JsonToVec2(*j, v)) Fail(n, "expects [x, y] of finite numbers");
    }
    void Field(const char* n, Vec3& v) override {
        if (auto* j = Get(n); j && !JsonToVec3(*j, v))
            Fail(n, "expects [x, y] or [x, y, z] of finite numbers");
    }
    void Field(const char* n, Color& v) override {
        if (auto* j = Get(n); j && !JsonToColor(*j, v))
            Fail(n, "expects [r, g, b, a] of finite numbers or \"#rrggbb\"");
    }
    void Field(const char* n, std::vector<int>& v) override {
        if (auto* j = Get(n)) {
            if (!j->is_array()) return Fail(n, "expects a list of integers");
            // Collected in a separate list, so a bad item leaves the field untouched.
            std::vector<int> read;
            read.reserve(j->size());
            for (size_t i = 0; i < j->size(); ++i) {
                int e = 0;
                // Tested apart from JsonToInt to pick the message: 2.5 is the wrong kind of value
                // for the list, while in [1, 3000000000] item 1 is named as out of range.
                if (!IsWhole((*j)[i])) return Fail(n, "expects a list of integers");
                if (!JsonToInt((*j)[i], e))
                    return Fail(n, "item " + std::to_string(i) + " " + IntProblem((*j)[i]));
                read.push_back(e);
            }
            v = std::move(read);
        }
    }
    void Field(const char* n, float& v, Range range) override {
        // The plain overload reads into a copy, so a value outside the range does not reach the
        // field.
        float read = v;
        Field(n, read);
        // Looks again without recording a second visit. When the key is absent the field keeps its
        // default, and that default is not checked against the range.
        if (!error.empty() || !Get(n, false)) return;
        if (!range.Holds(read))
            return Fail(n, "holds " + Get(n, false)->dump() + ", which is " + Outside(range));
        v = read;
    }
    void Field(const char* n, Vec2& v, Range range) override {
        Vec2 read = v;
        Field(n, read);
        // As for a single float: an absent key skips the check, and both coordinates must hold
        // before the field is written.
        if (!error.empty() || !Get(n, false)) return;
        if (!range.Holds(read.x) || !range.Holds(read.y))
            return Fail(n, "holds " + Shown(*Get(n, false)) + ", with a coordinate " + Outside(range));
        v = read;
    }
    void Field(const char* n, std::vector<float>& v) override {
        if (auto* j = Get(n)) {
            // All entries are checked before the list is cleared, so a refused value leaves the
            // old contents.
            if (!Numbers(*j, 0, SIZE_MAX)) return Fail(n, "expects a list of finite numbers");
            v.clear();
            for (auto& e : *j) v.push_back(e.get<float>());
        }
    }
    void Field(const char* n, std::vector<std::string>& v) override {
        if (auto* j = Get(n)) {
            if (!j->is_array()) return Fail(n, "expects a list of strings");
            v.clear();
            for (auto& e : *j) {
                if (!e.is_string()) return Fail(n, "expects a list of strings");
                v.push_back(e.get<std::string>());
            }
        }
    }
    void Field(const char* n, RefBase& ref, bool optional) override {
        const json* j = Get(n);
        // An absent key and null are treated alike: neither clears a reference that is already
        // set. It is an error just when references are required, this one is not optional and it
        // is still empty. Get also returns null after an earlier error, and Fail then keeps that
        // earlier message.
        if (!j || j->is_null()) {
            if (requireRefs_ && !optional && ref.Empty())
                Fail(n, std::string("is a reference to ") + ref.Expected() + " and must be set");
            return;
        }
        if (!j->is_string()) return Fail(n, "expects the name of an object");
        BindRef(n, ref, j->get<std::string>());
    }
    void Field(const char* n, RefListBase& list) override {
        if (auto* j = Get(n)) {
            if (!j->is_array()) return Fail(n, "expects a list of object names");
            // The list takes the size of the data first, because the names are bound into its
            // slots in place. Null is not accepted as an item, unlike for a single reference.
            list.Resize(j->size());
            for (size_t i = 0; i < j->size(); ++i) {
                const json& e = (*j)[i];
                if (!e.is_string()) return Fail(n, "expects a list of object names");
                if (!BindRef(n, list.At(i), e.get<std::string>())) return;
            }
        }
    }
    void Field(const char* n, AssetKind kind, AssetRef& a) override {
        if (auto* j = Get(n)) {
            if (j->is_null()) {
                // Null clears the asset, name and handle both, whereas null for an object
                // reference leaves it alone.
                a = {};
                return;
            }
            if (!j->is_string()) return Fail(n, std::string("expects the name of a ") + KindName(kind));
            SetAsset(n, kind, a, j->get<std::string>());
        }
    }
    void Field(const char* n, AssetListBase& list) override {
        if (auto* j = Get(n)) {
            if (!j->is_array())
                return Fail(n, std::string("expects a list of ") + KindName(list.Kind()) + " names");
            list.Resize(j->size());
            for (size_t i = 0; i < j->size(); ++i) {
                const json& e = (*j)[i];
                if (!e.is_string())
                    return Fail(n, std::string("expects a list of ") + KindName(list.Kind()) + " names");
                // SetAsset has already recorded the message when it returns false.
                if (!SetAsset(n, list.Kind(), list.At(i), e.get<std::string>())) return;
            }
        }
    }

  private:
    // `visit`: the field is being visited (not only looked at again).
    const json* Get(const char* n, bool visit = true) {
        // Recorded before the error test and the lookup, so a declared field counts as seen even
        // when the data lacks it.
        if (visit) seen.emplace_back(n);
        // After the first error the declaration still runs to its end, but the remaining fields
        // find no data and stay unchanged.
        if (!error.empty()) return nullptr;
        auto it = data_.find(n);
        return it == data_.end() ? nullptr : &*it;
    }
    void Fail(const char* n, const std::string& what) {
        // Later problems are dropped, so the message names the first field that failed. With a
        // prefix "a." and a field "x" it begins "field 'a.x'".
        if (error.empty()) error = "field '" + prefix_ + n + "' " + what;
    }
    bool BindRef(const char* n, RefBase& ref, const std::string& name) {
        std::string why;
        // The finder is told whether the field wants a template or an ordinary object, since the
        // name alone does not say.
        bool wantTemplate = ref.RefKind() == RefBase::Kind::Template;
        GameObject* target = finder_ ? finder_(name, wantTemplate, why) : nullptr;
        if (!target) {
            // The finder's own reason wins; the general message covers an empty reason and a
            // missing finder.
            Fail(n, why.empty() ? "refers to '" + name + "', which does not exist" : why);
            return false;
        }
        // The object exists, but Bind refuses it when it lacks what the reference expects.
        if (!ref.Bind(target)) {
            Fail(n, "refers to '" + name + "', which has no " + ref.Expected());
            return false;
        }
        return true;
    }
    bool SetAsset(const char* n, AssetKind kind, AssetRef& a, const std::string& name) {
        if (ResolveAsset(assets_, kind, name, a)) return true;
        Fail(n, std::string("names the ") + KindName(kind) + " '" + name + "', which does not exist");
        return false;
    }

    const json& data_;
    const RefFinder& finder_;
    bool requireRefs_;
    AssetResolver* assets_;
    const std::string& prefix_;
};

// Reads one field by name.
class ReadVisitor final : public FieldVisitor {
  public:
    // Keeps a reference to the name, so the string must outlive the visitor.
    explicit ReadVisitor(const std::string& name) : name_(name) {}
    bool found = false;
    json out;
    // Set when the field found is a single reference, so that the caller can reach the reference
    // itself and not just the name in `out`.
    RefBase* ref = nullptr;

    void Field(const char* n, int& v) override { Put(n, v); }
    void Field(const char* n, uint64_t& v) override { Put(n, v); }
    void Field(const char* n, float& v) override { Put(n, FloatJson(v)); }
    void Field(const char* n, bool& v) override { Put(n, v); }
    void Field(const char* n, std::string& v) override { Put(n, v); }
    void Field(const char* n, Vec2& v) override { Put(n, VecJson(v)); }
    void Field(const char* n, Vec3& v) override { Put(n, VecJson(v)); }
    void Field(const char* n, Color& v) override { Put(n, ColorJson(v)); }
    void Field(const char* n, std::vector<int>& v) override { Put(n, v); }
    void Field(const char* n, std::vector<float>& v) override {
        // Tested first, so that no list is built for fields that were not asked for.
        if (!Match(n)) return;
        json a = json::array();
        for (float f : v) a.push_back(FloatJson(f));
        Put(n, a);
    }
    void Field(const char* n, std::vector<std::string>& v) override { Put(n, v); }
    void Field(const char* n, int& index, const ChoiceNames& names) override {
        // An index outside the list of names reads as null and does not touch the array.
        Put(n, index >= 0 && index < names.count ? json(names.names[index]) : json(nullptr));
    }
    void Field(const char* n, RefBase& r, bool) override {
        if (!Match(n)) return;
        // Must come before or apart from any later Match call: Put sets `found`, after which Match
        // is false.
        ref = &r;
        Put(n, RefName(r));
    }
    void Field(const char* n, RefListBase& list) override {
        if (!Match(n)) return;
        json a = json::array();
        for (size_t i = 0; i < list.Size(); ++i) a.push_back(RefName(list.At(i)));
        Put(n, a);
    }
    void Field(const char* n, AssetKind, AssetRef& a) override {
        // Shows the stored name even if no handle was resolved. An empty name reads as null here,
        // while in an asset list it stays an empty string.
        Put(n, a.name.empty() ? json(nullptr) : json(a.name));
    }
    void Field(const char* n, AssetListBase& list) override {
        if (!Match(n)) return;
        json a = json::array();
        for (size_t i = 0; i < list.Size(); ++i) a.push_back(list.At(i).name);
        Put(n, a);
    }

  private:
    // Once a field is found nothing matches any more, so the first of two fields with the same
    // name wins.
    bool Match(const char* n) const { return !found && name_ == n; }
    void Put(const char* n, json v) {
        if (!Match(n)) return;
        out = std::move(v);
        found = true;
    }
    static json RefName(const RefBase& r) {
        // A reference to a component is shown by the name of the object it belongs to; an unset
        // one reads as null.
        GameObject* o = r.Object();
        return o ? json(o->Name()) : json(nullptr);
    }
    const std::string& name_;
};

// Collects the declared names in declaration order and leaves the values alone. It needs an
// override for each kind of field, or names of that kind would be missing from the list.
class NameVisitor final : public FieldVisitor {
  public:
    std::vector<std::string> names;
    void Field(const char* n, int&) override { names.emplace_back(n); }
    void Field(const char* n, uint64_t&) override { names.emplace_back(n); }
    void Field(const char* n, float&) override { names.emplace_back(n); }
    void Field(const char* n, bool&) override { names.emplace_back(n); }
    void Field(const char* n, std::string&) override { names.emplace_back(n); }
    void Field(const char* n, Vec2&) override { names.emplace_back(n); }
    void Field(const char* n, Vec3&) override { names.emplace_back(n); }
    void Field(const char* n, Color&) override { names.emplace_back(n); }
    void Field(const char* n, std::vector<int>&) override { names.emplace_back(n); }
    void Field(const char* n, std::vector<float>&) override { names.emplace_back(n); }
    void Field(const char* n, std::vector<std::string>&) override { names.emplace_back(n); }
    void Field(const char* n, int&, const ChoiceNames&) override { names.emplace_back(n); }
    void Field(const char* n, RefBase&, bool) override { names.emplace_back(n); }
    void Field(const char* n, RefListBase&) override { names.emplace_back(n); }
    void Field(const char* n, AssetKind, AssetRef&) override { names.emplace_back(n); }
    void Field(const char* n, AssetListBase&) override { names.emplace_back(n); }
};

} // namespace

// The component must already be on an object, because the asset resolver is fetched through its
// scene. `skipKey` names a member of the data that is not a field and is passed over; it has no
// effect on a declared field of the same name.
bool ApplyFields(Component& component, const json& data, const RefFinder& finder, std::string& error,
                 bool requireRefs, const std::string& skipKey) {
    if (!data.is_object()) {
        error = "component data must be an object";
        return false;
    }
    const FieldContext context{finder, requireRefs, AssetsOf(component), ""};
    const bool applied =
        ApplyDeclaredFields([&component](FieldVisitor& f) { component.DeclareFields(f); }, data,
                            [&](const std::string& key, const json& value, std::string& why) {
                                if (key == skipKey || component.WriteDynamicField(key, value)) return true;
                                why = "field '" + key + "' is not a field of " + component.ClassName();
                                return false;
                            },
                            error, context);
    // Runs after all members were accepted, so native state is not refreshed from data that was
    // refused.
    if (applied) component.AfterFieldWrite();
    return applied;
}

bool ApplyDeclaredFields(const FieldDeclaration& declare, const json& data, const OtherMember& other,
                         std::string& error, const FieldContext& context) {
    if (!data.is_object()) {
        error = "expects an object";
        return false;
    }
    ApplyVisitor v(data, context);
    // Declared fields go first, since the visit also fills `seen`, on which the loop below
    // depends.
    declare(v);
    if (!v.error.empty()) {
        error = v.error;
        return false;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        // Already applied by the visitor. What remains is offered to `other`, and a key nobody
        // takes is an error, so a misspelt field name is reported and not silently ignored.
        if (std::find(v.seen.begin(), v.seen.end(), it.key()) != v.seen.end()) continue;
        std::string why;
        if (other && other(it.key(), it.value(), why)) continue;
        // Used when there is no `other` or it gave no reason of its own.
        error = why.empty() ? "field '" + context.prefix + it.key() + "' is not a declared field" : why;
        return false;
    }
    return true;
}

bool ReadField(Component& component, const std::string& name, json& out, RefBase** ref) {
    ReadVisitor v(name);
    component.DeclareFields(v);
    // Declared fields take precedence over dynamic ones of the same name. On this path `*ref` is
    // not written, so the caller should set it to null beforehand.
    if (!v.found) return component.ReadDynamicField(name, out);
    out = std::move(v.out);
    if (ref) *ref = v.ref;
    return true;
}

// Dynamic fields are not included, as they are not part of the declaration.
std::vector<std::string> FieldNames(Component& component) {
    NameVisitor v;
    component.DeclareFields(v);
    return v.names;
}

// Reads more than WriteObjectField can set: "name" and "activeInHierarchy" are refused there. An
// unknown name returns false and leaves `out` alone.
bool ReadObjectField(const GameObject& o, const std::string& name, json& out) {
    if (name == "name")
        out = o.Name();
    else if (name == "tag")
        out = o.Tag();
    else if (name == "active")
        out = o.ActiveSelf();
    else if (name == "activeInHierarchy")
        out = o.ActiveInHierarchy();
    else if (name == "position")
        out = VecJson(o.Position());
    else if (name == "localPosition")
        out = VecJson(o.LocalPosition());
    else if (name == "rotation")
        out = FloatJson(o.Rotation());
    else if (name == "localRotation")
        out = FloatJson(o.LocalRotation());
    else
        return false;
    return true;
}

// Applies the same limit to all three axes, in both directions from the origin.
static bool WithinReach(Vec3 p) {
    const Range reach{-kMaxCoordinate, kMaxCoordinate};
    return reach.Holds(p.x) && reach.Holds(p.y) && reach.Holds(p.z);
}

bool WriteObjectField(GameObject& o, const std::string& name, const json& value, std::string& error) {
    Vec3 p;
    // Checked ahead of the chain below so that a well-formed but too distant position gets a
    // message with the limits. A malformed one falls through to the general message.
    if ((name == "position" || name == "localPosition") && JsonToVec3(value, p) && !WithinReach(p)) {
        error = "field '" + name + "' of GameObject holds " + Shown(value) + ", with a coordinate " +
                Outside({-kMaxCoordinate, kMaxCoordinate});
        return false;
    }
    // Name and value type are tested together, so an unknown name and a known name with the wrong
    // type both end in the last branch. A position given as [3, 4] sets z to 0.
    if (name == "active" && value.is_boolean())
        o.SetActive(value.get<bool>());
    else if (name == "tag" && value.is_string())
        o.SetTag(value.get<std::string>());
    else if (name == "position" && JsonToVec3(value, p))
        o.SetPosition(p);
    else if (name == "localPosition" && JsonToVec3(value, p))
        o.SetLocalPosition(p);
    else if (name == "rotation" && IsFiniteFloat(value))
        o.SetRotation(value.get<float>());
    else if (name == "localRotation" && IsFiniteFloat(value))
        o.SetLocalRotation(value.get<float>());
    else {
        error = "field '" + name + "' of GameObject cannot be set to " + Shown(value);
        return false;
    }
    return true;
}

} // namespace eng
