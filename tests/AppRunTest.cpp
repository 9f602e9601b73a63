// The game binary's own rules for a run: its command line, how long a
// headless run lasts, what a window needs, and which frame script commands
// belong to.
#include "GameRun.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nlohmann::json;
using testing::HasSubstr;

TEST(AppRun, ABadNumberOfSecondsIsRefused) {
    for (const char* bad : {"abc", "-1", "0", "nan", "inf", "1e999", "5s", ""}) {
        SCOPED_TRACE(bad);
        test::GameOptions o;
        o.extra = std::string("--seconds '") + bad + "'";
        test::GameRun run = test::RunGame("", o);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.log, HasSubstr("--seconds needs a number of seconds above 0"));
    }
}

TEST(AppRun, AHeadlessRunLastsAsLongAsAskedEvenPastItsScript) {
    test::GameOptions o;
    o.extra = "--fps 10 --seconds 700";
    test::GameRun run = test::RunGame("{\"t\":0,\"count\":\"Player\"}\n", o);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("headless run ends after 700 s of game time"));
}

TEST(AppRun, AHeadlessRunWithoutScriptOrSecondsSaysWhenItStops) {
    test::GameOptions o;
    o.withScript = false;
    o.extra = "--fps 5";
    test::GameRun run = test::RunGame("", o);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("stopping after 600 s of game time"));
}

TEST(AppRun, AWindowWithoutADisplayStopsAndPointsAtHeadless) {
    test::GameOptions o;
    o.headless = false;
    o.withScript = false;
    o.environment = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    test::GameRun run = test::RunGame("", o);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.log, HasSubstr("no display found"));
    EXPECT_THAT(run.log, HasSubstr("--headless"));
}

// A script command belongs to the frame it runs in, as a tap does: a 0.2 s
// camera shake started by a command moves the camera on 24 frames at 120 fps,
// the same as one started inside a frame.
TEST(AppRun, ASequenceStartedByAScriptCommandKeepsItsFrames) {
    std::vector<json> script = {
        {{"t", 1}, {"probe", "Main Camera"}, {"component", "GameObject"}, {"fields", {"localPosition"}}},
        {{"t", 1},
         {"call", "Main Camera"},
         {"component", "StatisticManager"},
         {"op", "TakeDamage"},
         {"arg", 90}},
    };
    const int kFrames = 40;
    for (int k = 1; k <= kFrames; ++k)
        script.push_back({{"t", 1 + k / 120.0},
                          {"probe", "Main Camera"},
                          {"component", "GameObject"},
                          {"fields", {"localPosition"}}});
    script.push_back({{"t", 2}, {"quit", true}});
    test::GameOptions o;
    o.scene = 1;
    o.seed = 7;
    test::GameRun run = test::RunGame(script, o);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    const json rest = run.Values(1, "Main Camera", "GameObject")["localPosition"];
    ASSERT_TRUE(rest.is_array());
    int moved = 0, lastMoved = 0;
    for (int k = 1; k <= kFrames; ++k) {
        const json p = run.Values(1 + k / 120.0, "Main Camera", "GameObject")["localPosition"];
        ASSERT_TRUE(p.is_array()) << "no probe at frame " << k;
        if (p != rest) ++moved, lastMoved = k;
    }
    EXPECT_EQ(moved, 24);
    EXPECT_EQ(lastMoved, 24) << "the camera is back at rest once the shake is over";
}

} // namespace

namespace {

using nlohmann::json;

// What a run writes for whoever started it, and how it fails. The links point at a file the run
// must leave alone.
struct OutputCase {
    const char* name;
    const char* setup;  // shell words run first in the run's folder
    const char* limit;  // shell words before the game: a file size limit stands in for a full disk
    const char* words;  // the game's words
    const char* script; // its script ("" for none)
    int status;
    const char* message; // in the log
};

void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedOutputs : public testing::TestWithParam<OutputCase> {};

const char* const kQuitAt2 = "{\"t\":2,\"quit\":true}\n";
const char* const kShotThenQuit = "{\"t\":0,\"screenshot\":\"shot.png\"}\n{\"t\":2,\"quit\":true}\n";

} // namespace

TEST_P(FailedOutputs, EndTheRunWithAnErrorAndLeaveWhatWasThereAlone) {
    const OutputCase& c = GetParam();
    const std::string dir = test::MakeRunDir("zs-output");
    std::ofstream(dir + "/keep.txt") << "someone else's";
    std::ofstream(dir + "/script.jsonl") << c.script;
    const std::string fixtures = std::string(ZS_TEST_FIXTURES) + "/core";
    test::GameRun run = test::RunCommand(
        dir, std::string(c.setup) + " && (" + c.limit + " exec timeout " +
                 std::to_string(test::kRunPatienceSeconds) + " " + ZS_GAME_BINARY +
                 " --headless --seed 3 --fps 10 --data " + fixtures + " --profile profile.txt " +
                 (*c.script ? "--script script.jsonl " : "") + c.words + ")");
    EXPECT_EQ(run.status, c.status) << run.log;
    std::ifstream keep(dir + "/keep.txt");
    std::string kept((std::istreambuf_iterator<char>(keep)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "someone else's") << "a link's target was written";
    if (std::string(c.limit).find(">/dev/full") != std::string::npos) {
        EXPECT_THAT(run.log, HasSubstr(c.message));
        return;
    }
    // Whoever reads the results learns of the failure there.
    ASSERT_FALSE(run.lines.empty()) << run.log;
    EXPECT_THAT(run.lines.back()["error"].get<std::string>(), HasSubstr(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedOutputs,
    testing::Values(OutputCase{"trace_to_a_device", "true", "", "--trace /dev/full", kQuitAt2, 2,
                               "/dev/full: it is not a regular file"},
                    OutputCase{"trace_to_a_folder", "mkdir traces", "", "--trace traces", kQuitAt2, 2,
                               "cannot write traces"},
                    OutputCase{"trace_through_a_link", "ln -s keep.txt trace.txt", "", "--trace trace.txt",
                               kQuitAt2, 2, "trace.txt: it is a symbolic link"},
                    OutputCase{"trace_to_a_fifo", "mkfifo trace.txt", "", "--trace trace.txt", kQuitAt2, 2,
                               "trace.txt: it is a FIFO or socket"},
                    OutputCase{"trace_on_a_full_disk", "true", "ulimit -f 4 && trap '' XFSZ &&",
                               "--trace trace.txt --seconds 3000", "", 1,
                               "cannot write trace.txt: File too large"},
                    OutputCase{"screenshot_to_a_device", "true", "", "",
                               "{\"t\":0,\"screenshot\":\"/dev/full\"}\n", 3,
                               "/dev/full: it is not a regular file"},
                    OutputCase{"screenshot_through_a_link", "ln -s keep.txt shot.png", "", "", kShotThenQuit,
                               3, "shot.png: it is a symbolic link"},
                    OutputCase{"screenshot_on_a_full_disk", "true", "ulimit -f 4 && trap '' XFSZ &&", "",
                               kShotThenQuit, 3, "cannot write shot.png: File too large"},
                    OutputCase{"results_to_a_full_device", "true", "exec >/dev/full &&", "",
                               "{\"t\":0,\"prefs\":true}\n{\"t\":2,\"quit\":true}\n", 1,
                               "cannot write the script's results to standard output"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(AppRun, ATraceAndAScreenshotOverwriteTheirOwnOldFiles) {
    // A rerun writes over the files of the last one; only what is not a plain file is refused.
    const std::string dir = test::MakeRunDir("zs-output");
    for (const char* f : {"/trace.txt", "/shot.png"}) std::ofstream(dir + f) << "old";
    std::ofstream(dir + "/script.jsonl") << kShotThenQuit;
    test::GameRun run =
        test::RunCommand(dir, "timeout " + std::to_string(test::kRunPatienceSeconds) + " " + ZS_GAME_BINARY +
                                  " --headless --seed 3 --data " + ZS_TEST_FIXTURES +
                                  "/core --profile profile.txt --script script.jsonl --trace trace.txt");
    ASSERT_EQ(run.status, 0) << run.log;
    std::ifstream trace(dir + "/trace.txt");
    std::string last, line;
    while (std::getline(trace, line)) last = line;
    EXPECT_EQ(last.rfind("end ", 0), 0u) << last;
    EXPECT_GT(std::filesystem::file_size(dir + "/shot.png"), 1000u);
}

namespace {

// The game as a child process that the test can signal once it has answered a script line.
class RunningGame {
  public:
    RunningGame(const std::string& dir, const std::string& command) {
        // Made before the fork: the child only execs, it allocates nothing.
        const std::string shell = "cd '" + dir + "' && exec " + command + " 2>log.txt";
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~RunningGame() {
        if (pid_ > 0 && status_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    // Reads standard output until a line holds `text`; false when the game ended first or stayed silent
    // for `patience` seconds.
    bool WaitFor(const std::string& text, int patience = test::kRunPatienceSeconds) {
        std::string seen;
        char buf[4096];
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, patience * 1000) <= 0) return false;
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
            if (seen.find(text) != std::string::npos) return true;
        }
    }
    void Signal(int signal) { kill(pid_, signal); }
    // The exit status, or -1 when it ended by a signal or did not end within `patience` seconds.
    int Wait(int patience = test::kRunPatienceSeconds) {
        for (int waited = 0; waited < patience * 10; ++waited) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) return status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            usleep(100000);
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -2;
};

struct StopCase {
    bool headless;
    int signal;
    bool paused; // the game is in the background, as a phone's home button leaves it
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << (c.headless ? "headless" : "window") << (c.paused ? " paused" : "") << " signal " << c.signal;
}

class StopSignals : public testing::TestWithParam<StopCase> {};

} // namespace

TEST_P(StopSignals, EndTheRunCleanlyWithTheProfileSaved) {
    const StopCase& c = GetParam();
    const std::string dir = test::MakeRunDir("zs-signal");
    // The script holds the run open far longer than the test waits; the signal must end it.
    std::ofstream(dir + "/script.jsonl") << "{\"t\":0,\"pref\":\"Coins\",\"int\":41}\n"
                                         << (c.paused ? "{\"t\":0.4,\"app\":\"pause\"}\n" : "")
                                         << "{\"t\":0.5,\"count\":\"Player\"}\n"
                                            "{\"t\":100000,\"quit\":true}\n";
    // The GL driver that a window loads keeps allocations to the end of the process, which the
    // sanitised build's leak check would report on every windowed run, signalled or not.
    const std::string leaks = c.headless ? "" : "ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 ";
    // Each window its own shader cache: runs side by side must not share one folder of the user's.
    RunningGame game(dir, "env " + leaks + "MESA_SHADER_CACHE_DIR='" + dir +
                              "/shaders' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + ZS_GAME_BINARY +
                              (c.headless ? " --headless" : "") + " --seed 3 --data " + ZS_TEST_FIXTURES +
                              "/core --profile profile.txt --script script.jsonl --trace trace.txt");
    ASSERT_TRUE(game.WaitFor("\"count\":\"Player\"")) << "the game never answered";
    game.Signal(c.signal);
    EXPECT_EQ(game.Wait(), 128 + c.signal);
    std::ifstream profile(dir + "/profile.txt");
    std::string text((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("Coins 41"));
    std::ifstream trace(dir + "/trace.txt");
    std::string last, line;
    while (std::getline(trace, line)) last = line;
    EXPECT_EQ(last.rfind("end ", 0), 0u) << "the trace was not finished: " << last;
    std::ifstream log(dir + "/log.txt");
    std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(logText,
                HasSubstr(c.signal == SIGINT ? "SIGINT: ending the run" : "SIGTERM: ending the run"));
}

INSTANTIATE_TEST_SUITE_P(Table, StopSignals,
                         testing::Values(StopCase{true, SIGTERM, false}, StopCase{true, SIGINT, false},
                                         StopCase{false, SIGTERM, false}, StopCase{false, SIGINT, false},
                                         StopCase{true, SIGTERM, true}, StopCase{false, SIGINT, true}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.headless ? "headless_" : "window_") +
                                    (info.param.paused ? "paused_" : "") +
                                    (info.param.signal == SIGINT ? "sigint" : "sigterm");
                         });
