#pragma once
// What can be known of a script command before the game runs: its one verb,
// its time, the form of its arguments and the component and operation names
// it uses. Objects are looked up when the command runs; they come and go.
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// The latest time a command may carry: more than a day of game time, so soak
// runs fit, while a typo such as 1e308 fails at once instead of running for ever.
constexpr double kMaxScriptSeconds = 100000;

// Reads one line of a script into `out`: false, with `error` to follow "script line N ", for a line
// that is not one JSON object or names a key twice.
bool ParseScriptLine(const std::string& line, nlohmann::json& out, std::string& error);

// The verb of a command, or empty with `error` saying why there is not exactly one.
std::string ScriptVerb(const nlohmann::json& command, std::string& error);

// False, with `error` naming what is wrong, for a command that cannot run as written.
bool CheckScriptCommand(const nlohmann::json& command, const std::string& verb, std::string& error);

// A `pref` command's key and value, as the profile store can keep them (no wrapping, no infinity).
bool CheckPref(const nlohmann::json& command, std::string& error);

} // namespace eng
