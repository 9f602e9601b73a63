// The match controller: the chosen map, the three mode timelines, the waves,
// the zombie and zone spawns and victory.
#include "Animator.h"
#include "GameModesContoller.h"
#include "MatchFixtures.h"
#include "Random.h"
#include "StatisticManager.h"
#include "Ui.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <vector>

using test::MatchScene;
using test::MatchSceneOptions;
using test::TestWorld;

namespace {

// Builds a match world with a chosen mode, map, language and random seed, and checks the match
// controller second by second against fixed values or a parallel run of the same random draws.
// Match stores the settings, loads the scene and holds the controller and the vitals. Replica is a
// second random source whose draws must follow the controller's order exactly, and ExpectSpawned
// compares its results with the zombies in the scene. Time moves through the test world's clock,
// and each test checks that the load succeeded before it uses its match.
struct Match {
    Match(int mode, int map, int language = 1, uint64_t seed = 7, const MatchSceneOptions& options = {})
        : w(seed) {
        // The settings must be stored before the load, since the controller has already chosen its
        // mode and map by the time Load returns.
        w.Prefs().SetInt("Mode", mode);
        w.Prefs().SetInt("Map", map);
        w.Prefs().SetInt("Language", language);
        loaded = w.Load(MatchScene(options));
        gmc = w.Get<GameModesContoller>("Main Camera");
        sm = w.Get<StatisticManager>("Main Camera");
    }
    size_t Zombies() const { return w.scene->FindAllWithTag("Enemie").size(); }
    std::vector<eng::GameObject*> ZombieList() const { return w.scene->FindAllWithTag("Enemie"); }
    size_t Zones() const { return w.scene->FindAllWithTag("Zone").size(); }
    float Bar() const { return w.Get<eng::Image>("ClockBar")->fillAmount; }
    std::string Counter() const { return w.Get<eng::Text>("WaveCounter")->text; }
    // Victory is read from the flag on the win panel's animator, not from the controller.
    bool Won() const { return w.Get<eng::Animator>("WinPanel")->GetBool("Active"); }
    bool Active(const char* name) const { return w.Find(name)->ActiveSelf(); }

    TestWorld w;
    bool loaded = false;
    GameModesContoller* gmc = nullptr;
    StatisticManager* sm = nullptr;
};

// What one spawn should have produced.
struct Spawn {
    std::string templ;
    eng::Vec2 at;
};

// A replica of the game's random source, with the zombies spawned at each point so far.
struct Replica {
    explicit Replica(uint64_t seed) : r(seed) {}
    // Takes the point first and the template second from one stream; swapped, the replica would
    // drift away from the controller. The count per point is shared by all kinds of zombie: if
    // point 2 is drawn for a simple one and later for a strong one, they get offsets 0 and 1.
    Spawn Draw(int map, const std::vector<std::string>& templates, int points = 4) {
        int point = r.Range(0, points);
        int index = r.Range(0, static_cast<int>(templates.size()));
        // The first draw grows the counts to one zero per point; later calls with the same number
        // of points leave them as they are.
        placed.resize(points);
        return {templates[index],
                test::SpawnPoint(map, point) + GameModesContoller::SpawnOffset(placed[point]++)};
    }
    eng::Random r;
    std::vector<int> placed;
};

// Compares by index, so the scene must list the zombies in the order they were spawned. The count
// is asserted first, because the loop reads a zombie for each expected entry.
void ExpectSpawned(const std::vector<eng::GameObject*>& zombies, const std::vector<Spawn>& expected) {
    ASSERT_EQ(zombies.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("zombie " + std::to_string(i));
        EXPECT_EQ(zombies[i]->Name(), expected[i].templ);
        EXPECT_EQ(zombies[i]->Position().xy(), expected[i].at);
        EXPECT_EQ(zombies[i]->Rotation(), 0);
    }
}

// True if the spot lies within the spiral's radius of at least one of the map's points; the small
// margin takes up float rounding.
bool NearASpawnPoint(int map, eng::Vec2 at, int points = 4) {
    for (int k = 0; k < points; ++k)
        if ((at - test::SpawnPoint(map, k)).Length() <= GameModesContoller::kSpiralRadius + 1e-4f)
            return true;
    return false;
}

// The order within a list matters, because a drawn index picks the name: 1 in kSimple is SimpleB.
// kAll is the list of the capture mode.
const std::vector<std::string> kSimple = {"SimpleA", "SimpleB"}, kStrong = {"Strong"},
                               kShooting = {"Shooting"}, kAll = {"SimpleA", "Strong", "Shooting"};

} // namespace

TEST(GameModesContoller, CreationSetsUpTheChosenMode) {
    struct Case {
        int mode;
        int timer, wave;
        bool arrow, counter;
        size_t zombies, zones;
        float bar;
        const char* counterText;
    };
    // The clock has already taken its first step when Load returns: 60 has become 59 in mode 0 and
    // 300 has become 299 in modes 1 and 2, so the bar reads 59/60 or 299/300. Mode 0 also has its
    // first wave out, 20 simple and 5 strong zombies.
    const Case cases[] = {
        {0, 59, 1, false, true, 25, 0, 59.0f / 60, "Wave: 1"},
        {1, 299, 0, false, false, 0, 0, 299.0f / 300, ""},
        {2, 299, 0, true, false, 0, 1, 299.0f / 300, ""},
        {3, 0, 0, true, true, 0, 0, 1, ""}, // no such mode: no timeline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Match m(c.mode, 0);
        ASSERT_TRUE(m.loaded) << m.w.lastError;
        EXPECT_EQ(m.gmc->ChoosedMode, c.mode);
        EXPECT_EQ(m.gmc->Timer, c.timer);
        EXPECT_EQ(m.gmc->Wave, c.wave);
        EXPECT_EQ(m.Active("Arrow"), c.arrow);
        EXPECT_EQ(m.Active("WaveCounter"), c.counter);
        EXPECT_EQ(m.Zombies(), c.zombies);
        EXPECT_EQ(m.Zones(), c.zones);
        EXPECT_FLOAT_EQ(m.Bar(), c.bar);
        EXPECT_EQ(m.Counter(), c.counterText);
    }
}

TEST(GameModesContoller, OnlyTheChosenMapStaysShown) {
    struct Case {
        int map;
        bool valley, village, dacha;
    };
    // Map 3 matches none of the three, and then none is hidden.
    const Case cases[] = {
        {0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {3, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map));
        Match m(1, c.map);
        ASSERT_TRUE(m.loaded) << m.w.lastError;
        EXPECT_EQ(m.gmc->ChoosedMap, c.map);
        EXPECT_EQ(m.Active("MapValley"), c.valley);
        EXPECT_EQ(m.Active("MapVillage"), c.village);
        EXPECT_EQ(m.Active("MapDacha"), c.dacha);
    }
}

TEST(GameModesContoller, FirstWaveArrivesInTheFirstFrameAtTheChosenMapsSpawnPoints) {
    for (int map = 0; map < 3; ++map) {
        SCOPED_TRACE("map " + std::to_string(map));
        Match m(0, map, 1, 40 + map);
        ASSERT_TRUE(m.loaded) << m.w.lastError;
        // The same seed as the match, 40 for map 0 up to 42 for map 2. The comparison also needs
        // the first zombie's draw to be the match's very first.
        Replica replica(40 + map);
        std::vector<Spawn> expected;
        // Simple zombies are drawn before strong ones, and the strong ones continue the counts: at
        // a point that already holds six, the next one gets offset 6.
        for (int i = 0; i < 20; ++i) expected.push_back(replica.Draw(map, kSimple));
        for (int i = 0; i < 5; ++i) expected.push_back(replica.Draw(map, kStrong));
        ExpectSpawned(m.ZombieList(), expected);
        EXPECT_EQ(m.gmc->MaxSimpleZombie, 20);
        EXPECT_EQ(m.gmc->MaxStrongZombie, 5);
    }
}

TEST(GameModesContoller, ZombiesSpawnedAtOnePointStandApartOnASpiralAroundIt) {
    const float R = GameModesContoller::kSpiralRadius;
    const int places = GameModesContoller::kSpiralPlaces;
    EXPECT_EQ(GameModesContoller::SpawnOffset(0), (eng::Vec2{0, 0})); // the first stands on the point
    float closest = 1e9f;
    for (int a = 0; a < places; ++a) {
        eng::Vec2 offset = GameModesContoller::SpawnOffset(a);
        EXPECT_LE(offset.Length(), R + 1e-5f) << a;
        EXPECT_EQ(GameModesContoller::SpawnOffset(a + places), offset) << a; // then the spiral starts again
        // Measures each pair once and skips a place against itself, whose distance of 0 would hide
        // the real minimum.
        for (int b = a + 1; b < places; ++b)
            closest = std::min(closest, (offset - GameModesContoller::SpawnOffset(b)).Length());
    }
    EXPECT_GT(closest, 0.44f);

    // A whole wave on four points: no two bodies share a spot, each stays by its point.
    Match m(0, 1, 1, 3);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    std::vector<eng::GameObject*> zombies = m.ZombieList();
    ASSERT_EQ(zombies.size(), 25u);
    for (size_t i = 0; i < zombies.size(); ++i) {
        EXPECT_TRUE(NearASpawnPoint(1, zombies[i]->Position().xy())) << i;
        // The pairs include zombies of different points, so this also covers the spirals of
        // neighbouring points running into each other.
        for (size_t j = i + 1; j < zombies.size(); ++j)
            EXPECT_GT((zombies[i]->Position().xy() - zombies[j]->Position().xy()).Length(), 0.44f)
                << i << " " << j;
    }
}

TEST(GameModesContoller, CounterIsWrittenInTheLanguageReadAtEachStep) {
    Match m(0, 0, 0);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    EXPECT_EQ(m.Counter(), "Волна: 1");
    m.w.Prefs().SetInt("Language", 1);
    // The counter keeps its old text until the next step of the clock, so each change of the
    // setting is followed by a run to the next full second. The steps at 0, 1 and 2 s take the
    // clock from 60 to 57.
    m.w.RunUntil(1);
    EXPECT_EQ(m.Counter(), "Wave: 1");
    m.w.Prefs().SetInt("Language", 5); // no texts of its own: the counter reads Russian
    m.w.RunUntil(2);
    EXPECT_EQ(m.Counter(), "Волна: 1");
    EXPECT_EQ(m.gmc->Timer, 57);
}

TEST(GameModesContoller, WavesArriveEverySixtySecondsAndTheLastOneEndsInVictory) {
    Match m(0, 1);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    struct Arrival {
        double at;
        int wave;
        size_t zombies; // all waves so far: waves are timed, not cleared
    };
    // Steps fall on full seconds from 0 on, so the first 60 runs out at 59 s and the later waves
    // follow 60 s apart. The totals grow from 25 by 25, 1, 25 and 12.
    const Arrival arrivals[] = {{59, 2, 50}, {119, 3, 51}, {179, 4, 76}, {239, 5, 88}};
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE("wave " + std::to_string(a.wave));
        m.w.RunUntil(a.at - 0.01);
        EXPECT_EQ(m.gmc->Wave, a.wave - 1);
        EXPECT_EQ(m.gmc->Timer, 1);
        m.w.RunUntil(a.at);
        EXPECT_EQ(m.gmc->Wave, a.wave);
        EXPECT_EQ(m.gmc->Timer, 60);
        EXPECT_EQ(m.Zombies(), a.zombies);
        EXPECT_EQ(m.Counter(), "Wave: " + std::to_string(a.wave - 1)); // the counter follows on the next step
        m.w.RunUntil(a.at + 1);
        EXPECT_EQ(m.Counter(), "Wave: " + std::to_string(a.wave));
        EXPECT_FLOAT_EQ(m.Bar(), 59.0f / 60);
        EXPECT_FALSE(m.Won());
    }
    // The last wave's makeup: 10 shooting zombies and 2 bosses are the 12 that bring 76 to 88.
    EXPECT_EQ(m.gmc->MaxShootingZombie, 10);
    EXPECT_EQ(m.gmc->MaxGreenBoss, 2);
    m.w.RunUntil(298.99);
    EXPECT_FALSE(m.Won());
    m.w.RunUntil(299);
    EXPECT_EQ(m.gmc->Timer, 0);
    EXPECT_TRUE(m.Won());
    EXPECT_TRUE(m.sm->Paused);
    // Well past the win, which paused the match: no sixth wave comes and the counts stand.
    m.w.RunUntil(330);
    EXPECT_EQ(m.gmc->Wave, 5);
    EXPECT_EQ(m.Zombies(), 88u);
    EXPECT_EQ(m.Counter(), "Wave: 5");
}

TEST(GameModesContoller, TheThirdWaveIsOneBossAtASpawnPoint) {
    Match m(0, 2, 1, 9);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    m.w.RunUntil(119);
    std::vector<eng::GameObject*> zombies = m.ZombieList();
    ASSERT_EQ(zombies.size(), 51u);
    // The latest spawned is last in the list, after the 50 zombies of the first two waves.
    eng::GameObject* boss = zombies.back();
    EXPECT_EQ(boss->Name(), "Boss");
    EXPECT_TRUE(NearASpawnPoint(2, boss->Position().xy()))
        << boss->Position().x << ", " << boss->Position().y;
    EXPECT_EQ(m.gmc->MaxGreenBoss, 1);
    // The numbers belong to the current wave: 20 simple zombies in the first, none in this one.
    EXPECT_EQ(m.gmc->MaxSimpleZombie, 0);
}

TEST(GameModesContoller, PauseFreezesTheClockAndTheSpawnsOfEveryMode) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Match m(mode, 0);
        ASSERT_TRUE(m.loaded) << m.w.lastError;
        m.w.RunUntil(10);
        // SettingsPanel(0) opens the settings and pauses the match; 1 closes them and lets it go
        // on.
        m.sm->SettingsPanel(0);
        const int timer = m.gmc->Timer;
        const size_t zombies = m.Zombies();
        const float bar = m.Bar();
        m.w.RunUntil(80); // long enough for a wave, and for many spawn tries
        EXPECT_EQ(m.gmc->Timer, timer);
        EXPECT_EQ(m.Zombies(), zombies);
        EXPECT_EQ(m.Bar(), bar);
        EXPECT_EQ(m.gmc->Wave, mode == 0 ? 1 : 0);
        m.sm->SettingsPanel(1);
        // One second after the pause ends a single step has been taken; the 70 paused seconds are
        // not caught up on.
        m.w.RunUntil(81);
        EXPECT_EQ(m.gmc->Timer, timer - 1);
    }
}

TEST(GameModesContoller, DeathFreezesTheClockAndTheSpawnsToo) {
    Match m(1, 0);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    m.w.RunUntil(100);
    // The flag alone must stop the match; no damage is dealt here.
    m.sm->Die = true;
    const int timer = m.gmc->Timer;
    const size_t zombies = m.Zombies();
    m.w.RunUntil(400);
    EXPECT_EQ(m.gmc->Timer, timer);
    EXPECT_EQ(m.Zombies(), zombies);
    EXPECT_FALSE(m.Won());
}

namespace {

// The race's draws, step by step: a kind, a spawn point, and a template for kinds 0 to 2.
struct RaceDraws {
    std::vector<Spawn> spawns;
    int tries = 0;
    int lastKind = -1;
};

// Runs the race's countdown without a match. A try falls where the count divides by 3, at 297, 294
// and so on down to 0, which makes 100 tries.
RaceDraws DrawRace(uint64_t seed, int map) {
    Replica r(seed);
    RaceDraws out;
    const std::vector<std::string>* lists[] = {&kSimple, &kStrong, &kShooting};
    for (int timer = 299; timer >= 0; --timer) {
        if (timer % 3 != 0) continue;
        ++out.tries;
        out.lastKind = r.r.Range(0, 4);
        // The kind is drawn before the point and the template. Kind 3 spawns nothing but still
        // uses up one draw; leaving that out would shift the draws after it.
        if (out.lastKind < 3)
            out.spawns.push_back(r.Draw(map, *lists[out.lastKind]));
        else
            r.r.Range(0, 4);
    }
    return out;
}

} // namespace

TEST(GameModesContoller, RaceTriesASpawnEveryThreeSecondsAndTheLastStepSpawnsBeforeVictory) {
    // Seeds are tried upwards from 1 until the hundredth kind is not 3. With a 3 there the last
    // step would add no zombie, and the count just before it would not be one short.
    uint64_t seed = 1;
    while (DrawRace(seed, 1).lastKind == 3) ++seed; // a match whose last try spawns
    RaceDraws draws = DrawRace(seed, 1);
    ASSERT_EQ(draws.tries, 100);

    Match m(1, 1, 1, seed);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    m.w.RunUntil(1);
    EXPECT_EQ(m.Zombies(), 0u); // the first try comes 2 s after the start
    m.w.RunUntil(298);
    EXPECT_EQ(m.gmc->Timer, 1);
    EXPECT_EQ(m.Zombies(), draws.spawns.size() - 1);
    EXPECT_FALSE(m.Won());
    m.w.RunUntil(299);
    EXPECT_EQ(m.gmc->Timer, 0);
    EXPECT_FLOAT_EQ(m.Bar(), 0);
    ExpectSpawned(m.ZombieList(), draws.spawns); // the last try spawned although the step also won
    EXPECT_TRUE(m.Won());
    EXPECT_TRUE(m.sm->Paused);
    m.w.RunUntil(320);
    EXPECT_EQ(m.Zombies(), draws.spawns.size());
}

TEST(GameModesContoller, RaceIsNeverWonByAPlayerWhoDiedBeforeTheEnd) {
    Match m(1, 0);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    m.w.RunUntil(298);
    // At 298 s the clock stands at 1, a single step short of victory, and death keeps that step
    // from being taken.
    m.sm->Die = true;
    m.w.RunUntil(400);
    EXPECT_EQ(m.gmc->Timer, 1);
    EXPECT_FALSE(m.Won());
}

TEST(GameModesContoller, CaptureModeSpawnsEveryThreeSecondsThenEverySecondOnceTheClockRunsOut) {
    Match m(2, 2, 1, 5);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    Replica replica(5);
    // The first zone is placed at creation, so its two draws come before those of the first
    // zombie. They are made directly on the source, since Draw would also count a zombie at a
    // point.
    replica.r.Range(0, 3); // the first zone's template
    replica.r.Range(0, 4); // and position
    std::vector<Spawn> expected;
    for (int timer = 299; timer >= 0; --timer)
        if (timer % 3 == 0) expected.push_back(replica.Draw(2, kAll));
    m.w.RunUntil(299);
    EXPECT_EQ(m.gmc->Timer, 0);
    ExpectSpawned(m.ZombieList(), expected);
    // The clock stays at 0, which divides by 3, so each step now spawns: five more zombies from
    // 300 to 304 s, after the 100 of the countdown.
    for (int second = 300; second < 305; ++second) {
        m.w.RunUntil(second);
        expected.push_back(replica.Draw(2, kAll));
        EXPECT_EQ(m.Zombies(), expected.size());
    }
    ExpectSpawned(m.ZombieList(), expected);
    EXPECT_EQ(m.gmc->Timer, 0);
    EXPECT_FALSE(m.Won()); // the clock never ends this mode
}

TEST(GameModesContoller, ZonesArePlacedAtTheMapsZonePositionsAndTheThirdCaptureWins) {
    MatchSceneOptions options;
    options.controllerShakes = false;
    Match m(2, 1, 1, 21, options);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    // This replica makes just two draws per zone, so it stays in step only while nothing else
    // draws from the match's source in between. The captures are over within three frames, before
    // the first zombie draw at 2 s.
    eng::Random replica(21);
    for (int capture = 0; capture < 3; ++capture) {
        SCOPED_TRACE("zone " + std::to_string(capture + 1));
        int templ = replica.Range(0, 3);
        int place = replica.Range(0, 4);
        std::vector<eng::GameObject*> zones = m.w.scene->FindAllWithTag("Zone");
        ASSERT_FALSE(zones.empty());
        eng::GameObject* zone = zones.back();
        EXPECT_EQ(zone->Name(), "Zone" + std::to_string(templ));
        EXPECT_EQ(zone->Position().xy(), test::ZonePosition(1, place));
        // The zone is removed by hand before the capture is reported, so that the last zone in the
        // list on the next round is the new one and none is left after the third.
        m.w.scene->Destroy(zone);
        m.w.Frame();
        m.gmc->ZoneCaptured();
        EXPECT_EQ(m.gmc->ZoneCounter, capture + 1);
    }
    EXPECT_EQ(m.Zones(), 0u); // no fourth zone
    EXPECT_TRUE(m.Won());
    EXPECT_TRUE(m.sm->Paused);
}

TEST(GameModesContoller, ACaptureShakesTheCameraBriefly) {
    Match m(2, 0);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    eng::GameObject* camera = m.w.Find("Main Camera");
    m.gmc->ZoneCaptured();
    // The camera has moved by the time the call returns, before a frame has run, and by 0.11 s it
    // is back exactly at its place.
    EXPECT_FALSE(camera->LocalPosition() == (eng::Vec3{0, 0, -10}));
    m.w.RunUntil(0.11);
    EXPECT_EQ(camera->LocalPosition(), (eng::Vec3{0, 0, -10}));
}

TEST(GameModesContoller, ACaptureByADeadPlayerCountsButLeadsNowhere) {
    Match m(2, 0);
    ASSERT_TRUE(m.loaded) << m.w.lastError;
    m.w.scene->Destroy(m.w.scene->FindWithTag("Zone"));
    m.w.Frame();
    m.sm->Die = true;
    m.gmc->ZoneCaptured();
    EXPECT_EQ(m.gmc->ZoneCounter, 1);
    EXPECT_EQ(m.Zones(), 0u);
    // For a living player the third capture wins; here the count reaches 3 and the win panel's
    // flag stays off.
    m.gmc->ZoneCaptured();
    m.gmc->ZoneCaptured();
    EXPECT_EQ(m.gmc->ZoneCounter, 3);
    EXPECT_FALSE(m.Won());
}

TEST(GameModesContoller, ZoneDrawsStayWithinShortListsAndUseOnlyTheFirstOfLongOnes) {
    struct Case {
        int templates, positions;
    };
    // At most 3 templates and 4 positions are in use: lists of 5 and 6 must still give indexes 0
    // to 2 and 0 to 3, and lists of one entry must give 0.
    const Case cases[] = {{1, 1}, {2, 3}, {3, 4}, {5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.templates) + " templates, " + std::to_string(c.positions) +
                     " positions");
        MatchSceneOptions options;
        options.zoneTemplates = c.templates;
        options.zonePositions = c.positions;
        // Several seeds are needed, because an index beyond the limit shows up only if a draw
        // happens to hit it.
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            Match m(2, 0, 1, seed, options);
            ASSERT_TRUE(m.loaded) << m.w.lastError;
            for (int capture = 0; capture < 2; ++capture) {
                eng::GameObject* zone = m.w.scene->FindWithTag("Zone");
                ASSERT_NE(zone, nullptr);
                // The template's index is the last character of its name, so Zone2 gives 2.
                int templ = zone->Name().back() - '0';
                EXPECT_LT(templ, std::min(c.templates, 3));
                // Dividing x by 10 gives back the place's index, which relies on the fixture's
                // zone positions for map 0: x 30 is place 3.
                float place = zone->Position().x / 10;
                EXPECT_LT(place, std::min(c.positions, 4));
                m.w.scene->Destroy(zone);
                m.w.Frame();
                m.gmc->ZoneCaptured();
            }
        }
    }
}

TEST(GameModesContoller, NoZoneTemplatesOrPositionsMeansNoZone) {
    for (int which = 0; which < 2; ++which) {
        MatchSceneOptions options;
        (which == 0 ? options.zoneTemplates : options.zonePositions) = 0;
        Match m(2, 0, 1, 7, options);
        ASSERT_TRUE(m.loaded) << m.w.lastError;
        EXPECT_EQ(m.Zones(), 0u);
        m.gmc->ZoneCaptured();
        EXPECT_EQ(m.Zones(), 0u);
    }
}
