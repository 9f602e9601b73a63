// Whole-process figures of the game binary itself: cold start to the first
// menu frame, a scene switch, 300 s matches headless as a multiple of real
// time, and the long point-capture match (its frame cost late in the match
// and its peak memory). Each run is a fresh process driven by a script; the
// wall time of a script line is taken when the line arrives on the pipe.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct ProcessRun {
    bool ok = false;
    double seconds = 0;                           // start to exit
    long peakRssKb = 0;                           // the child's own peak resident memory
    std::vector<std::pair<double, double>> lines; // (script t, wall seconds since start) per output line
};

std::string WriteScript(const std::string& name, const std::vector<std::string>& lines) {
    std::string path =
        std::string(P_tmpdir) + "/zs_bench_" + std::to_string(getpid()) + "_" + name + ".jsonl";
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << '\n';
    return path;
}

// Headless, or in a window that SDL keeps off screen: drawn and presented every
// frame as on a desktop, without a display.
enum class Screen { Headless, OffscreenWindow };

ProcessRun RunGame(const std::vector<std::string>& extraArgs, const std::string& script,
                   Screen screen = Screen::Headless) {
    std::string profile = std::string(P_tmpdir) + "/zs_bench_" + std::to_string(getpid()) + "_profile.txt";
    std::remove(profile.c_str());
    std::vector<std::string> args = {ZS_GAME_BINARY, "--seed", "7", "--profile", profile, "--script", script};
    if (screen == Screen::Headless) args.insert(args.begin() + 1, "--headless");
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    ProcessRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (screen == Screen::OffscreenWindow) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (FILE* devnull = std::fopen("/dev/null", "w")) dup2(fileno(devnull), STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char* line = nullptr;
    size_t cap = 0;
    while (getline(&line, &cap, in) > 0) {
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("t") && j["t"].is_number())
            run.lines.push_back({j["t"].get<double>(), wall});
        if (j.is_object() && j.contains("error")) std::fprintf(stderr, "game: %s", line);
    }
    std::free(line);
    std::fclose(in);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::remove(profile.c_str());
    return run;
}

std::string Pref(const char* key, int value) {
    return std::string("{\"t\":0,\"pref\":\"") + key + "\",\"int\":" + std::to_string(value) + "}";
}
std::string At(double t, const std::string& verbAndValue) {
    return "{\"t\":" + std::to_string(t) + "," + verbAndValue + "}";
}

// Start to the first menu frame, drawn and presented in a window. A script
// line due at the second frame prints once the first has been presented; the
// figure is the time of that line, so it may hold up to one wait of the frame
// limiter (1/60 s), and `loaded_ms` is the line of the first frame, printed
// before it is drawn: the first frame lies between the two.
void BM_ColdStartToMenuFrame(benchmark::State& state) {
    std::string script =
        WriteScript("start", {At(0, "\"count\":\"Player\""), At(0.0001, "\"count\":\"Player\""),
                              At(0.0002, "\"quit\":true")});
    double loaded = 0;
    for (auto _ : state) {
        ProcessRun run = RunGame({"--scene", "0"}, script, Screen::OffscreenWindow);
        if (!run.ok || run.lines.size() < 2) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.SetIterationTime(run.lines[1].second);
        loaded += run.lines[0].second;
        state.counters["peak_MB"] = run.peakRssKb / 1024.0;
    }
    state.counters["loaded_ms"] = 1000 * loaded / static_cast<double>(state.iterations());
    std::remove(script.c_str());
}
BENCHMARK(BM_ColdStartToMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// From the menu to the match: the figure is the switching run's time less
// the time of a run that starts the same way and stops before the switch.
// Headless, so that both runs last the same number of frames; the first
// drawing of the match (its atlas pages load then) is not in the figure.
void BM_SceneSwitchMenuToMatch(benchmark::State& state) {
    std::string stay = WriteScript("stay", {At(0.05, "\"quit\":true")});
    std::string go = WriteScript("go", {At(0, "\"press\":\"StartButton\""), At(0.05, "\"quit\":true")});
    double switches = 0;
    for (auto _ : state) {
        ProcessRun a = RunGame({"--scene", "0"}, stay);
        ProcessRun b = RunGame({"--scene", "0"}, go);
        if (!a.ok || !b.ok) state.SkipWithError("the game did not run");
        state.SetIterationTime(std::max(0.0, b.seconds - a.seconds));
        switches += 1;
    }
    std::remove(stay.c_str());
    std::remove(go.c_str());
}
BENCHMARK(BM_SceneSwitchMenuToMatch)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The `prefs` verb over a profile of N keys: the run that prints the whole
// store less the same run without that line, so the figure is the verb alone.
void BM_PrefsVerb(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    std::vector<std::string> fill;
    for (int i = 0; i < keys; ++i) fill.push_back(Pref(("Key" + std::to_string(i)).c_str(), i));
    std::vector<std::string> without = fill, with = fill;
    without.push_back(At(0.01, "\"quit\":true"));
    with.push_back(At(0.005, "\"prefs\":true"));
    with.push_back(At(0.01, "\"quit\":true"));
    std::string base = WriteScript("prefs_base", without);
    std::string verb = WriteScript("prefs_verb", with);
    for (auto _ : state) {
        ProcessRun a = RunGame({"--scene", "0"}, base);
        ProcessRun b = RunGame({"--scene", "0"}, verb);
        if (!a.ok || !b.ok) state.SkipWithError("the game did not run");
        state.SetIterationTime(std::max(0.0, b.seconds - a.seconds));
    }
    std::remove(base.c_str());
    std::remove(verb.c_str());
}
BENCHMARK(BM_PrefsVerb)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A 300 s match of one mode on the valley, the autoplay player at the sticks.
void BM_Match300sHeadless(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    std::string script = WriteScript("match" + std::to_string(mode),
                                     {Pref("Mode", mode), Pref("Map", 0), At(300, "\"quit\":true")});
    for (auto _ : state) {
        ProcessRun run = RunGame({"--scene", "1", "--bot"}, script);
        if (!run.ok) state.SkipWithError("the match did not run");
        state.SetIterationTime(run.seconds);
        state.counters["x_real_time"] = 300.0 / run.seconds;
        state.counters["peak_MB"] = run.peakRssKb / 1024.0;
    }
    std::remove(script.c_str());
}
BENCHMARK(BM_Match300sHeadless)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The point-capture match that never ends: one zombie a second after 300 s,
// corpses staying. The autoplay player kills and takes zones; the script
// gives it endless health and starts the zone count far below zero, so the
// third capture never comes and the match grows as long as it runs. The
// figure is the mean wall time of one 120 Hz frame in the last 20 s.
void BM_CaptureMatchLate(benchmark::State& state) {
    const double t1 = static_cast<double>(state.range(0)), t0 = t1 - 20;
    std::string script = WriteScript(
        "capture", {Pref("Mode", 2), Pref("Map", 0),
                    At(0.5, "\"set\":\"#MainCamera\",\"component\":\"StatisticManager\","
                            "\"field\":\"_max_HP\",\"value\":1000000000"),
                    At(0.5, "\"set\":\"#MainCamera\",\"component\":\"StatisticManager\","
                            "\"field\":\"_hp\",\"value\":1000000000"),
                    At(0.5, "\"set\":\"#MainCamera\",\"component\":\"GameModesContoller\","
                            "\"field\":\"ZoneCounter\",\"value\":-1000000"),
                    At(t0, "\"count\":\"Enemie\""), At(t1, "\"count\":\"Enemie\""), At(t1, "\"quit\":true")});
    for (auto _ : state) {
        ProcessRun run = RunGame({"--scene", "1", "--bot"}, script);
        if (!run.ok || run.lines.size() < 2) {
            state.SkipWithError("the match did not run");
            break;
        }
        double wall = run.lines[run.lines.size() - 1].second - run.lines[run.lines.size() - 2].second;
        double frames = (t1 - t0) * 120;
        state.SetIterationTime(wall / frames);
        state.counters["game_s"] = t1;
        state.counters["whole_run_s"] = run.seconds;
        state.counters["peak_MB"] = run.peakRssKb / 1024.0;
    }
    std::remove(script.c_str());
}
BENCHMARK(BM_CaptureMatchLate)
    ->ArgName("at_s")
    ->Arg(1000)
    ->Arg(3600)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
