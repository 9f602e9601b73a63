// The worst-case match frame: live zombies chasing a moving player inside a
// walled arena, 10 000 corpses lying about and 200 projectiles in flight.
// Projectiles kill zombies, each death leaves a corpse (the oldest corpse
// goes) and a new zombie walks in from the wall, so the crowd keeps its size
// and shape: a steady state. Beside the frame stands its floor from the same
// run: Box2D's own time for the step of those bodies, and what the rest of
// the frame (the engine and the game's hooks) costs on top.
//
// One iteration is one frame holding one physics step (0.02 s of game time):
// physics-step hooks, the Box2D step, trigger delivery, every-frame hooks,
// delayed calls, sequences, spawns and deaths.
#include "BenchSupport.h"
#include "Graphics.h"
#include "Physics.h"
#include "Random.h"
#include "Registry.h"
#include "Scene.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cmath>
#include <deque>
#include <memory>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

constexpr int kCorpses = 10000;
constexpr int kProjectiles = 200;
constexpr float kArenaHalf = 40;    // world units inside the walls
float gArenaHalf = kArenaHalf;      // larger for the what-if of a crowd at the same density
constexpr float kStep = 0.02f;      // the physics step
constexpr float kZombieSpeed = 3;   // units per second
constexpr float kBulletSpeed = 25;  // units per second
constexpr float kBulletLife = 0.8f; // seconds
constexpr int kWarmUpSteps = 1500;  // 30 s of game time: the crowd has found its shape
constexpr int kMeasuredSteps = 300;

// A what-if for the figures: zombies' triggers that meet other zombies'
// triggers and bodies, as they did before the game put them on collision
// layers that ignore each other.
bool gTriggersTogether = false;
// A what-if for the figures: projectiles without bodies, each casting a ray
// along its path every physics step instead.
bool gBulletCasts = false;

class BenchArena;

// The game's melee zombie in miniature: chases, bites while touching, takes
// hits by tag, tints, and falls into a corpse that keeps its sprite and its
// every-frame hook.
class BenchZombie : public eng::Behaviour<BenchZombie> {
  public:
    eng::Body* body = nullptr;
    eng::SpriteRenderer* sprite = nullptr;
    eng::GameObject* player = nullptr;
    BenchArena* arena = nullptr;
    int hp = 3;
    bool dead = false;
    bool touching = false;
    int bites = 0;

    void OnCreate() override;
    void Update() override {
        if (dead || !player || !body) return;
        eng::Vec2 d = player->Position().xy() - body->Position();
        gameObject().SetRotation(eng::AngleDeg(d));
        body->SetVelocity(d.Normalized() * kZombieSpeed);
    }
    void OnTriggerEnter(eng::Collider& other) override;
    void Hit() {
        StartSequence("SelfDamage", SelfDamage());
        if (--hp <= 0) Die();
    }
    void OnTriggerExit(eng::Collider& other) override {
        if (other.Tag() != "Player") return;
        touching = false;
        StopSequences("PlayerDamage");
    }
    eng::Sequence PlayerDamage() {
        do {
            ++bites;
            co_await eng::WaitForSeconds(2);
        } while (touching);
    }
    eng::Sequence SelfDamage() {
        if (sprite) sprite->color = {1, 0.55f, 0.55f, 1};
        co_await eng::WaitForSeconds(1);
        if (sprite) sprite->color = dead ? eng::Color{0.5f, 0.5f, 0.5f, 1} : eng::Color{1, 1, 1, 1};
    }
    void Die();
};
const eng::ComponentClass* const kZombie = eng::Registry::Get().Add<BenchZombie>("BenchZombie");

// A player projectile: flies straight, destroys itself at its first zombie
// or when its life runs out (a delayed call, like the game's "Optimize").
class BenchBullet : public eng::Behaviour<BenchBullet> {
  public:
    bool spent = false;
    void OnCreate() override {
        InvokeNamed(
            "Optimize", [this] { Spend(); }, kBulletLife);
        if (!gBulletCasts) StopFrameHooks(); // a body carries it
    }
    void OnTriggerEnter(eng::Collider& other) override {
        if (other.Tag() == "Enemie") Spend();
    }
    void FixedUpdate() override;
    void Spend();
    eng::Vec2 velocity; // for a projectile without a body
};
const eng::ComponentClass* const kBullet = eng::Registry::Get().Add<BenchBullet>("BenchBullet");

// Keeps the match at its size: the player walks a slow circle and keeps 200
// projectiles in the air, every death is replaced at the wall, and the
// corpses never pass their number.
class BenchArena : public eng::Behaviour<BenchArena> {
  public:
    eng::GameObject* zombieTemplate = nullptr;
    eng::GameObject* bulletTemplate = nullptr;
    eng::GameObject* player = nullptr;
    std::deque<eng::GameObject*> corpses;
    int keepCorpses = kCorpses;
    int liveBullets = 0;
    int deaths = 0;
    float aim = 0;
    eng::Random random;

    void FixedUpdate() override {
        float t = static_cast<float>(Time());
        player->GetComponent<eng::Body>()->SetVelocity({std::cos(t * 0.2f) * 2, std::sin(t * 0.2f) * 2});
        while (liveBullets < kProjectiles) {
            aim += 2.39996f; // the golden angle: a spray all round the player
            eng::Vec2 dir{std::cos(aim), std::sin(aim)};
            eng::Vec3 from = player->Position() + eng::Vec3{dir.x * 0.8f, dir.y * 0.8f, 0};
            eng::GameObject* b = scene().Instantiate(bulletTemplate, from, eng::AngleDeg(dir));
            if (eng::Body* body = b->GetComponent<eng::Body>())
                body->SetVelocity(dir * kBulletSpeed);
            else
                b->GetComponent<BenchBullet>()->velocity = dir * kBulletSpeed;
            ++liveBullets;
        }
    }
    eng::Vec3 WallPoint() {
        float along = random.Range(-gArenaHalf + 1, gArenaHalf - 1);
        float inside = gArenaHalf - 1.5f;
        switch (random.Range(0, 4)) {
        case 0:
            return {along, inside, 0};
        case 1:
            return {along, -inside, 0};
        case 2:
            return {inside, along, 0};
        default:
            return {-inside, along, 0};
        }
    }
    void SpawnZombie() { scene().Instantiate(zombieTemplate, WallPoint(), 0); }
    void CorpseAdded(eng::GameObject* corpse) {
        corpses.push_back(corpse);
        ++deaths;
        if (static_cast<int>(corpses.size()) > keepCorpses) {
            Destroy(corpses.front());
            corpses.pop_front();
        }
        SpawnZombie();
    }
};
const eng::ComponentClass* const kArena = eng::Registry::Get().Add<BenchArena>("BenchArena");

void BenchZombie::OnCreate() {
    body = GetComponent<eng::Body>();
    sprite = GetComponent<eng::SpriteRenderer>();
    player = FindWithTag("Player");
    if (eng::GameObject* a = FindWithTag("Arena")) arena = a->GetComponent<BenchArena>();
    if (dead) StopFrameHooks();
}

void BenchZombie::OnTriggerEnter(eng::Collider& other) {
    if (dead) return;
    if (other.Tag() == "Player") {
        touching = true;
        StartSequence("PlayerDamage", PlayerDamage());
    }
    if (other.Tag() == "SimpleBullet") Hit();
}

void BenchZombie::Die() {
    dead = true;
    StopFrameHooks(); // as the game's corpses do: nothing left to steer
    StopSequences("PlayerDamage");
    eng::Scene& s = scene();
    for (eng::CircleCollider* c : gameObject().GetComponents<eng::CircleCollider>()) s.RemoveComponent(c);
    s.RemoveComponent(body);
    body = nullptr;
    if (sprite) sprite->sortingOrder = 2;
    if (arena) arena->CorpseAdded(&gameObject());
}

// The nearest zombie collider along a ray, body or trigger.
class FirstZombie final : public b2RayCastCallback {
  public:
    BenchZombie* zombie = nullptr;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        auto* c = reinterpret_cast<eng::Collider*>(fixture->GetUserData().pointer);
        if (!c || c->Tag() != "Enemie") return -1;
        zombie = c->gameObject().GetComponent<BenchZombie>();
        return fraction;
    }
};

void BenchBullet::FixedUpdate() {
    if (!gBulletCasts || spent) return;
    const eng::Vec2 from = gameObject().Position().xy(), to = from + velocity * kStep;
    FirstZombie first;
    scene().System<eng::PhysicsWorld>().World().RayCast(&first, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
    if (first.zombie && !first.zombie->dead) {
        first.zombie->Hit();
        Spend();
        return;
    }
    gameObject().SetPosition({to.x, to.y, 0});
}

void BenchBullet::Spend() {
    if (spent) return;
    spent = true;
    if (eng::GameObject* a = FindWithTag("Arena")) --a->GetComponent<BenchArena>()->liveBullets;
    Destroy(&gameObject());
}

eng::CircleCollider* AddCircle(eng::Scene& scene, eng::GameObject* o, float radius, bool trigger) {
    auto* c = scene.AddComponent<eng::CircleCollider>(o);
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
}

struct Match {
    std::unique_ptr<eng::Scene> scene;
    BenchArena* arena = nullptr;
    eng::GameObject* player = nullptr;
};

// Box2D as the engine sets it up, or with other solver iterations (when
// `velocity` is above 0) and with the time-of-impact pass (`continuous`),
// from the first step on, so that the crowd has found its shape under them;
// and the number of corpses lying about.
struct PhysicsSettings {
    int velocity = 0, position = 0;
    bool continuous = false;
    int corpses = kCorpses;
};

Match BuildMatch(int zombies, PhysicsSettings settings = {}) {
    Match m;
    m.scene = std::make_unique<eng::Scene>(bench::Services());
    eng::Scene& s = *m.scene;
    eng::PhysicsWorld& physics = s.System<eng::PhysicsWorld>();
    if (settings.velocity > 0) physics.SetSolverIterations(settings.velocity, settings.position);
    if (settings.continuous) physics.World().SetContinuousPhysics(true);
    eng::Random random;
    random.Seed(5);

    // Four walls of boxes, like the fences of a map.
    for (int side = 0; side < 4; ++side) {
        eng::GameObject* wall = s.CreateObject("Wall");
        wall->SetTag("Obstacle");
        bool horizontal = side < 2;
        float at = (side % 2 ? -1.0f : 1.0f) * (gArenaHalf + 0.5f);
        wall->SetLocalPosition(horizontal ? eng::Vec3{0, at, 0} : eng::Vec3{at, 0, 0});
        s.AddComponent<eng::Body>(wall)->bodyType = eng::BodyType::Static;
        s.AddComponent<eng::BoxCollider>(wall)->size =
            horizontal ? eng::Vec2{2 * gArenaHalf + 2, 1} : eng::Vec2{1, 2 * gArenaHalf + 2};
    }

    m.player = s.CreateObject("Player");
    m.player->SetTag("Player");
    s.AddComponent<eng::Body>(m.player)->bodyType = eng::BodyType::Kinematic;
    AddCircle(s, m.player, 0.5f, false);
    s.AddComponent<eng::SpriteRenderer>(m.player);

    eng::GameObject* zt = s.CreateObject("Zombie", nullptr, true);
    zt->SetTag("Enemie");
    s.AddComponent<eng::Body>(zt);
    eng::CircleCollider* zombieBody = AddCircle(s, zt, 0.4f, false);
    eng::CircleCollider* zombieTrigger = AddCircle(s, zt, 0.6f, true);
    if (!gTriggersTogether) {
        zombieBody->layer = "Zombie";
        zombieTrigger->layer = "ZombieTrigger";
        zombieTrigger->ignoreLayers = {"Zombie", "ZombieTrigger"};
    }
    s.AddComponent<eng::SpriteRenderer>(zt)->sortingOrder = 3;
    s.AddComponent<BenchZombie>(zt);

    eng::GameObject* bt = s.CreateObject("Bullet", nullptr, true);
    bt->SetTag("SimpleBullet");
    if (!gBulletCasts) {
        s.AddComponent<eng::Body>(bt)->bodyType = eng::BodyType::Kinematic;
        AddCircle(s, bt, 0.1f, true);
    }
    s.AddComponent<eng::SpriteRenderer>(bt)->sortingOrder = 4;
    s.AddComponent<BenchBullet>(bt);

    eng::GameObject* arenaObject = s.CreateObject("Arena");
    arenaObject->SetTag("Arena");
    m.arena = s.AddComponent<BenchArena>(arenaObject);
    m.arena->zombieTemplate = zt;
    m.arena->bulletTemplate = bt;
    m.arena->player = m.player;
    m.arena->random.Seed(9);

    // The corpses of earlier fights: a sprite and a zombie's hooks, no body.
    m.arena->keepCorpses = settings.corpses;
    for (int i = 0; i < settings.corpses; ++i) {
        eng::GameObject* c = s.CreateObject("Corpse");
        c->SetLocalPosition(
            {random.Range(-gArenaHalf, gArenaHalf), random.Range(-gArenaHalf, gArenaHalf), 0});
        s.AddComponent<eng::SpriteRenderer>(c)->sortingOrder = 2;
        s.AddComponent<BenchZombie>(c)->dead = true;
        m.arena->corpses.push_back(c);
    }
    s.RunCreation();
    for (int i = 0; i < zombies; ++i) m.arena->SpawnZombie();
    for (int i = 0; i < kWarmUpSteps; ++i) s.Frame(kStep);
    return m;
}

// How deep solid shapes sink into each other: what a crowd squeezed too
// softly looks like (zombies standing in each other, or in the player).
struct Overlap {
    double sum = 0, deepest = 0;
    int contacts = 0, samples = 0, pairs = 0;
    void Measure(b2World& world) {
        ++samples;
        pairs += world.GetContactCount();
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
            b2WorldManifold m;
            c->GetWorldManifold(&m);
            for (int i = 0; i < c->GetManifold()->pointCount; ++i) {
                double depth = std::max(0.0f, -m.separations[i]);
                sum += depth;
                deepest = std::max(deepest, depth);
                ++contacts;
            }
        }
    }
};

// Processor time of this thread: on a shared machine the wall clock also
// counts the time that other processes had the core.
double ThreadCpuMs() {
    timespec t{};
#ifdef __EMSCRIPTEN__
    clock_gettime(CLOCK_MONOTONIC, &t); // the browser's one thread has the core to itself
#else
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
#endif
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One frame of the match as it stands. With `velocity` and `position` other
// than 0, Box2D's solver runs that many iterations instead of the engine's;
// `continuous` turns Box2D's time-of-impact pass on. `goalMs`, where the frame
// has one, is printed beside the figure.
void RunMatchFrames(benchmark::State& state, int zombies, int velocity, int position, bool continuous = false,
                    double goalMs = 0) {
    Match m = BuildMatch(zombies, {velocity, position, continuous});
    eng::PhysicsWorld& physics = m.scene->System<eng::PhysicsWorld>();
    physics.TimeSteps(ThreadCpuMs);
    const double steppedBefore = physics.SteppedMs();
    int deathsBefore = m.arena->deaths;
    double frameMs = 0, timersMs = 0;
    Overlap overlap;
    int frame = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        m.scene->Frame(kStep);
        frameMs += ThreadCpuMs() - start;
        // What Box2D's own profiling timers measured: nothing, once they are compiled out.
        timersMs += physics.World().GetProfile().step;
        if (++frame % 10 == 0) {
            state.PauseTiming();
            overlap.Measure(physics.World());
            state.ResumeTiming();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    const double box2dMs = physics.SteppedMs() - steppedBefore;
    // The floor, from the same run: Box2D's own step of the same bodies; the rest of the frame is
    // ours, and the frame as a multiple of its floor.
    state.counters["box2d_ms"] = box2dMs / frames;
    state.counters["ours_ms"] = (frameMs - box2dMs) / frames;
    state.counters["x_box2d"] = box2dMs > 0 ? frameMs / box2dMs : 0;
    state.counters["b2_timers_ms"] = timersMs / frames;
    if (goalMs > 0) state.counters["goal_ms"] = goalMs;
    // Linear growth keeps this flat from one crowd to the next.
    state.counters["us_per_zombie"] = zombies > 0 ? 1000.0 * frameMs / frames / zombies : 0;
    state.counters["zombies"] = static_cast<double>(zombies);
    state.counters["objects"] = static_cast<double>(m.scene->ObjectCount());
    state.counters["deaths_per_s"] = static_cast<double>(m.arena->deaths - deathsBefore) / (frames * kStep);
    // Zombies that the crowd squeezed through the arena's walls: none, or something tunnels.
    int escaped = 0;
    for (eng::GameObject* z : m.scene->FindAllWithTag("Enemie")) {
        eng::Vec3 p = z->Position();
        if (std::abs(p.x) > gArenaHalf || std::abs(p.y) > gArenaHalf) ++escaped;
    }
    state.counters["escaped"] = escaped;
    state.counters["overlap_mean"] = overlap.contacts ? overlap.sum / overlap.contacts : 0;
    // How packed the crowd is: touching solid contact points, and the pairs Box2D keeps, per zombie.
    if (overlap.samples > 0 && zombies > 0) {
        state.counters["touches_per_zombie"] =
            static_cast<double>(overlap.contacts) / overlap.samples / zombies;
        state.counters["pairs_per_zombie"] = static_cast<double>(overlap.pairs) / overlap.samples / zombies;
    }
    state.counters["overlap_max"] = overlap.deepest;
    // The process's peak so far: the benchmarks run from the smallest crowd up.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The goals: 2 ms at a thousand zombies, and a crowd twice that size within 8 ms.
void BM_MatchFrame(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    RunMatchFrames(state, zombies, 0, 0, false, zombies == 1000 ? 2 : zombies == 2000 ? 8 : 0);
}
BENCHMARK(BM_MatchFrame)
    ->ArgName("zombies")
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(kMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

// The worst case under other solver iterations (velocity, position): Box2D's
// suggested 8 and 3, the engine's 4 and 2, and 2 and 1. What each costs, and
// how deep the crowd sinks into itself (overlap, in world units; a zombie's
// radius is 0.4).
void BM_MatchFrameSolver(benchmark::State& state) {
    RunMatchFrames(state, 1000, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
// The worst case with the zombies' triggers meeting other zombies (see
// gTriggersTogether): what the contacts that change nothing used to cost.
void BM_MatchFrameTriggersTogether(benchmark::State& state) {
    gTriggersTogether = true;
    RunMatchFrames(state, static_cast<int>(state.range(0)), 0, 0);
    gTriggersTogether = false;
}
BENCHMARK(BM_MatchFrameTriggersTogether)
    ->ArgName("zombies")
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

// The worst case with Box2D's time-of-impact pass, which the engine leaves
// off: what it would cost, and that without it no zombie escapes the arena
// (the escaped counter of the other figures).
void BM_MatchFrameContinuous(benchmark::State& state) {
    RunMatchFrames(state, static_cast<int>(state.range(0)), 0, 0, true);
}
// The crowds of the worst case on ground that grows with them, so that a
// thousand zombies always have the worst case's 80 x 80 units: in the fixed
// arena a crowd twice the size is twice as dense and touches itself four times
// as often, here every zombie meets as many others whatever the crowd's size.
void BM_MatchFrameSameDensity(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    gArenaHalf = kArenaHalf * std::sqrt(static_cast<float>(zombies) / 1000.0f);
    RunMatchFrames(state, zombies, 0, 0);
    gArenaHalf = kArenaHalf;
}
BENCHMARK(BM_MatchFrameSameDensity)
    ->ArgName("zombies")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(kMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MatchFrameContinuous)
    ->ArgName("zombies")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(kMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

// The worst case with projectiles as ray casts instead of bodies with triggers.
void BM_MatchFrameBulletCasts(benchmark::State& state) {
    gBulletCasts = true;
    RunMatchFrames(state, static_cast<int>(state.range(0)), 0, 0);
    gBulletCasts = false;
}
BENCHMARK(BM_MatchFrameBulletCasts)
    ->ArgName("zombies")
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MatchFrameSolver)
    ->ArgNames({"velocity", "position"})
    ->Args({8, 3})
    ->Args({4, 2})
    ->Args({2, 1})
    ->Iterations(kMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// What corpses cost per frame: two matches of 100 zombies and 200 projectiles,
// one without corpses and one with 10 000, a frame of each in turn so that the
// machine's ups and downs fall on both alike. The goal is nothing: the same
// frame with and without them, whatever their number.
void BM_MatchFrameCorpses(benchmark::State& state) {
    constexpr int kZombies = 100;
    Match bare = BuildMatch(kZombies, {0, 0, false, 0});
    Match strewn = BuildMatch(kZombies, {0, 0, false, kCorpses});
    double bareMs = 0, strewnMs = 0;
    for (auto _ : state) {
        double start = ThreadCpuMs();
        bare.scene->Frame(kStep);
        const double middle = ThreadCpuMs();
        strewn.scene->Frame(kStep);
        strewnMs += ThreadCpuMs() - middle;
        bareMs += middle - start;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["no_corpses_ms"] = bareMs / frames;
    state.counters["corpses_10k_ms"] = strewnMs / frames;
    state.counters["us_per_1000_corpses"] = 1000.0 * (strewnMs - bareMs) / frames / (kCorpses / 1000.0);
    state.counters["goal_us"] = 0;
}
BENCHMARK(BM_MatchFrameCorpses)->Iterations(3 * kMeasuredSteps)->Unit(benchmark::kMillisecond);

} // namespace
