// The soak run (make soak): the game's own loop in this process, headless, the
// autoplay player at the controls.
//
// 1. From the menu the player goes round every mode and map, match after match,
//    back to the menu between them (a scene load each way). After every match,
//    in the menu's first frame, the process's resident memory is read; from the
//    fifth match on it must stay within a few megabytes of what it was then.
// 2. One point-capture match runs to an hour of game time with the player kept
//    alive and the third capture never coming, so that a zombie comes every
//    second and every corpse stays: the match grows as long as it runs. Its
//    frame cost at the end is reported.
//
// In both, every frame's processor time (this thread's, so that other work on
// the machine does not count) must stay within the frame budget of 120 frames
// a second, and a frame that loads a scene within the scene-switch budget.
// Any crash ends the run with the signal's status.
//
// With SOAK_WINDOW=1 part 1 runs in a 1920x1080 window instead (make
// soak-window, on a virtual display), at 30 frames of game time a second
// without waiting for the clock, one frame in SOAK_WINDOW_DRAW_EVERY drawn and
// presented (the software rasteriser takes tens of milliseconds a frame): there
// the memory must stay flat from the first match on, and the frame times are
// only reported.
//
//   SOAK_MATCHES (default 100)            matches of part 1
//   SOAK_CAPTURE_SECONDS (default 3600)   game seconds of part 2 (0: no part 2)
//   SOAK_WINDOW (default 0)               part 1 in a window
//   SOAK_WINDOW_DRAW_EVERY (default 1)    in a window, draw one frame in this many
#include "AppLoop.h"
#include "AutoPlayer.h"
#include "GameBindings.h"
#include "Services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 120;
constexpr double kSwitchBudgetMs = 100;
constexpr double kMemorySlackMb = 8;
constexpr int kMatchScene = 1;

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ResidentMb() {
    long pages = 0, resident = 0;
    std::ifstream in("/proc/self/statm");
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the program's allocations hold, without what the allocator keeps in reserve.
double HeapInUseMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string TempPath(const std::string& name) {
    return "/tmp/zs-soak-" + std::to_string(getpid()) + "-" + name;
}

eng::AppDescription Game() {
    eng::AppDescription app;
    app.title = "Zombie Shooter (soak)";
    app.organisation = "Vellamorn";
    app.application = "ZombieShooterSoak";
    app.bindings = GameBindings();
    app.autopilot = [](bool playAlways) { return std::make_unique<AutoPlayer>(playAlways); };
    return app;
}

// The frame times of one stretch of play, in a fixed amount of memory (the
// soak watches the process's memory, its own bookkeeping included): counts in
// buckets of one microsecond up to 50 ms, and the last few seconds as they came.
class Frames {
  public:
    static constexpr size_t kBuckets = 50000, kRecent = 2400; // 2400 frames: 20 s at 120 a second
    Frames() : buckets_(kBuckets + 1), recent_(kRecent) {}
    void Add(double ms) {
        ++count_;
        sum_ += ms;
        max_ = std::max(max_, ms);
        ++buckets_[std::min(kBuckets, static_cast<size_t>(ms * 1000))];
        recent_[next_++ % kRecent] = ms;
    }
    size_t Count() const { return count_; }
    double Max() const { return max_; }
    double Mean() const { return count_ ? sum_ / static_cast<double>(count_) : 0; }
    // The mean of the last 20 s of frames.
    double RecentMean() const {
        size_t n = std::min(count_, kRecent);
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += recent_[i];
        return n ? sum / static_cast<double>(n) : 0;
    }
    double Quantile(double q) const {
        size_t seen = 0, want = static_cast<size_t>(q * static_cast<double>(count_));
        for (size_t b = 0; b <= kBuckets; ++b)
            if ((seen += buckets_[b]) > want) return b == kBuckets ? max_ : static_cast<double>(b + 1) / 1000;
        return max_;
    }
    size_t Over(double budget) const {
        size_t over = 0;
        for (size_t b = static_cast<size_t>(budget * 1000); b <= kBuckets; ++b) over += buckets_[b];
        return over;
    }
    void Clear() {
        std::fill(buckets_.begin(), buckets_.end(), 0);
        count_ = next_ = 0;
        sum_ = max_ = 0;
    }

  private:
    std::vector<size_t> buckets_;
    std::vector<double> recent_;
    size_t count_ = 0, next_ = 0;
    double sum_ = 0, max_ = 0;
};

class Loop {
  public:
    explicit Loop(std::vector<std::string> args) : args_(std::move(args)) {}
    bool Start() {
        std::vector<char*> argv;
        for (std::string& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        int code = 0;
        return loop_->Start(game_, static_cast<int>(args_.size()), argv.data(), code);
    }
    eng::AppLoop& operator*() { return *loop_; }
    eng::AppLoop* operator->() { return loop_.get(); }

  private:
    std::vector<std::string> args_;
    eng::AppDescription game_ = Game();
    std::unique_ptr<eng::AppLoop> loop_ = std::make_unique<eng::AppLoop>();
};

int failures = 0;
void Fail(const std::string& what) {
    std::printf("FAIL %s\n", what.c_str());
    std::fflush(stdout);
    ++failures;
}

void Matches(int matches, bool window) {
    const std::string profile = TempPath("matches-profile.txt");
    std::vector<std::string> args = {"zs_soak",   "--bot",  "--seed",    "17",    "--scene", "0",
                                     "--seconds", "100000", "--profile", profile, "--data",  ZS_DATA_DIR};
    if (window) {
        for (const char* a : {"--window", "1920x1080", "--fps", "30"}) args.push_back(a);
    } else {
        args.push_back("--headless");
    }
    Loop loop(args);
    if (!loop.Start()) return Fail("the game did not start");
    if (window) {
        loop->UseFixedFrameTime();
        loop->DrawOneFrameIn(EnvInt("SOAK_WINDOW_DRAW_EVERY", 1));
    }
    // The match after which the memory must stay where it is.
    const int settled = window ? 1 : 5;
    int scene = 0, done = 0;
    double memoryAtFifth = 0, worstGrowth = 0, worstSwitch = 0;
    Frames match, all;
    std::string kind, finished;
    // The memory is read in the menu's first frame after a match, every time
    // at the same point: the driver lets go of the match's last pages only as
    // it draws again.
    bool readMemory = false;
    while (done < matches || readMemory) {
        const double t0 = ThreadMs();
        if (!loop->Step()) return Fail("the run stopped after " + std::to_string(done) + " matches");
        const double ms = ThreadMs() - t0;
        const int now = loop->RunServices().CurrentSceneIndex();
        if (readMemory && now == scene) {
            readMemory = false;
            const double mb = ResidentMb();
            if (done == settled) memoryAtFifth = mb;
            if (done > settled) worstGrowth = std::max(worstGrowth, mb - memoryAtFifth);
            std::printf("%s; %.1f MB, heap %.2f MB\n", finished.c_str(), mb, HeapInUseMb());
            std::fflush(stdout);
            if (done > settled && mb - memoryAtFifth > kMemorySlackMb)
                Fail("match " + std::to_string(done) + ": resident memory " + std::to_string(mb) +
                     " MB, after match " + std::to_string(settled) + " it was " +
                     std::to_string(memoryAtFifth) + " MB");
        }
        if (now == scene) {
            match.Add(ms);
            all.Add(ms);
            continue;
        }
        worstSwitch = std::max(worstSwitch, ms);
        if (ms > kSwitchBudgetMs && !window)
            Fail("switching to scene " + std::to_string(now) + " took " + std::to_string(ms) + " ms");
        const std::string stretch = scene == kMatchScene
                                        ? "match " + std::to_string(done + 1)
                                        : "the menu before match " + std::to_string(done + 1);
        if (size_t over = match.Over(kFrameBudgetMs); over && !window)
            Fail(stretch + ": " + std::to_string(over) + " frames over " + std::to_string(kFrameBudgetMs) +
                 " ms, the slowest " + std::to_string(match.Max()) + " ms");
        if (now == kMatchScene) {
            eng::Profile& prefs = loop->RunServices().Prefs();
            kind = "mode " + std::to_string(prefs.GetInt("Mode")) + " map " +
                   std::to_string(prefs.GetInt("Map"));
        } else if (scene == kMatchScene) {
            ++done;
            char line[200];
            std::snprintf(line, sizeof line,
                          "match %3d (%s): %6zu frames, mean %.3f ms, p99 %.3f ms, max %.3f ms", done,
                          kind.c_str(), match.Count(), match.Mean(), match.Quantile(0.99), match.Max());
            finished = line;
            readMemory = true;
        }
        match.Clear();
        scene = now;
    }
    loop->Finish();
    std::remove(profile.c_str());
    std::printf(
        "matches: %d, %zu frames, mean %.3f ms, p99.9 %.3f ms, max %.3f ms, slowest scene switch %.1f ms, "
        "memory after match %d %.1f MB, most above it later %.1f MB\n",
        done, all.Count(), all.Mean(), all.Quantile(0.999), all.Max(), worstSwitch, settled, memoryAtFifth,
        worstGrowth);
}

void Capture(int seconds) {
    const std::string profile = TempPath("capture-profile.txt"), script = TempPath("capture.jsonl");
    {
        // Endless health, and a zone count that the third capture never reaches.
        std::ofstream out(script);
        out << R"({"t":0,"pref":"Mode","int":2})" << '\n'
            << R"({"t":0,"pref":"Map","int":0})" << '\n'
            << R"({"t":0.5,"set":"#MainCamera","component":"StatisticManager","field":"_max_HP","value":1000000000})"
            << '\n'
            << R"({"t":0.5,"set":"#MainCamera","component":"StatisticManager","field":"_hp","value":1000000000})"
            << '\n'
            << R"({"t":0.5,"set":"#MainCamera","component":"GameModesContoller","field":"ZoneCounter","value":-1000000})"
            << '\n';
    }
    Loop loop({"zs_soak", "--headless", "--bot", "--seed", "17", "--scene", "1", "--seconds",
               std::to_string(seconds), "--profile", profile, "--script", script, "--data", ZS_DATA_DIR});
    if (!loop.Start()) return Fail("the capture match did not start");
    Frames frames;
    double peakMb = 0;
    std::printf("capture match to %d s of game time:\n", seconds);
    std::fflush(stdout);
    for (int frame = 1;; ++frame) {
        const double t0 = ThreadMs();
        const bool go = loop->Step();
        const double ms = ThreadMs() - t0;
        if (!go) break;
        frames.Add(ms);
        if (ms > kFrameBudgetMs / 2)
            std::printf("  slow frame %d (%.3f s of game time): %.3f ms\n", frame, frame / 120.0, ms);
        if (loop->RunServices().CurrentSceneIndex() != kMatchScene) {
            Fail("the capture match ended at frame " + std::to_string(frame));
            break;
        }
        if (frame % 1200 == 0) peakMb = std::max(peakMb, ResidentMb());
        if (frame % (120 * 600) == 0) {
            std::printf("  %5d s: last 20 s mean %.3f ms a frame, max so far %.3f ms, %.1f MB\n", frame / 120,
                        frames.RecentMean(), frames.Max(), ResidentMb());
            std::fflush(stdout);
        }
    }
    loop->Finish();
    std::remove(profile.c_str());
    std::remove(script.c_str());
    std::printf(
        "capture: %zu frames, last 20 s mean %.3f ms a frame, p99.9 %.3f ms, max %.3f ms, peak %.1f MB\n",
        frames.Count(), frames.RecentMean(), frames.Quantile(0.999), frames.Max(), peakMb);
    if (size_t over = frames.Over(kFrameBudgetMs))
        Fail("capture match: " + std::to_string(over) + " frames over " + std::to_string(kFrameBudgetMs) +
             " ms");
}

} // namespace

int main() {
    const int matches = EnvInt("SOAK_MATCHES", 100);
    const int captureSeconds = EnvInt("SOAK_CAPTURE_SECONDS", 3600);
    if (matches > 0) Matches(matches, EnvInt("SOAK_WINDOW", 0) == 1);
    if (captureSeconds > 0) Capture(captureSeconds);
    std::printf("soak: %d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
    if (failures) std::printf("(%d checks failed)\n", failures);
    return failures ? 1 : 0;
}
