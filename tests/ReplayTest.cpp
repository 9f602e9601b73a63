// Replays: a match recorded with --record plays again with --replay to the same state, frame
// for frame; a file that is not a whole replay of this version is refused with a message, and
// the game neither crashes nor waits on it; recording never writes over what is not a replay.
#include "Replay.h"
#include "GameRun.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A profile file as the game reads it, with these whole-number entries.
std::string ProfileText(const std::vector<std::pair<std::string, int>>& entries) {
    std::string text = "# zombie-shooter profile 1\n";
    for (const auto& [key, value] : entries) text += "int " + key + " " + std::to_string(value) + "\n";
    return text;
}

// Runs the game in `dir` with these words, no script, headless.
test::GameRun RunHeadless(const fs::path& dir, const std::string& words,
                          int timeout = test::kRunPatienceSeconds) {
    return test::RunCommand(dir.string(), "timeout " + std::to_string(timeout) + " " + ZS_GAME_BINARY +
                                              " --headless --data " + ZS_DATA_DIR + " " + words);
}

const nlohmann::json* ReplayLine(const test::GameRun& run) {
    for (const auto& line : run.lines)
        if (line.contains("replay")) return &line;
    return nullptr;
}

struct MatchCase {
    const char* name;
    int scene, mode, map;
    int seconds;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

// A recorded bot match, made once per case and shared by the tests below.
struct Recording {
    fs::path dir;
    test::GameRun run;
    std::string text;
};

Recording Record(const MatchCase& c) {
    Recording r;
    r.dir = test::RunFolder("zs-replay");
    WriteText(r.dir / "profile.txt", ProfileText({{"Mode", c.mode}, {"Map", c.map}}));
    r.run = RunHeadless(r.dir, "--scene " + std::to_string(c.scene) + " --seed 41 --bot --seconds " +
                                   std::to_string(c.seconds) +
                                   " --profile profile.txt --trace recorded.txt --record match.replay");
    r.text = ReadText(r.dir / "match.replay");
    return r;
}

class ReplayMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(ReplayMatch, PlaysToTheSameStateFrameForFrameWithoutTouchingTheProfile) {
    const MatchCase& c = GetParam();
    Recording r = Record(c);
    ASSERT_EQ(r.run.status, 0) << r.run.log;
    ASSERT_EQ(r.text.rfind(std::string(eng::Replay::kMagic) + "\n", 0), 0u) << r.run.log;
    const std::string profileBefore = ReadText(r.dir / "profile.txt");

    test::GameRun played =
        RunHeadless(r.dir, "--replay match.replay --trace played.txt --profile profile.txt");
    ASSERT_EQ(played.status, 0) << played.log;
    const nlohmann::json* said = ReplayLine(played);
    ASSERT_NE(said, nullptr) << played.log;
    EXPECT_EQ((*said)["replay"], "same");
    eng::Replay replay;
    std::string error;
    ASSERT_TRUE(eng::Replay::Parse(r.text, replay, error)) << error;
    EXPECT_EQ((*said)["frames"], replay.frames.size());
    // A match started straight in the game scene is recorded from its first frame: both traces
    // agree line for line (one a game second, and the closing hash).
    if (c.scene == 1) {
        EXPECT_EQ(ReadText(r.dir / "played.txt"), ReadText(r.dir / "recorded.txt"));
    }
    // The coins and kills of the played match stay out of the player's profile, and the
    // recorded profile it plays on lives in memory: no save of it is tried, or fails.
    EXPECT_EQ(ReadText(r.dir / "profile.txt"), profileBefore);
    EXPECT_EQ(played.log.find("cannot save"), std::string::npos) << played.log;

    // Input edited for half a second plays a different match, and the playback says so.
    eng::Replay edited = replay;
    const size_t from = edited.frames.size() / 3;
    for (size_t i = from; i < from + 60; ++i) edited.frames[i].aim = {1, 0}, edited.frames[i].move = {0, -1};
    WriteText(r.dir / "edited.replay", edited.Serialize());
    test::GameRun parted = RunHeadless(r.dir, "--replay edited.replay");
    EXPECT_EQ(parted.status, 4) << parted.log;
    said = ReplayLine(parted);
    ASSERT_NE(said, nullptr) << parted.log;
    EXPECT_EQ((*said)["replay"], "parted");
    EXPECT_GT(said->value("partedBy", 0), from);
    fs::remove_all(r.dir);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplayMatch,
                         testing::Values(MatchCase{"waves_from_the_menu", 0, 0, 0, 25},
                                         MatchCase{"capture_dacha", 1, 2, 2, 20}),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             return std::string(info.param.name);
                         });

// A person's input, not the bot's: a finger that takes the floating movement stick where it
// lands (the base comes to it), drags it and lifts, a finger resting on the base's centre (held,
// not pushed), and the application sent to the background and back by the system. The playback
// meets the recording's state at every check and the traces agree line for line.
TEST(ReplayMatch, FingersOnAFloatingStickAndTheBackgroundPlayAgainTheSame) {
    const fs::path dir = test::RunFolder("zs-replay-touch");
    WriteText(dir / "profile.txt", ProfileText({{"Mode", 0}, {"Map", 1}, {"FloatingStick", 1}}));
    std::string script;
    auto line = [&](double t, const std::string& rest) {
        script += "{\"t\":" + std::to_string(t) + "," + rest + "}\n";
    };
    line(0.5, R"("finger":"down","at":[420,700])");
    for (int i = 1; i <= 10; ++i)
        line(0.5 + 0.1 * i, R"("finger":"move","at":[)" + std::to_string(420 + 14 * i) + "," +
                                std::to_string(700 - 9 * i) + "]");
    line(2.5, R"("finger":"up","at":[560,610])");
    line(3, R"("finger":"down","at":[300,800])");
    line(3.6, R"("finger":"move","at":[300,800])");
    line(4.2, R"("finger":"up","at":[300,800])");
    line(5, R"("app":"pause")");
    line(6.5, R"("app":"resume")");
    WriteText(dir / "touch.jsonl", script);
    test::GameRun recorded =
        RunHeadless(dir, "--scene 1 --seed 17 --seconds 8 --profile profile.txt "
                         "--script touch.jsonl --trace recorded.txt --record touch.replay");
    ASSERT_EQ(recorded.status, 0) << recorded.log;
    eng::Replay replay;
    std::string error;
    ASSERT_TRUE(eng::Replay::Parse(ReadText(dir / "touch.replay"), replay, error)) << error;

    // What the recording holds: the stick pushed by the finger, held at its centre, and a frame
    // coming back from the background, with no frame of the scene while away.
    size_t pushed = 0, restingHeld = 0, cameBack = 0;
    for (const eng::ReplayFrame& f : replay.frames) {
        if ((f.held & 1) && f.move.Length() > 0.5f) ++pushed;
        if ((f.held & 1) && f.move.Length() == 0) ++restingHeld;
        if (f.pause < 0) ++cameBack;
    }
    EXPECT_GT(pushed, 100u);
    EXPECT_GT(restingHeld, 100u);
    EXPECT_EQ(cameBack, 1u);
    EXPECT_LT(replay.frames.size(), 8u * 120 - 100) << "the scene ran frames in the background";

    test::GameRun played = RunHeadless(dir, "--replay touch.replay --trace played.txt");
    ASSERT_EQ(played.status, 0) << played.log;
    const nlohmann::json* said = ReplayLine(played);
    ASSERT_NE(said, nullptr) << played.log;
    EXPECT_EQ((*said)["replay"], "same");
    EXPECT_EQ(ReadText(dir / "played.txt"), ReadText(dir / "recorded.txt"));
    fs::remove_all(dir);
}

// A replay's match takes no input from outside but leaving it: a script's taps, presses, sticks,
// calls, sets and profile writes are each refused with an error line, and the replay plays on to
// the recorded end, frame for frame. Keys and fingers are muted as a person's are; a profile key
// that only changes how the match reads (the language) may still be set; the application going to
// the background holds the replay until it comes back.
TEST(ReplayMatch, AScriptCannotReachIntoAReplayButMaySendTheAppAway) {
    Recording r = Record({"outside_input", 1, 0, 0, 10});
    ASSERT_EQ(r.run.status, 0) << r.run.log;
    eng::Replay replay;
    std::string error;
    ASSERT_TRUE(eng::Replay::Parse(r.text, replay, error)) << error;

    struct Line {
        double t;
        const char* command;
        bool refused;
    } lines[] = {
        {0, R"("pref":"Coins","int":999)", true},
        {0, R"("pref":"Language","int":1)", false},
        {1, R"("tap":[960,540])", true},
        {1.5, R"("press":"WeaponButton")", true},
        {2, R"("press":{"op":"SettingsPanel","arg":0})", true},
        {2.5, R"("stick":"aim","x":1,"y":0)", true},
        {3, R"("set":"#MainCamera","component":"StatisticManager","field":"_hp","value":1)", true},
        {3.1, R"("call":"#MainCamera","component":"StatisticManager","op":"TakeDamage","arg":50)", true},
        {3.5, R"("pref":"Coins","int":5)", true},
        {4, R"("key":"W","hold":true)", false},
        {4.5, R"("finger":"down","at":[300,800])", false},
        {4.6, R"("finger":"up","at":[300,800])", false},
        {5, R"("app":"pause")", false},
        {5.5, R"("press":"WeaponButton")", true},
        {7, R"("app":"resume")", false},
        {8, R"("prefs":true)", false},
    };
    std::string script;
    for (const Line& l : lines) script += "{\"t\":" + std::to_string(l.t) + "," + l.command + "}\n";
    WriteText(r.dir / "outside.jsonl", script);
    test::GameRun played =
        RunHeadless(r.dir, "--replay match.replay --trace played.txt --script outside.jsonl");

    EXPECT_EQ(played.status, 3) << "a refused command fails the script\n" << played.log;
    std::vector<double> refusedAt;
    for (const auto& line : played.lines)
        if (line.contains("error")) {
            refusedAt.push_back(line["t"].get<double>());
            EXPECT_NE(line["error"].get<std::string>().find("refused: a replay is playing"),
                      std::string::npos)
                << line.dump();
        }
    std::vector<double> expected;
    for (const Line& l : lines)
        if (l.refused) expected.push_back(l.t);
    EXPECT_EQ(refusedAt, expected);

    const nlohmann::json* said = ReplayLine(played);
    ASSERT_NE(said, nullptr) << played.log;
    EXPECT_EQ((*said)["replay"], "same");
    EXPECT_EQ((*said)["frames"], replay.frames.size());
    EXPECT_EQ(ReadText(r.dir / "played.txt"), ReadText(r.dir / "recorded.txt"));
    // Two seconds away, in which the replay held where it was.
    EXPECT_NEAR((*said)["t"].get<double>(), replay.frames.size() / 120.0 + 2, 0.05);
    // The profile it plays on: none of the script's coins, the language the script chose.
    const nlohmann::json* prefs = played.At(8, "prefs");
    ASSERT_NE(prefs, nullptr) << played.log;
    EXPECT_EQ((*prefs)["prefs"]["Language"], 1);
    for (int coins : {999, 5}) EXPECT_NE((*prefs)["prefs"].value("Coins", 0), coins);
    fs::remove_all(r.dir);
}

// The advert a won match brings is no part of the match: over a replay, a finger on its close
// button still closes it (elsewhere on it, it leaves it up), and nothing of either reaches the
// match: the replay plays on the same.
TEST(ReplayMatch, AnAdvertOverAReplayClosesToAFinger) {
    const fs::path dir = test::RunFolder("zs-replay-advert");
    // The autoplay player takes the three zones of the capture mode within 90 s.
    WriteText(dir / "profile.txt", ProfileText({{"Mode", 2}, {"Map", 0}}));
    test::GameRun recorded =
        RunHeadless(dir, "--scene 1 --seed 41 --bot --seconds 100 --profile profile.txt --record win.replay");
    ASSERT_EQ(recorded.status, 0) << recorded.log;
    WriteText(dir / "watch.jsonl", R"({"t":94,"layout":true}
{"t":94.5,"finger":"down","at":[960,900]}
{"t":94.6,"finger":"up","at":[960,900]}
{"t":95,"layout":true}
{"t":95.5,"finger":"down","at":[1825,95]}
{"t":95.6,"finger":"up","at":[1825,95]}
{"t":96,"layout":true}
)");
    test::GameRun played = RunHeadless(dir, "--replay win.replay --script watch.jsonl");
    ASSERT_EQ(played.status, 0) << played.log;
    auto advertShown = [&](double t) {
        const nlohmann::json* line = played.At(t, "layout");
        if (!line) return false;
        for (const auto& w : (*line)["layout"]["widgets"])
            if (w["object"] == "advert.close") return true;
        return false;
    };
    EXPECT_TRUE(advertShown(94)) << "the won match brings its advert";
    EXPECT_TRUE(advertShown(95)) << "a finger off its close button leaves it";
    EXPECT_FALSE(advertShown(96));
    const nlohmann::json* said = ReplayLine(played);
    ASSERT_NE(said, nullptr) << played.log;
    EXPECT_EQ((*said)["replay"], "same");
    fs::remove_all(dir);
}

// A thumb on a touch screen is part of the input a replay keeps: the aim assist that it brings
// bends the same shots when the match plays again, and a script's stick without it gets no help.
TEST(ReplayTouch, AThumbOnATouchScreenPlaysAgainWithTheSameHelp) {
    auto run = [](bool touch, fs::path& dir) {
        dir = test::RunFolder("zs-replay-touch");
        WriteText(dir / "profile.txt", ProfileText({{"Mode", 0}, {"Map", 0}}));
        std::string script;
        // The first wave closes in from all round while the aim sweeps slowly about.
        for (int i = 0; i < 60; ++i) {
            const double a = i * 0.45;
            script += "{\"t\":" + std::to_string(i * 0.25) +
                      ",\"stick\":\"aim\",\"x\":" + std::to_string(std::cos(a)) +
                      ",\"y\":" + std::to_string(std::sin(a)) + (touch ? ",\"touch\":true}\n" : "}\n");
            script += "{\"t\":" + std::to_string(i * 0.25 + 0.125) + ",\"count\":\"SimpleBullet\"}\n";
        }
        script += "{\"t\":15,\"quit\":true}\n";
        WriteText(dir / "script.jsonl", script);
        return RunHeadless(dir, "--scene 1 --seed 41 --profile profile.txt --script script.jsonl "
                                "--trace recorded.txt --record match.replay");
    };
    fs::path thumb, script;
    test::GameRun touched = run(true, thumb), scripted = run(false, script);
    ASSERT_EQ(touched.status, 0) << touched.log;
    ASSERT_EQ(scripted.status, 0) << scripted.log;
    const std::string text = ReadText(thumb / "match.replay");
    EXPECT_NE(text.find(" h2 t2"), std::string::npos);
    EXPECT_EQ(ReadText(script / "match.replay").find(" t2"), std::string::npos);
    // The help bent shots: the bullets of the two matches part ways.
    EXPECT_NE(touched.raw, scripted.raw);

    test::GameRun played = RunHeadless(thumb, "--replay match.replay --trace played.txt");
    ASSERT_EQ(played.status, 0) << played.log;
    const nlohmann::json* said = ReplayLine(played);
    ASSERT_NE(said, nullptr) << played.log;
    EXPECT_EQ((*said)["replay"], "same");
    EXPECT_EQ(ReadText(thumb / "played.txt"), ReadText(thumb / "recorded.txt"));
    fs::remove_all(thumb);
    fs::remove_all(script);
}

// Every kind of bad file: the game says why, exits with the usage status, and plays nothing.
TEST(ReplayFile, BadFilesAreRefusedWithTheirReason) {
    Recording r = Record({"short", 1, 0, 0, 3});
    ASSERT_EQ(r.run.status, 0) << r.run.log;
    const std::string good = r.text;
    std::mt19937 random(5);
    std::string noise(4096, '\0');
    for (char& ch : noise) ch = static_cast<char>(random());

    struct BadFile {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason; // part of the message
    } cases[] = {
        {"cut in half", [&](const fs::path& p) { WriteText(p, good.substr(0, good.size() / 2)); },
         "cut short"},
        {"cut inside its last line",
         [&](const fs::path& p) { WriteText(p, good.substr(0, good.size() - 3)); }, "cut short"},
        {"another version",
         [&](const fs::path& p) { WriteText(p, Replaced(good, "\nversion ", "\nversion 0.1-")); },
         "recorded by version 0.1-"},
        {"a frame edited by hand", [&](const fs::path& p) { WriteText(p, Replaced(good, "\n= ", "\n=  ")); },
         "line"},
        {"a stick pushed past its travel",
         [&](const fs::path& p) { WriteText(p, Replaced(good, " 00000000", " 40000000")); },
         "outside [-1, 1]"},
        {"a frame count past any match",
         [&](const fs::path& p) {
             const size_t at = good.find("\nframes ") + 8;
             WriteText(p, good.substr(0, at) + "99999999999" + good.substr(good.find('\n', at)));
         },
         "four hours"},
        {"more after the end", [&](const fs::path& p) { WriteText(p, good + good); }, "more after the end"},
        {"random bytes", [&](const fs::path& p) { WriteText(p, noise); }, "not a replay"},
        {"empty", [&](const fs::path& p) { WriteText(p, ""); }, "not a replay"},
        {"huge",
         [&](const fs::path& p) {
             WriteText(p, good);
             fs::resize_file(p, eng::Replay::kMaxFileBytes + 1); // sparse: nothing written
         },
         "larger than"},
        {"missing", [](const fs::path&) {}, "No such file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to a replay", [&](const fs::path& p) { fs::create_symlink(r.dir / "match.replay", p); },
         "symbolic link"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const fs::path p = r.dir / "bad.replay";
        fs::remove_all(p);
        bad.make(p);
        test::GameRun run = RunHeadless(r.dir, "--replay bad.replay --profile profile.txt");
        EXPECT_EQ(run.status, 2) << run.log;
        EXPECT_NE(run.log.find(bad.reason), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("cannot play the replay"), std::string::npos) << run.log;
        EXPECT_EQ(ReplayLine(run), nullptr);
    }
    fs::remove_all(r.dir);
}

// --record replaces an earlier replay, and nothing else: a file of the player's and a link stay
// as they are, and the run says why it kept no replay.
TEST(ReplayFile, RecordingWritesOverNothingButAReplay) {
    const fs::path dir = test::RunFolder("zs-record");
    WriteText(dir / "notes.txt", "my own notes\n");
    fs::create_symlink(dir / "elsewhere.replay", dir / "link.replay");
    WriteText(dir / "old.replay", std::string(eng::Replay::kMagic) + "\nversion old\n");
    struct Target {
        const char* path;
        int status;
    } targets[] = {{"notes.txt", 2}, {"link.replay", 2}, {"old.replay", 0}, {"new.replay", 0}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.path);
        test::GameRun run = RunHeadless(
            dir,
            std::string("--scene 1 --seed 3 --bot --seconds 2 --profile profile.txt --record ") + t.path);
        EXPECT_EQ(run.status, t.status) << run.log;
    }
    EXPECT_EQ(ReadText(dir / "notes.txt"), "my own notes\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.replay"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere.replay"));
    for (const char* written : {"old.replay", "new.replay"}) {
        eng::Replay replay;
        std::string error;
        EXPECT_TRUE(eng::Replay::Parse(ReadText(dir / written), replay, error)) << written << ": " << error;
        EXPECT_EQ(replay.frames.size(), 240u) << written;
    }
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

// Whatever a recording holds comes back bit for bit: runs of like frames, presses, pauses,
// floats of every kind a stick or a profile can hold.
TEST(ReplayFile, WritesAndReadsBackEveryFrame) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    eng::Replay r;
    r.version = "1.2.3";
    r.scene = 1;
    r.random[0] = 0x0123456789abcdefull, r.random[1] = 42;
    r.prefs = {{"Coins", int32_t{-2147483647 - 1}}, {"Music", 0.3f}, {"Map", int32_t{2}}, {"Tiny", 1e-42f}};
    for (int i = 0; i < 3000; ++i) {
        eng::ReplayFrame f;
        f.dt = i % 7 ? 1.0f / 120 : 0.0173f;
        if (i % 5 == 0)
            f.move = {unit(random), unit(random)};
        else if (!r.frames.empty())
            f.move = r.frames.back().move, f.aim = r.frames.back().aim;
        if (i % 11 == 0) f.presses = {i % 13, 0, i};
        if (i % 97 == 0) f.pause = i % 2 ? 1 : -1;
        f.held = (i / 50) % 4;
        f.touch = f.held & ((i / 30) % 4); // a finger holds only a stick that is held
        r.frames.push_back(f);
        if ((i + 1) % 120 == 0) r.checks.push_back({uint64_t(i + 1), uint64_t(random()) << 32 | random()});
    }
    r.end = {r.frames.size(), 0xffffffffffffffffull};
    eng::Replay back;
    std::string error;
    ASSERT_TRUE(eng::Replay::Parse(r.Serialize(), back, error)) << error;
    EXPECT_EQ(back.version, r.version);
    EXPECT_EQ(back.scene, r.scene);
    EXPECT_EQ(back.random[0], r.random[0]);
    EXPECT_EQ(back.random[1], r.random[1]);
    EXPECT_EQ(back.prefs, r.prefs);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.checks, r.checks);
    EXPECT_EQ(back.end, r.end);

    // A touch on a stick that nobody holds is no frame of ours.
    eng::Replay one = r;
    one.frames = {{1.0f / 120, {}, {1, 0}, {}, 0, 2, 2}};
    one.checks.clear();
    one.end = {1, 7};
    const std::string text = one.Serialize();
    ASSERT_TRUE(eng::Replay::Parse(text, back, error)) << error;
    EXPECT_EQ(back.frames, one.frames);
    EXPECT_FALSE(eng::Replay::Parse(Replaced(text, " h2 t2", " h1 t2"), back, error));
}

} // namespace
