#pragma once
// The world's sprites drawn straight with OpenGL ES 3 in the context of SDL's
// own ES renderer: 52 bytes per sprite, given to each of its four corners
// (drivers that run the vertex stage on the processor take instanced draws
// one instance at a time), the corners worked out by the vertex shader, and
// up to kUnits atlas pages bound at once, so that a frame's sprites take one
// draw call whatever pages they mix. SDL's
// renderer keeps drawing everything else in the same context; what this
// changes of the context's state is put back after every draw.
#include "Renderer.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace eng {

class GlSprites {
  public:
    static constexpr int kUnits = 8;

    // Null where the renderer is not SDL's OpenGL ES renderer on an ES 3
    // context (the software renderer, desktop OpenGL, WebGL 1).
    static std::unique_ptr<GlSprites> Create(SDL_Renderer* renderer);
    ~GlSprites();
    GlSprites(const GlSprites&) = delete;
    GlSprites& operator=(const GlSprites&) = delete;

    // Draws the sprites in their order into what SDL's renderer draws on
    // now; `textureOf` gives each sprite's page texture (null: not drawn).
    // Returns the number of draw calls.
    template <class TextureOf>
    int Draw(std::span<const SpriteDraw> sprites, const WorldView& view, TextureOf&& textureOf);

    // A page texture is about to be destroyed: its name is forgotten.
    void Forget(SDL_Texture* texture);

    // At most this many pages (1 to kUnits) in one draw call. A driver that
    // shades on the processor runs every branch of the page choice for every
    // pixel, so there each draw samples one page (a separate program without
    // the choice), at the price of a draw call per change of page.
    void LimitPagesPerDraw(int pages) { pagesPerDraw_ = std::clamp(pages, 1, kUnits); }
    int PagesPerDraw() const { return pagesPerDraw_; }

  private:
    struct Instance {
        float x, y;           // world position of the pivot
        float w, h;           // world size; a negative width mirrors the sprite
        float pivotX, pivotY; // fraction of the frame from its top-left corner
        float u0, v0, u1, v1; // the frame on its page
        uint32_t color;       // RGBA, 8 bits each, in memory order
        float rotation;       // radians, counter-clockwise
        uint32_t unit;        // which of the bound pages
    };
    static_assert(sizeof(Instance) == 52);

    // A stretch of instances drawn in one call, with the pages it samples by unit.
    struct Run {
        size_t first, count;
        unsigned names[kUnits];
        int units;
        unsigned swapped, noAlpha; // per unit, a bit each: see Page
    };
    // A page texture as SDL made it: SDL stores some formats with red and
    // blue swapped, and some without alpha.
    struct Page {
        SDL_Texture* texture;
        unsigned name;
        bool swapped, noAlpha;
    };
    struct Api;
    explicit GlSprites(SDL_Renderer* renderer);
    bool Init();
    const Page& Find(SDL_Texture* texture);
    // Where this frame's sprites go, four corners each: the vertex buffer, mapped.
    Instance* Begin(size_t count);
    // Unmaps the buffer and draws the runs.
    void End(const WorldView& view);

    SDL_Renderer* renderer_;
    std::unique_ptr<Api> gl_;
    // The program for draws of several pages, and the one for a single page.
    struct Program {
        unsigned id = 0;
        int uMapping = -1, uScreen = -1, uSwapped = -1, uNoAlpha = -1, uSwapOut = -1;
    };
    bool Link(Program& program, unsigned vertexShader, unsigned fragmentShader, int units);
    Program programs_[2];
    unsigned vao_ = 0, buffer_ = 0, indices_ = 0;
    size_t capacity_ = 0; // sprites the buffers hold
    int pagesPerDraw_ = kUnits;
    std::vector<Page> pages_;
    std::vector<Run> runs_;
    Instance* mapped_ = nullptr;
};

namespace gl_sprites {

inline uint32_t PackColor(Color c) {
    const SDL_Color s = ToSdlColor(c);
    return uint32_t(s.r) | uint32_t(s.g) << 8 | uint32_t(s.b) << 16 | uint32_t(s.a) << 24;
}

} // namespace gl_sprites

template <class TextureOf>
int GlSprites::Draw(std::span<const SpriteDraw> sprites, const WorldView& view, TextureOf&& textureOf) {
    if (sprites.empty()) return 0;
    Instance* out = Begin(sprites.size());
    if (!out) return 0;
    runs_.clear();
    // The pages bound for the current run of sprites, by unit.
    SDL_Texture* bound[kUnits] = {};
    Run run{0, 0, {}, 0, 0, 0};
    size_t n = 0;
    const SpriteFrame* lastFrame = nullptr;
    uint32_t lastUnit = 0;
    for (const SpriteDraw& s : sprites) {
        const SpriteFrame& f = *s.frame;
        if (&f != lastFrame) {
            SDL_Texture* t = textureOf(f);
            if (!t) continue;
            int u = 0;
            while (u < run.units && bound[u] != t) ++u;
            if (u == run.units) {
                if (run.units == pagesPerDraw_) {
                    // Every unit taken: what came so far is one draw, and a new one starts.
                    run.count = n - run.first;
                    runs_.push_back(run);
                    run = Run{n, 0, {}, 0, 0, 0};
                    u = 0;
                }
                bound[u] = t;
                const Page& page = Find(t);
                run.names[u] = page.name;
                run.swapped |= unsigned(page.swapped) << u;
                run.noAlpha |= unsigned(page.noAlpha) << u;
                ++run.units;
            }
            lastFrame = &f;
            lastUnit = uint32_t(u);
        }
        Instance& i = out[4 * n++];
        i.x = s.position.x, i.y = s.position.y;
        i.w = s.flipX ? -s.size.x : s.size.x, i.h = s.size.y;
        i.pivotX = f.pivot.x, i.pivotY = f.pivot.y;
        i.u0 = f.u0, i.v0 = f.v0, i.u1 = f.u1, i.v1 = f.v1;
        i.color = gl_sprites::PackColor(s.color);
        i.rotation = s.rotationDeg * kDegToRad;
        i.unit = lastUnit;
        (&i)[1] = i, (&i)[2] = i, (&i)[3] = i;
    }
    run.count = n - run.first;
    if (run.count > 0) runs_.push_back(run);
    End(view);
    return int(runs_.size());
}

} // namespace eng
