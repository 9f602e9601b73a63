#pragma once
// A frame's drawing held back until the frame is complete. A menu that stands still asks for the
// same picture frame after frame; held back, such a frame can be compared with the one on the
// screen and left out, so the driver rasterises nothing and the processor (or the phone's GPU)
// sleeps until something moves.
#include "VectorMath.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng {

struct SpriteFrame;

// The world seen through the camera, mapped to the drawing surface (pixels, y down).
struct WorldView {
    Vec2 center;
    float halfHeight = 5; // world units: the camera's orthographic size
    Vec2 surface = kReferenceCanvas;

    float PixelsPerUnit() const { return surface.y / (2 * halfHeight); }
    float HalfWidth() const { return halfHeight * surface.x / surface.y; }
    Vec2 ToScreen(Vec2 world) const {
        float k = PixelsPerUnit();
        return {surface.x * 0.5f + (world.x - center.x) * k, surface.y * 0.5f - (world.y - center.y) * k};
    }
    // Whether a circle of `radius` world units around `p` reaches into the view.
    bool Sees(Vec2 p, float radius) const {
        return std::abs(p.x - center.x) <= HalfWidth() + radius &&
               std::abs(p.y - center.y) <= halfHeight + radius;
    }
    bool operator==(const WorldView&) const = default;
};

// One sprite to draw, in world units.
struct SpriteDraw {
    const SpriteFrame* frame = nullptr;
    Vec2 position;
    float rotationDeg = 0;
    Vec2 size; // world size of the whole frame
    Color color;
    bool flipX = false;
    int sortingOrder = 0;
    bool operator==(const SpriteDraw&) const = default;
};

// One call to the renderer, with what it draws; vertices, indices and sprites live in the list.
struct DrawCommand {
    enum class Kind : uint8_t {
        Clear,    // the whole target to `color`
        Target,   // draw into `texture` from here on (null: the screen)
        Geometry, // triangles: `count` vertices from `first`, `indexCount` indices from `firstIndex`
        Quads,    // `count` quads of four vertices from `first`, indexed 0 1 2 2 3 0
        Copy,     // `texture` into `dst`, modulated by `color`, in `blend`
        Sprites,  // the world's sprites, `count` from `first`, seen through `view`
    };
    Kind kind = Kind::Clear;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Texture* texture = nullptr;
    SDL_Color color{0, 0, 0, 0};
    SDL_FRect dst{0, 0, 0, 0};
    uint32_t first = 0, count = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    WorldView view;

    bool operator==(const DrawCommand& o) const;
};

class DrawList {
  public:
    void Reset();
    bool Empty() const { return commands_.empty(); }

    void Clear(SDL_Color color);
    void Target(SDL_Texture* texture);
    void Geometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int vertexCount,
                  const int* indices, int indexCount);
    void Quads(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int quads);
    void Copy(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color modulation, const SDL_FRect& dst);
    void Sprites(const SpriteDraw* sprites, size_t count, const WorldView& view);

    const std::vector<DrawCommand>& Commands() const { return commands_; }
    const SDL_Vertex* Vertices(const DrawCommand& c) const { return vertices_.data() + c.first; }
    const int* Indices(const DrawCommand& c) const { return indices_.data() + c.firstIndex; }
    const SpriteDraw* SpritesOf(const DrawCommand& c) const { return sprites_.data() + c.first; }

    // The same calls with the same data, bit for bit: on the same textures, the same picture.
    bool operator==(const DrawList& o) const;

  private:
    std::vector<DrawCommand> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SpriteDraw> sprites_;
};

// Counts every texture made or filled and every change of how one is sampled. Two frames of the
// same calls on the same texture pointers show the same picture only while this stands still: a
// texture freed and another made at its address is a different picture.
uint64_t TextureChanges();
void NoteTextureChange();

} // namespace eng
