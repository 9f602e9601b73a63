#pragma once
// Drawing the laid-out interface: images (filled, sliced, radial) and text labels.
#include "Renderer.h"
#include "UiLayout.h"

#include <array>
#include <string>

namespace eng {

class TextLabel;

// The nine parts of a 9-sliced picture drawn into `dest`, row by row from
// the top-left: top-left corner, top edge, top-right corner, left edge,
// centre, right edge, then the bottom row. The corners are their insets times
// `pixelScale` (pixels per sprite pixel); when two of them do not fit side by
// side, all four shrink together and keep their shape.
std::array<ScreenRect, 9> NineSliceRects(const ScreenRect& dest, const SliceInsets& insets, float pixelScale);

// One part of a sliced image: where it goes and what it shows of the sprite
// (fractions of the sprite from its top-left corner).
struct SlicePart {
    ScreenRect rect;
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
};
struct SlicedImage {
    std::array<SlicePart, 9> parts;
    int count = 0; // empty parts are left out
};
enum class SliceFill { None, Horizontal, Vertical };

// A sliced image of a `spriteSize` sprite, filled from the left or the
// bottom by `fill`. A fill lays the picture out over the filled length, so
// the far end keeps its cap; once that length is shorter than the two caps,
// the picture stops shrinking and is clipped instead, so the near cap is
// never squashed.
SlicedImage SliceImage(const ScreenRect& dest, const SliceInsets& insets, Vec2 spriteSize, float pixelScale,
                       SliceFill axis = SliceFill::None, float fill = 1);

// What one widget shows on the surface, so that a layout can be checked from outside: its
// rectangle, and for a label the rectangle its glyphs cover.
struct DrawnWidget {
    const GameObject* object = nullptr; // null for what the engine draws of its own (the advert)
    std::string name;                   // the object's name, or the engine's name for its part
    ScreenRect rect;
    bool image = false, button = false;
    float alpha = 0;      // how opaque it shows: the picture's, or the label's when it has text
    std::string text;     // a label's text; empty when it shows none
    ScreenRect ink;       // where the label's glyphs are drawn
    float widestWord = 0; // its widest word on one line, in pixels
    int frame = -1;       // index of the nearest enclosing widget with a picture, -1 for none
};

// Draws a label's texture with its top-left corner at (x, y), tinted, its
// outline (if any) dark behind it.
void DrawLabel(Renderer& renderer, const TextLabel& label, float x, float y, Color color);

} // namespace eng
