#include "LogCapture.h"
#include "Profile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::Profile;

namespace {

constexpr int kSavesPerChild = 2000;
constexpr int kFillerEntries = 300;
const char* const kCounterKeys[] = {"Counter", "CounterCopy", "ZCounter"};

// A few rounds in every test run; ZS_PROFILE_KILLS asks for a longer soak.
int KillRounds() {
    const char* asked = std::getenv("ZS_PROFILE_KILLS");
    const int rounds = asked ? std::atoi(asked) : 0;
    return rounds > 0 ? rounds : 8;
}

// Runs in the forked child: saves over and over, reporting each finished save on the pipe.
[[noreturn]] void SaveUntilKilled(const std::string& path, int reportFd) {
    Profile profile(path);
    int32_t counter = profile.GetInt("Counter");
    // Filler so that one save takes long enough for the kill to land inside it.
    for (int i = 0; i < kFillerEntries; ++i) profile.SetInt("Filler" + std::to_string(i), i * 7);
    for (int n = 0; n < kSavesPerChild; ++n) {
        ++counter;
        for (const char* key : kCounterKeys) profile.SetInt(key, counter);
        profile.SetFloat("CounterAsFloat", static_cast<float>(counter));
        if (!profile.Save()) _exit(2);
        if (write(reportFd, &counter, sizeof counter) != sizeof counter) _exit(3);
    }
    _exit(0);
}

// Returns false at end of stream.
bool ReadReport(int fd, int32_t& counter) {
    char* out = reinterpret_cast<char*>(&counter);
    size_t got = 0;
    while (got < sizeof counter) {
        const ssize_t n = read(fd, out + got, sizeof counter - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

TEST(ProfileKillTest, KillDuringSaveLeavesACompleteProfile) {
    std::string pattern = (fs::temp_directory_path() / "zs-profile-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / "profile.txt").string();

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 120);
    std::uniform_int_distribution<int> yieldsBeforeKill(0, 40);
    int32_t lastReported = 0;

    for (int round = 0; round < KillRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveUntilKilled(path, fds[1]);
        }
        close(fds[1]);

        const int wanted = reportsBeforeKill(rng);
        int32_t counter = 0;
        for (int i = 0; i < wanted && ReadReport(fds[0], counter); ++i) lastReported = counter;
        for (int i = yieldsBeforeKill(rng); i > 0; --i) sched_yield();
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Saves the child finished after the ones we waited for are still in the pipe.
        while (ReadReport(fds[0], counter)) lastReported = counter;
        close(fds[0]);
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "child status " << status;
        ASSERT_GT(lastReported, 0);

        // A kill between the save's two renames leaves only the last good copy, which the load takes.
        const std::string file = fs::exists(path) ? path : path + ".bak";
        const Profile::ParseResult parsed = Profile::Parse(ReadFile(file));
        ASSERT_FALSE(parsed.damaged) << file << ": " << parsed.problem;
        test::LogCapture captured;
        Profile profile(path);
        const std::string log = captured.Take();
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        ASSERT_FALSE(profile.Refused()) << "a killed game holds no lock: " << profile.Refusal();
        EXPECT_FALSE(profile.Dirty());
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << "a killed save's leftover is removed at load: " << entry.path();
        const int32_t saved = profile.GetInt("Counter");
        // The child may finish one more save between its last report and the kill.
        EXPECT_GE(saved, lastReported);
        EXPECT_LE(saved, lastReported + 1);
        for (const char* key : kCounterKeys) EXPECT_EQ(profile.GetInt(key), saved) << key;
        EXPECT_EQ(profile.GetFloat("CounterAsFloat"), static_cast<float>(saved));
        EXPECT_EQ(profile.Entries().size(), static_cast<size_t>(kFillerEntries) + 4);
        lastReported = saved;
    }

    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Children that start together, each adding to one counter with a save per step: whichever
// holds the profile adds; the others are refused and add nothing. Every step a child made is
// in the final file, which is what overlapping games lost before.
TEST(ProfileProcessesTest, GamesStartedTogetherOnOneProfileLoseNoSave) {
    std::string pattern = (fs::temp_directory_path() / "zs-profile-pair-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / "profile.txt").string();
    constexpr int kChildren = 6;
    constexpr int kSteps = 40;
    constexpr int kRefused = 10;

    int added = 0;
    int refused = 0;
    for (int round = 0; round < 3; ++round) {
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kChildren; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(start[1]);
                char go = 0;
                if (read(start[0], &go, 1) < 0) _exit(3);
                Profile profile(path);
                if (profile.Refused()) _exit(kRefused);
                for (int step = 0; step < kSteps; ++step) {
                    profile.SetInt("Counter", profile.GetInt("Counter") + 1);
                    if (!profile.Save()) _exit(2);
                    sched_yield();
                }
                _exit(0);
            }
            children.push_back(child);
        }
        close(start[0]);
        close(start[1]); // every child starts at once
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
            if (WEXITSTATUS(status) == kRefused)
                ++refused;
            else if (WEXITSTATUS(status) == 0)
                added += kSteps;
            else
                ADD_FAILURE() << "a child's save failed: status " << WEXITSTATUS(status);
        }
    }
    Profile profile(path);
    EXPECT_EQ(profile.GetInt("Counter"), added) << refused << " children were refused";
    EXPECT_GT(added, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Kills at any moment of a start on a damaged profile, before the game's first save or during
// it: the next start still finds the player's coins.
TEST(ProfileKillTest, KillDuringAStartOnADamagedProfileLosesNothing) {
    std::string pattern = (fs::temp_directory_path() / "zs-profile-startkill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / "profile.txt").string();
    std::mt19937 rng(20270103);
    std::uniform_int_distribution<int> yieldsBeforeKill(0, 400);

    for (int round = 0; round < 2 * KillRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(dir);
        fs::create_directory(dir);
        // A profile cut short in its end line: its entries are whole, the file is not.
        std::string damaged = Profile::Serialize({{"Coins", 123456}, {"Gems", 7}});
        damaged.resize(damaged.size() - 3);
        std::ofstream(path, std::ios::binary) << damaged;

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Profile profile(path);
            profile.SetInt("Session", 1);
            profile.Save();
            _exit(0);
        }
        for (int i = yieldsBeforeKill(rng); i > 0; --i) sched_yield();
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        test::LogCapture captured;
        Profile profile(path);
        const std::string log = captured.Take();
        ASSERT_FALSE(profile.Refused()) << profile.Refusal();
        EXPECT_EQ(profile.GetInt("Coins"), 123456) << log;
        EXPECT_EQ(profile.GetInt("Gems"), 7) << log;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
