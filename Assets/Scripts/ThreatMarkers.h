#pragma once
#include "Graphics.h"
#include "Registry.h"
#include "Ui.h"

#include <vector>

class StatisticManager;

// Small arrows at the edge of the screen that point at the threats the player cannot see: every
// shooting zombie and boss outside the view, and the nearest melee zombie while none is in view
// (so an empty screen still says where the fight is). The arrows lie on this widget's rectangle,
// on the line from the middle of the screen to the threat, turned along it; the nearest threats
// get the arrows when there are more than `Markers`, the boss first. While the match is paused
// they stay where they are; once it is lost or won they go, with the clock.
class ThreatMarkers : public eng::Behaviour<ThreatMarkers> {
  public:
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::Camera> View;
    eng::Ref<eng::GameObject> Player;
    eng::Refs<eng::GameObject> Markers; // the arrows: widgets with an image drawn pointing +x
    float ShooterSize = 56, BossSize = 80, MeleeSize = 44; // canvas units
    eng::Color ShooterColor{1, 0.6f, 0.15f, 1}, BossColor{0.85f, 0.1f, 0.1f, 1}, MeleeColor{1, 1, 1, 0.8f};
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;

    enum class Kind { Boss, Shooter, Melee }; // in the order they get an arrow
    struct Threat {
        Kind kind;
        eng::Vec2 offset;      // from the middle of the view, world units
        float playerDistance2; // squared, from the player
    };

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

    // Whether a point `offset` from the middle of a view of half extents `half` is on screen.
    static bool InView(eng::Vec2 offset, eng::Vec2 half);
    // Where the line from the middle of the view towards `offset` leaves it, as fractions of the
    // view's width and height from its bottom-left corner.
    static eng::Vec2 EdgePoint(eng::Vec2 offset, eng::Vec2 half);
    // The threats that this frame marks, in the order the arrows go to them.
    const std::vector<Threat>& Marked() const { return threats_; }

  private:
    struct Arrow {
        eng::GameObject* object = nullptr;
        eng::RectTransform* rect = nullptr;
        eng::Image* image = nullptr;
    };
    void FindThreats(eng::Vec2 center, eng::Vec2 half, eng::Vec2 player);
    void Show(Arrow& arrow, const Threat& threat, eng::Vec2 half);
    void HideFrom(size_t first);

    std::vector<Arrow> arrows_;
    std::vector<Threat> threats_;
};
