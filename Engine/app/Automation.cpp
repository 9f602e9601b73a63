/*
 * Runs a script of JSON lines against a live scene and answers with JSON lines on out_. LoadFile
 * hands its text to LoadText, which checks the whole text and then appends it to commands_, with
 * the verb of a line already looked up. RunDue moves the index next_ through that queue as the
 * clock passes the commands' times, and Run finds the target a verb needs before calling its
 * handler with a Context. Handlers report through Print or Error, and a Result other than Continue
 * ends that RunDue call. RunStartupPrefs shares next_, so the prefs it takes from the front of the
 * queue do not run again.
 */
#include "Automation.h"

#include "DataFile.h"
#include "FieldJson.h"
#include "Platform.h"
#include "Registry.h"
#include "Scene.h"
#include "ScriptCheck.h"
#include "Services.h"
#include "Ui.h"
#include "UiDraw.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A clock added up from frame steps can end a hair below the time a script names. With this slack
// a command at t 1 runs when the clock stands at 0.9999995 instead of one frame later.
constexpr double kClockSlack = 1e-6;

// The cast cuts off the fraction, so the comparison holds for whole numbers: 3.0 equals 3 and
// prints as 3, while 2.5 becomes 2, differs, and prints as 2.5.
ordered_json Time(double t) {
    // Print whole seconds as integers, as they were written.
    if (t == static_cast<double>(static_cast<int64_t>(t))) return static_cast<int64_t>(t);
    return t;
}

// Finds the object a command names: "Name", "Parent/Name", "#Tag", or "*"
// (the first object with the command's component, active or not).
GameObject* FindObject(Scene& scene, const std::string& spec, const std::string& component) {
    // A "*" without a component has nothing to search for and gives null, which callers report as
    // an unknown object.
    if (spec == "*") return component.empty() ? nullptr : scene.FindFirstWithComponent(component);
    if (!spec.empty() && spec[0] == '#') return scene.FindWithTag(spec.substr(1));
    return scene.FindByPath(spec);
}

// Writes a `pref` command into the profile store; false when it is malformed or
// holds a value the store cannot keep as it is.
bool ApplyPref(const json& d, Profile& prefs, std::string& error) {
    // The check has to come first: the lines below index the const JSON and convert without
    // looking, and a missing key or a wrong type there is not handled.
    if (!CheckPref(d, error)) return false;
    const std::string key = d["pref"].get<std::string>();
    if (d.contains("int"))
        prefs.SetInt(key, d["int"].get<int32_t>());
    else
        prefs.SetFloat(key, d["float"].get<float>());
    return true;
}

} // namespace

// Static, so an error can be formatted without a queued command. The replace handler turns bytes
// that are not valid UTF-8 into the replacement character; by default dump would throw on a
// message that quotes such a name.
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
    // Walks the path part by part, with `object` and `component` as the current position. For
    // "FillAreaTimeBar.fillAmount" the first part is read from the component as a reference, the
    // position moves to what it points at, and the second part is read there.
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string p;
    while (std::getline(ss, p, '.')) parts.push_back(p);
    // An empty path yields no parts at all, and without this test the loop would be skipped and
    // the read would succeed with `out` untouched.
    if (parts.empty()) {
        error = "empty field name";
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        bool last = i + 1 == parts.size();
        // A null component means the position is the object itself, either from the start or after
        // following a reference that names an object and no component.
        if (!component) {
            // On an object: its own fields, or the name of one of its components.
            if (ReadObjectField(*object, name, out)) {
                if (!last) {
                    error = "field '" + name + "' of '" + object->Name() + "' has no fields";
                    return false;
                }
                return true;
            }
            // A component's name is just a step on the way: as the last part it has no value to
            // print and falls through to the error. The object's own fields were tried first, so
            // they win over a component of the same name.
            if (Component* c = object->GetComponentByClass(name); c && !last) {
                component = c;
                continue;
            }
            error = "unknown field '" + name + "' of object '" + object->Name() + "'";
            return false;
        }
        // Set by ReadField when the field is a reference, which is what lets the path continue.
        // For a plain number or text it stays null, and a further part is an error.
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
        // Names after an empty reference are not checked, so a probe can watch a target that comes
        // and goes without ending the script when it is gone.
        if (!object) {
            out = nullptr; // an empty reference reads as null all the way down
            return true;
        }
    }
    return true;
}

} // namespace

bool Automation::LoadFile(const std::string& path, std::string& error) {
    // With an error code, is_directory does not throw; if the path cannot be examined it answers
    // false, and ReadDataFile below gives the reason.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "script " + path + " is a folder, not a file of commands";
        return false;
    }
    // The game's own scripts hold a few kilobytes; every line is kept as parsed JSON until it runs.
    constexpr size_t kMaxScriptBytes = 4u << 20;
    DataFileRead read = ReadDataFile(path, kMaxScriptBytes);
    if (!read.ok) {
        error = "cannot read script " + path + " (it " + (read.missing ? "does not exist" : read.why) + ")";
        return false;
    }
    return LoadText(read.text, error);
}

// Times in the text count from `start`, so a line at t 2 loaded with start 10 is queued for 12,
// and its output shows 12 too. The lines go behind those already queued and are taken in queue
// order, so they wait for earlier entries even if their own time has come.
bool Automation::LoadText(const std::string& text, std::string& error, double start) {
    std::vector<Command> added; // all lines or none
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double previousT = 0;
    int previousLine = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // rfind from the first non-blank position finds a "//" at or before it, so the two are
        // equal just when the line begins with "//". A "//" further along is left to the parser.
        if (line.rfind("//", line.find_first_not_of(" \t")) == line.find_first_not_of(" \t")) continue;
        const std::string where = "script line " + std::to_string(lineNo);
        json j;
        std::string why;
        if (!ParseScriptLine(line, j, why)) {
            error = where + " " + why;
            return false;
        }
        // The order of the tests matters: `contains` is false for a value that is not an object,
        // and is_number guards the conversions, which would throw on a text such as "5".
        if (!j.contains("t") || !j["t"].is_number() || !(j["t"].get<double>() >= 0) ||
            j["t"].get<double>() > kMaxScriptSeconds) {
            error = where + " needs a time \"t\" from 0 to " + std::to_string(int(kMaxScriptSeconds)) +
                    " seconds";
            return false;
        }
        // Commands run in file order once their time has come, so a line earlier than the one
        // before it would run late, at that line's time.
        const double t = j["t"].get<double>();
        // Equal times pass and keep their file order: t 1, 2, 2 is accepted, while 1, 2, 1.5 is
        // refused at the third line. The first command has no line before it to compare with.
        if (previousLine > 0 && t < previousT) {
            error = where + " is at t " + Time(t).dump() + ", before line " + std::to_string(previousLine) +
                    " at " + Time(previousT).dump() + ": lines go in time order";
            return false;
        }
        previousT = t;
        previousLine = lineNo;
        // The whole script is checked before anything runs, so a mistake on a late line
        // does not surface only after a long run.
        const std::string verb = ScriptVerb(j, why);
        if (verb.empty() || !CheckScriptCommand(j, verb, why)) {
            error = where + ": " + why;
            return false;
        }
        // The verb pointer can be kept because the table in Verbs() is a static that is built once
        // and not changed afterwards.
        added.push_back({j, start + t, FindVerb(j), lineNo});
    }
    // Appending may move the queue's storage. next_ survives that because it is an index, but a
    // reference to a Command does not.
    commands_.insert(commands_.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    return true;
}

// Flushed per line, so a program reading the output sees an answer as soon as it is given, and
// lines already printed are not lost if the process dies.
void Automation::Print(const ordered_json& line) {
    out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out_.flush();
}

// Returns Result::Error so that a handler can report and stop in one statement. The line carries
// both the command's queued time and its line number in the text it came from.
Automation::Result Automation::Error(const Command& c, const std::string& message) {
    out_ << ErrorLine(c.t, "script line " + std::to_string(c.line) + ": " + message) << std::endl;
    return Result::Error;
}

// Applies the unbroken run of prefs at the head of the queue whose time is 0, using just the
// profile and no scene or platform. It stops at the first other command, so a pref at t 0 behind a
// screenshot waits for RunDue.
void Automation::RunStartupPrefs() {
    std::string error; // a malformed pref stays in the queue; RunDue reports it
    while (next_ < commands_.size() && commands_[next_].verb &&
           commands_[next_].verb->run == &Automation::Pref && commands_[next_].t <= 0 &&
           CheckPref(commands_[next_].data, error)) {
        // A refused pref is consumed like an applied one; left in the queue, it would be refused
        // and reported a second time by RunDue.
        if (!RefusedByReplay(commands_[next_])) ApplyPref(commands_[next_].data, services_.Prefs(), error);
        ++next_;
    }
}

// True when a playing replay forbids the command, after printing why. Verbs not marked matchInput
// pass, and so do prefs listed in lookOnlyPrefs_. The key's type is tested here because this runs
// before CheckPref has seen the command in Run.
bool Automation::RefusedByReplay(const Command& c) {
    if (!replayPlaying_ || !c.verb || !c.verb->matchInput) return false;
    if (c.verb->run == &Automation::Pref && c.data.contains("pref") && c.data["pref"].is_string() &&
        std::find(lookOnlyPrefs_.begin(), lookOnlyPrefs_.end(), c.data["pref"].get<std::string>()) !=
            lookOnlyPrefs_.end())
        return false;
    out_ << ErrorLine(c.t, "script line " + std::to_string(c.line) + ": " + c.verb->name +
                               " refused: a replay is playing, and its match takes no input but leaving it "
                               "(Escape, the back key) and the application's pause and resume")
         << std::endl;
    // A refusal does not stop the script, since Run answers Continue; this flag is what remembers
    // that one happened.
    refusedDuringReplay_ = true;
    return true;
}

// Runs everything that has come due, possibly several commands in one call: with commands at 1, 1
// and 2 and the clock at 1.5, the first two run and the third waits. A Quit or Error leaves the
// rest of the queue where it is.
Automation::Result Automation::RunDue(double clock, Scene& scene, Platform& platform, bool headless) {
    while (next_ < commands_.size() && commands_[next_].t <= clock + kClockSlack) {
        // next_ moves on before the command runs, so a failing command is not tried again. The
        // reference points into commands_ and is also held by the Context, so a handler must not
        // add script lines while it runs.
        const Command& c = commands_[next_++];
        Result r = Run(c, scene, platform, headless);
        if (r != Result::Continue) return r;
    }
    return Result::Continue;
}

// What one command works with while it runs.
struct Automation::Context {
    const Command& c;
    Scene& scene;
    Platform& platform;
    bool headless;
    ordered_json line;                // the output line, "t" first
    GameObject* object = nullptr;     // the named object, for verbs with a target
    Component* component = nullptr;   // its named component; null for the pseudo-component GameObject
    std::string objectSpec, compName; // as the command named them

    const json& Data() const { return c.data; }
    // Gives "" for a missing key and for a value that is not a string, so handlers report both the
    // same way: "stick": 3 ends as unknown stick ''.
    std::string Str(const char* key) const {
        const json& d = c.data;
        return d.contains(key) && d[key].is_string() ? d[key].get<std::string>() : "";
    }
};

// The verbs: one entry each, with what the verb needs before its handler runs.
const std::vector<Automation::Verb>& Automation::Verbs() {
    // The flags after the handler are, in order, needsTarget, headlessOnly and matchInput. A new
    // verb that changes the course of a match needs the third one, or a script could disturb a
    // playing replay.
    static const std::vector<Verb> verbs = {
        {"pref", &Automation::Pref, false, false, true},
        {"quit", &Automation::Quit},
        {"stick", &Automation::Stick, false, false, true},
        {"press", &Automation::Press, false, false, true},
        {"tap", &Automation::Tap, false, false, true},
        {"screenshot", &Automation::Screenshot},
        {"ad", &Automation::Ad},
        {"app", &Automation::App},
        {"focus", &Automation::Focus},
        {"key", &Automation::Key},
        {"finger", &Automation::Finger},
        {"prefs", &Automation::Prefs},
        {"texts", &Automation::Texts},
        {"layout", &Automation::Layout},
        {"count", &Automation::Count},
        {"probe", &Automation::Probe, true},
        {"call", &Automation::Call, true, true, true},
        {"set", &Automation::Set, true, true, true},
    };
    return verbs;
}

// The JSON type keeps its keys sorted, so a line with two verbs resolves to the alphabetically
// first, whatever order it was written in: "app" wins over "quit".
const Automation::Verb* Automation::FindVerb(const json& command) {
    for (auto it = command.begin(); it != command.end(); ++it)
        for (const Verb& v : Verbs())
            if (it.key() == v.name) return &v;
    return nullptr;
}

// Checks go from general to specific: known verb, replay refusal, target, headless mode. A null
// verb lists the line's keys other than "t", so {"t":1,"jmp":2,"x":3} reports 'jmp, x'.
Automation::Result Automation::Run(const Command& c, Scene& scene, Platform& platform, bool headless) {
    if (!c.verb) {
        std::string keys;
        for (auto it = c.data.begin(); it != c.data.end(); ++it)
            if (it.key() != "t") keys += (keys.empty() ? "" : ", ") + it.key();
        return Error(c, "unknown command '" + keys + "'");
    }
    // Comes before the target lookup, so a refused command that names a missing object is skipped
    // and does not end the script with an error.
    if (RefusedByReplay(c)) return Result::Continue;
    Context x{c, scene, platform, headless, ordered_json(), nullptr, nullptr, "", ""};
    x.line["t"] = Time(c.t);
    if (c.verb->needsTarget) {
        // probe, call and set name an object and a component.
        x.objectSpec = x.Str(c.verb->name);
        x.compName = x.Str("component");
        x.object = FindObject(scene, x.objectSpec, x.compName);
        if (!x.object) return Error(c, "unknown object '" + x.objectSpec + "'");
        // For "GameObject" x.component stays null, and Probe, Call and Set take that as meaning
        // the object itself.
        if (x.compName != "GameObject") {
            if (x.compName.empty()) return Error(c, std::string(c.verb->name) + " needs a \"component\"");
            // Asking the registry first separates a misspelt component name from a real one that
            // this object does not carry.
            if (!Registry::Get().Find(x.compName)) return Error(c, "unknown component '" + x.compName + "'");
            x.component = x.object->GetComponentByClass(x.compName);
            if (!x.component)
                return Error(c, "object '" + x.object->Name() + "' has no component '" + x.compName + "'");
        }
    }
    if (c.verb->headlessOnly && !headless)
        return Error(c, std::string(c.verb->name) + " works only in headless mode");
    return (this->*c.verb->run)(x);
}

Automation::Result Automation::Pref(Context& x) {
    std::string why;
    return ApplyPref(x.Data(), services_.Prefs(), why) ? Result::Continue : Error(x.c, why);
}

Automation::Result Automation::Quit(Context&) {
    return Result::Quit;
}

Automation::Result Automation::Stick(Context& x) {
    const json& d = x.Data();
    std::string role = x.Str("stick");
    if (role != "move" && role != "aim") return Error(x.c, "unknown stick '" + role + "' (move or aim)");
    if (!d.contains("x") || !d.contains("y") || !d["x"].is_number() || !d["y"].is_number())
        return Error(x.c, "stick needs numbers x and y");
    // The type is tested here because d.value below throws when the key exists with another type;
    // its default covers just a missing key.
    if (d.contains("touch") && !d["touch"].is_boolean())
        return Error(x.c, "stick's \"touch\" is true or false");
    x.platform.HoldStick(role, {d["x"].get<float>(), d["y"].get<float>()}, d.value("touch", false));
    return Result::Continue;
}

// Takes either an object's name or a binding of operation and argument. The named form presses the
// button without asking whether it is active; the binding form searches active objects and presses
// the first match in scene order.
Automation::Result Automation::Press(Context& x) {
    const json& target = x.Data()["press"];
    if (target.is_string()) {
        GameObject* o = FindObject(x.scene, target.get<std::string>(), "Button");
        if (!o) return Error(x.c, "unknown object '" + target.get<std::string>() + "'");
        Button* b = o->GetComponent<Button>();
        if (!b) return Error(x.c, "object '" + o->Name() + "' has no Button");
        b->Press();
        return Result::Continue;
    }
    if (!target.is_object() || !target.contains("op") || !target["op"].is_string())
        return Error(x.c, "press needs an object name or {\"op\": ..., \"arg\": ...}");
    std::string op = target["op"].get<std::string>();
    // A missing or non-integer "arg" counts as 0, so {"op": "Open"} matches a button bound to Open
    // with argument 0 and not one bound with 1.
    int arg = target.contains("arg") && target["arg"].is_number_integer() ? target["arg"].get<int>() : 0;
    std::string comp = target.contains("component") && target["component"].is_string()
                           ? target["component"].get<std::string>()
                           : "";
    for (GameObject* o : x.scene.Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        for (Button* b : o->GetComponents<Button>()) {
            if (b->operation != op || b->argument != arg) continue;
            if (!comp.empty() && b->component != comp) continue;
            b->Press();
            // Leaving at once keeps one command to one press, and the loop does not go on over
            // objects that the press may have changed.
            return Result::Continue;
        }
    }
    return Error(x.c, "no active button is bound to " + (comp.empty() ? "" : comp + ".") + op + "(" +
                          std::to_string(arg) + ")");
}

Automation::Result Automation::Tap(Context& x) {
    const json& p = x.Data()["tap"];
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        return Error(x.c, "tap needs [x, y] on the 1920x1080 canvas");
    std::string why;
    if (!x.platform.Tap(x.scene, {p[0].get<float>(), p[1].get<float>()}, why)) return Error(x.c, why);
    return Result::Continue;
}

Automation::Result Automation::Screenshot(Context& x) {
    std::string why;
    if (!x.platform.Screenshot(x.scene, x.Str("screenshot"), why)) return Error(x.c, why);
    // The answer is printed after the platform reported success, so a line with "screenshot" means
    // that it was taken.
    x.line["screenshot"] = x.Str("screenshot");
    Print(x.line);
    return Result::Continue;
}

Automation::Result Automation::Ad(Context& x) {
    std::string why;
    if (!x.platform.AdCommand(x.Str("ad"), why)) return Error(x.c, why);
    return Result::Continue;
}

Automation::Result Automation::App(Context& x) {
    std::string what = x.Str("app");
    // Ruling out other words here lets the single comparison below stand for both cases; otherwise
    // a typo would count as "resume".
    if (what != "pause" && what != "resume") return Error(x.c, "app needs \"pause\" or \"resume\"");
    std::string why;
    if (!x.platform.BackgroundCommand(what == "pause", why)) return Error(x.c, why);
    return Result::Continue;
}

Automation::Result Automation::Focus(Context& x) {
    std::string what = x.Str("focus");
    if (what != "lost" && what != "gained") return Error(x.c, "focus needs \"lost\" or \"gained\"");
    std::string why;
    if (!x.platform.FocusCommand(what == "gained", why)) return Error(x.c, why);
    return Result::Continue;
}

Automation::Result Automation::Key(Context& x) {
    const json& d = x.Data();
    // Three states for the platform: -1 when "hold" is not given, 1 for true and 0 for false.
    int down = -1;
    if (d.contains("hold")) {
        if (!d["hold"].is_boolean()) return Error(x.c, "key's \"hold\" is true or false");
        down = d["hold"].get<bool>() ? 1 : 0;
    }
    std::string why;
    if (!x.platform.KeyCommand(x.Str("key"), down, why)) return Error(x.c, why);
    return Result::Continue;
}

Automation::Result Automation::Finger(Context& x) {
    const json& d = x.Data();
    const std::string what = x.Str("finger");
    if (what != "down" && what != "move" && what != "up")
        return Error(x.c, "finger needs \"down\", \"move\" or \"up\"");
    // The conditional yields a temporary whose life the reference extends, so `p` stays valid to
    // the end of the function. A missing "at" becomes null and fails the array test; "up" needs a
    // position as well.
    const json& p = d.contains("at") ? d["at"] : json();
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        return Error(x.c, "finger needs \"at\": [x, y] on the 1920x1080 canvas");
    // Scripts with a single finger can leave "id" out; several fingers at once need different ids
    // to be told apart.
    const int id = d.contains("id") && d["id"].is_number_integer() ? d["id"].get<int>() : 1;
    const int kind = what == "down" ? 1 : what == "move" ? 0 : -1;
    std::string why;
    if (!x.platform.FingerCommand(kind, id, {p[0].get<float>(), p[1].get<float>()}, why))
        return Error(x.c, why);
    return Result::Continue;
}

Automation::Result Automation::Prefs(Context& x) {
    // Written entry by entry: an ordered JSON object looks each new key up in a list,
    // which made a large profile quadratic. The store is sorted and its keys unique.
    std::string text = "{\"t\":" + Time(x.c.t).dump() + ",\"prefs\":{";
    bool first = true;
    for (const auto& [key, value] : services_.Prefs().Entries()) {
        if (!first) text += ',';
        first = false;
        // Writing by hand still needs JSON's escaping for the key, so a quote or a backslash in it
        // cannot break the line.
        text += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
        text += ':';
        text += std::holds_alternative<int32_t>(value) ? json(std::get<int32_t>(value)).dump()
                                                       : FloatJson(std::get<float>(value)).dump();
    }
    out_ << text << "}}\n";
    out_.flush();
    return Result::Continue;
}

Automation::Result Automation::Texts(Context& x) {
    ordered_json list = ordered_json::array();
    for (Component* c : x.scene.ComponentsOf<Text>()) {
        GameObject& o = c->gameObject();
        // Components that are removed, or whose object is destroyed or inactive, can still be in
        // the scene's list and are left out here.
        if (c->Removed() || o.Destroyed() || !o.ActiveInHierarchy()) continue;
        // The text is printed after FillText, not as the component stores it.
        list.push_back({{"object", o.Name()}, {"text", services_.FillText(static_cast<Text*>(c)->text)}});
    }
    x.line["texts"] = list;
    Print(x.line);
    return Result::Continue;
}

Automation::Result Automation::Layout(Context& x) {
    std::vector<DrawnWidget> widgets;
    Vec2 surface;
    std::string why;
    // The platform fills both the widgets and the surface size, so nothing is printed unless it
    // succeeded.
    if (!x.platform.Layout(x.scene, widgets, surface, why)) return Error(x.c, why);
    auto rect = [](const ScreenRect& r) {
        return ordered_json::array({FloatJson(r.x), FloatJson(r.y), FloatJson(r.w), FloatJson(r.h)});
    };
    ordered_json list = ordered_json::array();
    for (const DrawnWidget& w : widgets) {
        ordered_json item = {{"object", w.name}, {"rect", rect(w.rect)}, {"alpha", FloatJson(w.alpha)}};
        if (w.image) item["image"] = true;
        if (w.button) item["button"] = true;
        // "ink" and "widestWord" describe text, so a widget without text omits them. With no image
        // or button and a negative frame as well, its entry is just object, rect and alpha.
        if (!w.text.empty()) {
            item["text"] = w.text;
            item["ink"] = rect(w.ink);
            item["widestWord"] = FloatJson(w.widestWord);
        }
        if (w.frame >= 0) item["frame"] = w.frame;
        list.push_back(std::move(item));
    }
    // The braces rely on the JSON library's rule: a list of pairs that start with a string becomes
    // an object, while two numbers become an array, here [x, y].
    x.line["layout"] = {{"surface", {FloatJson(surface.x), FloatJson(surface.y)}},
                        {"widgets", std::move(list)}};
    Print(x.line);
    return Result::Continue;
}

// Without a component, objects are found by the tag in "count". With one, the search goes by class
// alone and the value of "count" is merely repeated in the answer.
Automation::Result Automation::Count(Context& x) {
    std::string tag = x.Str("count");
    std::string component = x.Str("component");
    std::vector<GameObject*> objects;
    if (component.empty()) {
        objects = x.scene.FindAllWithTag(tag);
    } else {
        // "*" with a component: every active object that carries it, once, in scene order.
        const ComponentClass* cls = Registry::Get().Find(component);
        if (!cls) return Error(x.c, "unknown component '" + component + "'");
        for (Component* c : x.scene.ComponentsOf(cls)) {
            GameObject& o = c->gameObject();
            if (c->Removed() || o.Destroyed() || !o.ActiveInHierarchy()) continue;
            if (std::find(objects.begin(), objects.end(), &o) == objects.end()) objects.push_back(&o);
        }
    }
    ordered_json positions = ordered_json::array();
    for (GameObject* o : objects) {
        Vec3 p = o->Position();
        positions.push_back({FloatJson(p.x), FloatJson(p.y)});
    }
    x.line["count"] = tag;
    if (!component.empty()) x.line["component"] = component;
    x.line["n"] = objects.size();
    x.line["positions"] = positions;
    Print(x.line);
    return Result::Continue;
}

Automation::Result Automation::Probe(Context& x) {
    const json& d = x.Data();
    if (!d.contains("fields") || !d["fields"].is_array())
        return Error(x.c, "probe needs a list of \"fields\"");
    // Values are gathered before anything is printed, so one bad path gives a single error line
    // and no partial answer. They are keyed by the path as written, and a path listed twice
    // appears once.
    ordered_json values = ordered_json::object();
    for (const json& f : d["fields"]) {
        if (!f.is_string()) return Error(x.c, "probe fields must be strings");
        json v;
        std::string why;
        if (!ReadPath(x.object, x.component, f.get<std::string>(), v, why)) return Error(x.c, why);
        values[f.get<std::string>()] = v;
    }
    x.line["probe"] = x.objectSpec;
    x.line["component"] = x.compName;
    x.line["values"] = values;
    Print(x.line);
    return Result::Continue;
}

Automation::Result Automation::Call(Context& x) {
    const json& d = x.Data();
    if (!x.component) return Error(x.c, "GameObject has no operations");
    std::string op = x.Str("op");
    const Operation* operation = x.component->Class().FindOperation(op);
    if (!operation) return Error(x.c, "unknown operation '" + op + "' of " + x.compName);
    bool hasArg = d.contains("arg");
    if (hasArg && !d["arg"].is_number_integer()) return Error(x.c, "call's \"arg\" must be an integer");
    // An operation that takes an integer must be given one, so a forgotten "arg" does not quietly
    // run it with 0.
    if (operation->takesInt && !hasArg) return Error(x.c, op + " needs an integer \"arg\"");
    operation->call(*x.component, hasArg ? d["arg"].get<int>() : 0);
    return Result::Continue;
}

Automation::Result Automation::Set(Context& x) {
    const json& d = x.Data();
    std::string field = x.Str("field");
    if (!d.contains("value")) return Error(x.c, "set needs a \"value\"");
    std::string why;
    // The object's own fields have their own writer; component fields go through ApplyFields
    // below.
    if (!x.component) {
        if (!WriteObjectField(*x.object, field, d["value"], why)) return Error(x.c, why);
        return Result::Continue;
    }
    // Read just to learn whether the field exists, so that a wrong name gets a clear message; the
    // value itself is not used.
    json probe;
    if (!ReadField(*x.component, field, probe))
        return Error(x.c, "unknown field '" + field + "' of component " + x.compName);
    // ApplyFields takes an object of fields, so the single value is wrapped as {field: value}.
    json data = json::object();
    data[field] = d["value"];
    Scene& scene = x.scene;
    // A value that names an object is looked up with the same spellings commands use,
    // "Parent/Name" or "#Tag". The empty component means "*" finds nothing here. Templates are
    // searched separately when the field wants one.
    RefFinder finder = [&scene](const std::string& name, bool wantTemplate, std::string&) -> GameObject* {
        return wantTemplate ? scene.FindTemplate(name) : FindObject(scene, name, "");
    };
    if (!ApplyFields(*x.component, data, finder, why, false, "")) return Error(x.c, why);
    return Result::Continue;
}

} // namespace eng
