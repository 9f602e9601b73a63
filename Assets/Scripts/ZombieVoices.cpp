#include "ZombieVoices.h"

#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "Scene.h"
#include "StatisticManager.h"

#include <algorithm>

void ZombieVoices::DeclareFields(eng::FieldVisitor& f) {
    f("Groans", Groans);
    f("HitSFX", HitSFX);
    f("BiteSFX", BiteSFX);
    f("BossSFX", BossSFX);
    f.Optional("Source", Source);
    f.Optional("SM", SM);
    f("_groanGapMin", _groanGapMin);
    f("_groanGapMax", _groanGapMax);
    f("_crowd", _crowd);
    f("_groanLength", _groanLength);
    f("_maxGroans", _maxGroans);
    f("_hitGap", _hitGap);
    f("_seed", _seed);
}

void ZombieVoices::OnCreate() {
    random_.Seed(static_cast<uint64_t>(_seed));
    if (!SM) SM = GetComponent<StatisticManager>();
}

void ZombieVoices::Play(const eng::AudioClip& clip) {
    if (!Source || clip.Empty()) return;
    Source->SetClip(clip);
    Source->Play();
}

namespace {

// The living zombies of one kind on live, active objects tagged as zombies. A fallen zombie stops
// its frame hooks, so the corpses are not even looked at.
template <class Z> int Living(const eng::Scene& scene) {
    int living = 0;
    for (eng::Component* c : scene.RunningComponentsOf<Z>()) {
        if (c->Removed() || static_cast<Z*>(c)->_isDead) continue;
        const eng::GameObject& o = c->gameObject();
        if (!o.Destroyed() && o.ActiveInHierarchy() && o.Tag() == "Enemie") ++living;
    }
    return living;
}

} // namespace

int ZombieVoices::LivingZombies() const {
    return Living<EnemieController>(scene()) + Living<EnemyWithGunController>(scene());
}

void ZombieVoices::PlanNextGroan(int living) {
    const float gap = random_.Range(_groanGapMin, _groanGapMax);
    nextGroan_ = Time() + gap / static_cast<float>(std::clamp(living, 1, std::max(_crowd, 1)));
}

void ZombieVoices::Update() {
    // A paused, lost or won match is silent, and groans start afresh when it goes on.
    if (Groans.empty() || (SM && SM->Paused)) {
        nextGroan_ = -1;
        return;
    }
    if (nextGroan_ >= 0 && Time() < nextGroan_) return;
    const int living = LivingZombies();
    if (living == 0) {
        nextGroan_ = -1;
        return;
    }
    // The first groan of a stretch waits its gap too: zombies do not all announce themselves as they appear.
    if (nextGroan_ >= 0) Groan();
    PlanNextGroan(living);
}

void ZombieVoices::Groan() {
    const double now = Time();
    std::erase_if(groanEnds_, [now](double end) { return end <= now; });
    if (static_cast<int>(groanEnds_.size()) >= _maxGroans) return;
    const int count = static_cast<int>(Groans.size());
    int pick = random_.Range(0, count);
    if (pick == lastGroan_ && count > 1) pick = (pick + 1) % count; // never the same groan twice running
    lastGroan_ = pick;
    groanEnds_.push_back(now + _groanLength);
    Play(Groans[static_cast<size_t>(pick)]);
}

void ZombieVoices::Hit() {
    if (Time() - lastHit_ < _hitGap) return;
    lastHit_ = Time();
    Play(HitSFX);
}

void ZombieVoices::Bite() {
    if (Time() - lastBite_ < _hitGap) return;
    lastBite_ = Time();
    Play(BiteSFX);
}

void ZombieVoices::BossArrived() {
    Play(BossSFX);
}

ZS_REGISTER_COMPONENT(ZombieVoices);
