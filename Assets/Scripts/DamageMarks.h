#pragma once
#include "Registry.h"

#include <array>

class StatisticManager;

// Shows the player where a bite or a shot came from: the edge of the screen on that side glows
// red, strongest at the hit and fading over `Duration` seconds of play. The glow waits while the
// match is paused and goes with the rest of the HUD once the match is lost or won. It sits beside
// the vitals, where the zombies and their bullets find it.
class DamageMarks : public eng::Behaviour<DamageMarks> {
  public:
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::GameObject> Player;
    eng::Refs<eng::GameObject> Sides; // the glows along the left, right, top and bottom edges
    float Duration = 0.7f;
    // Part of the HUD, though it sits on the camera: no part of the match's state.
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Presentation;

    enum Side { Left, Right, Top, Bottom, kSides };

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

    // The side of the screen that something `offset` from the player lies beyond: the one the
    // line towards it crosses first on a square; kSides when it stands on the player.
    static Side SideOf(eng::Vec2 offset);
    // A bite or a shot from `source` has hurt the player.
    void DamageFrom(eng::Vec2 source);
    // The same, told to the marks beside these vitals, if the match has them.
    static void Tell(StatisticManager* vitals, eng::Vec2 source);
    // How much of a side's glow is left, from 1 at the hit to 0.
    float Glow(Side side) const;

  private:
    void Draw(Side side);
    std::array<float, kSides> left_{}; // seconds of glow left on each side
};
