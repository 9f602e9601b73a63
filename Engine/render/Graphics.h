#pragma once
// World drawing components: sprite renderers, the camera and post-processing
// volumes. They hold data only; the renderer reads them each drawn frame.
#include "Registry.h"

namespace eng {

// What a sprite name resolves to: a rectangle of an atlas page.
struct SpriteFrame {
    static constexpr int kWhitePage = -1; // a plain white square, not on any page
    std::string name;
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;
    Vec2 pivot{0.5f, 0.5f}; // fraction of the frame from its top-left corner, y down
    float pixelsPerUnit = 128;
    float artScale = 1; // the zoom the art was rasterised at (0.5 in a half-resolution build)
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1; // the rectangle in page texture coordinates
};

// The sprite's own size in pixels of the authored art (canvas units for
// widgets); (0, 0) when unresolved.
inline Vec2 NativeSpriteSize(const Sprite& s) {
    auto* f = static_cast<const SpriteFrame*>(s.handle);
    return f ? Vec2{float(f->w) / f->artScale, float(f->h) / f->artScale} : Vec2{0, 0};
}

class SpriteRenderer : public Behaviour<SpriteRenderer> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Presentation;
    Sprite sprite;
    Color color;
    int sortingOrder = 0;
    Vec2 size{0, 0}; // world size; (0, 0) draws the sprite at its own size
    bool flipX = false;
    bool visible = true;

    void DeclareFields(FieldVisitor& f) override {
        f("sprite", sprite);
        f("color", color);
        f("sortingOrder", sortingOrder);
        f("size", size);
        f("flipX", flipX);
        f("visible", visible);
    }
};

// An orthographic camera: `orthographicSize` is half the view height in world units.
class Camera : public Behaviour<Camera> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Presentation;
    float orthographicSize = 7;
    Color background{0.08f, 0.09f, 0.1f, 1};
    // Width over height of the surface it draws to: the app sets it at the start of every frame,
    // the reference canvas's until then. Not a field: the window's shape is no part of the state.
    float aspect = kReferenceCanvas.x / kReferenceCanvas.y;

    // Half the width and half the height of what the camera shows, in world units.
    Vec2 HalfExtents() const { return {orthographicSize * aspect, orthographicSize}; }

    void DeclareFields(FieldVisitor& f) override {
        f("orthographicSize", orthographicSize);
        f("background", background);
    }
};

// How a text label sits in its rectangle.
enum class TextAlign { Left, Center, Right };
inline constexpr const char* kTextAlignNames[] = {"left", "center", "right"};

enum class PostEffect { Vignette, ChromaticAberration };
inline constexpr const char* kPostEffectNames[] = {"vignette", "chromaticAberration"};

// A full-screen effect with a weight in [0, 1]: "vignette" or "chromaticAberration".
class PostProcessVolume : public Behaviour<PostProcessVolume> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Presentation;
    PostEffect effect = PostEffect::Vignette;
    float weight = 1;
    float intensity = 1;
    Color color{0, 0, 0, 1};

    void DeclareFields(FieldVisitor& f) override {
        f.Choice("effect", effect, kPostEffectNames);
        f("weight", weight);
        f("intensity", intensity);
        f("color", color);
    }
};

} // namespace eng
