// Whole-process figures of the game binary itself: cold start to the first
// menu frame, a scene switch, 300 s matches headless as a multiple of real
// time, and the long point-capture match (its frame cost late in the match
// and its peak memory). Each run is a fresh process driven by a script; the
// wall time of a script line is taken when the line arrives on the pipe.
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    double cpuSeconds = 0;                        // the child's processor time, every thread's
    std::vector<std::pair<double, double>> lines; // (script t, wall seconds since start) per output line
    std::vector<double> residentMb;               // the child's resident memory as each line arrived
};

double ResidentMbOf(pid_t pid) {
    long pages = 0, resident = 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string WriteScript(const std::string& name, const std::vector<std::string>& lines) {
    std::string path =
        std::string(P_tmpdir) + "/zs_bench_" + std::to_string(getpid()) + "_" + name + ".jsonl";
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << '\n';
    return path;
}

// Headless, or in a window that SDL keeps off screen: drawn and presented every
// frame as on a desktop, without a display; or a real 1920x1080 window on a
// virtual X display with Mesa's software OpenGL, as a desktop without a
// graphics driver draws it.
enum class Screen { Headless, OffscreenWindow, SoftwareGlWindow };

// A virtual X display of 1920x1080 for the whole benchmark run, started on
// first use and stopped at exit; empty when Xvfb is not installed.
class VirtualDisplay {
  public:
    static const std::string& Name() {
        static VirtualDisplay display;
        return display.name_;
    }

  private:
    VirtualDisplay() {
        int fd[2];
        if (pipe(fd) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fd[0]);
            if (FILE* devnull = std::fopen("/dev/null", "w")) {
                dup2(fileno(devnull), STDOUT_FILENO);
                dup2(fileno(devnull), STDERR_FILENO);
            }
            const std::string displayFd = std::to_string(fd[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fd[1]);
        // Xvfb writes the display number it took, then a newline, once it
        // accepts clients; it dies of a broken pipe if the newline finds no reader.
        std::string number;
        char c = 0;
        while (read(fd[0], &c, 1) == 1 && c != '\n') number += c;
        close(fd[0]);
        if (pid_ > 0 && !number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid_ = -1;
    std::string name_;
};

ProcessRun RunGame(const std::vector<std::string>& extraArgs, const std::string& script,
                   Screen screen = Screen::Headless) {
    std::string profile = std::string(P_tmpdir) + "/zs_bench_" + std::to_string(getpid()) + "_profile.txt";
    std::remove(profile.c_str());
    // ZS_BENCH_GAME runs another build of the game (to compare before and after a change).
    const char* game = std::getenv("ZS_BENCH_GAME");
    std::vector<std::string> args = {
        game && *game ? game : ZS_GAME_BINARY, "--seed", "7", "--profile", profile, "--script", script};
    if (screen == Screen::Headless) args.insert(args.begin() + 1, "--headless");
    if (screen == Screen::SoftwareGlWindow) {
        args.push_back("--window");
        args.push_back("1920x1080");
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    ProcessRun run;
    if (screen == Screen::SoftwareGlWindow && VirtualDisplay::Name().empty()) return run;
    int out[2];
    if (pipe(out) != 0) return run;
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (screen == Screen::OffscreenWindow) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        if (screen == Screen::SoftwareGlWindow) {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", VirtualDisplay::Name().c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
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
        if (j.is_object() && j.contains("t") && j["t"].is_number()) {
            run.lines.push_back({j["t"].get<double>(), wall});
            run.residentMb.push_back(ResidentMbOf(pid));
        }
        if (j.is_object() && j.contains("error")) std::fprintf(stderr, "game: %s", line);
    }
    std::free(line);
    std::fclose(in);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakRssKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// The same first menu frame in a 1920x1080 window drawn by Mesa's software
// OpenGL on a virtual display: what a desktop without a graphics driver waits.
// `cpu_ms` is the processor time of the whole run (its exit too), every
// thread's: on a machine busy with other work it moves less than the wall time.
void BM_WindowedFirstMenuFrame(benchmark::State& state) {
    std::string script =
        WriteScript("wstart", {At(0, "\"count\":\"Player\""), At(0.0001, "\"count\":\"Player\""),
                               At(0.0002, "\"quit\":true")});
    double loaded = 0, cpu = 0;
    for (auto _ : state) {
        ProcessRun run = RunGame({"--scene", "0"}, script, Screen::SoftwareGlWindow);
        if (!run.ok || run.lines.size() < 2) {
            state.SkipWithError("no window on a virtual display (is Xvfb installed?)");
            break;
        }
        state.SetIterationTime(run.lines[1].second);
        loaded += run.lines[0].second;
        cpu += run.cpuSeconds;
        state.counters["peak_MB"] = run.peakRssKb / 1024.0;
    }
    state.counters["loaded_ms"] = 1000 * loaded / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.counters["goal_ms"] = 400;
    std::remove(script.c_str());
}
BENCHMARK(BM_WindowedFirstMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A player's way into a match in that window: the menu, the chooser, Start.
// The figure is from the start of the frame that presses Start to the start
// of the frame after the match's first one was presented. A script line is
// due every 2 ms of game time, so every frame prints a burst of them: the
// bursts tell the frames apart. `peak_MB` is the whole run's peak resident
// memory, three seconds of the match included.
void BM_WindowedSwitchToMatchFrame(benchmark::State& state) {
    const double start = 2.5;
    std::vector<std::string> lines = {
        At(0.5, "\"press\":{\"op\":\"Change\",\"arg\":1,\"component\":\"MenuAnimatorController\"}"),
        At(start, "\"press\":\"StartButton\"")};
    for (int i = 0; i < 250; ++i) lines.push_back(At(start + 0.002 * i, "\"count\":\"Player\""));
    lines.push_back(At(start + 3, "\"quit\":true"));
    std::string script = WriteScript("wswitch", lines);
    double peak = 0;
    for (auto _ : state) {
        ProcessRun run = RunGame({"--scene", "0"}, script, Screen::SoftwareGlWindow);
        // The frames' first lines: a gap of more than 3 ms starts a frame.
        std::vector<double> frameStarts;
        for (size_t i = 0; i < run.lines.size(); ++i)
            if (i == 0 || run.lines[i].second - run.lines[i - 1].second > 0.003)
                frameStarts.push_back(run.lines[i].second);
        if (!run.ok || frameStarts.size() < 3) {
            state.SkipWithError("no window on a virtual display (is Xvfb installed?)");
            break;
        }
        state.SetIterationTime(frameStarts[2] - frameStarts[0]);
        peak = std::max(peak, run.peakRssKb / 1024.0);
    }
    state.counters["peak_MB"] = peak;
    state.counters["goal_ms"] = 100;
    state.counters["goal_peak_MB"] = 150;
    std::remove(script.c_str());
}
BENCHMARK(BM_WindowedSwitchToMatchFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Menu, match and back, over and over in that window: the resident memory
// at the menu after the first match and after the last. The figure is the
// growth between the two; the time is the whole run's. The run stays under
// a minute: an untouched menu hands the game to the autoplay demo then.
void BM_WindowedMemoryOverMatches(benchmark::State& state) {
    const int matches = static_cast<int>(state.range(0));
    const double lap = 6;
    std::vector<std::string> lines;
    for (int i = 0; i < matches; ++i) {
        const double t = i * lap;
        lines.push_back(
            At(t + 0.5, "\"press\":{\"op\":\"Change\",\"arg\":1,\"component\":\"MenuAnimatorController\"}"));
        lines.push_back(At(t + 1.7, "\"press\":\"StartButton\""));
        lines.push_back(At(t + 3.5, "\"press\":\"SettingsButton\""));
        lines.push_back(
            At(t + 4.7, "\"press\":{\"op\":\"NewScene\",\"arg\":0,\"component\":\"SceneChanger\"}"));
        lines.push_back(At(t + 5.9, "\"count\":\"Player\""));
    }
    lines.push_back(At(matches * lap, "\"quit\":true"));
    std::string script = WriteScript("wmatches", lines);
    for (auto _ : state) {
        ProcessRun run = RunGame({"--scene", "0"}, script, Screen::SoftwareGlWindow);
        if (!run.ok || run.residentMb.size() < size_t(matches)) {
            state.SkipWithError("no window on a virtual display (is Xvfb installed?)");
            break;
        }
        state.SetIterationTime(run.seconds);
        const double first = run.residentMb.front(), last = run.residentMb.back();
        double most = first;
        for (double mb : run.residentMb) most = std::max(most, mb);
        state.counters["after_first_MB"] = first;
        state.counters["after_last_MB"] = last;
        state.counters["growth_MB"] = last - first;
        state.counters["highest_at_menu_MB"] = most;
        state.counters["peak_MB"] = run.peakRssKb / 1024.0;
    }
    state.counters["goal_growth_MB"] = 0;
    std::remove(script.c_str());
}
BENCHMARK(BM_WindowedMemoryOverMatches)
    ->ArgName("matches")
    ->Arg(9)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What a screen that waits for the player costs in that window: the processor
// time of every thread over 10 s of it, as a share of one core (100 = one core
// busy). The figure is a run that stays 10 s longer than another, less that
// other, so the start and the exit drop out. Screens: 0 the untouched menu,
// 1 a match paused by its settings panel, 2 a match in play with the player
// standing (drawn every frame, for comparison). Music plays in all three.
void BM_WindowedIdleCpu(benchmark::State& state) {
    const int screen = static_cast<int>(state.range(0));
    std::vector<std::string> lines = {Pref("Mode", 1)};
    if (screen > 0) {
        lines.push_back(
            At(0.5, "\"press\":{\"op\":\"Change\",\"arg\":1,\"component\":\"MenuAnimatorController\"}"));
        lines.push_back(At(1.5, "\"press\":\"StartButton\""));
    }
    if (screen == 1) lines.push_back(At(3, "\"press\":{\"op\":\"SettingsPanel\",\"arg\":0}"));
    const double settled = 5, measured = 10;
    std::vector<std::string> brief = lines, whole = lines;
    brief.push_back(At(settled, "\"quit\":true"));
    whole.push_back(At(settled + measured, "\"quit\":true"));
    std::string briefScript = WriteScript("idle_brief", brief),
                wholeScript = WriteScript("idle_whole", whole);
    double share = 0;
    for (auto _ : state) {
        ProcessRun a = RunGame({"--scene", "0"}, briefScript, Screen::SoftwareGlWindow);
        ProcessRun b = RunGame({"--scene", "0"}, wholeScript, Screen::SoftwareGlWindow);
        if (!a.ok || !b.ok) {
            state.SkipWithError("no window on a virtual display (is Xvfb installed?)");
            break;
        }
        state.SetIterationTime(b.seconds - a.seconds);
        share += 100 * std::max(0.0, b.cpuSeconds - a.cpuSeconds) / measured;
    }
    state.counters["cpu_percent"] = share / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    std::remove(briefScript.c_str());
    std::remove(wholeScript.c_str());
}
BENCHMARK(BM_WindowedIdleCpu)
    ->ArgName("screen")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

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
