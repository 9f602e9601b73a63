// The whole game, killed or starved of disk while it saves the player's coins and purchases: the
// next start must find the last save or the one in flight, never an older, empty or zeroed profile.
#include "FieldJson.h"
#include "GameRun.h"
#include "Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFps = 60;
constexpr int kStartCoins = 500;

// A few rounds in every test run; ZS_GAME_KILLS asks for a longer soak.
int KillRounds() {
    const char* asked = std::getenv("ZS_GAME_KILLS");
    const int rounds = asked ? std::atoi(asked) : 0;
    return rounds > 0 ? rounds : 6;
}

// Frame k's commands: a time inside that frame, so that float clocks cannot shift it by one.
double FrameTime(int frame) {
    return (frame + 0.5) / kFps;
}

// A player who buys and equips pistols, buys and chooses characters, is paid for two adverts,
// starts a match and picks up a coin every other frame: a save in almost every frame. Every frame begins by
// printing the store, which at that moment holds what the end of the previous frame saved.
std::string SavingPlayerScript(int& lastFrame) {
    std::vector<std::pair<int, json>> actions;
    auto press = [&actions](int frame, const char* button) {
        actions.push_back({frame, {{"press", button}}});
    };
    int f = 5;
    press(f, "ChangeGunsButton");
    f += 30;
    for (int pistol = 1; pistol <= 5; ++pistol, f += 12) {
        press(f, "GunNext");
        press(f + 4, "GunAction"); // buys it
        press(f + 8, "GunAction"); // equips it
    }
    press(f, "CloseGun");
    press(f += 30, "CharactersButton");
    f += 30;
    for (int character = 1; character <= 2; ++character, f += 12) {
        press(f, "CharacterNext");
        press(f + 4, "CharacterAction"); // buys it
        press(f + 8, "CharacterAction"); // chooses it
    }
    press(f, "CloseCharacters");
    // Two rewarded adverts watched to their end: each close pays into the store.
    for (int advert = 0; advert < 2; ++advert) {
        actions.push_back({f += 30, {{"press", {{"op", "ShowRewarded"}, {"component", "AdsManager"}}}}});
        actions.push_back({f += 4 * kFps, {{"ad", "close"}}});
    }
    press(f += 30, "PlayButton");
    press(f += 30, "StartButton");
    f += 30;
    for (int pickup = 0; pickup < 150; ++pickup, f += 2)
        actions.push_back({f,
                           {{"call", "#MainCamera"},
                            {"component", "StatisticManager"},
                            {"op", "ItemCollected"},
                            {"arg", 3}}});
    lastFrame = f;

    std::string text = json{{"t", 0}, {"pref", "Coins"}, {"int", kStartCoins}}.dump() + "\n";
    size_t next = 0;
    for (int frame = 1; frame <= lastFrame; ++frame) {
        text += json{{"t", FrameTime(frame)}, {"prefs", true}}.dump() + "\n";
        for (; next < actions.size() && actions[next].first == frame; ++next) {
            json line = actions[next].second;
            line["t"] = FrameTime(frame);
            text += line.dump() + "\n";
        }
    }
    text += json{{"t", FrameTime(lastFrame + 1)}, {"quit", true}}.dump() + "\n";
    return text;
}

std::string GameCommand(const std::string& profile, const std::string& script) {
    return std::string(ZS_GAME_BINARY) + " --headless --seed 5 --fps " + std::to_string(kFps) + " --data " +
           ZS_DATA_DIR + " --profile '" + profile + "' --script '" + script + "'";
}

// The "prefs" objects of a run's output, in order.
std::vector<json> PrintedStores(const std::vector<json>& lines) {
    std::vector<json> stores;
    for (const json& line : lines)
        if (line.contains("prefs")) stores.push_back(line["prefs"]);
    return stores;
}

// The store as the game prints it.
json AsPrinted(const eng::Profile& profile) {
    json out = json::object();
    for (const auto& [key, value] : profile.Entries())
        out[key] = std::holds_alternative<int32_t>(value) ? json(std::get<int32_t>(value))
                                                          : eng::FloatJson(std::get<float>(value));
    return out;
}

struct KilledRun {
    std::vector<json> lines; // every whole line the game printed before it died
    int status = 0;
};

// Starts the game and kills it once `linesBeforeKill` lines are out and `delayMicros` more have
// passed; lines it printed meanwhile are still read.
KilledRun RunAndKill(const std::string& dir, const std::string& command, int linesBeforeKill,
                     int delayMicros) {
    KilledRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const int log = open((dir + "/log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log >= 0) dup2(log, STDERR_FILENO);
        if (chdir(dir.c_str()) != 0) _exit(126);
        // The device's language, as the other runs of the game have it.
        const std::string words = "export LC_ALL= LC_MESSAGES= LANG=ru_RU.UTF-8 && exec " + command;
        execl("/bin/sh", "sh", "-c", words.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string pending;
    bool killed = false;
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            run.lines.push_back(json::parse(pending.substr(0, end), nullptr, false));
        if (!killed && static_cast<int>(run.lines.size()) >= linesBeforeKill) {
            usleep(static_cast<useconds_t>(delayMicros));
            kill(child, SIGKILL);
            killed = true;
        }
    }
    close(fds[0]);
    waitpid(child, &run.status, 0);
    return run;
}

class GameSaveCrash : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::MakeRunDir("zs-save-crash");
        script_ = dir_ + "/player.jsonl";
        std::ofstream(script_) << SavingPlayerScript(lastFrame_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string dir_, script_;
    int lastFrame_ = 0;
};

TEST_F(GameSaveCrash, AKilledGameStartsWithItsLastSaveOrTheOneInFlight) {
    // The uninterrupted run: what each frame begins with, which the same seed repeats exactly.
    const std::string whole = dir_ + "/whole";
    fs::create_directory(whole);
    const test::GameRun reference = test::RunCommand(whole, GameCommand(whole + "/profile.txt", script_));
    ASSERT_EQ(reference.status, 0) << reference.log;
    const std::vector<json> stores = PrintedStores(reference.lines);
    ASSERT_EQ(stores.size(), static_cast<size_t>(lastFrame_));
    // The player's actions reached the store: the script is what it means to be.
    const json& last = stores.back();
    EXPECT_EQ(last["Coins"], kStartCoins - 7 * 10 + 2 * 10 + 150) << last;
    EXPECT_EQ(last["Gun5"], 1) << last;
    EXPECT_EQ(last["boughtCharacter2"], 1) << last;

    std::mt19937 rng(20270104);
    std::uniform_int_distribution<int> linesBeforeKill(1, static_cast<int>(stores.size()) - 1);
    std::uniform_int_distribution<int> delay(0, 3000);
    for (int round = 0; round < KillRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string run = dir_ + "/round" + std::to_string(round);
        fs::create_directory(run);
        const std::string profilePath = run + "/profile.txt";
        const KilledRun killed =
            RunAndKill(run, GameCommand(profilePath, script_), linesBeforeKill(rng), delay(rng));
        const std::vector<json> seen = PrintedStores(killed.lines);
        ASSERT_FALSE(seen.empty());
        ASSERT_LE(seen.size(), stores.size());
        for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], stores[i]) << "frame " << i + 1;

        // The last store printed was saved before its frame began; the frame's own save may have
        // finished before the kill too.
        json loaded;
        {
            eng::Profile profile(profilePath);
            ASSERT_FALSE(profile.Refused()) << "a killed game holds no lock: " << profile.Refusal();
            loaded = AsPrinted(profile);
        }
        const size_t k = seen.size() - 1;
        // A kill that comes after the quit finds the last frame's store saved.
        EXPECT_TRUE(loaded == stores[k] || (k + 1 < stores.size() && loaded == stores[k + 1]))
            << "after frame " << k << " began: " << loaded << "\nlast saved: " << stores[k];

        // And the game itself starts on it, with those coins and purchases.
        const std::string check = run + "/start.jsonl";
        std::ofstream(check) << "{\"t\":0,\"prefs\":true}\n{\"t\":0.1,\"quit\":true}\n";
        const test::GameRun start = test::RunCommand(run, GameCommand(profilePath, check));
        ASSERT_EQ(start.status, 0) << start.log;
        const std::vector<json> started = PrintedStores(start.lines);
        ASSERT_EQ(started.size(), 1u) << start.log;
        for (const auto& [key, value] : loaded.items())
            if (key == "Coins" || key.starts_with("Gun") || key.starts_with("bought") || key == "Character") {
                EXPECT_EQ(started[0][key], value) << key;
            }
    }
}

} // namespace

namespace {

// What fills the small disk the profile lives on.
struct FullDiskCase {
    const char* name;
    const char* mountOptions;
    const char* fill; // shell words run in the disk's folder
    bool savedBefore; // a run saved the profile before the disk filled up
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

// Buys pistol `pistol` (after the ones before it were bought) and prints the store before and after.
std::string BuyPistolScript(int pistol, int coins) {
    std::string text;
    if (coins > 0) text += json{{"t", 0}, {"pref", "Coins"}, {"int", coins}}.dump() + "\n";
    int f = 3;
    text += json{{"t", FrameTime(f)}, {"prefs", true}}.dump() + "\n";
    text += json{{"t", FrameTime(f += 2)}, {"press", "ChangeGunsButton"}}.dump() + "\n";
    f += 30;
    for (int i = 0; i < pistol; ++i)
        text += json{{"t", FrameTime(f += 4)}, {"press", "GunNext"}}.dump() + "\n";
    text += json{{"t", FrameTime(f += 4)}, {"press", "GunAction"}}.dump() + "\n";
    text += json{{"t", FrameTime(f += 4)}, {"prefs", true}}.dump() + "\n";
    text += json{{"t", FrameTime(f += 4)}, {"texts", true}}.dump() + "\n";
    text += json{{"t", FrameTime(f += 4)}, {"quit", true}}.dump() + "\n";
    return text;
}

// What the notice over the screen says in a run's last "texts" line, or null when it is not shown.
json SaveNoticeOf(const std::vector<json>& lines) {
    json said;
    for (const json& line : lines) {
        if (!line.contains("texts")) continue;
        said = nullptr;
        for (const json& label : line["texts"])
            if (label.value("object", "") == "SaveNoticeText") said = label["text"];
    }
    return said;
}

// The text under `key` in either language's table.
std::vector<std::string> TextsOf(const char* key) {
    std::vector<std::string> texts;
    for (const char* table : {"ru", "en"}) {
        std::ifstream in(std::string(ZS_DATA_DIR) + "/Text/" + table + ".json");
        const json words = json::parse(in, nullptr, false, true);
        if (words.is_object() && words.contains(key)) texts.push_back(words[key]);
    }
    return texts;
}

class GameOnAFullDisk : public testing::TestWithParam<FullDiskCase> {};

} // namespace

// The disk under the profile fills up (a small disk of its own, in a mount namespace of the test's
// own, so no privilege is needed): the game still starts and plays on what it loaded, says that it
// cannot save, and leaves the last save whole; once there is room again its saves go through.
TEST_P(GameOnAFullDisk, StartsOnTheLastSaveAndSavesAgainOnceThereIsRoom) {
    const FullDiskCase& c = GetParam();
    const std::string dir = test::MakeRunDir("zs-full-disk");
    std::ofstream(dir + "/first.jsonl") << BuyPistolScript(1, 100);
    std::ofstream(dir + "/full.jsonl") << BuyPistolScript(2, c.savedBefore ? 0 : 100);
    std::ofstream(dir + "/room.jsonl") << BuyPistolScript(2, c.savedBefore ? 0 : 100);
    std::ofstream(dir + "/last.jsonl") << "{\"t\":0,\"prefs\":true}\n{\"t\":0.1,\"quit\":true}\n";
    auto game = [&dir](const char* script) {
        return std::string(ZS_GAME_BINARY) + " --headless --seed 5 --fps " + std::to_string(kFps) +
               " --data " + ZS_DATA_DIR + " --profile disk/profile.txt --script " + script + " 2>>" + dir +
               "/log.txt";
    };
    // Each run's status follows its lines, as {"status": N}.
    auto run = [&game](const char* script) { return game(script) + "; echo \"{\\\"status\\\": $?}\"; "; };
    const std::string inside = std::string("mount -t tmpfs -o ") + c.mountOptions +
                               " tmpfs disk || exit 99; " + (c.savedBefore ? run("first.jsonl") : "") +
                               "(cd disk && " + c.fill + ") >/dev/null 2>&1; " + run("full.jsonl") +
                               "rm -f disk/filler*; " + run("last.jsonl") + run("room.jsonl") +
                               run("last.jsonl");
    std::ofstream(dir + "/inside.sh") << inside;
    fs::create_directory(dir + "/disk");
    const test::GameRun all = test::RunCommand(dir, "unshare -rm sh inside.sh");
    if (all.status == 99 || (all.lines.empty() && all.log.find("unshare") != std::string::npos))
        GTEST_SKIP() << "this machine gives no mount namespace for a small disk: " << all.log;

    // Splits the output at the status lines, one part per run.
    std::vector<std::vector<json>> runs(1);
    std::vector<int> statuses;
    for (const json& line : all.lines) {
        if (line.contains("status")) {
            statuses.push_back(line["status"].get<int>());
            runs.emplace_back();
        } else {
            runs.back().push_back(line);
        }
    }
    runs.pop_back();
    const size_t first = c.savedBefore ? 1 : 0;
    ASSERT_EQ(runs.size(), first + 4) << all.log;
    for (int status : statuses) EXPECT_EQ(status, 0) << all.log;
    auto stores = [&runs](size_t i) { return PrintedStores(runs[i]); };

    // On the full disk: the game started on the saved profile and bought in memory.
    json saved = json::object();
    if (c.savedBefore) {
        ASSERT_EQ(stores(0).size(), 2u) << all.log;
        saved = stores(0)[1];
        ASSERT_EQ(saved["Coins"], 90) << "the first purchase: " << saved;
        ASSERT_EQ(saved["GunCount1"], 1) << saved;
        EXPECT_TRUE(SaveNoticeOf(runs[0]).is_null()) << "a notice while saves go through";
    }
    const std::vector<json> full = stores(first);
    ASSERT_EQ(full.size(), 2u) << all.log;
    if (c.savedBefore) {
        EXPECT_EQ(full[0]["Coins"], 90);
        EXPECT_EQ(full[0]["GunCount1"], 1);
    }
    EXPECT_EQ(full[1]["Coins"], c.savedBefore ? 80 : 90) << full[1];
    EXPECT_EQ(full[1]["GunCount2"], 1) << full[1];
    EXPECT_NE(all.log.find("profile: cannot save"), std::string::npos) << all.log;
    // The player is told, in the game's words for a full disk, while the purchase is held in memory.
    const std::vector<std::string> noSpace = TextsOf("save.noSpace");
    ASSERT_EQ(noSpace.size(), 2u);
    const json told = SaveNoticeOf(runs[first]);
    ASSERT_TRUE(told.is_string()) << "no notice on the full disk";
    EXPECT_NE(std::find(noSpace.begin(), noSpace.end(), told.get<std::string>()), noSpace.end()) << told;

    // With room again: the last save is all there is, whole; a purchase now is kept.
    const std::vector<json> after = stores(first + 1);
    ASSERT_EQ(after.size(), 1u) << all.log;
    EXPECT_EQ(after[0].value("Coins", 0), c.savedBefore ? 90 : 0) << after[0];
    EXPECT_FALSE(after[0].contains("GunCount2")) << "a purchase that was never saved";
    for (const char* key : {"GunCount0", "GunCount1", "Gun0", "Character", "FirstOpen"})
        if (saved.contains(key)) {
            EXPECT_EQ(after[0][key], saved[key]) << key;
        }
    const std::vector<json> room = stores(first + 2);
    ASSERT_EQ(room.size(), 2u) << all.log;
    EXPECT_TRUE(SaveNoticeOf(runs[first + 2]).is_null()) << "the purchase was saved, the notice stays";
    const std::vector<json> last = stores(first + 3);
    ASSERT_EQ(last.size(), 1u) << all.log;
    EXPECT_EQ(last[0]["Coins"], room[1]["Coins"]);
    EXPECT_EQ(last[0]["Coins"], c.savedBefore ? 80 : 90);

    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameOnAFullDisk,
    testing::Values(
        FullDiskCase{"no_space_left", "size=256k", "dd if=/dev/zero of=filler bs=1k", true},
        FullDiskCase{"no_file_left", "nr_inodes=64", "i=0; while touch filler$i; do i=$((i+1)); done", true},
        FullDiskCase{"full_before_the_first_run", "size=256k", "dd if=/dev/zero of=filler bs=1k", false}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });
