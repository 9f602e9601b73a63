#include "AimAssist.h"

#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "Scene.h"
#include "SimpleBullet.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

// A crowd can hide every zombie in the cone behind the first: past this many blocked lines the
// shot goes unaided rather than the frame paying for a ray per zombie.
constexpr size_t kMostLinesTried = 8;

bool Living(const eng::GameObject& o) {
    if (!o.ActiveInHierarchy() || o.Destroyed()) return false;
    if (auto* z = o.GetComponent<EnemieController>()) return !z->_isDead;
    if (auto* z = o.GetComponent<EnemyWithGunController>()) return !z->_isDead;
    return false;
}

} // namespace

void AimAssist::DeclareFields(eng::FieldVisitor& f) {
    f("ConeAngle", ConeAngle);
    f("MaxBend", MaxBend);
}

bool AimAssist::Helps(const eng::Profile& prefs, const eng::Joystick& aim) {
    switch (TouchSettings::Read(prefs).assist) {
    case TouchSettings::kAssistAlways:
        return true;
    case TouchSettings::kAssistNever:
        return false;
    default:
        return aim.touch;
    }
}

float AimAssist::AngleBetween(eng::Vec2 from, eng::Vec2 to) {
    const float dot = from.x * to.x + from.y * to.y, cross = from.x * to.y - from.y * to.x;
    return eng::AngleDeg({dot, cross});
}

eng::GameObject* AimAssist::Target(eng::Vec2 muzzle, eng::Vec2 aimPoint, const eng::LayerFilter& shot) {
    const eng::Vec2 aim = aimPoint - muzzle;
    const float reach = aim.Length();
    if (reach <= eng::kTinyLength || !(ConeAngle > 0)) return nullptr;
    eng::Scene& scene = gameObject().GetScene();
    eng::PhysicsWorld& world = scene.System<eng::PhysicsWorld>();

    struct Candidate {
        float angle, distance;
        uint64_t order;
        eng::GameObject* zombie;
    };
    std::vector<Candidate> candidates;
    // A zombie's body is one solid shape round its centre: the box finds it wherever the centre
    // lies within reach, and its wider trigger adds nothing.
    for (eng::Collider* c :
         world.Overlapping(muzzle - eng::Vec2{reach, reach}, muzzle + eng::Vec2{reach, reach}, shot)) {
        if (c->isTrigger || c->Tag() != "Enemie") continue;
        eng::GameObject& o = c->gameObject();
        const eng::Vec2 to = o.Position().xy() - muzzle;
        const float distance = to.Length();
        if (distance <= eng::kTinyLength || distance > reach) continue;
        const float angle = std::fabs(AngleBetween(aim, to));
        if (angle <= ConeAngle && Living(o)) candidates.push_back({angle, distance, o.Order(), &o});
    }
    // Nearest the line of aim first; then the nearer; then the one that came into the scene first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.angle, a.distance, a.order) < std::tie(b.angle, b.distance, b.order);
    });
    const auto stopsBullet = [](const eng::Collider& c) { return SimpleBullet::StopsAt(c.Tag()); };
    const auto candidate = [&](const eng::GameObject& o) {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const Candidate& k) { return k.zombie == &o; });
    };
    // What a bullet flying at the zombie's centre meets first: the zombie, or what stands in the way.
    const auto firstInLine = [&](eng::GameObject& zombie) -> eng::GameObject* {
        const auto hit = world.RayCast(muzzle, zombie.Position().xy(), shot, stopsBullet);
        return hit ? &hit->collider->gameObject() : &zombie;
    };
    for (size_t i = 0; i < candidates.size() && i < kMostLinesTried; ++i) {
        eng::GameObject& zombie = *candidates[i].zombie;
        eng::GameObject* first = firstInLine(zombie);
        if (first == &zombie) return first;
        // A nearer zombie in the cone stands in the way: the shot may go to that one instead.
        if (candidate(*first) && firstInLine(*first) == first) return first;
    }
    return nullptr;
}

eng::Vec2 AimAssist::Bend(eng::Vec2 muzzle, eng::Vec2 aimPoint, const eng::LayerFilter& shot) {
    eng::GameObject* zombie = Target(muzzle, aimPoint, shot);
    if (!zombie) return aimPoint;
    const eng::Vec2 aim = aimPoint - muzzle;
    const float limit = std::max(0.0f, MaxBend);
    const float turn = std::clamp(AngleBetween(aim, zombie->Position().xy() - muzzle), -limit, limit);
    return muzzle + eng::Rotate(aim, turn);
}

ZS_REGISTER_COMPONENT(AimAssist);
