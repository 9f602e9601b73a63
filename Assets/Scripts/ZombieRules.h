#pragma once
// What both zombie kinds share: the damage that each of the player's weapons
// deals by its tag, one contact per touching object, the hurt tint and the
// steps of falling dead. Each kind keeps its own fields (named as the scene
// data names them); these templates work on either.
#include "Animator.h"
#include "CameraShake.h"
#include "GameObject.h"
#include "Graphics.h"
#include "HitFlash.h"
#include "Physics.h"
#include "Random.h"
#include "Scene.h"
#include "StatisticManager.h"
#include "ZombieVoices.h"

#include <memory>
#include <string>
#include <vector>

namespace zombie {

constexpr eng::Color kHurtTint{1, 0.5529412f, 0.5529412f, 1};              // 255/141/141
constexpr eng::Color kCorpseGrey{0.6666667f, 0.6666667f, 0.6666667f, 1};   // 170/255, at death
constexpr eng::Color kFadedGrey{0.50980395f, 0.50980395f, 0.50980395f, 1}; // 130/255, once the tint ends
constexpr eng::Color kNoTint{1, 1, 1, 1};
constexpr float kDeathShake = 0.1f;

// Hit points that a touch by an object with this tag costs a zombie; 0 for harmless tags.
int DamageOf(const std::string& tag);

// A zombie carries two colliders, and the platform reports a touch once for
// each of them: a bullet crossing both in one step, or an explosion that
// appears over a zombie, would count twice. This keeps one contact per
// touching collider: it begins with the first of the zombie's colliders to
// touch it and ends with the last one to let go.
class Contacts {
  public:
    bool Begins(eng::Collider& other); // true when this touch starts a contact
    bool Ends(eng::Collider& other);   // true when this release ends one

  private:
    struct Touch {
        std::weak_ptr<eng::Component> other;
        int colliders = 0;
    };
    Touch* Find(eng::Collider& other);
    std::vector<Touch> touches_;
};

// The fields both kinds declare in the same run: hit points, body, colliders,
// drops and effects.
template <class Z> void DeclareWounds(eng::FieldVisitor& f, Z& z) {
    f("_hp", z._hp);
    f.Optional("RB", z.RB);
    f.Optional("CC", z.CC);
    f.Optional("CC1", z.CC1);
    f("Drop", z.Drop);
    f("BloodEffect", z.BloodEffect);
    f("DeadEffect", z.DeadEffect);
}

// The hurt tint: red for a second, then back to white, or to the faded grey
// if the zombie died meanwhile.
template <class Z> eng::Sequence SelfDamage(Z& z) {
    if (z._isDead) {
        if (z.SR) z.SR->color = kFadedGrey;
        co_return;
    }
    if (z.SR) z.SR->color = kHurtTint;
    co_await eng::WaitForSeconds(1);
    if (z.SR) z.SR->color = z._isDead ? kFadedGrey : kNoTint;
}

// The match's zombie voices, on the object of the vitals; null without them.
template <class Z> ZombieVoices* VoicesOf(Z& z) {
    return z.SM ? z.SM->gameObject().template GetComponent<ZombieVoices>() : nullptr;
}

// A hit of n points, with r the draw made for the contact: it flashes, then
// takes the red tint. True when the zombie has to die now.
template <class Z> bool Hit(Z& z, int n, int r) {
    z._hp -= n;
    if (ZombieVoices* voices = VoicesOf(z)) voices->Hit();
    if (HitFlash* flash = z.gameObject().template GetComponentInChildren<HitFlash>()) flash->Flash();
    z.StartSequence("SelfDamage", SelfDamage(z));
    if (r == 0 && z.BloodEffect) z.Instantiate(z.BloodEffect, z.gameObject().Position(), 0);
    return z._hp <= 0;
}

// The first steps of dying, alike for both kinds: behind the living, maybe a
// pickup (19 of 100 draws), the death effect, the corpse animation, and no
// more colliders or body.
template <class Z> void FallDown(Z& z) {
    eng::GameObject& self = z.gameObject();
    if (z.SR) z.SR->sortingOrder = 2;
    int e = z.Rand().Range(0, 100);
    if (e >= 21 && e <= 39 && !z.Drop.empty()) {
        int k = z.Rand().Range(0, static_cast<int>(z.Drop.size()));
        z.Instantiate(z.Drop[k], self.Position(), 0);
    }
    if (z.DeadEffect) z.Instantiate(z.DeadEffect, self.Position(), 0);
    z._isDead = true;
    if (z.EnemieAnimator) z.EnemieAnimator->SetBool("Die", true);
    eng::Scene& scene = self.GetScene();
    scene.RemoveComponent(z.CC.get());
    scene.RemoveComponent(z.CC1.get());
    scene.RemoveComponent(z.RB.get());
    // A corpse keeps only what draws it busy: with no body to steer, the chase has nothing left
    // to do, and the animator rests once the fall is shown.
    z.StopFrameHooks();
    if (z.EnemieAnimator) z.EnemieAnimator->StopWhenIdle();
}

// The last steps: a short shake, the corpse grey and one more kill.
template <class Z> void CountKill(Z& z) {
    if (z.CS) z.CS->TriggerShake(kDeathShake, kDeathShake);
    if (z.SR) z.SR->color = kCorpseGrey;
    if (z.SM) z.SM->EnemiesPerRound += 1;
}

// The zombie's own parts, and its two colliders in their order on the object
// when the scene data names none.
template <class Z> void FindOwnParts(Z& z) {
    z.SR = z.template GetComponent<eng::SpriteRenderer>();
    z.EnemieAnimator = z.template GetComponent<eng::Animator>();
    z.RB = z.template GetComponent<eng::Body>();
    std::vector<eng::CircleCollider*> colliders =
        z.gameObject().template GetComponents<eng::CircleCollider>();
    if (!z.CC && colliders.size() > 0) z.CC = colliders[0];
    if (!z.CC1 && colliders.size() > 1) z.CC1 = colliders[1];
}

} // namespace zombie
