/*
 * Checks one line of an automation script before anything runs it, so a mistyped command is
 * refused with a message. A line goes through ParseScriptLine, which yields a JSON object, then
 * ScriptVerb, which finds the one key that names the command, then CheckScriptCommand, which holds
 * the other keys and the values against that verb's row in kShapes. A row pairs the extra keys a
 * verb may carry with a function that judges their values. Functions that fail leave the reason in
 * `error`, and a success does not clear it. The only state kept between calls is constant: the
 * table and an empty component record.
 */
#include "ScriptCheck.h"

#include "FieldJson.h"
#include "Profile.h"
#include "Registry.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <vector>

namespace eng {

using nlohmann::json;

namespace {

using Check = bool (*)(const json& command, const std::string& verb, std::string& error);

// One row of the verb table. `keys` says only which extra keys are allowed; whether one is
// required is up to `check`. An initializer_list does not own its elements, so rows belong in the
// static table, whose arrays live as long as it does.
struct VerbShape {
    const char* name;
    std::initializer_list<const char*> keys; // besides "t" and the verb itself
    Check check;
};

// Returning false lets a checker set the message and refuse in a single return statement.
bool Fails(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

bool IsInt32(const json& j) {
    if (!j.is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned. Reading a huge one as int64_t would
    // wrap, so 18446744073709551615 would look like -1 and pass; compared unsigned, it is refused,
    // as is 2147483648.
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= uint64_t{INT32_MAX};
    return j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
}

bool IsText(const json& j) {
    return j.is_string() && !j.get<std::string>().empty();
}

// "Name", "Parent/Name", "#Tag" or "*".
bool CheckTarget(const json& command, const std::string& verb, std::string& error) {
    // Indexing a const json with an absent key is undefined, so `verb` must be a key of `command`.
    // The same holds for the other checkers that index by their verb.
    const json& target = command[verb];
    if (!IsText(target)) return Fails(error, verb + " needs the name of an object, a \"#Tag\" or \"*\"");
    if (target.get<std::string>() == "#") return Fails(error, verb + " names the tag '#' without a tag");
    return true;
}

// Returns null with `error` set when the component is missing or unknown. With `objectFieldsToo`,
// the name "GameObject" is accepted without asking the registry and yields an empty placeholder:
// callers that pass true may test the result for null but find nothing in it.
const ComponentClass* CheckComponent(const json& command, const std::string& verb, std::string& error,
                                     bool objectFieldsToo) {
    if (!command.contains("component") || !IsText(command["component"])) {
        Fails(error, verb + " needs a \"component\"");
        return nullptr;
    }
    const std::string name = command["component"].get<std::string>();
    static const ComponentClass kObjectFields{};
    if (objectFieldsToo && name == "GameObject") return &kObjectFields;
    const ComponentClass* info = Registry::Get().Find(name);
    if (!info) Fails(error, "unknown component '" + name + "'");
    return info;
}

// `"quit": true`: any other value reads as a mistake, not as a quiet way to say the same thing.
bool OnlyTrue(const json& command, const std::string& verb, std::string& error) {
    // JSON values of different types compare unequal, so 1 and "true" are refused just as false
    // is.
    if (command[verb] != true) return Fails(error, verb + " takes true, not " + command[verb].dump());
    return true;
}

bool Pref(const json& command, const std::string&, std::string& error) {
    return CheckPref(command, error);
}

bool Stick(const json& command, const std::string&, std::string& error) {
    // A value that is not a string becomes an empty role, which falls into the same refusal as a
    // misspelt one.
    const std::string role = command["stick"].is_string() ? command["stick"].get<std::string>() : "";
    if (role != "move" && role != "aim") return Fails(error, "unknown stick '" + role + "' (move or aim)");
    if (!command.contains("x") || !command.contains("y") || !IsFiniteFloat(command["x"]) ||
        !IsFiniteFloat(command["y"]))
        return Fails(error, "stick needs numbers x and y");
    if (command.contains("touch") && !command["touch"].is_boolean())
        return Fails(error, "stick's \"touch\" is true or false");
    return true;
}

bool Press(const json& command, const std::string&, std::string& error) {
    const json& target = command["press"];
    // The string form names an object as the other verbs do; the object form names an operation,
    // optionally narrowed by a component.
    if (target.is_string()) return CheckTarget(command, "press", error);
    const char* form = "press needs an object name or {\"op\": ..., \"arg\": ...}";
    if (!target.is_object() || !target.contains("op") || !IsText(target["op"])) return Fails(error, form);
    // The verb table covers only the keys of the command itself, so the keys nested inside the
    // press object have to be checked here.
    for (auto it = target.begin(); it != target.end(); ++it)
        if (it.key() != "op" && it.key() != "arg" && it.key() != "component")
            return Fails(error, "press has no '" + it.key() + "' (op, arg, component)");
    if (target.contains("arg") && !IsInt32(target["arg"]))
        return Fails(error, "press's \"arg\" must be an integer");
    // The nested object is passed as the command, because "component" sits inside it in this form.
    if (target.contains("component") && !CheckComponent(target, "press", error, false)) return false;
    return true;
}

bool Tap(const json& command, const std::string&, std::string& error) {
    const json& p = command["tap"];
    // The size test must come before p[0] and p[1]: indexing a const array past its end is
    // undefined.
    if (!p.is_array() || p.size() != 2 || !IsFiniteFloat(p[0]) || !IsFiniteFloat(p[1]))
        return Fails(error, "tap needs [x, y] on the 1920x1080 canvas");
    return true;
}

bool NamedText(const json& command, const std::string& verb, std::string& error) {
    if (!IsText(command[verb])) return Fails(error, verb + " needs a name");
    return true;
}

bool AppState(const json& command, const std::string&, std::string& error) {
    const json& what = command["app"];
    // No type test is needed: a number or an object is unequal to both words and is refused.
    if (what != "pause" && what != "resume") return Fails(error, "app needs \"pause\" or \"resume\"");
    return true;
}

bool FocusState(const json& command, const std::string&, std::string& error) {
    const json& what = command["focus"];
    if (what != "lost" && what != "gained") return Fails(error, "focus needs \"lost\" or \"gained\"");
    return true;
}

bool KeyName(const json& command, const std::string& verb, std::string& error) {
    // Any non-empty name passes; whether the keyboard has such a key is not decided here.
    if (!NamedText(command, verb, error)) return false;
    if (command.contains("hold") && !command["hold"].is_boolean())
        return Fails(error, "key's \"hold\" is true or false");
    return true;
}

bool FingerAt(const json& command, const std::string&, std::string& error) {
    const json& what = command["finger"];
    if (what != "down" && what != "move" && what != "up")
        return Fails(error, "finger needs \"down\", \"move\" or \"up\"");
    // A position is required for "up" as well as for "down" and "move", while "id" may be left
    // out.
    const json* p = command.contains("at") ? &command["at"] : nullptr;
    if (!p || !p->is_array() || p->size() != 2 || !IsFiniteFloat((*p)[0]) || !IsFiniteFloat((*p)[1]))
        return Fails(error, "finger needs \"at\": [x, y] on the 1920x1080 canvas");
    if (command.contains("id") && !IsInt32(command["id"]))
        return Fails(error, "finger's \"id\" is an integer");
    return true;
}

// A tag, or "*" with a "component": the objects that carry that component.
bool Count(const json& command, const std::string& verb, std::string& error) {
    if (!NamedText(command, verb, error)) return false;
    if (!command.contains("component")) return true;
    // Tags and components are two separate ways to count, so {"count": "Enemy", "component": ...}
    // is refused instead of one of them being ignored.
    if (command[verb] != "*") return Fails(error, "count with a \"component\" names \"*\", not a tag");
    return CheckComponent(command, verb, error, false) != nullptr;
}

bool Probe(const json& command, const std::string& verb, std::string& error) {
    if (!CheckTarget(command, verb, error) || !CheckComponent(command, verb, error, true)) return false;
    const json* fields = command.contains("fields") ? &command["fields"] : nullptr;
    if (!fields || !fields->is_array() || fields->empty())
        return Fails(error, "probe needs a list of \"fields\"");
    // Only the form of the names is checked, not whether the component has such fields.
    for (const json& f : *fields)
        if (!IsText(f)) return Fails(error, "probe fields must be strings");
    return true;
}

bool Call(const json& command, const std::string& verb, std::string& error) {
    if (!CheckTarget(command, verb, error)) return false;
    // Tested before the registry lookup so that the message says GameObject has no operations,
    // since probe and set do accept that name.
    if (command.contains("component") && command["component"] == "GameObject")
        return Fails(error, "GameObject has no operations");
    // Passing false matters here: `info` is searched for the operation below, and the GameObject
    // placeholder holds none.
    const ComponentClass* info = CheckComponent(command, verb, error, false);
    if (!info) return false;
    const std::string op =
        command.contains("op") && command["op"].is_string() ? command["op"].get<std::string>() : "";
    const Operation* operation = info->FindOperation(op);
    if (!operation)
        return Fails(error, "unknown operation '" + op + "' of " + command["component"].get<std::string>());
    const bool hasArg = command.contains("arg");
    // An "arg" must be an integer even when the operation takes none; leaving it out is an error
    // only when the operation takes one.
    if (hasArg && !IsInt32(command["arg"])) return Fails(error, "call's \"arg\" must be an integer");
    if (operation->takesInt && !hasArg) return Fails(error, op + " needs an integer \"arg\"");
    return true;
}

bool Set(const json& command, const std::string& verb, std::string& error) {
    if (!CheckTarget(command, verb, error) || !CheckComponent(command, verb, error, true)) return false;
    if (!command.contains("field") || !IsText(command["field"])) return Fails(error, "set needs a \"field\"");
    // Any JSON type will do as the value at this point; floats inside it are still range-checked
    // by FloatsHold afterwards.
    if (!command.contains("value")) return Fails(error, "set needs a \"value\"");
    return true;
}

// A new verb needs a row here to be recognised at all. Its name must not equal an extra key of
// another verb, or ScriptVerb would see two commands in one line: a verb called "fields" would
// break every probe.
const VerbShape kShapes[] = {
    {"pref", {"int", "float"}, Pref},
    {"stick", {"x", "y", "touch"}, Stick},
    {"press", {}, Press},
    {"tap", {}, Tap},
    {"probe", {"component", "fields"}, Probe},
    {"call", {"component", "op", "arg"}, Call},
    {"set", {"component", "field", "value"}, Set},
    {"count", {"component"}, Count},
    {"texts", {}, OnlyTrue},
    {"layout", {}, OnlyTrue},
    {"prefs", {}, OnlyTrue},
    {"screenshot", {}, NamedText},
    {"ad", {}, NamedText},
    {"app", {}, AppState},
    {"focus", {}, FocusState},
    {"key", {"hold"}, KeyName},
    {"finger", {"at", "id"}, FingerAt},
    {"quit", {}, OnlyTrue},
};

// Every number a command hands the game ends up in a 32-bit float or int, so a written number the
// float would turn into 0 or infinity is a value the game would silently not use.
bool FloatsHold(const json& value, std::string& error) {
    // Arrays and objects are searched to any depth, so a bad number inside a tap's [x, y] or a
    // set's value is found too.
    if (value.is_structured()) {
        for (const json& inner : value)
            if (!FloatsHold(inner, error)) return false;
        return true;
    }
    // Integers need no test: the largest the parser keeps as an integer, about 1.8e19, is far
    // below the float limit of about 3.4e38.
    if (!value.is_number_float()) return true;
    const double v = value.get<double>();
    // This comes before the cast below, because converting a double beyond the float range is
    // undefined. 1e39 stops here.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        return Fails(error, value.dump() + " is too large for a 32-bit float");
    // 1e-50 is not zero as a double but becomes 0 as a float, so it is refused; a written 0
    // passes.
    if (v != 0 && static_cast<float>(v) == 0)
        return Fails(error, value.dump() + " is too small for a 32-bit float, which would keep 0");
    return true;
}

const VerbShape* FindShape(const std::string& key) {
    for (const VerbShape& shape : kShapes)
        if (key == shape.name) return &shape;
    return nullptr;
}

} // namespace

// The error texts are the tail of a sentence, such as "is not a JSON object", so the caller
// supplies the subject. `out` is overwritten even on failure and is only meant to be used after
// true.
bool ParseScriptLine(const std::string& line, json& out, std::string& error) {
    // The parser keeps the last of two equal keys; the line's author meant one of them.
    std::vector<std::set<std::string>> objects;
    // Holds the first repeated key and stays empty while there is none.
    std::string twice;
    // `objects` is a stack with one set of seen keys per open object, so a key counts as repeated
    // only within the same object: "op" inside a press object does not clash with one outside.
    // Returning true keeps every parsed value.
    const json::parser_callback_t noteKeys = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start)
            objects.emplace_back();
        else if (event == json::parse_event_t::object_end && !objects.empty())
            objects.pop_back();
        else if (event == json::parse_event_t::key && !objects.empty() && twice.empty() &&
                 !objects.back().insert(parsed.get<std::string>()).second)
            twice = parsed.get<std::string>();
        return true;
    };
    // The final false turns exceptions off: malformed text gives a discarded value, tested next.
    out = json::parse(line, noteKeys, false);
    if (out.is_discarded() || !out.is_object()) return Fails(error, "is not a JSON object");
    // Dumping the key as JSON puts it in quotes and escapes control characters in the message.
    if (!twice.empty()) return Fails(error, "names " + json(twice).dump() + " twice");
    return true;
}

// Returns an empty string with `error` set when the command has no known verb or more than one.
// Unknown keys beside a valid verb are not reported here: {"stick": "move", "z": 2} returns
// "stick", and CheckScriptCommand then refuses 'z'.
std::string ScriptVerb(const json& command, std::string& error) {
    std::string verb;
    std::string unknown;
    for (auto it = command.begin(); it != command.end(); ++it) {
        if (it.key() == "t") continue;
        if (!FindShape(it.key())) {
            unknown += (unknown.empty() ? "" : ", ") + it.key();
            continue;
        }
        if (!verb.empty()) {
            // Keys are visited in sorted order, not as written, so a line with "tap" before "call"
            // is reported as 'call' and 'tap'.
            error = "one command per line: '" + verb + "' and '" + it.key() + "' are two";
            return "";
        }
        verb = it.key();
    }
    if (verb.empty()) error = "unknown command '" + unknown + "'";
    return verb;
}

// `verb` must be a key of `command`, as the one ScriptVerb returns is, because the verb's checker
// indexes with it directly. The value of "t" is not examined here.
bool CheckScriptCommand(const json& command, const std::string& verb, std::string& error) {
    const VerbShape* shape = FindShape(verb);
    if (!shape) return Fails(error, "unknown command '" + verb + "'");
    for (auto it = command.begin(); it != command.end(); ++it) {
        const std::string& key = it.key();
        if (key == "t" || key == verb) continue;
        bool known = false;
        for (const char* k : shape->keys) known = known || key == k;
        if (!known) return Fails(error, verb + " has no '" + key + "'");
    }
    // The verb's own check goes first so that its more specific message wins; the float test then
    // covers values the checker let through, such as 1e39 as the value of a set.
    if (!shape->check(command, verb, error)) return false;
    for (auto it = command.begin(); it != command.end(); ++it)
        if (it.key() != "t" && !FloatsHold(it.value(), error)) return false;
    return true;
}

// Requires a "pref" key in `command`. It can be called without CheckScriptCommand, so it does its
// own float range tests instead of leaving them to FloatsHold.
bool CheckPref(const json& command, std::string& error) {
    const std::string key = command["pref"].is_string() ? command["pref"].get<std::string>() : "";
    if (const char* problem = Profile::KeyProblem(key))
        return Fails(error, "pref needs a usable key (" + std::string(problem) + ")");
    const std::string name = "pref '" + key + "'";
    const bool hasInt = command.contains("int");
    const bool hasFloat = command.contains("float");
    // Equal flags mean both values or neither, and each is refused.
    if (hasInt == hasFloat) return Fails(error, name + " needs an \"int\" or a \"float\" value");
    if (hasInt) {
        const json& number = command["int"];
        // 1.0 is a float to the parser and is refused under "int". Type and range are tested
        // separately so that 3000000000 gets the range message.
        if (!number.is_number_integer()) return Fails(error, name + " needs an \"int\" or a \"float\" value");
        if (!IsInt32(number))
            return Fails(error, name + ": " + number.dump() + " is out of the 32-bit integer range");
        return true;
    }
    const json& number = command["float"];
    // An integer is fine under "float": 3 is accepted as well as 3.0.
    if (!number.is_number()) return Fails(error, name + " needs an \"int\" or a \"float\" value");
    if (!IsFiniteFloat(number))
        return Fails(error, name + ": " + number.dump() + " is not a finite 32-bit float");
    if (const double v = number.get<double>(); v != 0 && static_cast<float>(v) == 0)
        return Fails(error,
                     name + ": " + number.dump() + " is too small for a 32-bit float, which would keep 0");
    return true;
}

} // namespace eng
