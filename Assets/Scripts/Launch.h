#pragma once
#include "GameObject.h"
#include "MatchLifetime.h"
#include "Physics.h"

// How a thrown or fired thing of the match sets off and flies. Each projectile
// keeps its own fields (RB, Target, targetPosition) and its own end (Optimize);
// these are the steps they share, taken in the order the projectile calls them.
class Launch {
  public:
    // The component of type T on the main camera; none in a scene without one.
    template <class T> static T* OnMainCamera(const eng::Component& from) {
        eng::GameObject* camera = from.FindWithTag("MainCamera");
        return camera ? camera->GetComponent<T>() : nullptr;
    }

    // The player's throw or shot: it heads for the aiming point as that stands
    // now and flies on its own body.
    template <class P> static void AtAimingPoint(P& projectile) {
        projectile.targetPosition = AimingPoint(projectile, projectile.Target);
        projectile.RB = projectile.template GetComponent<eng::Body>();
    }

    // Starts its life on the match clock: `end` is called after `seconds` of play.
    template <class P> static void Arm(P& projectile, MatchLifetime& life, void (P::*end)(), float seconds) {
        life.Start(projectile);
        projectile.Invoke("Optimize", end, seconds);
    }

    // The aiming point as it is now: what every thrown or fired projectile heads for.
    static eng::Vec2 AimingPoint(const eng::Component& projectile, eng::Ref<eng::GameObject>& target);
    // Straight at the point at constant speed; still once there.
    static void HeadFor(eng::Body& body, eng::Vec2 point, float speed);
};
