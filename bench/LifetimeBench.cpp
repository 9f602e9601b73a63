// Destroying a crowd and unloading a scene: every object tagged, with a body,
// a trigger, a timed sequence and a delayed call, as zombies have.
#include "BenchSupport.h"
#include "GameObject.h"
#include "Physics.h"
#include "Registry.h"
#include "Scene.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

class Walker : public eng::Behaviour<Walker> {
  public:
    void OnCreate() override {
        StartSequence("Groan", Groan());
        InvokeNamed(
            "Wake", [] {}, 30);
    }
    eng::Sequence Groan() {
        for (;;) co_await eng::WaitForSeconds(3);
    }
};
const eng::ComponentClass* const kWalker = eng::Registry::Get().Add<Walker>("BenchWalker");

std::unique_ptr<eng::Scene> Crowd(int count) {
    auto scene = std::make_unique<eng::Scene>(bench::Services());
    for (int i = 0; i < count; ++i) {
        eng::GameObject* z = scene->CreateObject("Zombie");
        z->SetTag("Enemie");
        z->SetLocalPosition({float(i % 100) * 3.0f, float(i / 100) * 3.0f, 0});
        scene->AddComponent<eng::Body>(z);
        auto* trigger = scene->AddComponent<eng::CircleCollider>(z);
        trigger->isTrigger = true;
        trigger->radius = 0.6f;
        scene->AddComponent<Walker>(z);
    }
    scene->RunCreation();
    for (int i = 0; i < 5; ++i) scene->Frame(1.0f / 120); // a physics step: the world has settled
    return scene;
}

// Every object of the crowd destroyed in one frame.
void BM_DestroyCrowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = Crowd(count);
        std::vector<eng::GameObject*> all = scene->Objects();
        state.ResumeTiming();
        for (eng::GameObject* o : all) scene->Destroy(o);
        scene->RunDestroys();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
}
BENCHMARK(BM_DestroyCrowd)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The whole scene unloaded.
void BM_UnloadCrowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = Crowd(count);
        state.ResumeTiming();
        scene->Unload();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
}
BENCHMARK(BM_UnloadCrowd)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
