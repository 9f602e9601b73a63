// What the aim assist costs a shot in the worst crowd: a pistol or rifle shot on the real match
// scene with N living zombies inside the shot's reach. "open": the crowd stands about the player
// at random, so a few fall in the cone and the nearest to the line of aim is usually in sight.
// "hidden": every zombie stands in the cone behind a rock, so each shot tries the most lines it
// ever tries before giving up. One iteration is one assisted shot (the query of the world, the
// choice and the rays); the rifle fires five a second at most, against 120 frames.
#include "AimAssist.h"
#include "BenchSupport.h"
#include "EnemieController.h"
#include "GameObject.h"
#include "Physics.h"
#include "SceneLoader.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

void AssistedShot(benchmark::State& state, bool hidden) {
    eng::Services& services = bench::Services();
    services.Prefs().SetInt("Mode", 3); // no mode runs: only the benchmark's zombies come
    std::string error;
    std::unique_ptr<eng::Scene> scene =
        eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", services, error);
    if (!scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    scene->RunCreation();
    // "hidden": four units west of the valley's Rock8, aiming across it.
    const eng::Vec3 rock = scene->FindByName("Rock8")->Position();
    eng::GameObject* player = scene->FindWithTag("Player");
    player->SetPosition(hidden ? eng::Vec3{rock.x - 4, rock.y, 0} : eng::Vec3{0, 0, 0});
    player->SetRotation(0);
    auto* assist = player->GetComponent<AimAssist>();
    const eng::Vec2 muzzle = scene->FindByName("PistolMuzzle0")->Position().xy();
    const eng::Vec2 aim = scene->FindByName("FirePoint")->Position().xy();
    eng::GameObject* walker = scene->FindTemplate("SimpleZombie1");
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int64_t i = 0; i < state.range(0); ++i) {
        const float reach = (aim - muzzle).Length();
        // Hidden: past the rock and within 5 degrees of the aim, where the rock covers every line.
        const float distance = hidden ? 4.5f + unit(random) * (reach - 4.5f) : 1 + unit(random) * (reach - 1);
        const float degrees = hidden ? (unit(random) * 2 - 1) * 5 : unit(random) * 360;
        const eng::Vec2 at = muzzle + eng::Rotate({distance, 0}, degrees);
        eng::GameObject* z = scene->Instantiate(walker, {at.x, at.y, 0}, 0);
        z->GetComponent<EnemieController>()->_maxSpeed = 0;
    }
    const eng::LayerFilter shot;
    for (auto _ : state) benchmark::DoNotOptimize(assist->Bend(muzzle, aim, shot));
    state.counters["helped"] = assist->Target(muzzle, aim, shot) != nullptr;
    scene->Unload();
}

void BM_AimAssistShotOpen(benchmark::State& state) {
    AssistedShot(state, false);
}
void BM_AimAssistShotHidden(benchmark::State& state) {
    AssistedShot(state, true);
}

} // namespace

BENCHMARK(BM_AimAssistShotOpen)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AimAssistShotHidden)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
