#pragma once
// The autoplay player: it plays matches with the same sticks and buttons a
// person has. In a match it keeps away from crowds, aims at the nearest
// living zombie that it can hit past the scenery (the aiming stick fires
// while held), sidesteps a shooting zombie that has it in sight, walks into the capture
// zone, picks pickups up when nothing is close and switches weapons. With
// --bot it plays from the first frame and, from the menu, goes round every
// mode and map; otherwise it waits for the menu to stand idle for a minute
// and plays a match to show the game, which the first touch ends. That
// demonstration plays on a scratch copy of the profile, never the player's own.
#include "Autopilot.h"
#include "Profile.h"
#include "VectorMath.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class Scene;
} // namespace eng

class AutoPlayer : public eng::Autopilot {
  public:
    explicit AutoPlayer(bool playAlways) : playAlways_(playAlways) {}
    void Drive(eng::Scene& scene, eng::PilotControls& controls) override;

    // A piece of solid scenery that stops bullets: a circle, or a box turned by `turn` degrees.
    struct Solid {
        eng::Vec2 at, half;
        float radius = 0, turn = 0; // a box when radius is 0
    };

    static constexpr double kIdleBeforeDemo = 60; // seconds of an untouched menu
    static constexpr double kMatchCap = 330;      // a match started from the menu ends here at the latest
    static constexpr double kLeaveAfterEnd = 2;   // seconds on the result panel
    static constexpr float kCrowdRadius = 7;      // zombies nearer than this push the player away
    static constexpr float kAimRange = 14;        // the nearest living zombie within this is shot at
    static constexpr float kPickupRange = 9;
    static constexpr double kWeaponSwitchEvery = 20; // seconds
    static constexpr float kShooterRange = 11;       // a shooting zombie this near is dodged
    static constexpr float kBulletMargin = 0.15f;    // a bullet's radius and a little more
    static constexpr double kSideStepSeconds = 1.5;  // how long a sidestep keeps one way
    static constexpr float kHomeRadius = 8;          // beyond this from its start it is drawn back

  private:
    void InMenu(eng::Scene& scene, eng::PilotControls& controls);
    void InMatch(eng::Scene& scene, eng::PilotControls& controls);
    void Play(eng::Scene& scene, eng::PilotControls& controls, eng::GameObject& player);
    void Leave(eng::PilotControls& controls);
    void EndDemo(eng::Scene& scene);

    bool playAlways_;
    bool demo_ = false;        // a demonstration match behind the idle menu
    bool startedHere_ = false; // this match was started from the menu by the pilot
    bool leaving_ = false;     // on its way out of this match, for a person or at its end
    const eng::Scene* scene_ = nullptr;
    double sceneTime_ = 0, endedFor_ = 0, lastSwitch_ = 0, lastIdle_ = 0;
    int menuStep_ = 0;
    int matches_ = 0; // started from the menu so far
    int leaveStep_ = 0;
    eng::Vec2 lastPosition_, stuckDetour_, home_;
    double stuckCheck_ = 0, detourUntil_ = 0, sideUntil_ = 0;
    float side_ = 1; // which way the sidestep goes
    bool solidsRead_ = false;
    std::vector<Solid> solids_;
};
