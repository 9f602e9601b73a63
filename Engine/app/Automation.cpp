#include "Automation.h"

#include "FieldJson.h"
#include "Platform.h"
#include "Registry.h"
#include "Scene.h"
#include "Services.h"
#include "Ui.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace eng {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const std::set<std::string> kVerbs = {"pref",  "stick", "press", "tap",        "probe", "call", "set",
                                      "count", "texts", "prefs", "screenshot", "ad",    "app",  "quit"};

constexpr double kClockSlack = 1e-6;

ordered_json Time(double t) {
    // Print whole seconds as integers, as they were written.
    if (t == static_cast<double>(static_cast<int64_t>(t))) return static_cast<int64_t>(t);
    return t;
}

// Finds the object a command names: "Name", "Parent/Name", "#Tag", or "*"
// (the first object with the command's component, active or not).
GameObject* FindObject(Scene& scene, const std::string& spec, const std::string& component) {
    if (spec == "*") return component.empty() ? nullptr : scene.FindFirstWithComponent(component);
    if (!spec.empty() && spec[0] == '#') return scene.FindWithTag(spec.substr(1));
    return scene.FindByPath(spec);
}

// Writes a `pref` command into the profile store; false when it is malformed or
// holds a value the store cannot keep as it is (no wrapping, no infinity).
bool ApplyPref(const json& d, Profile& prefs, std::string& error) {
    std::string key = d["pref"].is_string() ? d["pref"].get<std::string>() : "";
    if (const char* problem = Profile::KeyProblem(key)) {
        error = "pref needs a usable key (" + std::string(problem) + ")";
        return false;
    }
    const std::string name = "pref '" + key + "'";
    if (d.contains("int") && d["int"].is_number_integer()) {
        const json& number = d["int"];
        const bool fits = number.is_number_unsigned()
                              ? number.get<uint64_t>() <= uint64_t{INT32_MAX}
                              : number.get<int64_t>() >= INT32_MIN && number.get<int64_t>() <= INT32_MAX;
        if (!fits) {
            error = name + ": " + number.dump() + " is out of the 32-bit integer range";
            return false;
        }
        prefs.SetInt(key, static_cast<int32_t>(number.get<int64_t>()));
    } else if (d.contains("float") && d["float"].is_number()) {
        const double number = d["float"].get<double>();
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
            error = name + ": " + d["float"].dump() + " is not a finite 32-bit float";
            return false;
        }
        prefs.SetFloat(key, static_cast<float>(number));
    } else {
        error = name + " needs an \"int\" or a \"float\" value";
        return false;
    }
    return true;
}

} // namespace

std::string Automation::ErrorLine(double t, const std::string& message) {
    ordered_json line;
    line["t"] = Time(t);
    line["error"] = message;
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// Reads a field path ("FillAreaTimeBar.fillAmount") starting at a component,
// or at the object itself when `component` is null.
bool ReadPath(GameObject* object, Component* component, const std::string& path, json& out,
              std::string& error) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string p;
    while (std::getline(ss, p, '.')) parts.push_back(p);
    if (parts.empty()) {
        error = "empty field name";
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        bool last = i + 1 == parts.size();
        if (!component) {
            // On an object: its own fields, or the name of one of its components.
            if (ReadObjectField(*object, name, out)) {
                if (!last) {
                    error = "field '" + name + "' of '" + object->Name() + "' has no fields";
                    return false;
                }
                return true;
            }
            if (Component* c = object->GetComponentByClass(name); c && !last) {
                component = c;
                continue;
            }
            error = "unknown field '" + name + "' of object '" + object->Name() + "'";
            return false;
        }
        RefBase* ref = nullptr;
        if (!ReadField(*component, name, out, &ref)) {
            error = "unknown field '" + name + "' of component " + component->ClassName();
            return false;
        }
        if (last) return true;
        if (!ref) {
            error = "field '" + name + "' of " + component->ClassName() + " is not a reference";
            return false;
        }
        object = ref->Object();
        component = ref->ComponentPtr();
        if (!object) {
            out = nullptr; // an empty reference reads as null all the way down
            return true;
        }
    }
    return true;
}

} // namespace

bool Automation::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), error);
}

bool Automation::LoadText(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (line.rfind("//", line.find_first_not_of(" \t")) == line.find_first_not_of(" \t")) continue;
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            error = "script line " + std::to_string(lineNo) + " is not a JSON object";
            return false;
        }
        if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0) {
            error = "script line " + std::to_string(lineNo) + " needs a time \"t\" of zero or more seconds";
            return false;
        }
        std::string verb;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (kVerbs.count(it.key())) {
                verb = it.key();
                break;
            }
        // An unknown verb is reported when its time comes, as a command error.
        commands_.push_back({j, j["t"].get<double>(), verb});
    }
    return true;
}

void Automation::Print(const ordered_json& line) {
    out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out_.flush();
}

Automation::Result Automation::Error(const Command& c, const std::string& message) {
    out_ << ErrorLine(c.t, message) << std::endl;
    return Result::Error;
}

void Automation::RunStartupPrefs() {
    std::string error; // a malformed pref stays in the queue; RunDue reports it
    while (next_ < commands_.size() && commands_[next_].verb == "pref" && commands_[next_].t <= 0 &&
           ApplyPref(commands_[next_].data, services_.Prefs(), error))
        ++next_;
}

Automation::Result Automation::RunDue(double clock, Scene& scene, Platform& platform, bool headless) {
    while (next_ < commands_.size() && commands_[next_].t <= clock + kClockSlack) {
        const Command& c = commands_[next_++];
        Result r = Run(c, scene, platform, headless);
        if (r != Result::Continue) return r;
    }
    return Result::Continue;
}

Automation::Result Automation::Run(const Command& c, Scene& scene, Platform& platform, bool headless) {
    const json& d = c.data;
    const std::string& verb = c.verb;
    if (verb.empty()) {
        std::string keys;
        for (auto it = d.begin(); it != d.end(); ++it)
            if (it.key() != "t") keys += (keys.empty() ? "" : ", ") + it.key();
        return Error(c, "unknown command '" + keys + "'");
    }
    auto str = [&](const char* key) {
        return d.contains(key) && d[key].is_string() ? d[key].get<std::string>() : "";
    };
    ordered_json line;
    line["t"] = Time(c.t);

    if (verb == "pref") {
        std::string why;
        return ApplyPref(d, services_.Prefs(), why) ? Result::Continue : Error(c, why);
    }
    if (verb == "quit") return Result::Quit;
    if (verb == "stick") {
        std::string role = str("stick");
        if (role != "move" && role != "aim") return Error(c, "unknown stick '" + role + "' (move or aim)");
        if (!d.contains("x") || !d.contains("y") || !d["x"].is_number() || !d["y"].is_number())
            return Error(c, "stick needs numbers x and y");
        platform.HoldStick(role, {d["x"].get<float>(), d["y"].get<float>()});
        return Result::Continue;
    }
    if (verb == "press") {
        const json& target = d["press"];
        if (target.is_string()) {
            GameObject* o = FindObject(scene, target.get<std::string>(), "Button");
            if (!o) return Error(c, "unknown object '" + target.get<std::string>() + "'");
            Button* b = o->GetComponent<Button>();
            if (!b) return Error(c, "object '" + o->Name() + "' has no Button");
            b->Press();
            return Result::Continue;
        }
        if (!target.is_object() || !target.contains("op") || !target["op"].is_string())
            return Error(c, "press needs an object name or {\"op\": ..., \"arg\": ...}");
        std::string op = target["op"].get<std::string>();
        int arg = target.contains("arg") && target["arg"].is_number_integer() ? target["arg"].get<int>() : 0;
        std::string comp = target.contains("component") && target["component"].is_string()
                               ? target["component"].get<std::string>()
                               : "";
        for (GameObject* o : scene.Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            for (Button* b : o->GetComponents<Button>()) {
                if (b->operation != op || b->argument != arg) continue;
                if (!comp.empty() && b->component != comp) continue;
                b->Press();
                return Result::Continue;
            }
        }
        return Error(c, "no active button is bound to " + (comp.empty() ? "" : comp + ".") + op + "(" +
                            std::to_string(arg) + ")");
    }
    if (verb == "tap") {
        const json& p = d["tap"];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            return Error(c, "tap needs [x, y] on the 1920x1080 canvas");
        std::string why;
        if (!platform.Tap(scene, {p[0].get<float>(), p[1].get<float>()}, why)) return Error(c, why);
        return Result::Continue;
    }
    if (verb == "screenshot") {
        std::string why;
        if (!platform.Screenshot(scene, str("screenshot"), why)) return Error(c, why);
        line["screenshot"] = str("screenshot");
        Print(line);
        return Result::Continue;
    }
    if (verb == "ad") {
        std::string why;
        if (!platform.AdCommand(str("ad"), why)) return Error(c, why);
        return Result::Continue;
    }
    if (verb == "app") {
        std::string what = str("app");
        if (what != "pause" && what != "resume") return Error(c, "app needs \"pause\" or \"resume\"");
        bool paused = what == "pause";
        platform.ApplicationPaused(paused);
        scene.ApplicationPause(paused);
        services_.Prefs().SaveIfDirty();
        return Result::Continue;
    }
    if (verb == "prefs") {
        ordered_json all = ordered_json::object();
        for (const auto& [key, value] : services_.Prefs().Entries()) {
            if (std::holds_alternative<int32_t>(value))
                all[key] = std::get<int32_t>(value);
            else
                all[key] = FloatJson(std::get<float>(value));
        }
        line["prefs"] = all;
        Print(line);
        return Result::Continue;
    }
    if (verb == "texts") {
        ordered_json list = ordered_json::array();
        for (GameObject* o : scene.Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            for (Text* t : o->GetComponents<Text>())
                list.push_back({{"object", o->Name()}, {"text", t->text}});
        }
        line["texts"] = list;
        Print(line);
        return Result::Continue;
    }
    if (verb == "count") {
        std::string tag = str("count");
        auto objects = scene.FindAllWithTag(tag);
        ordered_json positions = ordered_json::array();
        for (GameObject* o : objects) {
            Vec3 p = o->Position();
            positions.push_back({FloatJson(p.x), FloatJson(p.y)});
        }
        line["count"] = tag;
        line["n"] = objects.size();
        line["positions"] = positions;
        Print(line);
        return Result::Continue;
    }

    // probe, call and set name an object and a component.
    std::string objectSpec = str(verb.c_str());
    std::string compName = str("component");
    GameObject* object = FindObject(scene, objectSpec, compName);
    if (!object) return Error(c, "unknown object '" + objectSpec + "'");
    Component* component = nullptr;
    if (compName != "GameObject") {
        if (compName.empty()) return Error(c, verb + " needs a \"component\"");
        if (!Registry::Get().Find(compName)) return Error(c, "unknown component '" + compName + "'");
        component = object->GetComponentByClass(compName);
        if (!component)
            return Error(c, "object '" + object->Name() + "' has no component '" + compName + "'");
    }

    if (verb == "probe") {
        if (!d.contains("fields") || !d["fields"].is_array())
            return Error(c, "probe needs a list of \"fields\"");
        ordered_json values = ordered_json::object();
        for (const json& f : d["fields"]) {
            if (!f.is_string()) return Error(c, "probe fields must be strings");
            json v;
            std::string why;
            if (!ReadPath(object, component, f.get<std::string>(), v, why)) return Error(c, why);
            values[f.get<std::string>()] = v;
        }
        line["probe"] = objectSpec;
        line["component"] = compName;
        line["values"] = values;
        Print(line);
        return Result::Continue;
    }
    if (!headless) return Error(c, verb + " works only in headless mode");
    if (verb == "call") {
        if (!component) return Error(c, "GameObject has no operations");
        std::string op = str("op");
        const Operation* operation = component->Class().FindOperation(op);
        if (!operation) return Error(c, "unknown operation '" + op + "' of " + compName);
        bool hasArg = d.contains("arg");
        if (hasArg && !d["arg"].is_number_integer()) return Error(c, "call's \"arg\" must be an integer");
        if (operation->takesInt && !hasArg) return Error(c, op + " needs an integer \"arg\"");
        operation->call(*component, hasArg ? d["arg"].get<int>() : 0);
        return Result::Continue;
    }
    if (verb == "set") {
        std::string field = str("field");
        if (!d.contains("value")) return Error(c, "set needs a \"value\"");
        std::string why;
        if (!component) {
            if (!WriteObjectField(*object, field, d["value"], why)) return Error(c, why);
            return Result::Continue;
        }
        json probe;
        if (!ReadField(*component, field, probe))
            return Error(c, "unknown field '" + field + "' of component " + compName);
        json data = json::object();
        data[field] = d["value"];
        RefFinder finder = [&](const std::string& name, bool wantTemplate, std::string&) -> GameObject* {
            return wantTemplate ? scene.FindTemplate(name) : FindObject(scene, name, "");
        };
        if (!ApplyFields(*component, data, finder, why, false, "")) return Error(c, why);
        return Result::Continue;
    }
    return Error(c, "unknown command '" + verb + "'");
}

} // namespace eng
