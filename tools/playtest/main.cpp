// zs_playtest DATA_DIR [--mode M] [--map N] [--seeds A-B] [--weapon pistol|rifle] [--stand]
//
// Plays matches of the game scene with a simple bot and prints one line per
// seed: won or lost, when, kills and health. The bot aims at the nearest live
// zombie, keeps moving away from the zombies close to it (sidestepping, so it
// circles rather than backs into a corner), steers off the map's edges and
// picks up what lies near when nothing is close. With --stand it only aims.
#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameModesContoller.h"
#include "GunManager.h"
#include "Physics.h"
#include "Profile.h"
#include "Random.h"
#include "EngineComponents.h"
#include "Services.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "StatisticManager.h"
#include "Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string data;
    int mode = 0, map = 0, first = 1, last = 10;
    bool rifle = false, stand = false;
    std::string record; // writes the bot's sticks as a script for the game binary
};

bool Alive(eng::GameObject* z) {
    if (auto* e = z->GetComponent<EnemieController>()) return !e->_isDead;
    if (auto* g = z->GetComponent<EnemyWithGunController>()) return !g->_isDead;
    return false;
}

eng::Joystick* Stick(eng::Scene& scene, eng::StickRole role) {
    for (eng::Component* c : scene.ComponentsOf<eng::Joystick>())
        if (static_cast<eng::Joystick*>(c)->role == role) return static_cast<eng::Joystick*>(c);
    return nullptr;
}

struct Result {
    bool won = false;
    double time = 0;
    int kills = 0;
    float hp = 0;
    float bullets = 0;
    int coins = 0;
};

Result Play(const Options& o, uint64_t seed) {
    eng::Services rt; // outlives the scene below
    rt.SetDataDir(o.data);
    rt.Rand().Seed(seed);
    rt.Prefs().SetInt("Mode", o.mode);
    rt.Prefs().SetInt("Map", o.map);
    rt.Prefs().SetInt("Gun0", 1);
    rt.Prefs().SetInt("AR0", 1);
    rt.Prefs().SetInt("Knife0", 1);
    std::string error;
    std::unique_ptr<eng::Scene> scene = eng::LoadSceneFile(eng::ScenePath(o.data, 1), rt, error);
    if (!scene) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    scene->RunCreation();
    eng::GameObject* player = scene->FindWithTag("Player");
    auto* sm = scene->FindWithTag("MainCamera")->GetComponent<StatisticManager>();
    auto* gmc = scene->FindWithTag("MainCamera")->GetComponent<GameModesContoller>();
    eng::Joystick* move = Stick(*scene, eng::StickRole::Move);
    eng::Joystick* aim = Stick(*scene, eng::StickRole::Aim);
    if (o.rifle) player->GetComponent<GunManager>()->ChangeGun();
    const float dt = 1.0f / 60;
    // The solid scenery, as boxes and circles, so that the bot does not run into it.
    struct Solid {
        eng::Vec2 at, half;
        float radius;
    };
    std::vector<Solid> solids;
    for (eng::GameObject* g : scene->FindAllWithTag("Obstacle")) {
        if (!g->ActiveInHierarchy()) continue;
        for (auto* b : g->GetComponents<eng::BoxCollider>())
            solids.push_back({g->Position().xy() + b->offset, b->size * 0.5f, 0});
        for (auto* c : g->GetComponents<eng::CircleCollider>())
            solids.push_back({g->Position().xy() + c->offset, {0, 0}, c->radius});
    }
    auto blocked = [&](eng::Vec2 q) {
        for (const Solid& o : solids) {
            eng::Vec2 d = q - o.at;
            if (o.radius > 0 ? d.Length() < o.radius + 0.6f
                             : std::fabs(d.x) < o.half.x + 0.6f && std::fabs(d.y) < o.half.y + 0.6f)
                return true;
        }
        return false;
    };
    eng::Vec2 heading{1, 0}, last{0, 0};
    float stuckFor = 0;
    FILE* record = o.record.empty() ? nullptr : std::fopen(o.record.c_str(), "w");
    eng::Vec2 sentMove{0, 0}, sentAim{0, 0};
    if (record && o.rifle) std::fprintf(record, "{\"t\":0,\"press\":\"WeaponButton\"}\n");
    Result r;
    while (scene->Time() < 330) {
        const eng::Vec2 p = player->Position().xy();
        eng::Vec2 nearest{0, 0};
        bool close = false;
        float best = 1e9f;
        for (eng::GameObject* z : scene->FindAllWithTag("Enemie")) {
            if (!Alive(z)) continue;
            eng::Vec2 d = z->Position().xy() - p;
            float len = d.Length();
            if (len < best) best = len, nearest = d;
            close = close || len < 12;
        }
        aim->SetDeflection(best < 11 ? nearest.Normalized() : eng::Vec2{0, 0});
        // Of sixteen ways to run, the one whose point a second ahead is furthest from the
        // zombies near it, inside the ground, and not the way it was stuck.
        eng::Vec2 want{0, 0};
        if (close) {
            float bestScore = -1e9f;
            for (int k = 0; k < 16; ++k) {
                eng::Vec2 u = eng::Rotate({1, 0}, k * 22.5f);
                eng::Vec2 f = p + u * 5;
                float score = 0;
                for (eng::GameObject* z : scene->FindAllWithTag("Enemie")) {
                    if (!Alive(z)) continue;
                    float len = (z->Position().xy() - f).Length();
                    if (len < 12) score -= 1 / std::max(0.3f, len);
                }
                if (std::fabs(f.x) > 18 || std::fabs(f.y) > 12) score -= 3;
                for (float ahead : {0.7f, 1.5f, 2.5f})
                    if (blocked(p + u * ahead)) score -= 4 / ahead;
                if (stuckFor > 0 && (u - heading).Length() < 0.8f) score -= 2;
                score += 0.15f * (u.x * heading.x + u.y * heading.y);
                if (score > bestScore) bestScore = score, want = u;
            }
        } else {
            // Nothing close: fetch the nearest zone or pickup, else drift to the middle.
            float near = 1e9f;
            for (eng::GameObject* g : scene->FindAllWithTag("Zone"))
                if ((g->Position().xy() - p).Length() < near)
                    near = (g->Position().xy() - p).Length(), want = g->Position().xy() - p;
            for (eng::Component* c : scene->ComponentsOf(eng::Registry::Get().Find("ItemCollectable"))) {
                if (c->Removed() || c->gameObject().PendingDestroy()) continue;
                eng::Vec2 d = c->gameObject().Position().xy() - p;
                if (d.Length() < 9 && d.Length() < near) near = d.Length(), want = d;
            }
            if (near > 1e8f) want = eng::Vec2{0, 0} - p;
            if (want.Length() < 0.5f) want = {0, 0};
        }
        want = want.Normalized();
        // Stuck on a prop or in a crowd: try another way for a while.
        if (want.Length() > 0 && (p - last).Length() < 0.02f) stuckFor = 0.6f;
        stuckFor -= dt;
        last = p;
        if (want.Length() > 0) heading = want;
        move->SetDeflection(o.stand ? eng::Vec2{0, 0} : want);
        if (record) {
            for (eng::Joystick* j : {move, aim}) {
                eng::Vec2 now{j->horizontal, j->vertical};
                eng::Vec2& was = j == move ? sentMove : sentAim;
                if ((now - was).Length() > 0.05f || (now.Length() == 0 && was.Length() != 0)) {
                    std::fprintf(record, "{\"t\":%.4f,\"stick\":\"%s\",\"x\":%.3f,\"y\":%.3f}\n",
                                 scene->Time(), eng::kStickRoleNames[static_cast<int>(j->role)], now.x, now.y);
                    was = now;
                }
            }
        }

        if (std::getenv("ZS_TRACE") && std::fmod(scene->Time(), 1.0) < dt)
            std::printf("  t %.0f at (%.1f, %.1f) nearest %.1f hp %.0f move (%.2f, %.2f)\n", scene->Time(),
                        p.x, p.y, best, sm->_hp, move->horizontal, move->vertical);
        scene->Frame(dt);
        if (sm->Die || (sm->Paused && !sm->Die)) break;
    }
    if (record) std::fclose(record);
    r.won = sm->Paused && !sm->Die;
    r.time = scene->Time();
    r.kills = sm->EnemiesPerRound;
    r.hp = sm->_hp;
    r.bullets = sm->_bullets;
    r.coins = sm->CoinsPerRound;
    (void)gmc;
    scene->Unload();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: zs_playtest DATA_DIR [--mode M] [--map N] [--seeds A-B] [--rifle] [--stand]\n");
        return 2;
    }
    Options o;
    o.data = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc) o.mode = std::atoi(argv[++i]);
        if (a == "--map" && i + 1 < argc) o.map = std::atoi(argv[++i]);
        if (a == "--seeds" && i + 1 < argc) std::sscanf(argv[++i], "%d-%d", &o.first, &o.last);
        if (a == "--rifle") o.rifle = true;
        if (a == "--stand") o.stand = true;
        if (a == "--record" && i + 1 < argc) o.record = argv[++i];
    }
    eng::RegisterEngineComponents();
    int wins = 0, games = 0;
    double kills = 0;
    for (int seed = o.first; seed <= o.last; ++seed) {
        Result r = Play(o, static_cast<uint64_t>(seed));
        std::printf("seed %d: %s at %.0f s, %d kills, hp %.0f, bullets %.0f, coins %d\n", seed,
                    r.won ? "won" : "lost", r.time, r.kills, r.hp, r.bullets, r.coins);
        wins += r.won;
        kills += r.kills;
        ++games;
    }
    std::printf("won %d of %d, %.1f kills a match\n", wins, games, kills / games);
}
