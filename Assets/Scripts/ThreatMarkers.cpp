#include "ThreatMarkers.h"

#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "Scene.h"
#include "StatisticManager.h"
#include "UiLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ThreatMarkers::DeclareFields(eng::FieldVisitor& f) {
    f("SM", SM);
    f("View", View);
    f("Player", Player);
    f("Markers", Markers);
    f("ShooterSize", ShooterSize);
    f("BossSize", BossSize);
    f("MeleeSize", MeleeSize);
    f("ShooterColor", ShooterColor);
    f("BossColor", BossColor);
    f("MeleeColor", MeleeColor);
    f("Reach", Reach);
    f("Gap", Gap);
    f("MaxSlide", MaxSlide);
}

void ThreatMarkers::OnCreate() {
    arrows_.clear();
    for (size_t i = 0; i < Markers.Size(); ++i) {
        eng::GameObject* o = Markers[i].get();
        if (!o) continue;
        Arrow a{o, o->GetComponent<eng::RectTransform>(), o->GetComponent<eng::Image>()};
        if (a.rect && a.image) arrows_.push_back(a);
    }
    frameChain_.clear();
    canvas_ = nullptr;
    for (eng::GameObject* o = &gameObject(); o; o = o->Parent()) {
        if ((canvas_ = eng::Part<eng::Canvas>(*o))) break;
        if (auto* r = eng::Part<eng::RectTransform>(*o)) frameChain_.insert(frameChain_.begin(), r);
    }
    HideFrom(0);
}

bool ThreatMarkers::InView(eng::Vec2 offset, eng::Vec2 half) {
    return std::abs(offset.x) <= half.x && std::abs(offset.y) <= half.y;
}

eng::Vec2 ThreatMarkers::ExitPoint(eng::Vec2 origin, eng::Vec2 direction, eng::Vec2 lo, eng::Vec2 hi) {
    const eng::Vec2 o{std::clamp(origin.x, lo.x, hi.x), std::clamp(origin.y, lo.y, hi.y)};
    if (std::abs(direction.x) <= eng::kTinyLength && std::abs(direction.y) <= eng::kTinyLength) return o;
    // The side the line reaches at the smaller stretch is the one it crosses.
    float t = std::numeric_limits<float>::max();
    if (direction.x > eng::kTinyLength) t = std::min(t, (hi.x - o.x) / direction.x);
    if (direction.x < -eng::kTinyLength) t = std::min(t, (lo.x - o.x) / direction.x);
    if (direction.y > eng::kTinyLength) t = std::min(t, (hi.y - o.y) / direction.y);
    if (direction.y < -eng::kTinyLength) t = std::min(t, (lo.y - o.y) / direction.y);
    return {std::clamp(o.x + direction.x * t, lo.x, hi.x), std::clamp(o.y + direction.y * t, lo.y, hi.y)};
}

namespace {

// The ring the arrows' middles lie on, walked anticlockwise from its bottom-left corner.
struct Loop {
    eng::Vec2 lo, hi;
    float Width() const { return hi.x - lo.x; }
    float Height() const { return hi.y - lo.y; }
    float Length() const { return 2 * (Width() + Height()); }
    // The point `s` along the ring, any number of times round.
    eng::Vec2 At(float s) const {
        const float length = Length(), w = Width(), h = Height();
        if (length <= eng::kTinyLength) return lo;
        s = std::fmod(s, length);
        if (s < 0) s += length;
        if (s < w) return {lo.x + s, lo.y};
        if ((s -= w) < h) return {hi.x, lo.y + s};
        if ((s -= h) < w) return {hi.x - s, hi.y};
        return {lo.x, hi.y - std::min(s - w, h)};
    }
    // How far along the ring a point on it lies: measured on the side it is nearest to.
    float Along(eng::Vec2 p) const {
        const float w = Width(), h = Height();
        const float bottom = std::abs(p.y - lo.y), right = std::abs(p.x - hi.x), top = std::abs(p.y - hi.y),
                    left = std::abs(p.x - lo.x);
        const float nearest = std::min({bottom, right, top, left});
        if (nearest == bottom) return p.x - lo.x;
        if (nearest == right) return w + p.y - lo.y;
        if (nearest == top) return w + h + hi.x - p.x;
        return 2 * w + h + hi.y - p.y;
    }
};

} // namespace

void ThreatMarkers::Place(const std::vector<Wish>& wishes, const Ring& ring, size_t limit,
                          std::vector<Spot>& spots) {
    spots.clear();
    // The middles keep `inset` from every edge; on a frame too small for that they meet in its middle.
    const float insetX = std::min(ring.inset, ring.frame.x * 0.5f),
                insetY = std::min(ring.inset, ring.frame.y * 0.5f);
    const Loop loop{{insetX, insetY}, {ring.frame.x - insetX, ring.frame.y - insetY}};
    const float length = loop.Length();
    size_t shown = 0;
    // The first arrow already placed that one at `p` would cover, or null.
    auto inTheWay = [&](eng::Vec2 p, float reach) -> const Spot* {
        for (const Spot& other : spots) {
            if (!other.shown) continue;
            const eng::Vec2 d = p - other.middle;
            const float clear = reach + other.reach + ring.gap;
            if (d.x * d.x + d.y * d.y < clear * clear) return &other;
        }
        return nullptr;
    };
    // One wanted beside one already left out is left out too: the arrows that crowded that one
    // out are all still there. A crowd in one direction costs one search, not one per zombie.
    auto besideLeftOut = [&](eng::Vec2 p, float reach) {
        for (const Spot& other : spots) {
            if (other.shown) continue;
            const eng::Vec2 d = p - other.middle;
            if (d.x * d.x + d.y * d.y < 0.25f * reach * reach) return true;
        }
        return false;
    };
    size_t leftOut = 0;
    for (const Wish& wish : wishes) {
        if (shown == limit || leftOut == limit) break;
        Spot spot{ExitPoint(ring.origin, wish.direction, loop.lo, loop.hi), wish.reach, false};
        const Spot* blocker = inTheWay(spot.middle, wish.reach);
        if (!blocker) {
            spot.shown = true;
        } else if (length > eng::kTinyLength && !besideLeftOut(spot.middle, wish.reach)) {
            // Away from the arrow in the way first: the shorter way round the ring from it.
            const float s = loop.Along(spot.middle);
            float apart = std::fmod(s - loop.Along(blocker->middle), length);
            if (apart < 0) apart += length;
            const float away = apart <= length * 0.5f ? 1.0f : -1.0f;
            const float step = std::max(wish.reach * 0.5f, 1.0f);
            for (float slide = step; slide <= ring.maxSlide + 0.001f && !spot.shown; slide += step)
                for (const float side : {away, -away}) {
                    const eng::Vec2 p = loop.At(s + side * slide);
                    if (inTheWay(p, wish.reach)) continue;
                    spot.middle = p;
                    spot.shown = true;
                    break;
                }
        }
        shown += spot.shown;
        leftOut += !spot.shown;
        spots.push_back(spot);
    }
}

namespace {

// A zombie that takes part in the fight: alive, on a live, active object that is not on its way out.
// The lists walked hold no corpse that fell before this frame: a fallen zombie stops its frame hooks.
template <class Z> Z* Fighting(eng::Component* c) {
    if (c->Removed()) return nullptr;
    auto* z = static_cast<Z*>(c);
    if (z->_isDead) return nullptr;
    const eng::GameObject& o = z->gameObject();
    return !o.Destroyed() && !o.PendingDestroy() && o.ActiveInHierarchy() ? z : nullptr;
}

} // namespace

void ThreatMarkers::FindThreats(eng::Vec2 center, eng::Vec2 half, eng::Vec2 player) {
    threats_.clear();
    eng::Scene& scene = gameObject().GetScene();
    auto consider = [&](Kind kind, eng::Vec2 at) {
        const eng::Vec2 offset = at - center;
        if (InView(offset, half)) return;
        const eng::Vec2 d = at - player;
        threats_.push_back({kind, offset, d.x * d.x + d.y * d.y});
    };
    for (eng::Component* c : scene.RunningComponentsOf<EnemyWithGunController>())
        if (auto* z = Fighting<EnemyWithGunController>(c))
            consider(Kind::Shooter, z->gameObject().Position().xy());
    bool meleeInView = false;
    float nearest = 0;
    eng::Vec2 nearestAt;
    bool anyMelee = false;
    for (eng::Component* c : scene.RunningComponentsOf<EnemieController>()) {
        auto* z = Fighting<EnemieController>(c);
        if (!z) continue;
        const eng::Vec2 at = z->gameObject().Position().xy();
        if (z->_isBoss) {
            consider(Kind::Boss, at);
            continue;
        }
        if (meleeInView) continue; // only the bosses are left to find
        if (InView(at - center, half)) {
            meleeInView = true;
            continue;
        }
        const eng::Vec2 d = at - player;
        const float d2 = d.x * d.x + d.y * d.y;
        if (!anyMelee || d2 < nearest) nearest = d2, nearestAt = at, anyMelee = true;
    }
    if (anyMelee && !meleeInView) consider(Kind::Melee, nearestAt);
    // The boss first, then the shooters from the nearest, then the melee zombie; a stable sort
    // keeps the scene's order among equals, so arrows do not swap from frame to frame.
    auto before = [](const Threat& a, const Threat& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.playerDistance2 < b.playerDistance2;
    };
    std::stable_sort(threats_.begin(), threats_.end(), before);
}

float ThreatMarkers::SizeOf(Kind kind) const {
    return kind == Kind::Boss ? BossSize : kind == Kind::Shooter ? ShooterSize : MeleeSize;
}

float ThreatMarkers::CanvasScale(eng::Vec2& canvas) const {
    // Until the platform has said which screen the canvas is on, one of the view's shape: the
    // canvas covers the whole screen, as the view does.
    const float aspect =
        View && View->aspect > 0 ? View->aspect : eng::kReferenceCanvas.x / eng::kReferenceCanvas.y;
    const eng::Vec2 reference = canvas_ ? canvas_->referenceResolution : eng::kReferenceCanvas;
    eng::Vec2 surface{reference.y * aspect, reference.y};
    if (canvas_ && canvas_->screenSize.x > 0 && canvas_->screenSize.y > 0) surface = canvas_->screenSize;
    const float scale = canvas_ ? eng::CanvasScaleFactor(reference, canvas_->matchWidthOrHeight, surface,
                                                         canvas_->screenMatchMode)
                                : 1.0f;
    if (scale <= 0) {
        canvas = surface;
        return 1;
    }
    canvas = {surface.x / scale, surface.y / scale};
    return scale;
}

void ThreatMarkers::FrameOn(eng::Vec2 canvas, float scale, eng::Vec2& min, eng::Vec2& size) const {
    // As the canvas lays it out, its widgets' own scales aside.
    const eng::ScreenInsets insets = canvas_ ? canvas_->screenInsets : eng::ScreenInsets{};
    const eng::Vec2 clearLo{insets.left / scale, insets.bottom / scale};
    const eng::Vec2 clearHi{canvas.x - insets.right / scale, canvas.y - insets.top / scale};
    min = {0, 0};
    size = canvas;
    for (const eng::RectTransform* r : frameChain_) {
        if (r->safeArea) {
            const eng::Vec2 lo{std::max(min.x, clearLo.x), std::max(min.y, clearLo.y)};
            const eng::Vec2 hi{std::min(min.x + size.x, clearHi.x), std::min(min.y + size.y, clearHi.y)};
            min = lo;
            size = {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
        }
        const eng::Vec2 a{min.x + r->anchorMin.x * size.x, min.y + r->anchorMin.y * size.y};
        const eng::Vec2 span{(r->anchorMax.x - r->anchorMin.x) * size.x,
                             (r->anchorMax.y - r->anchorMin.y) * size.y};
        size = {std::max(0.0f, span.x + r->sizeDelta.x), std::max(0.0f, span.y + r->sizeDelta.y)};
        const eng::Vec2 pivot{a.x + span.x * r->pivot.x + r->anchoredPosition.x,
                              a.y + span.y * r->pivot.y + r->anchoredPosition.y};
        min = {pivot.x - size.x * r->pivot.x, pivot.y - size.y * r->pivot.y};
    }
}

void ThreatMarkers::Show(Arrow& arrow, const Threat& threat, const Spot& spot) {
    const float size = SizeOf(threat.kind);
    eng::RectTransform& r = *arrow.rect;
    // Held from the nearer edge on each axis, so that its distance from that edge stays exact.
    const bool right = spot.middle.x > frame_.x * 0.5f, top = spot.middle.y > frame_.y * 0.5f;
    r.anchorMin = r.anchorMax = {right ? 1.0f : 0.0f, top ? 1.0f : 0.0f};
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {right ? spot.middle.x - frame_.x : spot.middle.x,
                          top ? spot.middle.y - frame_.y : spot.middle.y};
    r.sizeDelta = {size, size};
    arrow.image->rotation = eng::AngleDeg(threat.offset);
    arrow.image->color = threat.kind == Kind::Boss      ? BossColor
                         : threat.kind == Kind::Shooter ? ShooterColor
                                                        : MeleeColor;
    if (!arrow.object->ActiveSelf()) arrow.object->SetActive(true);
}

void ThreatMarkers::HideFrom(size_t first) {
    for (size_t i = first; i < arrows_.size(); ++i)
        if (arrows_[i].object->ActiveSelf()) arrows_[i].object->SetActive(false);
}

void ThreatMarkers::Update() {
    if (!SM || !View || !Player || SM->MatchOver()) {
        threats_.clear();
        marked_.clear();
        HideFrom(0);
        return;
    }
    if (SM->Paused) return; // the zombies stand still, and so do their arrows
    const eng::Vec2 half = View->HalfExtents();
    FindThreats(View->gameObject().Position().xy(), half, Player->Position().xy());

    eng::Vec2 canvas;
    const float scale = CanvasScale(canvas);
    eng::Vec2 frameMin;
    FrameOn(canvas, scale, frameMin, frame_);
    const float ring = 0.5f * Reach * std::max({BossSize, ShooterSize, MeleeSize});
    wishes_.clear();
    for (const Threat& t : threats_) wishes_.push_back({t.offset, 0.5f * Reach * SizeOf(t.kind)});
    Place(wishes_, {frame_, canvas * 0.5f - frameMin, ring, Gap, MaxSlide}, arrows_.size(), spots_);

    marked_.clear();
    for (size_t i = 0; i < spots_.size(); ++i) {
        if (!spots_[i].shown) continue;
        Show(arrows_[marked_.size()], threats_[i], spots_[i]);
        marked_.push_back(threats_[i]);
    }
    HideFrom(marked_.size());
}

ZS_REGISTER_COMPONENT(ThreatMarkers);
