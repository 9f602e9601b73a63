// One frame of a crowded match without drawing: hundreds of chasing bodies
// with solid and trigger colliders, a timed sequence each, and trigger traffic.
#include "BenchSupport.h"
#include "Physics.h"
#include "Registry.h"
#include "Scene.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Runs at the centre every frame and keeps a two-second sequence going, like a biting zombie.
class Chaser : public eng::Behaviour<Chaser> {
  public:
    eng::Body* body = nullptr;
    int bites = 0;
    void OnCreate() override {
        body = GetComponent<eng::Body>();
        StartSequence("Bite", Bite());
    }
    void Update() override {
        eng::Vec2 d = eng::Vec2{0, 0} - body->Position();
        body->SetVelocity(d.Normalized() * 3.0f);
    }
    void OnTriggerEnter(eng::Collider&) override { ++bites; }
    eng::Sequence Bite() {
        for (;;) {
            ++bites;
            co_await eng::WaitForSeconds(2);
        }
    }
};
const eng::ComponentClass* const kChaser = eng::Registry::Get().Add<Chaser>("BenchChaser");

std::unique_ptr<eng::Scene> CrowdedScene(int zombies) {
    auto scene = std::make_unique<eng::Scene>(bench::Services());
    eng::GameObject* player = scene->CreateObject("Player");
    player->SetTag("Player");
    scene->AddComponent<eng::Body>(player)->bodyType = eng::BodyType::Kinematic;
    scene->AddComponent<eng::CircleCollider>(player)->radius = 0.5f;
    for (int i = 0; i < zombies; ++i) {
        eng::GameObject* z = scene->CreateObject("Zombie");
        z->SetTag("Enemie");
        float angle = static_cast<float>(i) * 0.61803f * 6.2831853f;
        float r = 8.0f + static_cast<float>(i % 40) * 0.5f;
        z->SetLocalPosition({r * std::cos(angle), r * std::sin(angle), 0});
        scene->AddComponent<eng::Body>(z);
        scene->AddComponent<eng::CircleCollider>(z)->radius = 0.4f;
        auto* trigger = scene->AddComponent<eng::CircleCollider>(z);
        trigger->radius = 0.6f;
        trigger->isTrigger = true;
        scene->AddComponent<Chaser>(z);
    }
    scene->RunCreation();
    return scene;
}

void BM_CrowdedFrame(benchmark::State& state) {
    auto scene = CrowdedScene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 240; ++i) scene->Frame(1.0f / 120); // let the crowd close in first
    for (auto _ : state) scene->Frame(1.0f / 120);
    state.counters["zombies"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CrowdedFrame)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace
