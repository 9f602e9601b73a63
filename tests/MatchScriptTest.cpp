// The real game scene, run headless by the game binary with a script: the
// first frame and the first seconds of each mode, seen through probes and counts.
#include "GameModesContoller.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using test::GameRun;
// A using-declaration can't rename a function, so the short name is a constant. Each call passes
// the time, the object's name, the component and the fields to read.
constexpr auto Probe = test::ProbeLine;
using test::RunGame;

// Each inner pair starts with a string, so nlohmann::json builds an object, not an array of
// arrays. A preference goes in at time 0, the same time as the first probes and counts.
json Pref(const char* key, int value) {
    return {{"t", 0}, {"pref", key}, {"int", value}};
}
// The answer is found again by the same time and tag, through run.At() for the whole line or
// run.Count() for the number, so both sides must use the same t and tag.
json Count(double t, const std::string& tag) {
    return {{"t", t}, {"count", tag}};
}
// The time has to lie after the last probe or count of the script, or those would have no answer
// to read.
json Quit(double t) {
    return {{"t", t}, {"quit", true}};
}

// The positions of a map's points ("MapValley", "Spawners", "Spawn", 8), as a script's probes.
std::vector<json> PointProbes(double t, const std::string& map, const std::string& group,
                              const std::string& prefix, int n) {
    // The points are numbered from 1: n = 8 with the prefix "Spawn" asks for Spawn1 to Spawn8.
    // PointsFrom() must get the same time, names and n to find the answers.
    std::vector<json> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(
            Probe(t, map + "/" + group + "/" + prefix + std::to_string(i), "GameObject", {"position"}));
    return out;
}
std::vector<json> PointsFrom(const GameRun& run, double t, const std::string& map, const std::string& group,
                             const std::string& prefix, int n) {
    // Reads back what PointProbes() asked for. The result can be shorter than n, so a caller that
    // needs every point has to check its size.
    std::vector<json> out;
    for (int i = 1; i <= n; ++i) {
        // A point without a position array is skipped. Just x and y are kept, the form in which
        // Contains() compares a point with a counted object's position.
        json p = run.Values(t, map + "/" + group + "/" + prefix + std::to_string(i))["position"];
        if (p.is_array()) out.push_back(json::array({p[0], p[1]}));
    }
    return out;
}

// The match is exact, with no tolerance: the object has to stand on the point itself, and p must
// be a two-element array as PointsFrom() makes them.
bool Contains(const std::vector<json>& points, const json& p) {
    for (const json& q : points)
        if (q == p) return true;
    return false;
}

// Zombies stand on a small spiral round their spawn point.
bool NearOneOf(const std::vector<json>& points, const json& p) {
    // The distance is measured in the plane to each point in turn, and one near enough will do.
    // The limit comes from the game's own constant, so the test follows it if the spiral changes;
    // the extra 0.001 absorbs float rounding. An empty list gives false.
    for (const json& q : points)
        if (std::hypot(q[0].get<float>() - p[0].get<float>(), q[1].get<float>() - p[1].get<float>()) <=
            GameModesContoller::kSpiralRadius + 1e-3f)
            return true;
    return false;
}

// This object carries both GameModesContoller and StatisticManager. When a script probes both at
// the same time, Values() is given the component's name as well to tell the answers apart.
const std::string kCamera = "Main Camera";
// The fields that show the state of a mode at one moment. A dotted name reads a member of what the
// field before the dot refers to.
const std::vector<std::string> kClock = {"Timer", "Wave", "FillAreaTimeBar.fillAmount", "Counter.text",
                                         "ZoneCounter"};

} // namespace

// Checks the state at time 0 and again at 1.5 s, so that both the starting values and the first
// tick after them are seen.
TEST(MatchScript, WavesModeSpawnsTheFirstWaveInTheFirstFrame) {
    std::vector<json> script = {
        Pref("Mode", 0),
        Pref("Map", 0),
        Count(0, "Enemie"),
        Count(0, "Zone"),
        Probe(0, kCamera, "GameModesContoller", kClock),
        Probe(0, "Arrow", "GameObject", {"active"}),
        Probe(0, "WaveCounter", "GameObject", {"active"}),
        Probe(1.5, kCamera, "GameModesContoller", kClock),
        Probe(1.5, kCamera, "StatisticManager", {"_hp", "_bullets", "Fill_Area_HP.fillAmount"}),
        Quit(2)};
    // These lines have time 0 but go in after Quit(2). The order in the list need not be the order
    // in time, since each line carries its own t.
    for (json& p : PointProbes(0, "MapValley", "Spawners", "Spawn", 8)) script.push_back(p);
    GameRun run = RunGame(script);
    // An ASSERT ends the test here, because the answers of a failed run would just add misleading
    // failures. The run's errors are printed with it.
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());

    // The whole line is needed, not just the number, for the positions below. It is checked for
    // null before it is dereferenced.
    const json* zombies = run.At(0, "count", "Enemie");
    ASSERT_NE(zombies, nullptr);
    EXPECT_EQ((*zombies)["n"], 25);
    std::vector<json> spawners = PointsFrom(run, 0, "MapValley", "Spawners", "Spawn", 8);
    // PointsFrom() leaves out points it can't read. Without this check a missing spawner would
    // show up as zombies standing in the wrong place.
    ASSERT_EQ(spawners.size(), 8u);
    for (const json& p : (*zombies)["positions"]) EXPECT_TRUE(NearOneOf(spawners, p)) << p;
    EXPECT_EQ(run.Count(0, "Zone"), 0);

    json first = run.Values(0, kCamera);
    // The clock takes its first step within the first frame, so a 60-second wave already reads 59
    // at time 0, and the bar shows 59/60.
    EXPECT_EQ(first["Timer"], 59);
    EXPECT_EQ(first["Wave"], 1);
    EXPECT_FLOAT_EQ(first["FillAreaTimeBar.fillAmount"].get<float>(), 59.0f / 60);
    // This script sets no Language and the label is Russian; the scripts that check English texts
    // set Language to 1.
    EXPECT_EQ(first["Counter.text"], "Волна: 1");
    EXPECT_EQ(run.Values(0, "Arrow")["active"], false);
    EXPECT_EQ(run.Values(0, "WaveCounter")["active"], true);

    json later = run.Values(1.5, kCamera, "GameModesContoller");
    // The second step comes at 1 s, so at 1.5 s the clock has gone 60, 59, 58. Probing at a half
    // second keeps clear of the moment of the step.
    EXPECT_EQ(later["Timer"], 58);
    EXPECT_FLOAT_EQ(later["FillAreaTimeBar.fillAmount"].get<float>(), 58.0f / 60);
    json vitals = run.Values(1.5, kCamera, "StatisticManager");
    EXPECT_EQ(vitals["_hp"], 100);
    EXPECT_EQ(vitals["_bullets"], 250);
    EXPECT_EQ(vitals["Fill_Area_HP.fillAmount"], 1);
}

// Differs from the waves in what the first frame lacks: no zombies and no wave counter. The probes
// of two maps show that the Map preference turns on the chosen one and leaves the other off.
TEST(MatchScript, RaceModeRunsItsClockWithoutAWaveCounter) {
    GameRun run = RunGame(
        {Pref("Mode", 1), Pref("Map", 1), Pref("Language", 1), Count(0, "Enemie"),
         Probe(0, kCamera, "GameModesContoller", kClock), Probe(0, "Arrow", "GameObject", {"active"}),
         Probe(0, "WaveCounter", "GameObject", {"active"}), Probe(0, "MapVillage", "GameObject", {"active"}),
         Probe(0, "MapValley", "GameObject", {"active"}), Probe(10.5, kCamera, "GameModesContoller", kClock),
         Quit(11)});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    EXPECT_EQ(run.Count(0, "Enemie"), 0);
    json first = run.Values(0, kCamera);
    // The clock starts from 300 here and, as in the waves, has taken one step by the first frame.
    EXPECT_EQ(first["Timer"], 299);
    EXPECT_FLOAT_EQ(first["FillAreaTimeBar.fillAmount"].get<float>(), 299.0f / 300);
    EXPECT_EQ(run.Values(0, "Arrow")["active"], false);
    EXPECT_EQ(run.Values(0, "WaveCounter")["active"], false);
    EXPECT_EQ(run.Values(0, "MapVillage")["active"], true);
    EXPECT_EQ(run.Values(0, "MapValley")["active"], false);
    // Ten more steps, at 1 s to 10 s, take 299 down to 289.
    EXPECT_EQ(run.Values(10.5, kCamera)["Timer"], 289);
}

// Runs the mode twice: the first run finds out where the zone is, and the second sends the player
// there.
TEST(MatchScript, CaptureModePlacesAZoneThatThePlayerCanTake) {
    std::vector<json> script = {Pref("Mode", 2),
                                Pref("Map", 2),
                                Count(0, "Zone"),
                                Count(0, "Enemie"),
                                Probe(0, kCamera, "GameModesContoller", kClock),
                                Probe(0, "Arrow", "GameObject", {"active"}),
                                Probe(0, "WaveCounter", "GameObject", {"active"}),
                                Count(2.5, "Enemie"),
                                Quit(3)};
    for (json& p : PointProbes(0, "MapDacha", "ZonePoints", "ZonePoint", 4)) script.push_back(p);
    GameRun run = RunGame(script);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());

    const json* zones = run.At(0, "count", "Zone");
    ASSERT_NE(zones, nullptr);
    // Must be an ASSERT, since the next line reads the first position.
    ASSERT_EQ((*zones)["n"], 1);
    // The second run moves the player to this point, so the test relies on both runs placing their
    // first zone alike. The hidden arrow at 2 s in the second run confirms that the player is in
    // it.
    const json zoneAt = (*zones)["positions"][0];
    EXPECT_TRUE(Contains(PointsFrom(run, 0, "MapDacha", "ZonePoints", "ZonePoint", 4), zoneAt)) << zoneAt;
    EXPECT_EQ(run.Values(0, "Arrow")["active"], true);
    EXPECT_EQ(run.Values(0, "WaveCounter")["active"], false);
    EXPECT_EQ(run.Values(0, kCamera)["Timer"], 299);
    EXPECT_EQ(run.Count(0, "Enemie"), 0);
    EXPECT_EQ(run.Count(2.5, "Enemie"), 1); // the first zombie, 2 s in

    // The same match again, with the player walked onto the zone: the 25th step, 24 s later, takes it.
    // No zombie comes, so that none pushes the player off.
    GameRun take = RunGame(
        {Pref("Mode", 2),
         Pref("Map", 2),
         {{"t", 0.5},
          {"set", "#MainCamera"},
          {"component", "GameModesContoller"},
          {"field", "AllZombies"},
          {"value", json::array()}},
         {{"t", 1}, {"set", "Player"}, {"component", "GameObject"}, {"field", "position"}, {"value", zoneAt}},
         Probe(2, "Arrow", "GameObject", {"active"}),
         Probe(2, "Player", "GameObject", {"position"}),
         Probe(24.5, kCamera, "GameModesContoller", {"ZoneCounter"}),
         Probe(25.5, kCamera, "GameModesContoller", {"ZoneCounter"}),
         Count(25.5, "Zone"),
         Quit(26)});
    ASSERT_EQ(take.status, 0) << testing::PrintToString(take.Errors());
    EXPECT_EQ(take.Values(2, "Arrow")["active"], false); // hidden while the player stands in the zone
    // The two probes lie on either side of 25 s, the moment of the deciding step: half a second
    // before it the zone is not yet counted, half a second after it is.
    EXPECT_EQ(take.Values(24.5, kCamera)["ZoneCounter"], 0);
    EXPECT_EQ(take.Values(25.5, kCamera)["ZoneCounter"], 1);
    // Still one zone after the capture: the taken one has gone and another stands in its place, so
    // the count neither drops to 0 nor grows to 2.
    EXPECT_EQ((*take.At(25.5, "count", "Zone"))["n"], 1); // the next one
}

TEST(MatchScript, SettingsButtonsPauseTheMatchAndLeaveForTheMenu) {
    const std::string gmc = "GameModesContoller", sm = "StatisticManager";
    // The match is paused from 3.5 s to 20.5 s, long enough that a clock running on behind the
    // panel would be far off. The second opening of the settings leads to the menu and from there
    // into a new match.
    GameRun run = RunGame({Pref("Mode", 0),
                           {{"t", 3.5}, {"press", "SettingsButton"}},
                           Probe(4, kCamera, sm, {"Paused", "_settingsPanel.Active"}),
                           Probe(4, kCamera, gmc, {"Timer"}),
                           Probe(19.7, kCamera, gmc, {"Timer"}),
                           {{"t", 20.5}, {"press", "CloseSettings"}},
                           Probe(21, kCamera, sm, {"Paused", "_settingsPanel.Active"}),
                           Probe(22.7, kCamera, gmc, {"Timer"}),
                           {{"t", 23}, {"press", "SettingsButton"}},
                           {{"t", 24}, {"press", "SettingsMenuButton"}},
                           Probe(24.5, "StartButton", "GameObject", {"name"}),
                           {{"t", 24.6}, {"press", "PlayButton"}}, // the map and mode panel
                           {{"t", 25}, {"press", "StartButton"}},
                           Count(25.5, "Enemie"),
                           Quit(26)});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    // Values() returns an object with just the probed fields, so the whole answer can be compared
    // at once.
    EXPECT_EQ(run.Values(4, kCamera, sm), json({{"Paused", true}, {"_settingsPanel.Active", true}}));
    // Steps at 0, 1, 2 and 3 s: 60 - 4 = 56. The pause at 3.5 s comes before the fifth.
    EXPECT_EQ(run.Values(4, kCamera, gmc)["Timer"], 56);
    // A clock that ignored the pause would have taken 20 steps by now and read 40.
    EXPECT_EQ(run.Values(19.7, kCamera, gmc)["Timer"], 56);
    EXPECT_EQ(run.Values(21, kCamera, sm), json({{"Paused", false}, {"_settingsPanel.Active", false}}));
    // After the panel closes at 20.5 s, two steps follow by 22.7 s, so 56 becomes 54. The time
    // spent in the pause is not made up; otherwise this would read 37.
    EXPECT_EQ(run.Values(22.7, kCamera, gmc)["Timer"], 54);
    // The button belongs to the menu, so finding it by name shows that the match scene has been
    // left.
    EXPECT_EQ(run.Values(24.5, "StartButton")["name"], "StartButton"); // the menu scene
    EXPECT_EQ(run.Count(25.5, "Enemie"), 25);                          // and back into a match
}

// One long run takes the player through each weapon and then to death, so the timings depend on
// one another: each weapon gets its spell of firing, a probe of its stock, and then the press that
// changes to the next.
TEST(MatchScript, ThePlayerWalksFiresEveryWeaponSwitchesAndDies) {
    const std::string sm = "StatisticManager", gm = "GunManager";
    // A stick stays where it was put until another line moves it. The aim set at 0.2 s therefore
    // keeps the weapons firing through the run, and walking has to be ended with 0, 0.
    auto stick = [](double t, const char* which, double x, double y) {
        return json{{"t", t}, {"stick", which}, {"x", x}, {"y", y}};
    };
    auto press = [](double t) { return json{{"t", t}, {"press", "WeaponButton"}}; };
    // Each use comes 0.05 s after a press, soon enough to read the new weapon before much else
    // happens.
    auto weapon = [&](double t) { return Probe(t, "Player", gm, {"_gunIndex", "_playerRenderer.sprite"}); };
    GameRun run =
        RunGame({Pref("Character", 1),
                 Pref("Language", 1),
                 // Zombies may reach the player before the scripted end.
                 {{"t", 0.1}, {"set", kCamera}, {"component", sm}, {"field", "_hp"}, {"value", 10000}},
                 stick(0.2, "move", -1, 0),
                 stick(1.2, "move", 0, 0),
                 stick(0.2, "aim", 1, 0.4),
                 Probe(1.3, "Player", "GameObject", {"position", "rotation"}),
                 Probe(2.7, kCamera, sm, {"_bullets"}),
                 Count(2.7, "SimpleBullet"),
                 press(2.8),
                 weapon(2.85),
                 Probe(4, kCamera, sm, {"_bullets"}),
                 press(4.1),
                 weapon(4.15),
                 Probe(6.5, kCamera, sm, {"_grenades"}),
                 press(6.6),
                 weapon(6.65),
                 Probe(8.4, "Player", "AudioSource", {"clip"}),
                 {{"t", 8.5}, {"set", kCamera}, {"component", sm}, {"field", "_hp"}, {"value", 5}},
                 {{"t", 8.5}, {"call", kCamera}, {"component", sm}, {"op", "TakeDamage"}, {"arg", 5}},
                 Probe(9, kCamera, sm,
                       {"Die", "Paused", "SR.sprite", "SR.color", "SR.sortingOrder", "LoseCoin.text",
                        "LoseEnemies.text", "CoinsPerRound", "EnemiesPerRound", "_losePanel.Active",
                        "JoystickMove.active", "ButtonChangeGun.active", "Weapons.active"}),
                 Probe(9, "Player", "GameObject", {"position"}),
                 {{"t", 9.1}, {"call", "Player"}, {"component", gm}, {"op", "ChangeGun"}},
                 {{"t", 9.1}, {"call", kCamera}, {"component", sm}, {"op", "TakeDamage"}, {"arg", 10}},
                 stick(9.1, "move", 1, 0),
                 Probe(10, "Player", "GameObject", {"position"}),
                 Probe(10, "Player", gm, {"_gunIndex"}),
                 Probe(10, kCamera, sm, {"_hp", "Die"}),
                 Probe(10, "Player", "PlayerController", {"_Speed"}),
                 Quit(10.5)});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());

    json walked = run.Values(1.3, "Player");
    // The move stick is held fully left from 0.2 s to 1.2 s, one second of walking.
    EXPECT_LT(walked["position"][0].get<double>(), -5);
    // The player faces where the aim stick points, not where it walks: atan2(0.4, 1) is 21.8
    // degrees, though the walk goes left.
    EXPECT_NEAR(walked["rotation"].get<double>(), 21.8, 0.1);
    // Two shots from a stock of 350 leave 348. The waves test, which sets no Character, has 250.
    EXPECT_EQ(run.Values(2.7, kCamera, sm)["_bullets"], 348); // the pistol at 1.5 and 2.5 s
    EXPECT_GE(run.Count(2.7, "SimpleBullet"), 1);
    EXPECT_EQ(run.Values(2.85, "Player", gm),
              json({{"_gunIndex", 2}, {"_playerRenderer.sprite", "characters/soldier_rifle"}}));
    // The rifle's burst: from 3.1 s, 0.29 s apart.
    EXPECT_LE(run.Values(4, kCamera, sm)["_bullets"].get<double>(), 345);
    EXPECT_EQ(run.Values(4.15, "Player", gm),
              json({{"_gunIndex", 3}, {"_playerRenderer.sprite", "characters/soldier_melee"}}));
    EXPECT_LT(run.Values(6.5, kCamera, sm)["_grenades"].get<double>(), 5);
    // After index 3 the next press wraps round to 0. The sprite is the same for both, so the index
    // alone tells the two weapons apart.
    EXPECT_EQ(run.Values(6.65, "Player", gm),
              json({{"_gunIndex", 0}, {"_playerRenderer.sprite", "characters/soldier_melee"}}));
    EXPECT_EQ(run.Values(8.4, "Player", "AudioSource")["clip"], "melee_swing"); // the swings

    // At 8.5 s the script first sets health to 5 and then calls TakeDamage with 5, which brings it
    // to exactly 0. The two lines share one time, so their order in the script matters: against
    // the earlier 10000 the damage would not kill.
    json dead = run.Values(9, kCamera, sm);
    EXPECT_EQ(dead["Die"], true);
    EXPECT_EQ(dead["Paused"], true);
    // Either of the two pictures may be shown, so both are accepted.
    EXPECT_TRUE(dead["SR.sprite"] == "characters/soldier_dead_1" ||
                dead["SR.sprite"] == "characters/soldier_dead_2")
        << dead["SR.sprite"];
    // A grey of 130/255 with full alpha. The comparison is exact, so the digits are those of the
    // single-precision value, not a rounded 0.51.
    EXPECT_EQ(dead["SR.color"], json({0.50980395, 0.50980395, 0.50980395, 1.0}));
    EXPECT_EQ(dead["SR.sortingOrder"], 1);
    // The first wave came at the player, and the shots, the grenades and the swings felled some;
    // what they dropped may have been picked up.
    EXPECT_GT(dead["EnemiesPerRound"].get<int>(), 0);
    // How many coins and kills there are is not fixed by the test, so the expected text is built
    // from the counters read in the same probe. The texts are English because Language is 1.
    EXPECT_EQ(dead["LoseCoin.text"], "Coins collected:" + std::to_string(dead["CoinsPerRound"].get<int>()));
    EXPECT_EQ(dead["LoseEnemies.text"],
              "Enemies destroyed:" + std::to_string(dead["EnemiesPerRound"].get<int>()));
    // Losing swaps the screen over: the lose panel is up, while the move stick, the weapon button
    // and the weapons are switched off.
    EXPECT_EQ(dead["_losePanel.Active"], true);
    EXPECT_EQ(dead["JoystickMove.active"], false);
    EXPECT_EQ(dead["ButtonChangeGun.active"], false);
    EXPECT_EQ(dead["Weapons.active"], false);
    // Afterwards nothing changes: no switch, no damage, no walking.
    EXPECT_EQ(run.Values(10, "Player", gm)["_gunIndex"], 0);
    // The hit of 10 at 9.1 s leaves health at 0, not -10.
    EXPECT_EQ(run.Values(10, kCamera, sm), json({{"_hp", 0}, {"Die", true}}));
    EXPECT_EQ(run.Values(10, "Player", "PlayerController")["_Speed"], 0);
    // The move stick was pushed right at 9.1 s; the exact comparison shows that nine tenths of a
    // second of it did not shift the body at all.
    EXPECT_EQ(run.Values(10, "Player")["position"], run.Values(9, "Player")["position"]);
}

TEST(MatchScript, TheBuilderRollsABarrelAndSpeedsUp) {
    const std::string pc = "PlayerController";
    // Two presses at the same time both count, which brings the weapon to index 4 by 0.6 s. The
    // aim stick is already held by then, so the barrel follows without a further line.
    GameRun run = RunGame({Pref("Character", 2),
                           {{"t", 0.2}, {"stick", "aim"}, {"x", -1}, {"y", -0.2}},
                           {{"t", 0.5}, {"press", "WeaponButton"}},
                           {{"t", 0.5}, {"press", "WeaponButton"}},
                           Probe(0.6, "Player", "GunManager", {"_gunIndex", "CurrentGunIcon.sprite"}),
                           Count(2.4, "Barrel"),
                           Probe(2.4, kCamera, "StatisticManager", {"_barrels"}),
                           // A speed pickup, as a zombie's drop would give it.
                           {{"t", 2.5},
                            {"call", kCamera},
                            {"component", "StatisticManager"},
                            {"op", "ItemCollected"},
                            {"arg", 4}},
                           Probe(2.6, "Player", pc, {"_Speed", "PostProcessing_ChromaticObberation.weight"}),
                           Probe(6.6, "Player", pc, {"_Speed", "PostProcessing_ChromaticObberation.weight"}),
                           Quit(6.7)});
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    EXPECT_EQ(run.Values(0.6, "Player"),
              json({{"_gunIndex", 4}, {"CurrentGunIcon.sprite", "weapons/icon_barrel"}}));
    EXPECT_EQ(run.Count(2.4, "Barrel"), 1);
    EXPECT_EQ(run.Values(2.4, kCamera)["_barrels"], 4);
    // A tenth of a second after the pickup both the speed and the screen effect are at their full
    // value.
    EXPECT_EQ(run.Values(2.6, "Player", pc),
              json({{"_Speed", 10}, {"PostProcessing_ChromaticObberation.weight", 1}}));
    // By 4.1 s after the pickup the boost has run out: the speed is back from 10 to 6 and the
    // effect has faded to 0.
    EXPECT_EQ(run.Values(6.6, "Player", pc),
              json({{"_Speed", 6}, {"PostProcessing_ChromaticObberation.weight", 0}}));
}

// What a minute of a mode on the valley shows, sampled four times a second: the vitals, the enemy
// bullets in flight and the pickups lying about (they carry no tag: counted by their component).
struct MatchSamples {
    bool bitten = false; // health went down by a bite's 5 at least once
    // A bullet in flight through several samples is added each time, so the sum tells whether any
    // were fired, not how many.
    int bullets = 0;     // enemy bullets seen, summed over the samples
    int pickups = 0;     // the most pickups lying about at once
    // The game's own count at the last sample.
    int kills = 0;
    json player;  // the player's position at the end
    // The whole answer of the count, with the number under "n" and the places under "positions".
    json zombies; // the zombies at the end, corpses included
};

// Adds the mode, the huge health and the sampling lines to the caller's script, plays it to the
// end and folds the samples into one result. The caller supplies just what the player does, and
// end should be a multiple of 0.25 so that the last sample falls on it.
MatchSamples PlayOnTheValley(int mode, double end, std::vector<json> script,
                             const test::GameOptions& options) {
    // The maximum is raised together with the health, and before it, so that 100000 does not
    // exceed the limit.
    const std::string sm = "StatisticManager";
    for (json line :
         {Pref("Mode", mode), Pref("Map", 0),
          json{{"t", 0.05}, {"set", kCamera}, {"component", sm}, {"field", "_max_HP"}, {"value", 100000}},
          json{{"t", 0.05}, {"set", kCamera}, {"component", sm}, {"field", "_hp"}, {"value", 100000}},
          Probe(end, "Player", "GameObject", {"position"}), Count(end, "Enemie"), Quit(end + 0.5)})
        script.push_back(line);
    // In the waves, the second wave (with its shooting zombies) is brought forward to 2 s.
    if (mode == 0)
        script.push_back({{"t", 1},
                          {"set", kCamera},
                          {"component", "GameModesContoller"},
                          {"field", "Timer"},
                          {"value", 1}});
    // The times are kept as they were sent, so that the answers are looked up with the very same
    // numbers. Steps of 0.25 are exact in binary, so t gathers no rounding error and the sample at
    // end is included.
    std::vector<double> samples;
    for (double t = 0.25; t <= end; t += 0.25) {
        script.push_back(Probe(t, kCamera, sm, {"_hp", "EnemiesPerRound"}));
        script.push_back(Count(t, "EnemyBullet"));
        script.push_back({{"t", t}, {"count", "*"}, {"component", "ItemCollectable"}});
        samples.push_back(t);
    }
    GameRun run = RunGame(script, options);
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and can't be used in a
    // function that returns one. For the same reason a missing sample below is reported with
    // ADD_FAILURE and a plain return.
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    MatchSamples out;
    // Matches the health set at 0.05 s, so that the first sample at 0.25 s has something to be
    // compared with.
    double health = 100000;
    for (double t : samples) {
        json vitals = run.Values(t, kCamera, sm);
        const json* items = run.At(t, "count", "*", "ItemCollectable");
        if (!vitals.is_object() || !items) {
            ADD_FAILURE() << "no sample at " << t;
            return out;
        }
        // Looks for a drop of exactly 5 between neighbouring samples: 100000 to 99995 counts. Two
        // bites within one quarter second make 10 and don't, but a single lone bite in the whole
        // run is enough.
        out.bitten = out.bitten || health - vitals["_hp"].get<double>() == 5;
        health = vitals["_hp"].get<double>();
        EXPECT_GE(vitals["EnemiesPerRound"].get<int>(), out.kills) << t; // kills only ever add up
        out.kills = vitals["EnemiesPerRound"].get<int>();
        // A negative count is taken as 0, so that it can't lower the sum.
        out.bullets += std::max(0, run.Count(t, "EnemyBullet"));
        out.pickups = std::max(out.pickups, (*items)["n"].get<int>());
    }
    out.player = run.Values(end, "Player")["position"];
    // Without an answer the field stays a null value.
    if (const json* zombies = run.At(end, "count", "Enemie")) out.zombies = *zombies;
    return out;
}

// Both long tests start straight in the match scene with the same seed; extra adds to the game's
// options, as "--bot" does for the autoplay.
test::GameOptions OnTheMatchScene(const std::string& extra = "") {
    test::GameOptions o;
    o.scene = 1;
    o.seed = 3;
    o.extra = extra;
    return o;
}

// Corpses count too, since the list includes them: a zombie that reached the player and fell there
// still shows that it came. A zombie at exactly the given distance is not counted.
int NearThePlayer(const MatchSamples& m, double within) {
    int near = 0;
    for (const json& p : m.zombies["positions"])
        if (std::hypot(p[0].get<double>() - m.player[0].get<double>(),
                       p[1].get<double>() - m.player[1].get<double>()) < within)
            ++near;
    return near;
}

TEST(MatchScript, ZombiesComeBiteAndShootInEveryMode) {
    // The player stands at the valley's start, too tough to die, and sweeps the rifle round (the
    // pistol in the capture mode, where zombies come one at a time and the rifle felled them all on
    // their way).
    for (int mode = 0; mode < 3; ++mode) {
        // Puts the mode into each failure message, including those raised inside
        // PlayOnTheValley(), which would otherwise look alike for all three.
        SCOPED_TRACE("mode " + std::to_string(mode));
        std::vector<json> script;
        if (mode != 2) script.push_back({{"t", 0.5}, {"press", "WeaponButton"}});
        for (double t = 1; t < 30; t += 0.25) {
            // The stick turns by 2.2 radians a second, about 32 degrees a step and a full round in
            // under 3 s. Cosine and sine keep it at full deflection throughout.
            const double a = t * 2.2;
            script.push_back({{"t", t}, {"stick", "aim"}, {"x", std::cos(a)}, {"y", std::sin(a)}});
        }
        MatchSamples m = PlayOnTheValley(mode, 30, script, OnTheMatchScene());
        EXPECT_TRUE(m.bitten);
        EXPECT_GT(m.bullets, 0);
        EXPECT_GT(NearThePlayer(m, 3), 0); // they came from the edges to the player
        if (mode == 0) {
            // 25 from the first frame and 25 from the wave brought forward to 2 s.
            EXPECT_EQ(m.zombies["n"], 50); // both waves, corpses included
        }
    }
}

TEST(MatchScript, ZombiesFallIntoCorpsesAndDropPickupsInEveryMode) {
    // The autoplay player plays a minute of each mode, too tough to die; two in the capture, whose
    // zombies come one at a time: with one kill in five dropping something, the fifteen kills of a
    // minute may leave nothing.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // The script is empty because the autoplay moves and shoots. The doubled time gives the
        // capture mode about 30 kills: at one drop in five, the chance of none falls from 0.8^15,
        // about 3.5%, to 0.8^30, about 0.1%.
        MatchSamples m = PlayOnTheValley(mode, mode == 2 ? 120 : 60, {}, OnTheMatchScene("--bot"));
        EXPECT_GT(m.kills, 0);
        // This is the peak over the samples, so pickups that were collected before the end still
        // count. The number of kills is printed to show whether a zero could be mere chance.
        EXPECT_GT(m.pickups, 0) << "kills " << m.kills;
        EXPECT_GT(m.bullets, 0);
        // The fallen lie where they fell, still zombies: none is taken away.
        EXPECT_GE(m.zombies["n"].get<int>(), m.kills);
        if (mode == 0) {
            // Still 50 after the full minute: the fallen are included, and no third wave has come
            // by then.
            EXPECT_EQ(m.zombies["n"], 50);
        }
    }
}
