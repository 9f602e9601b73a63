#pragma once
// The game binary run headless with a script, as a player's session seen
// through its output lines: probes, counts, texts, prefs and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace test {

struct GameRun {
    std::vector<nlohmann::json> lines;
    int status = -1;

    // The output line of the command given at time t with that verb (and object, and component), or null.
    const nlohmann::json* At(double t, const std::string& verb, const std::string& object = "",
                             const std::string& component = "") const {
        for (const nlohmann::json& l : lines)
            if (l.contains(verb) && l["t"].get<double>() == t && (object.empty() || l[verb] == object) &&
                (component.empty() || l.value("component", "") == component))
                return &l;
        return nullptr;
    }
    // How many objects a `count` line reported; -1 (a failed expectation, not a crash) when the line is
    // missing.
    int Count(double t, const std::string& tag) const {
        const nlohmann::json* l = At(t, "count", tag);
        return l ? (*l)["n"].get<int>() : -1;
    }
    nlohmann::json Values(double t, const std::string& object, const std::string& component = "") const {
        const nlohmann::json* l = At(t, "probe", object, component);
        return l ? (*l)["values"] : nlohmann::json();
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const nlohmann::json& l : lines)
            if (l.contains("error")) out.push_back(l["error"].get<std::string>());
        return out;
    }
};

// Runs the game headless on scene `scene` with a fresh profile, inside `dir`
// (screenshots land there), with the script file given.
inline GameRun RunGameScript(const std::filesystem::path& dir, const std::filesystem::path& script, int scene,
                             int seed = 7) {
    std::string cmd = "cd '" + dir.string() + "' && " + std::string(ZS_GAME_BINARY) + " --headless --scene " +
                      std::to_string(scene) + " --seed " + std::to_string(seed) + " --profile " +
                      (dir / "profile.txt").string() + " --script " + script.string() + " 2>" +
                      (dir / "log.txt").string();
    GameRun run;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 1 << 16> buf{};
        std::string pending;
        while (fgets(buf.data(), buf.size(), p)) {
            pending += buf.data();
            if (!pending.empty() && pending.back() == '\n') {
                nlohmann::json j = nlohmann::json::parse(pending, nullptr, false);
                if (!j.is_discarded()) run.lines.push_back(j);
                pending.clear();
            }
        }
        run.status = pclose(p);
    }
    return run;
}

// A fresh folder for one run.
inline std::filesystem::path RunFolder(const char* prefix) {
    static int counter = 0;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                (prefix + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the game headless on scene `scene` with the given script lines and a fresh profile.
inline GameRun RunGame(const std::vector<nlohmann::json>& script, int scene = 1, int seed = 7) {
    std::filesystem::path dir = RunFolder("zs_match_");
    {
        // The game runs a script's lines in file order, each once its time has come.
        std::vector<nlohmann::json> lines = script;
        std::stable_sort(lines.begin(), lines.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return a["t"].get<double>() < b["t"].get<double>();
        });
        std::ofstream out(dir / "script.txt");
        for (const nlohmann::json& line : lines) out << line.dump() << '\n';
    }
    GameRun run = RunGameScript(dir, dir / "script.txt", scene, seed);
    std::filesystem::remove_all(dir);
    return run;
}

} // namespace test
