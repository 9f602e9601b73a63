// The HUD's arrows towards threats out of sight look through every zombie of the match once a
// frame: the gunmen and bosses for those out of sight, the melee zombies for one in sight or the
// nearest. Measured on the real game scene with a crowd far out of sight (so that no melee zombie
// cuts the search short), a few dozen gunmen among them and the corpses of earlier fights, which
// the search passes over.
#include "BenchSupport.h"
#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "Random.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "ThreatMarkers.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

void BM_ThreatMarkersFrame(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    const int corpses = static_cast<int>(state.range(1));
    eng::Services& services = bench::Services();
    services.Prefs().SetInt("Mode", 0);
    services.Prefs().SetInt("Map", 1);
    std::string error;
    std::unique_ptr<eng::Scene> scene =
        eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", services, error);
    if (!scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    scene->RunCreation();
    scene->Frame(1.0f / 120);
    for (eng::GameObject* z : scene->FindAllWithTag("Enemie")) scene->Destroy(z);
    scene->Frame(1.0f / 120);
    const eng::Vec2 player = scene->FindByName("Player")->Position().xy();
    eng::Random random;
    random.Seed(3);
    // Beyond the view on every side: 30 to 80 units from the player.
    auto far = [&] {
        const float r = random.Range(30.0f, 80.0f), a = random.Range(0.0f, 6.2831853f);
        return eng::Vec3{player.x + r * std::cos(a), player.y + r * std::sin(a), 0};
    };
    for (int i = 0; i < zombies + corpses; ++i) {
        const char* templ = i % 20 == 0 ? "ShootingZombie" : "SimpleZombie1";
        eng::GameObject* z = scene->Instantiate(scene->FindTemplate(templ), far(), 0);
        if (i < zombies) continue;
        if (auto* melee = z->GetComponent<EnemieController>()) melee->_isDead = true;
        if (auto* gunman = z->GetComponent<EnemyWithGunController>()) gunman->_isDead = true;
    }
    auto* markers = scene->FindByName("ThreatMarkers")->GetComponent<ThreatMarkers>();
    for (auto _ : state) {
        markers->Update();
        benchmark::DoNotOptimize(markers->Marked().data());
    }
    state.counters["marked"] = static_cast<double>(markers->Marked().size());
    state.counters["s_per_zombie"] =
        benchmark::Counter(static_cast<double>(zombies + corpses),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene->Unload();
}

} // namespace

// A thousand living zombies (fifty of them gunmen) with none and with two thousand corpses about.
BENCHMARK(BM_ThreatMarkersFrame)
    ->ArgNames({"zombies", "corpses"})
    ->Args({1000, 0})
    ->Args({1000, 2000})
    ->Unit(benchmark::kMicrosecond);
