#pragma once
#include "Graphics.h"
#include "Registry.h"
#include "Ui.h"

#include <vector>

class StatisticManager;

// Small arrows at the edge of the screen that point at the threats the player cannot see: every
// shooting zombie and boss outside the view, and the nearest melee zombie while none is in view
// (so an empty screen still says where the fight is). Each arrow lies wholly inside this widget's
// rectangle, on the line from the middle of the screen to the threat, turned along it; all their
// middles keep the same distance from the edge, so the arrows form one ring. An arrow that would
// cover another slides along the ring, a little, to clear it; one that still cannot is left out
// (the arrow in its way already points there). The boss gets the first arrow, then the nearest
// gunmen, then the melee zombie, until the `Markers` run out. While the match is paused they stay
// where they are; once it is lost or won they go, with the clock.
class ThreatMarkers : public eng::Behaviour<ThreatMarkers> {
  public:
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::Camera> View;
    eng::Ref<eng::GameObject> Player;
    eng::Refs<eng::GameObject> Markers; // the arrows: widgets with an image drawn pointing +x
    float ShooterSize = 56, BossSize = 80, MeleeSize = 44; // canvas units
    float Reach = 1.1f;  // how far the arrow's drawing reaches from its middle, in halves of its size
    float Gap = 6;       // canvas units kept clear between two arrows
    float MaxSlide = 90; // canvas units an arrow may slide along the ring to clear another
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
    // Where the line from `origin` along `direction` leaves the rectangle [lo, hi] (`origin` is
    // taken into it first).
    static eng::Vec2 ExitPoint(eng::Vec2 origin, eng::Vec2 direction, eng::Vec2 lo, eng::Vec2 hi);

    // What an arrow asks of the placement: the direction of its threat and how far its drawing
    // reaches from its middle (canvas units).
    struct Wish {
        eng::Vec2 direction;
        float reach;
    };
    struct Spot {
        eng::Vec2 middle; // from the frame's bottom-left corner, canvas units
        float reach = 0;
        bool shown = false; // false: it would cover an arrow placed before it, and is left out
    };
    struct Ring {
        eng::Vec2 frame;  // the rectangle the arrows stay inside, canvas units
        eng::Vec2 origin; // the middle of the screen, from the frame's bottom-left corner
        float inset;      // of the arrows' middles from the frame's edges
        float gap, maxSlide;
    };
    // Places the arrows in the order given, each where its line meets the ring unless that covers
    // one placed before it: then it slides along the ring, towards the side away from the arrow
    // in its way first, by up to `maxSlide`, or is left out. Once `limit` are shown, or as many
    // are left out, the rest are not looked at; `spots` gets one entry per wish looked at.
    static void Place(const std::vector<Wish>& wishes, const Ring& ring, size_t limit,
                      std::vector<Spot>& spots);

    // The threats that this frame marks, in the order the arrows go to them.
    const std::vector<Threat>& Marked() const { return marked_; }
    // The rectangle the arrows stay inside, in canvas units, as the last pass saw it.
    eng::Vec2 Frame() const { return frame_; }

  private:
    struct Arrow {
        eng::GameObject* object = nullptr;
        eng::RectTransform* rect = nullptr;
        eng::Image* image = nullptr;
    };
    void FindThreats(eng::Vec2 center, eng::Vec2 half, eng::Vec2 player);
    float SizeOf(Kind kind) const;
    // The canvas's size in its units, and its pixels per unit.
    float CanvasScale(eng::Vec2& canvas) const;
    // This widget's rectangle on the canvas: its bottom-left corner and its size.
    void FrameOn(eng::Vec2 canvas, float scale, eng::Vec2& min, eng::Vec2& size) const;
    void Show(Arrow& arrow, const Threat& threat, const Spot& spot);
    void HideFrom(size_t first);

    std::vector<Arrow> arrows_;
    std::vector<eng::RectTransform*> frameChain_; // from below the canvas down to this widget
    eng::Canvas* canvas_ = nullptr;
    std::vector<Threat> threats_, marked_;
    std::vector<Wish> wishes_;
    std::vector<Spot> spots_;
    eng::Vec2 frame_;
};
