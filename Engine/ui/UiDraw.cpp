/*
 * Turns laid-out widget boxes into textured geometry, and can also report what each widget shows
 * without drawing it. Draw and Measure both start from Relayout and walk the canvases and their
 * boxes in layout order, so later boxes paint over earlier ones. A picture goes through DrawImage,
 * which ends in sliced parts, a radial fan or a single quad. Text goes through PlaceText in both
 * cases, so measured and drawn labels land in the same place. Pictures gather in the renderer's
 * batch, and Draw flushes it after the last box.
 */
#include "UiDraw.h"

#include "Scene.h"
#include "Services.h"
#include "SpriteAtlas.h"
#include "TextCache.h"
#include "UiSystem.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPressedDarken = 0.7f;
// Multiplied into the picture's own colour, so a disabled button also loses half its opacity.
const Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr float kPi = 3.14159265f;

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

std::array<ScreenRect, 9> NineSliceRects(const ScreenRect& dest, const SliceInsets& insets,
                                         float pixelScale) {
    // Negative insets and sizes count as zero, so no cell gets a negative width or height.
    float l = std::max(0.0f, insets.left * pixelScale), r = std::max(0.0f, insets.right * pixelScale);
    float b = std::max(0.0f, insets.bottom * pixelScale), t = std::max(0.0f, insets.top * pixelScale);
    float w = std::max(0.0f, dest.w), h = std::max(0.0f, dest.h);
    // One factor serves both axes, which keeps the corners' shape. With l = r = 20 in a width of
    // 30, k is 30 / 40 = 0.75: both become 15, a top inset of 8 becomes 6, and the middle column
    // is left with no width.
    float k = 1;
    if (l + r > w) k = std::min(k, w / (l + r));
    if (b + t > h) k = std::min(k, h / (b + t));
    l *= k, r *= k, b *= k, t *= k;
    // Four lines on each axis bound three cells. Screen y runs down, so the top inset comes first
    // in ys and row 0 is the top row.
    const float xs[4] = {dest.x, dest.x + l, dest.x + w - r, dest.x + w};
    const float ys[4] = {dest.y, dest.y + t, dest.y + h - b, dest.y + h};
    std::array<ScreenRect, 9> out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[row * 3 + col] = {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
    return out;
}

SlicedImage SliceImage(const ScreenRect& dest, const SliceInsets& insets, Vec2 spriteSize, float pixelScale,
                       SliceFill axis, float fill) {
    SlicedImage out;
    // Without an axis the fill amount is ignored and the whole picture is laid out.
    fill = axis == SliceFill::None ? 1 : Clamp01(fill);
    if (dest.w <= 0 || dest.h <= 0 || fill <= 0 || spriteSize.x <= 0 || spriteSize.y <= 0) return out;

    // Where the sprite's inset lines fall, as fractions of the sprite.
    auto split = [](float a, float b, float size) {
        // Insets wider than the sprite share it in proportion: 30 and 30 on a sprite 40 wide give
        // 0.75 each, scaled to 0.5, so both lines fall at 0.5 and the middle shows nothing of its
        // own. The size is above zero here because of the early return.
        float fa = std::max(0.0f, a) / size, fb = std::max(0.0f, b) / size;
        if (fa + fb > 1) {
            float k = 1 / (fa + fb);
            fa *= k, fb *= k;
        }
        return std::pair{fa, 1 - fb};
    };
    auto [sa, sb] = split(insets.left, insets.right, spriteSize.x);
    auto [ta, tb] = split(insets.top, insets.bottom, spriteSize.y);
    const float ss[4] = {0, sa, sb, 1}, ts[4] = {0, ta, tb, 1};

    // The nine parts are laid out over layout, and only what lies inside clip is kept. The two
    // differ only when the filled length is shorter than both caps together.
    ScreenRect layout = dest, clip = dest;
    if (fill < 1) {
        // The caps are measured on the full rectangle, so any shrinking needed to fit them there
        // is already counted.
        std::array<ScreenRect, 9> whole = NineSliceRects(dest, insets, pixelScale);
        if (axis == SliceFill::Horizontal) {
            clip.w = dest.w * fill;
            // With dest 200 wide and caps of 20 each, a fill of 0.5 makes both rectangles 100
            // wide. A fill of 0.1 makes clip 20 but holds layout at 40, so the left cap shows
            // whole and the right one is cut away.
            layout.w = std::max(clip.w, whole[0].w + whole[2].w);
        } else {
            clip.h = dest.h * fill;
            // A vertical fill grows from the bottom: both rectangles keep dest's bottom edge and
            // only their tops move down.
            clip.y = dest.y + dest.h - clip.h;
            layout.h = std::max(clip.h, whole[0].h + whole[6].h);
            layout.y = dest.y + dest.h - layout.h;
        }
    }
    std::array<ScreenRect, 9> rects = NineSliceRects(layout, insets, pixelScale);
    for (int i = 0; i < 9; ++i) {
        SlicePart p{rects[i], ss[i % 3], ts[i / 3], ss[i % 3 + 1], ts[i / 3 + 1]};
        ScreenRect& r = p.rect;
        // Layout and clip share their left and bottom edges, so a part can stick out only on the
        // right or at the top.
        float right = clip.x + clip.w, top = clip.y;
        if (r.x + r.w > right) {
            if (r.x >= right) continue;
            // The texture span is cut in the same proportion as the rectangle, so the picture is
            // cropped, not squeezed. A part from x 20 to 40 showing 0.8 to 1, cut at 30, ends at
            // 0.9. This must come before r.w changes, as it divides by the old width.
            p.s1 = p.s0 + (p.s1 - p.s0) * (right - r.x) / r.w;
            r.w = right - r.x;
        }
        if (r.y < top) {
            if (r.y + r.h <= top) continue;
            // Cut from the top, so t1 stays and t0 moves towards it. The order matters: t0 needs
            // the old height, and the new height needs the old r.y.
            p.t0 = p.t1 - (p.t1 - p.t0) * (r.y + r.h - top) / r.h;
            r.h = r.y + r.h - top;
            r.y = top;
        }
        if (r.w <= 0 || r.h <= 0) continue;
        out.parts[out.count++] = p;
    }
    return out;
}

namespace {

// Works out colour, frame and rectangle first; the early returns before batch.Use leave the batch
// untouched.
void DrawImage(const WidgetBox& box, const UiSystem& ui, Renderer& renderer) {
    const Image& image = *box.image;
    Color color = image.color;
    color.a *= box.alpha;
    if (box.button) {
        if (!box.button->interactable)
            color = Multiply(color, kDisabledTint);
        else if (box.button->Pressed() || ui.ButtonHeld(box.button))
            color = Multiply(color, {kPressedDarken, kPressedDarken, kPressedDarken, 1});
    }
    if (color.a <= 0) return;
    ScreenRect r = box.screen;
    if (r.w <= 0 || r.h <= 0) return;

    // An image that names no sprite keeps the white frame, so its colour fills the rectangle.
    const SpriteFrame* frame = renderer.Atlas().White();
    if (!image.sprite.Empty()) {
        // The handle is used when it is set and the name is looked up otherwise. A named sprite
        // that is not found draws nothing, rather than a plain coloured box.
        frame = static_cast<const SpriteFrame*>(image.sprite.handle);
        if (!frame) frame = renderer.Atlas().Find(image.sprite.name);
        if (!frame) return;
    }
    // A radial fill turns slicing off, because the fan below maps the whole frame onto one
    // rectangle.
    bool sliced = image.Sliced() && image.fillMethod != FillMethod::Radial;
    if (image.preserveAspect && !sliced && frame->w > 0 && frame->h > 0) {
        // Fits the frame inside the rectangle and centres it. A 200 by 100 frame has aspect 2; in
        // a 100 by 100 box the height becomes 50 and y moves down by 25.
        float aspect = float(frame->w) / frame->h;
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f, r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f, r.h = h;
        }
    }
    SDL_Texture* texture = renderer.Texture(*frame);
    if (!texture) return;
    Vec2 uv[4];
    renderer.FrameUv(*frame, uv);
    // Corners 0 and 2 are opposite each other: the first goes with the rectangle's top left, the
    // other with its bottom right.
    float u0 = uv[0].x, v0 = uv[0].y, u1 = uv[2].x, v1 = uv[2].y;
    float fill = Clamp01(image.fillAmount);
    const FillMethod method = image.fillMethod;
    bool filled = method != FillMethod::None;
    if (filled && fill <= 0) return;
    SDL_Color c = ToSdlColor(color);
    GeometryBatch& batch = renderer.Batch();
    batch.Use(texture);
    // Screen y runs down, so an anticlockwise turn as seen takes +x towards -y.
    const Vec2 pivot = box.screen.Center();
    // The turn is about the centre of the whole box, not of the filled part, so a changing fill
    // does not shift a rotated picture.
    float turnCos = std::cos(image.rotation * kDegToRad), turnSin = std::sin(image.rotation * kDegToRad);
    // Quarter turns exactly: a picture turned half round is then as square to the screen as one
    // not turned, rather than off by a hair (which the software renderer draws as two long slivers).
    if (const float quarters = image.rotation / 90; quarters == std::round(quarters)) {
        // fmod keeps the sign, so 4 is added and the remainder taken again to land in 0 to 3. A
        // rotation of -90 gives -1, then 3, the same as 270.
        const int q = static_cast<int>(std::fmod(std::fmod(quarters, 4.0f) + 4, 4.0f));
        turnCos = q == 0 ? 1.0f : q == 2 ? -1.0f : 0.0f;
        turnSin = q == 1 ? 1.0f : q == 3 ? -1.0f : 0.0f;
    }
    auto turn = [&](Vec2 p) {
        if (image.rotation == 0) return p;
        const Vec2 d = p - pivot;
        // At 90 degrees a point 10 to the right of the pivot ends up 10 above it.
        return Vec2{pivot.x + d.x * turnCos + d.y * turnSin, pivot.y - d.x * turnSin + d.y * turnCos};
    };
    auto quad = [&](const Vec2(&corners)[4], const Vec2(&quv)[4]) {
        const Vec2 turned[4] = {turn(corners[0]), turn(corners[1]), turn(corners[2]), turn(corners[3])};
        batch.Quad(turned, quv, c);
    };

    if (sliced) {
        SliceFill axis = method == FillMethod::Horizontal ? SliceFill::Horizontal
                         : method == FillMethod::Vertical ? SliceFill::Vertical
                                                          : SliceFill::None;
        // The frame size is divided by artScale because SliceImage divides the insets by this
        // size, so both must be in the same units.
        Vec2 spriteSize{frame->w / frame->artScale, frame->h / frame->artScale};
        SlicedImage parts = SliceImage(r, image.Insets(), spriteSize, box.pixelScale, axis, fill);
        // Insets that meet (a bar's caps as tall as the bar) leave an edge
        // stretched from a line of no width; the software renderer samples
        // such a part from the wrong place, so it gets one texel.
        Vec2 page = renderer.TextureSize(*frame);
        // Widens a short span about its middle and keeps it within the frame's own coordinates, so
        // it cannot reach a neighbour on the page. At the frame's edge the result may therefore be
        // narrower than a texel.
        auto atLeastATexel = [](float& a, float& b, float texel, float lo, float hi) {
            if (std::abs(b - a) >= texel) return;
            float mid = (a + b) * 0.5f;
            a = std::max(lo, mid - texel * 0.5f), b = std::min(hi, mid + texel * 0.5f);
        };
        for (int i = 0; i < parts.count; ++i) {
            const SlicePart& p = parts.parts[i];
            // The parts meet on whole pixels: the software renderer draws each part as a rectangle of
            // whole pixels, and edges between pixels left a line of what is below showing through.
            const float left = std::round(p.rect.x), top = std::round(p.rect.y);
            // The size comes from the rounded far edge, not from a rounded width. A part at 10.4
            // with width 5.3 runs from 10 to 16, where its neighbour at 15.7 also starts; rounding
            // the width to 5 would leave a gap.
            const ScreenRect d{left, top, std::round(p.rect.x + p.rect.w) - left,
                               std::round(p.rect.y + p.rect.h) - top};
            if (d.w <= 0 || d.h <= 0) continue;
            // Converts fractions of the sprite into coordinates on the texture page.
            float pu0 = u0 + (u1 - u0) * p.s0, pu1 = u0 + (u1 - u0) * p.s1;
            float pv0 = v0 + (v1 - v0) * p.t0, pv1 = v0 + (v1 - v0) * p.t1;
            atLeastATexel(pu0, pu1, 1 / page.x, std::min(u0, u1), std::max(u0, u1));
            atLeastATexel(pv0, pv1, 1 / page.y, std::min(v0, v1), std::max(v0, v1));
            const Vec2 corners[4] = {{d.x, d.y}, {d.x + d.w, d.y}, {d.x + d.w, d.y + d.h}, {d.x, d.y + d.h}};
            const Vec2 quv[4] = {{pu0, pv0}, {pu1, pv0}, {pu1, pv1}, {pu0, pv1}};
            quad(corners, quv);
        }
        return;
    }
    if (method == FillMethod::Horizontal) {
        // Rectangle and texture are cut by the same share, keeping the left part at its natural
        // scale.
        r.w *= fill;
        u1 = u0 + (u1 - u0) * fill;
    } else if (method == FillMethod::Vertical) {
        // The top moves first because it needs the full height. At a fill of 0.25, a height of 100
        // moves y down by 75 and leaves 25, showing the bottom quarter of the frame.
        r.y += r.h * (1 - fill);
        r.h *= fill;
        v0 = v1 - (v1 - v0) * fill;
    } else if (method == FillMethod::Radial && fill < 1) {
        // Clockwise from twelve o'clock, as a fan around the centre.
        Vec2 center = r.Center();
        float hw = r.w * 0.5f, hh = r.h * 0.5f;
        // Texture coordinates outside the frame make SDL refuse the whole
        // draw, so points are kept exactly on the rectangle.
        auto clampToRect = [&](Vec2 p) {
            return Vec2{std::clamp(p.x, r.x, r.x + r.w), std::clamp(p.y, r.y, r.y + r.h)};
        };
        auto uvAt = [&](Vec2 p) {
            return Vec2{u0 + (p.x - r.x) / r.w * (u1 - u0), v0 + (p.y - r.y) / r.h * (v1 - v0)};
        };
        // Finds where a ray from the centre leaves the rectangle, with angle 0 pointing up and
        // growing clockwise. The nearer of the side and the top or bottom decides; a direction
        // nearly parallel to one of them gets a huge distance instead of a division by almost
        // zero.
        auto edgeAt = [&](float a) {
            Vec2 d{std::sin(a), -std::cos(a)};
            float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
            float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
            return clampToRect(center + d * std::min(tx, ty));
        };
        // corner is the angle from straight up to the top-right corner, 45 degrees for a square.
        // The stops below are in rising order, which the fan relies on.
        float end = fill * 2 * kPi, corner = std::atan2(hw, hh);
        const std::pair<float, Vec2> stops[] = {{0, {center.x, r.y}},
                                                {corner, {r.x + r.w, r.y}},
                                                {kPi - corner, {r.x + r.w, r.y + r.h}},
                                                {kPi + corner, {r.x, r.y + r.h}},
                                                {2 * kPi - corner, {r.x, r.y}}};
        int mid = batch.Vertex(turn(center), uvAt(center), c);
        int prev = -1;
        auto add = [&](Vec2 p) {
            int v = batch.Vertex(turn(p), uvAt(p), c);
            if (prev >= 0) batch.Triangle(mid, prev, v);
            prev = v;
        };
        // Adds the corners already passed, then the exact end point. For a square at fill 0.5 the
        // stops at 0, 45 and 135 degrees are added, then the bottom middle: four rim points and
        // three triangles.
        for (const auto& [angle, p] : stops)
            if (angle < end) add(p);
        add(edgeAt(end));
        return;
    }
    // A radial picture at full fill also arrives here and is drawn as an ordinary quad.
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const Vec2 quv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    quad(corners, quv);
}

} // namespace

void DrawLabel(Renderer& renderer, const TextLabel& label, float x, float y, Color color) {
    if (label.Outline()) {
        int w = 0, h = 0;
        SDL_QueryTexture(label.Outline(), nullptr, nullptr, &w, &h);
        int o = label.OutlinePixels();
        // The outline goes first so the glyphs cover it, and is shifted by its own thickness so
        // the glyphs still start at (x, y). Its alpha follows the label's, so both fade together.
        renderer.DrawTexture(label.Outline(), x - o, y - o, float(w), float(h),
                             ToSdlColor({0, 0, 0, color.a * 0.85f}));
    }
    renderer.DrawTexture(label.Glyphs(), x, y, float(label.Width()), float(label.Height()),
                         ToSdlColor(color));
}

namespace {

// The label of a text widget, made for its current text (with the values the app fills in) and
// size, and where its glyphs go; null when it shows nothing.
const TextLabel* PlaceText(const WidgetBox& box, const Services& services, TextCache& texts, Color& color,
                           float& x, float& y) {
    // x and y are set only when a label is returned, so callers must test the result before using
    // them.
    const Text& text = *box.text;
    color = text.color;
    color.a *= box.alpha;
    if (color.a <= 0 || text.text.empty()) return nullptr;
    TextStyle style;
    // The size is in real pixels: a font size of 24 at a pixelScale of 1.5 asks for 36.
    style.pixelSize = static_cast<int>(std::lround(text.fontSize * box.pixelScale));
    if (style.pixelSize < 2) return nullptr;
    style.bold = text.bold;
    style.outline = text.outline;
    style.align = text.alignment;
    // A box less than a pixel wide, or of negative width, passes 0.
    style.wrapWidth = box.screen.w >= 1 ? static_cast<int>(box.screen.w) : 0;
    // Text without a brace skips FillText and is used as it stands.
    const bool filled = text.text.find('{') != std::string::npos;
    TextLabel& label = texts.For(text, filled ? services.FillText(text.text) : text.text, style);
    if (!label.Glyphs()) return nullptr;
    const ScreenRect& r = box.screen;
    x = style.align == TextAlign::Left    ? r.x
        : style.align == TextAlign::Right ? r.x + r.w - label.Width()
                                          : r.x + (r.w - label.Width()) * 0.5f;
    // A label taller than its box sticks out equally above and below.
    y = r.y + (r.h - label.Height()) * 0.5f;
    x = std::round(x), y = std::round(y); // whole pixels keep the glyphs sharp
    return &label;
}

void DrawText(const WidgetBox& box, const Services& services, Renderer& renderer, TextCache& texts) {
    Color color;
    float x = 0, y = 0;
    if (const TextLabel* label = PlaceText(box, services, texts, color, x, y))
        DrawLabel(renderer, *label, x, y, color);
}

} // namespace

void UiSystem::Draw(Scene& scene, Renderer& renderer, TextCache& texts) {
    const UiLayout& layout = Relayout(scene, renderer.OutputSize());
    layoutFresh_ = true; // the next frame's fingers land on what this drawing shows
    for (const CanvasLayout& c : layout.canvases)
        for (const WidgetBox& b : c.boxes) {
            // The picture comes first, so a widget with both shows its label on top.
            if (b.image) DrawImage(b, *this, renderer);
            if (b.text) DrawText(b, scene.Services(), renderer, texts);
        }
    renderer.Batch().Flush();
}

// Lays out for the given surface, which need not be the renderer's, and does not itself set
// layoutFresh_ as Draw does.
std::vector<DrawnWidget> UiSystem::Measure(Scene& scene, Vec2 surface, TextCache& texts) {
    const UiLayout& layout = Relayout(scene, surface);
    std::vector<DrawnWidget> out;
    for (const CanvasLayout& c : layout.canvases) {
        // The widgets of this canvas that have a picture, innermost last, for each box's frame.
        std::vector<std::pair<int, int>> framing; // (depth, index into out)
        // Parents come before their children, so dropping entries at this depth or deeper leaves
        // only ancestors. With pictures at depths 0 and 1, a following box at depth 1 drops its
        // sibling and is framed by the one at depth 0.
        for (const WidgetBox& b : c.boxes) {
            while (!framing.empty() && framing.back().first >= b.depth) framing.pop_back();
            if (!b.image && !b.text && !b.button) continue;
            DrawnWidget w;
            w.object = b.object;
            w.name = b.object->Name();
            // This is the whole box, before preserveAspect or a fill narrows what is drawn.
            w.rect = b.screen;
            w.frame = framing.empty() ? -1 : framing.back().second;
            w.button = b.button != nullptr;
            if (b.image) {
                w.image = true;
                w.alpha = b.alpha * b.image->color.a;
            }
            if (b.text) {
                Color color;
                float x = 0, y = 0;
                if (const TextLabel* label = PlaceText(b, scene.Services(), texts, color, x, y)) {
                    w.text = scene.Services().FillText(b.text->text);
                    const SDL_Rect& ink = label->Ink();
                    // The ink rectangle is relative to the label's top-left corner, so the placed
                    // position is added.
                    w.ink = {x + ink.x, y + ink.y, float(ink.w), float(ink.h)};
                    w.widestWord = float(label->WidestWord());
                    // With both picture and label the more opaque one counts: 0.3 and 0.8 report
                    // 0.8.
                    w.alpha = std::max(w.image ? w.alpha : 0.0f, color.a);
                }
            }
            out.push_back(w);
            if (b.image) framing.push_back({b.depth, static_cast<int>(out.size()) - 1});
        }
    }
    return out;
}

} // namespace eng
