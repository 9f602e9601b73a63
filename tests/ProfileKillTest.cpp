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
        testing::internal::CaptureStderr();
        Profile profile(path);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        EXPECT_FALSE(profile.Dirty());
        EXPECT_FALSE(fs::exists(path + ".tmp")) << "a killed save's leftover is removed at load";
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

} // namespace
