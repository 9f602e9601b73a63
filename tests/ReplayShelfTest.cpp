// "Save replay" on the result panels keeps the match just played beside the profile, and the
// menu plays it back: the same match to the end, on the profile it recorded, and the player
// comes back to the menu with their own profile as it was. What is at the replay's place and is
// not one of the game's replays stays as it is, and the panel says the replay was not kept; a
// replay the menu cannot play (another version, damaged) is not offered, and a note says why.
#include "GameRun.h"
#include "Replay.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game headless in `dir` (its profile and last replay live there) with this script.
test::GameRun RunIn(const fs::path& dir, const std::vector<json>& script, int scene) {
    std::string text;
    for (const json& line : script) text += line.dump() + "\n";
    std::ofstream(dir / "script.jsonl") << text;
    return test::RunCommand(dir.string(), "timeout " + std::to_string(test::kRunPatienceSeconds) + " " +
                                              ZS_GAME_BINARY + " --headless --seed 7 --data " + ZS_DATA_DIR +
                                              " --scene " + std::to_string(scene) + " --profile " +
                                              (dir / "profile.txt").string() + " --script script.jsonl");
}

json Probe(double t, const std::string& object, const std::string& component, json fields) {
    return {{"t", t}, {"probe", object}, {"component", component}, {"fields", fields}};
}

json Press(double t, const std::string& object) {
    return {{"t", t}, {"press", object}};
}

std::string Label(const test::GameRun& run, double t, const std::string& button) {
    const json values = run.Values(t, button + "/Label", "Text");
    return values.contains("text") ? values["text"].get<std::string>() : "";
}

bool Active(const test::GameRun& run, double t, const std::string& object) {
    const json values = run.Values(t, object, "GameObject");
    return values.value("active", false);
}

const json* ReplayLine(const test::GameRun& run) {
    for (const auto& line : run.lines)
        if (line.contains("replay")) return &line;
    return nullptr;
}

// Standing still, the player falls to the first wave by 12 s and the defeat panel is up by 15 s.
std::vector<json> LostMatch(int language) {
    return {{{"t", 0}, {"pref", "Language"}, {"int", language}}, {{"t", 0}, {"pref", "Coins"}, {"int", 120}}};
}

TEST(ReplayShelf, ALostMatchKeptOnItsPanelPlaysBackFromTheMenuAndComesBackThere) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language ? "English" : "Russian");
        const fs::path dir = test::RunFolder("zs-shelf");
        std::vector<json> script = LostMatch(language);
        for (json line : {Probe(15, "LoseSaveReplayButton/Label", "Text", {"text"}),
                          Press(15.1, "LoseSaveReplayButton"),
                          Probe(15.3, "LoseSaveReplayButton/Label", "Text", {"text"}),
                          // A second press keeps the match kept: nothing is written again.
                          Press(15.4, "LoseSaveReplayButton"),
                          Press(16, "LoseMenuButton"),
                          Probe(17.5, "LastReplayPlay", "GameObject", {"active"}),
                          Probe(17.5, "LastReplayNote", "GameObject", {"active"}),
                          {{"t", 17.5}, {"prefs", true}},
                          Press(17.6, "LastReplayPlay"),
                          // Inside the played match: its panel has no button to keep it again.
                          Probe(32, "LoseSaveReplayButton", "GameObject", {"active"}),
                          Probe(32, "LosePanel/Window", "RectTransform", {"sizeDelta"}),
                          Probe(40, "LastReplayPlay", "GameObject", {"active"}),
                          {{"t", 40.1}, {"prefs", true}},
                          {{"t", 40.2}, {"quit", true}}})
            script.push_back(line);
        test::GameRun run = RunIn(dir, script, 1);
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(Label(run, 15, "LoseSaveReplayButton"), language ? "Save replay" : "Сохранить повтор");
        EXPECT_EQ(Label(run, 15.3, "LoseSaveReplayButton"), language ? "Replay saved" : "Повтор сохранён");

        eng::Replay kept;
        std::string error;
        ASSERT_TRUE(eng::ReadReplayFile((dir / "last.replay").string(), kept, error)) << error;
        // Up to the frame of the first press, at 15.1 s of a match that began at once.
        EXPECT_NEAR(static_cast<double>(kept.frames.size()), 15.1 * 120, 2);
        EXPECT_TRUE(Active(run, 17.5, "LastReplayPlay"));
        EXPECT_FALSE(Active(run, 17.5, "LastReplayNote"));

        const json* said = ReplayLine(run);
        ASSERT_NE(said, nullptr) << run.log;
        EXPECT_EQ((*said)["replay"], "same");
        EXPECT_EQ((*said)["frames"], kept.frames.size());
        EXPECT_FALSE(Active(run, 32, "LoseSaveReplayButton"));
        EXPECT_EQ(run.Values(32, "LosePanel/Window", "RectTransform")["sizeDelta"], json({900, 580}));
        // Back in the menu, on the player's own profile: the played match's coins and kills stay out.
        EXPECT_TRUE(Active(run, 40, "LastReplayPlay"));
        const json* before = nullptr;
        const json* after = nullptr;
        for (const auto& line : run.lines)
            if (line.contains("prefs")) (before ? after : before) = &line;
        ASSERT_TRUE(before && after);
        EXPECT_EQ((*after)["prefs"], (*before)["prefs"]);
        fs::remove_all(dir);
    }
}

// Escape (a phone's back key) leaves a replay before its end, for the menu and the player's own
// profile; the player's other keys and fingers reach nothing meanwhile.
TEST(ReplayShelf, EscapeLeavesAPlayingReplayForTheMenu) {
    const fs::path dir = test::RunFolder("zs-shelf-leave");
    std::vector<json> script = LostMatch(1);
    for (json line : {Press(15, "LoseSaveReplayButton"),
                      Press(16, "LoseMenuButton"),
                      {{"t", 17.5}, {"prefs", true}},
                      Press(17.6, "LastReplayPlay"),
                      {{"t", 19}, {"key", "W"}, {"hold", true}},
                      {{"t", 20}, {"key", "Escape"}},
                      {{"t", 20.1}, {"key", "W"}, {"hold", false}},
                      Probe(21.5, "LastReplayPlay", "GameObject", {"active"}),
                      {{"t", 21.6}, {"prefs", true}},
                      {{"t", 21.7}, {"quit", true}}})
        script.push_back(line);
    test::GameRun run = RunIn(dir, script, 1);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(ReplayLine(run), nullptr) << "the replay played to its end";
    EXPECT_TRUE(Active(run, 21.5, "LastReplayPlay"));
    std::vector<json> prefs;
    for (const auto& line : run.lines)
        if (line.contains("prefs")) prefs.push_back(line["prefs"]);
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[1], prefs[0]);
    fs::remove_all(dir);
}

// A replay watched from the menu shows the match in the player's language of now, not the one it
// was recorded in (the language changes nothing of what happens, so it still plays the same); a
// script's tap and press are refused meanwhile, and the application sent away holds the replay.
TEST(ReplayShelf, AWatchedReplayReadsInThePlayersLanguageAndTakesNoInput) {
    const fs::path dir = test::RunFolder("zs-shelf-watch");
    std::vector<json> script = LostMatch(0);
    for (json line : {{{"t", 5}, {"texts", true}},
                      Press(15, "LoseSaveReplayButton"),
                      Press(16, "LoseMenuButton"),
                      {{"t", 17}, {"pref", "Language"}, {"int", 1}},
                      Press(17.6, "LastReplayPlay"),
                      {{"t", 20}, {"texts", true}},
                      {{"t", 21}, {"tap", {960, 540}}},
                      {{"t", 22}, {"press", {{"op", "SettingsPanel"}, {"arg", 0}}}},
                      {{"t", 23}, {"app", "pause"}},
                      {{"t", 25}, {"app", "resume"}},
                      Probe(40, "LastReplayPlay", "GameObject", {"active"}),
                      {{"t", 40.1}, {"prefs", true}},
                      {{"t", 40.2}, {"quit", true}}})
        script.push_back(line);
    test::GameRun run = RunIn(dir, script, 1);
    EXPECT_EQ(run.status, 3) << "the refused tap and press fail the script\n" << run.log;
    std::vector<double> refusedAt;
    for (const auto& line : run.lines)
        if (line.contains("error")) refusedAt.push_back(line["t"].get<double>());
    EXPECT_EQ(refusedAt, (std::vector<double>{21, 22}));

    // The wave counter of the match as played, and as watched.
    auto counter = [&](double t) {
        const json* texts = run.At(t, "texts");
        if (texts)
            for (const json& label : (*texts)["texts"])
                if (label["object"] == "WaveCounter") return label["text"].get<std::string>();
        return std::string();
    };
    EXPECT_EQ(counter(5), "Волна: 1");
    EXPECT_EQ(counter(20), "Wave: 1");

    eng::Replay kept;
    std::string error;
    ASSERT_TRUE(eng::ReadReplayFile((dir / "last.replay").string(), kept, error)) << error;
    const json* said = ReplayLine(run);
    ASSERT_NE(said, nullptr) << run.log;
    EXPECT_EQ((*said)["replay"], "same");
    EXPECT_EQ((*said)["frames"], kept.frames.size());
    // Started in the frame after the press, it ended two seconds later than its length.
    EXPECT_NEAR((*said)["t"].get<double>(), 17.6 + kept.frames.size() / 120.0 + 2, 0.05);
    EXPECT_TRUE(Active(run, 40, "LastReplayPlay"));
    const json* prefs = run.At(40.1, "prefs");
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ((*prefs)["prefs"]["Language"], 1);
    fs::remove_all(dir);
}

// The victory panel keeps its match as the defeat panel does, once the interstitial has gone.
TEST(ReplayShelf, TheVictoryPanelKeepsItsMatchToo) {
    const fs::path dir = test::RunFolder("zs-shelf-win");
    test::GameRun run = RunIn(dir,
                              {{{"t", 0}, {"pref", "Mode"}, {"int", 1}},
                               {{"t", 1},
                                {"set", "#MainCamera"},
                                {"component", "GameModesContoller"},
                                {"field", "Timer"},
                                {"value", 2}},
                               {{"t", 8.5}, {"ad", "close"}},
                               Probe(10.5, "WinSaveReplayButton/Label", "Text", {"text"}),
                               Press(10.6, "WinSaveReplayButton"),
                               Probe(10.8, "WinSaveReplayButton/Label", "Text", {"text"}),
                               {{"t", 11}, {"quit", true}}},
                              1);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Label(run, 10.5, "WinSaveReplayButton"), "Сохранить повтор");
    EXPECT_EQ(Label(run, 10.8, "WinSaveReplayButton"), "Повтор сохранён");
    eng::Replay kept;
    std::string error;
    EXPECT_TRUE(eng::ReadReplayFile((dir / "last.replay").string(), kept, error)) << error;
    fs::remove_all(dir);
}

// Whatever holds the replay's place and is not a replay of the game's stays as it is: the panel
// says the replay was not kept, a second press tries again, and nothing else is offered.
TEST(ReplayShelf, APlaceTheGameDidNotMakeIsLeftAsItIsAndThePanelSaysSo) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
        bool (*unchanged)(const fs::path&);
    } cases[] = {
        {"a file of the player's", [](const fs::path& p) { std::ofstream(p) << "my notes\n"; },
         [](const fs::path& p) { return ReadText(p) == "my notes\n"; }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }},
        {"a link to a replay",
         [](const fs::path& p) { fs::create_symlink(p.parent_path() / "elsewhere.replay", p); },
         [](const fs::path& p) {
             return fs::is_symlink(p) && !fs::exists(p.parent_path() / "elsewhere.replay");
         }},
        {"a pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); },
         [](const fs::path& p) { return fs::is_fifo(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = test::RunFolder("zs-shelf-refused");
        c.make(dir / "last.replay");
        std::vector<json> script = LostMatch(1);
        for (json line : {Press(15, "LoseSaveReplayButton"),
                          Probe(15.2, "LoseSaveReplayButton/Label", "Text", {"text"}),
                          Press(15.4, "LoseSaveReplayButton"),
                          Probe(15.6, "LoseSaveReplayButton/Label", "Text", {"text"}),
                          {{"t", 15.7}, {"quit", true}}})
            script.push_back(line);
        test::GameRun run = RunIn(dir, script, 1);
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(Label(run, 15.2, "LoseSaveReplayButton"), "Could not save it");
        EXPECT_EQ(Label(run, 15.6, "LoseSaveReplayButton"), "Could not save it");
        EXPECT_NE(run.log.find("cannot write the replay"), std::string::npos) << run.log;
        EXPECT_TRUE(c.unchanged(dir / "last.replay"));
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        fs::remove_all(dir);
    }
}

// The menu offers only a replay it can play; for one it cannot, a note in the player's language
// says why, and the menu goes on as ever.
TEST(ReplayShelf, TheMenuOffersOnlyAReplayItCanPlayAndSaysWhyNot) {
    // A replay of this version to start from.
    const fs::path source = test::RunFolder("zs-shelf-source");
    std::vector<json> keep = LostMatch(0);
    keep.push_back(Press(15, "LoseSaveReplayButton"));
    keep.push_back({{"t", 15.2}, {"quit", true}});
    ASSERT_EQ(RunIn(source, keep, 1).status, 0);
    const std::string good = ReadText(source / "last.replay");
    ASSERT_FALSE(good.empty());
    const size_t versionAt = good.find("\nversion ") + 9;
    const std::string version = good.substr(versionAt, good.find('\n', versionAt) - versionAt);

    struct Case {
        const char* what;
        std::string text; // empty: no file at all
        bool offered;
        std::string note[2];
    } cases[] = {
        {"none kept", "", false, {"", ""}},
        {"one of this version", good, true, {"", ""}},
        {"another version",
         good.substr(0, versionAt) + "0.9.1" + good.substr(good.find('\n', versionAt)),
         false,
         {"Повтор от версии 0.9.1: версия " + version + " его не сыграет",
          "Replay from version 0.9.1: version " + version + " cannot play it"}},
        {"cut short",
         good.substr(0, good.size() / 2),
         false,
         {"Файл повтора повреждён", "The replay file is damaged"}},
    };
    for (const Case& c : cases)
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (language ? ", English" : ", Russian"));
            const fs::path dir = test::RunFolder("zs-shelf-menu");
            if (!c.text.empty()) std::ofstream(dir / "last.replay", std::ios::binary) << c.text;
            test::GameRun run = RunIn(dir,
                                      {{{"t", 0}, {"pref", "Language"}, {"int", language}},
                                       Probe(1, "LastReplayPlay", "GameObject", {"active"}),
                                       Probe(1, "LastReplayNote", "GameObject", {"active"}),
                                       Probe(1, "LastReplayNote", "Text", {"text"}),
                                       {{"t", 1.1}, {"quit", true}}},
                                      0);
            ASSERT_EQ(run.status, 0) << run.log;
            EXPECT_EQ(Active(run, 1, "LastReplayPlay"), c.offered);
            EXPECT_EQ(Active(run, 1, "LastReplayNote"), !c.note[language].empty());
            if (!c.note[language].empty()) {
                EXPECT_EQ(run.Values(1, "LastReplayNote", "Text")["text"], c.note[language]);
            }
            if (!c.text.empty()) {
                EXPECT_EQ(ReadText(dir / "last.replay"), c.text) << "the menu wrote the replay";
            }
            fs::remove_all(dir);
        }
    fs::remove_all(source);
}

} // namespace
