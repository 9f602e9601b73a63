/*
 * Draws the advert overlay, measures it for callers that want its layout, and routes finger lifts
 * to the service. Each entry point takes a fresh Overlay from the service, whose rectangles are in
 * canvas units, and Map converts them to pixels. Draw and Measure share Paint, so measured
 * positions match drawn ones. Paint also stores the surface size that the touch methods rely on,
 * so it must have run with an advert up before touches are mapped.
 */
#include "AdScreen.h"

#include "AdService.h"
#include "Renderer.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kCanvasWidth = kReferenceCanvas.x, kCanvasHeight = kReferenceCanvas.y;

} // namespace

float AdScreen::Unit() const {
    return std::min(surface_.x / kCanvasWidth, surface_.y / kCanvasHeight);
}

// The centre is scaled per axis but the size by the smaller factor, so shapes aren't stretched. On
// a surface 2 times the canvas width and 3 times its height, a 100x50 box at (150, 75) has its
// centre (200, 100) moved to (400, 300) and becomes 200x100 at (300, 250).
ScreenRect AdScreen::Map(float x, float y, float w, float h) const {
    float k = Unit();
    Vec2 c{(x + w / 2) * surface_.x / kCanvasWidth, (y + h / 2) * surface_.y / kCanvasHeight};
    return {c.x - w * k / 2, c.y - h * k / 2, w * k, h * k};
}

// A full-screen advert claims the whole surface; a banner claims only its own rectangle.
bool AdScreen::TakesFinger(Vec2 pixel) {
    AdOverlay o = service_.Overlay();
    const AdRect& b = o.bannerRect;
    return o.fullScreen || (o.banner && Map(b.x, b.y, b.w, b.h).Contains(pixel));
}

// Hits are tested in pixels, but Tap gets the rectangle's centre in canvas units, so no inverse of
// Map is needed. Under a full-screen advert the banner gets no taps, and a lift on the close box
// while the countdown runs counts as a click on the advert.
void AdScreen::FingerLifted(Vec2 pixel) {
    AdOverlay o = service_.Overlay();
    auto center = [](const AdRect& r) { return Vec2{r.x + r.w / 2, r.y + r.h / 2}; };
    const AdRect &c = o.closeButton, &b = o.bannerRect;
    if (o.fullScreen) {
        if (o.closeVisible && Map(c.x, c.y, c.w, c.h).Contains(pixel))
            service_.Tap(center(c));
        else
            service_.ClickAd();
    } else if (o.banner && Map(b.x, b.y, b.w, b.h).Contains(pixel)) {
        service_.Tap(center(b));
    }
}

void AdScreen::Draw(Renderer& renderer, FontLibrary& fonts) {
    Paint(renderer, fonts, nullptr);
}

std::vector<DrawnWidget> AdScreen::Measure(Renderer& renderer, FontLibrary& fonts) {
    std::vector<DrawnWidget> out;
    Paint(renderer, fonts, &out);
    return out;
}

void AdScreen::Paint(Renderer& renderer, FontLibrary& fonts, std::vector<DrawnWidget>* record) {
    AdOverlay o = service_.Overlay();
    if (!o.fullScreen && !o.banner) return;
    // Must come before Unit and Map, which both read it.
    surface_ = renderer.OutputSize();
    float k = Unit();
    // Index of the newest recorded widget, passed as the frame of its children; -1 when drawing.
    // It is read right after each Box because Label may record nothing, which would shift fixed
    // indices. In a recording, the screen is 0, the panel 1, and the panel's labels get frame 1.
    auto last = [&] { return record ? static_cast<int>(record->size()) - 1 : -1; };
    if (o.fullScreen) {
        Box(renderer, "advert", {0, 0, surface_.x, surface_.y}, {0.03f, 0.03f, 0.04f, 0.97f}, -1, record);
        const int screen = last();
        float w = 1100 * k, h = 620 * k;
        float x = (surface_.x - w) / 2, y = (surface_.y - h) / 2;
        Box(renderer, "advert.panel", {x, y, w, h}, {0.15f, 0.16f, 0.19f, 1}, screen, record);
        const int panel = last();
        if (!record) renderer.FillRect(x, y, w, 8 * k, {0.93f, 0.72f, 0.2f, 1});
        Label(renderer, fonts, title_, "advert.title", o.title, 150 * k, true, {surface_.x / 2, y + h * 0.4f},
              {0.95f, 0.95f, 0.95f, 1}, panel, record);
        Label(renderer, fonts, kind_, "advert.kind", o.kind, 44 * k, false, {surface_.x / 2, y + h * 0.7f},
              {0.62f, 0.64f, 0.7f, 1}, panel, record);
        Label(renderer, fonts, hint_, "advert.hint", o.hint, 36 * k, false, {surface_.x / 2, y + h * 0.85f},
              {0.93f, 0.72f, 0.2f, 1}, panel, record);
        ScreenRect c = Map(o.closeButton.x, o.closeButton.y, o.closeButton.w, o.closeButton.h);
        Box(renderer, "advert.close", c, {0.22f, 0.23f, 0.27f, 0.95f}, screen, record);
        const int close = last();
        if (o.closeVisible) {
            Label(renderer, fonts, close_, "advert.close.cross", "\xC3\x97", c.h * 0.8f, true, c.Center(),
                  {1, 1, 1, 1}, close, record); // ×
        } else {
            // Rounding up shows 3 for 2.1 seconds left and keeps 1 up until the time runs out; a
            // negative remainder shows 0.
            int seconds = static_cast<int>(std::ceil(std::max(0.0f, o.secondsLeft)));
            Label(renderer, fonts, countdown_, "advert.close.count", std::to_string(seconds), c.h * 0.5f,
                  true, c.Center(), {0.8f, 0.8f, 0.8f, 1}, close, record);
        }
    }
    // Painted last, so it lies over a full-screen advert when both are up.
    if (o.banner) {
        ScreenRect b = Map(o.bannerRect.x, o.bannerRect.y, o.bannerRect.w, o.bannerRect.h);
        Box(renderer, "advert.banner", b, {0.2f, 0.21f, 0.25f, 1}, -1, record);
        const int banner = last();
        if (!record)
            renderer.FillRect(b.x + 3 * k, b.y + 3 * k, b.w - 6 * k, b.h - 6 * k, {0.93f, 0.93f, 0.9f, 1});
        Label(renderer, fonts, banner_, "advert.banner.text", o.bannerText, b.h * 0.5f, true, b.Center(),
              {0.2f, 0.21f, 0.25f, 1}, banner, record);
    }
}

// Covers the six labels Paint uses; a label added there needs an entry here too.
void AdScreen::Release() {
    for (TextLabel* l : {&title_, &kind_, &hint_, &close_, &countdown_, &banner_}) l->Release();
}

// When recording, it appends exactly one widget and draws nothing, which is what lets Paint take
// the box's index from last().
void AdScreen::Box(Renderer& renderer, const char* name, ScreenRect r, Color color, int frame,
                   std::vector<DrawnWidget>* record) {
    if (!record) {
        renderer.FillRect(r.x, r.y, r.w, r.h, color);
        return;
    }
    DrawnWidget w;
    w.name = name;
    w.rect = r;
    w.image = true;
    w.alpha = color.a;
    w.frame = frame;
    record->push_back(w);
}

void AdScreen::Label(Renderer& renderer, FontLibrary& fonts, TextLabel& label, const char* name,
                     const std::string& text, float px, bool bold, Vec2 center, Color color, int frame,
                     std::vector<DrawnWidget>* record) {
    if (text.empty()) return;
    TextStyle style;
    style.pixelSize = std::max(4, static_cast<int>(std::lround(px)));
    style.bold = bold;
    // Needed when measuring too, since the width, height and ink box come from the updated label.
    label.Update(renderer.Sdl(), fonts, text, style);
    if (!label.Glyphs()) return;
    // Whole-pixel corners: a label 101 wide centred on 200 would start at 149.5 and is moved to
    // 150.
    const float x = std::round(center.x - label.Width() / 2.0f),
                y = std::round(center.y - label.Height() / 2.0f);
    if (!record) {
        DrawLabel(renderer, label, x, y, color);
        return;
    }
    DrawnWidget w;
    w.name = name;
    w.text = text;
    w.rect = {x, y, float(label.Width()), float(label.Height())};
    const SDL_Rect& ink = label.Ink();
    // The ink box is relative to the label's corner, so the corner is added to give surface
    // pixels.
    w.ink = {x + ink.x, y + ink.y, float(ink.w), float(ink.h)};
    w.widestWord = float(label.WidestWord());
    w.alpha = color.a;
    w.frame = frame;
    record->push_back(w);
}

} // namespace eng
