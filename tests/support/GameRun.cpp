/*
 * Starts the game as a child process through the shell, turns what it prints into JSON values and
 * looks answers up in them. The RunGame overloads lead into one another: a list of commands is
 * sorted and turned into text, the text goes into a script file in a run folder, and RunCommand
 * runs the finished command line and fills a GameRun. RunGameScript goes straight to RunCommand
 * with a script file that the caller already has. The lookups read only `lines`, so they still
 * work once the run's folder has been removed.
 */
#include "GameRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

using nlohmann::json;

// Times are compared exactly, so `t` must be the same number that the output line carries. The
// first match wins, and a line that has the verb must also have a numeric `t`.
const json* GameRun::At(double t, const std::string& verb, const std::string& object,
                        const std::string& component) const {
    for (const json& l : lines)
        if (l.contains(verb) && l["t"].get<double>() == t && (object.empty() || l[verb] == object) &&
            (component.empty() || l.value("component", "") == component))
            return &l;
    return nullptr;
}

int GameRun::Count(double t, const std::string& tag) const {
    const json* l = At(t, "count", tag);
    return l ? (*l)["n"].get<int>() : -1;
}

// Gives a null JSON value when there is no such probe line, so a caller can tell that from an
// empty object.
json GameRun::Values(double t, const std::string& object, const std::string& component) const {
    const json* l = At(t, "probe", object, component);
    return l ? (*l)["values"] : json();
}

std::vector<std::string> GameRun::Errors() const {
    std::vector<std::string> out;
    for (const json& l : lines)
        if (l.contains("error")) out.push_back(l["error"].get<std::string>());
    return out;
}

std::string MakeRunDir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the folder's final name over the six X's, so it needs a writable buffer that
    // ends in a zero byte.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string("/tmp");
}

GameRun RunCommand(const std::string& dir, const std::string& command) {
    GameRun run;
    run.dir = dir;
    // A Russian device unless the command says otherwise, so a fresh profile starts in Russian
    // whatever this machine's locale is.
    std::string cmd = "cd '" + dir + "' && export LC_ALL= LC_MESSAGES= LANG=ru_RU.UTF-8 && " + command +
                      " 2>'" + dir + "/log.txt'";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::string pending;
        char buf[1 << 16];
        // fgets hands over at most 65535 characters at a time, so a longer line comes in pieces
        // that are joined until the newline arrives.
        while (fgets(buf, sizeof buf, p)) {
            pending += buf;
            if (pending.back() != '\n') continue;
            run.raw.push_back(pending);
            // Parsing without exceptions lets other text appear among the JSON. Such a line is
            // kept in `raw` only, so the indices of `raw` and `lines` can differ.
            json j = json::parse(pending, nullptr, false);
            if (!j.is_discarded()) run.lines.push_back(std::move(j));
            pending.clear();
        }
        int st = pclose(p);
        // timeout(1) stops an overlong run with status 124.
        run.status = WIFEXITED(st) && WEXITSTATUS(st) != 124 ? WEXITSTATUS(st) : -1;
    }
    // Read only after pclose has waited for the command, when its error output is complete.
    std::ifstream in(dir + "/log.txt");
    std::stringstream log;
    log << in.rdbuf();
    run.log = log.str();
    return run;
}

GameRun RunGame(const std::string& script, const GameOptions& o) {
    const std::string dir = MakeRunDir();
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game opens it.
    std::ofstream(dir + "/script.jsonl") << script;
    return RunCommand(dir, "timeout " + std::to_string(o.timeoutSeconds) + " env " + o.environment + " " +
                               o.binary + (o.headless ? " --headless" : "") + " --scene " +
                               std::to_string(o.scene) + " --seed " + std::to_string(o.seed) + " --data " +
                               o.data + " --profile " + dir + "/profile.txt" +
                               (o.withScript ? " --script " + dir + "/script.jsonl " : " ") + o.extra);
}

GameRun RunGame(const std::vector<json>& script, const GameOptions& options) {
    // The game runs a script's lines in file order, each once its time has come.
    std::vector<json> lines = script;
    // The sort must be stable: commands at 1, 0.5 and 1 run as 0.5 and then the two at 1 in the
    // order the test gave them.
    std::stable_sort(lines.begin(), lines.end(), [](const json& a, const json& b) {
        return a["t"].get<double>() < b["t"].get<double>();
    });
    std::string text;
    for (const json& line : lines) text += line.dump() + '\n';
    return RunGame(text, options);
}

GameRun RunGame(const std::vector<json>& script, int scene, int seed) {
    GameOptions options;
    options.scene = scene;
    options.seed = seed;
    GameRun run = RunGame(script, options);
    std::error_code ec;
    // The output and the log are already in memory. The error code form keeps a failed removal
    // from throwing.
    std::filesystem::remove_all(run.dir, ec);
    return run;
}

GameRun RunGameScript(const std::filesystem::path& dir, const std::filesystem::path& script, int scene,
                      int seed) {
    return RunCommand(dir.string(), std::string(ZS_GAME_BINARY) + " --headless --scene " +
                                        std::to_string(scene) + " --seed " + std::to_string(seed) +
                                        " --profile '" + (dir / "profile.txt").string() + "' --script '" +
                                        script.string() + "'");
}

std::filesystem::path RunFolder(const char* prefix) {
    return MakeRunDir(std::string(prefix) + std::to_string(getpid()));
}

} // namespace test
