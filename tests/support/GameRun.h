#pragma once
// The game binary run as a process, headless with a script: its JSON lines,
// its exit status and its developer log, for the tests that drive the game
// from outside.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

// How long one run of the game may take before a test calls it hung. A run of a few seconds in the
// plain build can take minutes in the sanitised build on a busy two-core machine; only a game that
// never ends should reach this.
constexpr int kRunPatienceSeconds = 300;

struct GameRun {
    int status = -1;                   // the exit status; -1 when the game did not exit by itself
    std::vector<nlohmann::json> lines; // standard output, one JSON value per line
    std::vector<std::string> raw;      // the same lines as printed
    std::string log;                   // standard error
    std::string dir;                   // the run's own folder (profile, script, screenshots)

    // The output line of the command given at time t with that verb (and object, and component), or null.
    const nlohmann::json* At(double t, const std::string& verb, const std::string& object = "",
                             const std::string& component = "") const;
    // How many objects a `count` line reported; -1 (a failed expectation, not a crash) when it is missing.
    int Count(double t, const std::string& tag) const;
    nlohmann::json Values(double t, const std::string& object, const std::string& component = "") const;
    std::vector<std::string> Errors() const;
};

struct GameOptions {
    std::string binary = ZS_GAME_BINARY; // the game to run
    std::string data = ZS_DATA_DIR;      // the data folder
    int scene = 0;
    int seed = 3;
    std::string extra;       // more command-line words
    std::string environment; // words for env(1) before the game: "-u DISPLAY SDL_AUDIODRIVER=dummy"
    bool headless = true;
    bool withScript = true;                   // false: no --script at all (the script text is ignored)
    int timeoutSeconds = kRunPatienceSeconds; // a run that outlives this is stopped and reports status -1
};

// A fresh folder of its own under the system's temporary folder.
std::string MakeRunDir(const std::string& prefix = "zs-run");
// Runs one command line (the game with its words) in `dir`, standard error to `dir`/log.txt, on a
// device set to Russian unless the command sets the locale itself.
GameRun RunCommand(const std::string& dir, const std::string& command);

// Runs the game with a fresh profile and `script` (JSON lines, in time order), in its own folder.
GameRun RunGame(const std::string& script, const GameOptions& options = {});
// The same with the script as a list of commands; they are put in time order first.
GameRun RunGame(const std::vector<nlohmann::json>& script, const GameOptions& options);
// A match: headless on `scene` of the game's data with a fresh profile; the run's folder goes afterwards.
GameRun RunGame(const std::vector<nlohmann::json>& script, int scene = 1, int seed = 7);

// Runs the game headless on `scene` with a fresh profile, inside `dir`
// (screenshots land there), with the script file given.
GameRun RunGameScript(const std::filesystem::path& dir, const std::filesystem::path& script, int scene,
                      int seed = 7);
// A fresh folder for one run.
std::filesystem::path RunFolder(const char* prefix);

// A script line that prints the named fields of one component at time t.
inline nlohmann::json ProbeLine(double t, const std::string& object, const std::string& component,
                                std::vector<std::string> fields) {
    return {{"t", t}, {"probe", object}, {"component", component}, {"fields", fields}};
}

} // namespace test
