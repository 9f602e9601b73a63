#pragma once
// Someone other than a person at the controls: an autoplay player for soak
// runs and benchmarks, or a demonstration behind an idle menu. Once a frame,
// before the person's input reaches the interface, the pilot may hold the
// sticks and press buttons exactly as fingers would. What it plays for is
// the game's business; the engine only hands it the controls.
#include "VectorMath.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class Scene;

class PilotControls {
  public:
    virtual ~PilotControls() = default;
    // Holds the sticks of a role ("move", "aim") at a deflection; (0, 0) lets go.
    virtual void HoldStick(const std::string& role, Vec2 deflection) = 0;
    // Taps the first active, interactable button bound to that operation and
    // argument (of that component class, unless empty). False when there is none.
    virtual bool PressButton(const std::string& component, const std::string& operation, int argument) = 0;
    // Seconds since a person last touched, clicked, typed or moved a pad.
    virtual double IdleSeconds() const = 0;
    virtual bool Headless() const = 0;
};

class Autopilot {
  public:
    virtual ~Autopilot() = default;
    // Phase 1 of every frame, before the person's input.
    virtual void Drive(Scene& scene, PilotControls& controls) = 0;
};

// Made once at start. `playAlways` is the command line's --bot: play from the
// first frame; otherwise the pilot may wait for an idle menu.
using AutopilotFactory = std::function<std::unique_ptr<Autopilot>(bool playAlways)>;

} // namespace eng
