// The HUD's arrows towards threats out of sight look through every zombie of the match once a
// frame: the gunmen and bosses for those out of sight, the melee zombies for one in sight or the
// nearest. Measured on the real game scene with a crowd far out of sight (so that no melee zombie
// cuts the search short), a few dozen gunmen among them and the corpses of earlier fights, which
// the search never meets: fallen zombies leave the lists it walks.
#include "BenchSupport.h"
#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "Random.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "ThreatMarkers.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Processor time of this thread: on a shared machine the wall clock also counts the others' turns.
double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct MarkedScene {
    std::unique_ptr<eng::Scene> scene;
    ThreatMarkers* markers = nullptr;
};

// The game scene with `zombies` living ones beyond the view and `corpses` fallen as in a fight:
// dead, their frame hooks stopped, and the frame that saw them fall over.
MarkedScene BuildMarkedScene(int zombies, int corpses, std::string& error) {
    eng::Services& services = bench::Services();
    services.Prefs().SetInt("Mode", 0);
    services.Prefs().SetInt("Map", 1);
    MarkedScene m;
    m.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", services, error);
    if (!m.scene) return m;
    eng::Scene& scene = *m.scene;
    scene.RunCreation();
    scene.Frame(1.0f / 120);
    for (eng::GameObject* z : scene.FindAllWithTag("Enemie")) scene.Destroy(z);
    scene.Frame(1.0f / 120);
    const eng::Vec2 player = scene.FindByName("Player")->Position().xy();
    eng::Random random;
    random.Seed(3);
    // Beyond the view on every side: 30 to 80 units from the player.
    auto far = [&] {
        const float r = random.Range(30.0f, 80.0f), a = random.Range(0.0f, 6.2831853f);
        return eng::Vec3{player.x + r * std::cos(a), player.y + r * std::sin(a), 0};
    };
    for (int i = 0; i < zombies + corpses; ++i) {
        const char* templ = i % 20 == 0 ? "ShootingZombie" : "SimpleZombie1";
        eng::GameObject* z = scene.Instantiate(scene.FindTemplate(templ), far(), 0);
        if (i < zombies) continue;
        auto fall = [](auto* controller) {
            if (!controller) return;
            controller->_isDead = true;
            controller->StopFrameHooks();
        };
        fall(z->GetComponent<EnemieController>());
        fall(z->GetComponent<EnemyWithGunController>());
    }
    scene.RunDestroys(); // the end of the frame in which they fell
    m.markers = scene.FindByName("ThreatMarkers")->GetComponent<ThreatMarkers>();
    return m;
}

void BM_ThreatMarkersFrame(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    const int corpses = static_cast<int>(state.range(1));
    std::string error;
    MarkedScene m = BuildMarkedScene(zombies, corpses, error);
    if (!m.scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        m.markers->Update();
        benchmark::DoNotOptimize(m.markers->Marked().data());
    }
    state.counters["marked"] = static_cast<double>(m.markers->Marked().size());
    state.counters["s_per_zombie"] =
        benchmark::Counter(static_cast<double>(zombies),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    m.scene->Unload();
}

// What corpses cost the arrows: a thousand living zombies alone and beside ten thousand corpses,
// one pass of each in turn so that the machine's ups and downs fall on both alike. The goal is
// nothing: the same pass with and without them.
void BM_ThreatMarkersCorpses(benchmark::State& state) {
    constexpr int kZombies = 1000, kCorpses = 10000;
    std::string error;
    MarkedScene bare = BuildMarkedScene(kZombies, 0, error);
    MarkedScene strewn = BuildMarkedScene(kZombies, kCorpses, error);
    if (!bare.scene || !strewn.scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    double bareUs = 0, strewnUs = 0;
    for (auto _ : state) {
        const double start = ThreadCpuUs();
        bare.markers->Update();
        benchmark::DoNotOptimize(bare.markers->Marked().data());
        const double middle = ThreadCpuUs();
        strewn.markers->Update();
        benchmark::DoNotOptimize(strewn.markers->Marked().data());
        const double end = ThreadCpuUs();
        bareUs += middle - start;
        strewnUs += end - middle;
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["no_corpses_us"] = bareUs / passes;
    state.counters["corpses_10k_us"] = strewnUs / passes;
    state.counters["us_per_1000_corpses"] = (strewnUs - bareUs) / passes / (kCorpses / 1000.0);
    state.counters["goal_us"] = 0;
    bare.scene->Unload();
    strewn.scene->Unload();
}

// The arrows placed on a phone's frame, without the search: `crowd` threats bunched one way (a
// pack of gunmen behind a wall, of which a few arrows show and the rest are left out) and eight
// more all round.
void BM_ThreatMarkersPlace(benchmark::State& state) {
    const int crowd = static_cast<int>(state.range(0));
    std::vector<ThreatMarkers::Wish> wishes;
    eng::Random random;
    random.Seed(5);
    for (int i = 0; i < crowd; ++i) {
        const float a = random.Range(0.30f, 0.34f);
        wishes.push_back({{std::cos(a), std::sin(a)}, 31});
    }
    for (int i = 0; i < 8; ++i) {
        const float a = 0.7854f * static_cast<float>(i) + 0.2f;
        wishes.push_back({{std::cos(a), std::sin(a)}, 31});
    }
    const ThreatMarkers::Ring ring{{2324, 882}, {1162, 532}, 46, 6, 90};
    std::vector<ThreatMarkers::Spot> spots;
    for (auto _ : state) {
        ThreatMarkers::Place(wishes, ring, 8, spots);
        benchmark::DoNotOptimize(spots.data());
    }
    size_t shown = 0;
    for (const ThreatMarkers::Spot& s : spots) shown += s.shown;
    state.counters["shown"] = static_cast<double>(shown);
}

} // namespace

// A thousand living zombies (fifty of them gunmen) with none, two thousand and ten thousand corpses about.
BENCHMARK(BM_ThreatMarkersFrame)
    ->ArgNames({"zombies", "corpses"})
    ->Args({1000, 0})
    ->Args({1000, 2000})
    ->Args({1000, 10000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreatMarkersCorpses)->Unit(benchmark::kMicrosecond);
// Eight threats all round, then a pack of sixty one way ahead of them.
BENCHMARK(BM_ThreatMarkersPlace)->ArgName("crowd")->Arg(0)->Arg(60)->Unit(benchmark::kNanosecond);
