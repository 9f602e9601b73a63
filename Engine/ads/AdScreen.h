#pragma once
// The advert stand-in on screen: the full-screen placeholder with its
// countdown and close button, and the banner strip. It takes the fingers that
// land on it before the interface below sees them.
#include "TextCache.h"
#include "UiSystem.h"

namespace eng {

class AdService;
class Renderer;

class AdScreen final : public UiOverlay {
  public:
    explicit AdScreen(AdService& service) : service_(service) {}

    // The drawing surface in pixels (taps arrive in its pixels).
    void SetSurface(Vec2 surface) { surface_ = surface; }

    bool TakesFinger(Vec2 pixel) override;
    void FingerLifted(Vec2 pixel) override;
    void Draw(Renderer& renderer, FontLibrary& fonts);
    // What Draw would put where: the placeholder's panel, close button and banner, and its labels.
    std::vector<DrawnWidget> Measure(Renderer& renderer, FontLibrary& fonts);
    // The labels' textures belong to the renderer: they go before it does.
    void Release();

    // Where a rectangle of the service's 1920x1080 canvas lands on the surface:
    // it keeps its proportions and its place relative to the screen's edges.
    ScreenRect Map(float x, float y, float w, float h) const;

  private:
    float Unit() const;
    // Draws, or with `record` only lists what it would draw.
    void Paint(Renderer& renderer, FontLibrary& fonts, std::vector<DrawnWidget>* record);
    void Box(Renderer& renderer, const char* name, ScreenRect r, Color color, int frame,
             std::vector<DrawnWidget>* record);
    void Label(Renderer& renderer, FontLibrary& fonts, TextLabel& label, const char* name,
               const std::string& text, float px, bool bold, Vec2 center, Color color, int frame,
               std::vector<DrawnWidget>* record);

    AdService& service_;
    Vec2 surface_ = kReferenceCanvas;
    TextLabel title_, kind_, hint_, close_, countdown_, banner_;
};

} // namespace eng
