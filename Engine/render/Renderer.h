#pragma once
// Drawing the world: the camera's view, sprites batched per atlas page with
// SDL_RenderGeometry, and the post-processing volumes over the world.
#include "DrawList.h"
#include "Graphics.h"
#include "VectorMath.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GlSprites;
class Scene;
class SpriteAtlas;
struct AtlasPage;

// The first active camera of the scene, or null.
Camera* FindCamera(Scene& scene);
WorldView MakeWorldView(const Camera* camera, Vec2 surface);

// World to screen as a scale and a shift (y flipped): x * k + ox, oy - y * k.
struct ScreenMapping {
    float k, ox, oy;
    explicit ScreenMapping(const WorldView& view)
        : k(view.PixelsPerUnit()), ox(view.surface.x * 0.5f - view.center.x * k),
          oy(view.surface.y * 0.5f + view.center.y * k) {}
};

// The four corners of a sprite on screen (top-left, top-right, bottom-right,
// bottom-left of the picture), around its pivot. The drawing loop calls it
// for every sprite.
inline void SpriteCorners(const SpriteDraw& s, const ScreenMapping& m, Vec2 out[4]) {
    const SpriteFrame& f = *s.frame;
    float left = -f.pivot.x * s.size.x * m.k, right = (1 - f.pivot.x) * s.size.x * m.k;
    float top = f.pivot.y * s.size.y * m.k, bottom = -(1 - f.pivot.y) * s.size.y * m.k;
    if (s.flipX) left = -left, right = -right;
    float c = 1, sn = 0; // most sprites are not turned
    if (s.rotationDeg != 0) {
        const float r = s.rotationDeg * kDegToRad;
        c = std::cos(r), sn = std::sin(r);
    }
    const float px = m.ox + s.position.x * m.k, py = m.oy - s.position.y * m.k;
    const float lx[4] = {left, right, right, left}, ly[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) out[i] = {px + lx[i] * c - ly[i] * sn, py - (lx[i] * sn + ly[i] * c)};
}
inline void SpriteCorners(const SpriteDraw& s, const WorldView& view, Vec2 out[4]) {
    SpriteCorners(s, ScreenMapping(view), out);
}

// The post-processing the active volumes ask for (strongest volume per effect).
struct PostEffects {
    float vignette = 0; // weight
    float vignetteIntensity = 1;
    Color vignetteColor{0, 0, 0, 1};
    float aberration = 0; // weight
    float aberrationIntensity = 1;
};
PostEffects GatherPostEffects(Scene& scene);
// Channel offset of the chromatic aberration at the surface's edge, in pixels.
float AberrationPixels(const PostEffects& fx, Vec2 surface);

// Textured triangles gathered per texture and blend mode; one draw call per
// run of triangles on the same texture in the same blend mode.
class GeometryBatch {
  public:
    explicit GeometryBatch(SDL_Renderer* renderer = nullptr) : renderer_(renderer) {}
    void SetRenderer(SDL_Renderer* renderer) { renderer_ = renderer; }
    // Switches texture (null draws plain colour) or blend mode, drawing what was gathered first.
    void Use(SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
        if (texture != texture_ || blend != blend_) {
            Flush();
            texture_ = texture;
            blend_ = blend;
        }
    }
    int Vertex(Vec2 position, Vec2 uv, SDL_Color color) {
        Grow(1, 0);
        vertices_[vertexCount_] = {{position.x, position.y}, color, {uv.x, uv.y}};
        return vertexCount_++;
    }
    void Triangle(int a, int b, int c) {
        Grow(0, 3);
        int* i = &indices_[indexCount_];
        i[0] = a, i[1] = b, i[2] = c;
        indexCount_ += 3;
    }
    // Corners clockwise from the top-left, with their texture coordinates.
    void Quad(const Vec2 corners[4], const Vec2 uv[4], SDL_Color color);
    // Room for one more quad: four vertices for the caller to fill, already indexed.
    SDL_Vertex* AppendQuad() { return AppendQuads(1); }
    // Room for `count` quads, four vertices each, already indexed.
    SDL_Vertex* AppendQuads(int count) {
        Grow(4 * count, 6 * count);
        const int first = vertexCount_;
        int* i = &indices_[indexCount_];
        for (int base = first, end = first + 4 * count; base < end; base += 4, i += 6)
            i[0] = base, i[1] = base + 1, i[2] = base + 2, i[3] = base + 2, i[4] = base + 3, i[5] = base;
        vertexCount_ += 4 * count;
        indexCount_ += 6 * count;
        return &vertices_[first];
    }
    void Flush();
    // Draws `quads` quads of four vertices each straight from the caller's
    // array, after what was gathered; SDL copies them before this returns.
    void DrawQuads(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int quads);
    // While a list is given, what would go to SDL goes to the list instead (see DrawList.h).
    void Record(DrawList* list) {
        Flush();
        record_ = list;
    }
    // A recorded call, now to SDL.
    void Submit(const DrawList& list, const DrawCommand& command);

    int DrawCalls() const { return drawCalls_; }
    size_t Triangles() const { return triangles_; }
    // Draws made past the batch, straight to the graphics driver.
    void CountDraws(int calls, size_t triangles) { drawCalls_ += calls, triangles_ += triangles; }
    void ResetCounters() { drawCalls_ = 0, triangles_ = 0; }
    void Reserve(size_t quads) { Grow(int(quads) * 4, int(quads) * 6); }

  private:
    // The arrays only grow; the counts say how much of them is in use.
    void Grow(int vertices, int indices) {
        if (vertexCount_ + vertices > int(vertices_.size()))
            vertices_.resize(std::max<size_t>(vertices_.size() * 2, vertexCount_ + vertices));
        if (indexCount_ + indices > int(indices_.size()))
            indices_.resize(std::max<size_t>(indices_.size() * 2, indexCount_ + indices));
    }

    void SubmitTriangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                         int vertexCount, const int* indices, int indexCount);
    const int* QuadIndices(int quads);

    SDL_Renderer* renderer_;
    DrawList* record_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> quadIndices_; // 0 1 2 2 3 0, 4 5 6 6 7 4, ...: the same for every DrawQuads
    int vertexCount_ = 0, indexCount_ = 0;
    int drawCalls_ = 0;
    size_t triangles_ = 0;
};

inline SDL_Color ToSdlColor(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, SpriteAtlas& atlas);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Sdl() const { return renderer_; }
    Vec2 OutputSize() const;
    GeometryBatch& Batch() { return batch_; }
    SpriteAtlas& Atlas() { return atlas_; }

    // The texture a frame lies on (its atlas page, or plain white) and its size in pixels.
    SDL_Texture* Texture(const SpriteFrame& frame);
    Vec2 TextureSize(const SpriteFrame& frame) const;
    SDL_Texture* White();
    // Texture coordinates of the frame's corners (top-left, top-right, bottom-right, bottom-left).
    void FrameUv(const SpriteFrame& frame, Vec2 uv[4]) const;

    // The active sprite renderers that the view sees, in drawing order:
    // by sorting order, then scene order.
    void CollectSprites(Scene& scene, const WorldView& view, std::vector<SpriteDraw>& out);
    // Draws the sprites. On an OpenGL ES 3 context they go to the driver in
    // their order as one draw call (see GlSprites.h). Otherwise they join the
    // batch: sprites of one sorting order are gathered by page where that
    // cannot change the picture (see Renderer.cpp), and each run of one page
    // is one draw call; opaque pages are drawn without blending.
    void SubmitSprites(const std::vector<SpriteDraw>& sprites, const WorldView& view);

    // Clears to the camera's background, draws the sprites and applies the
    // post-processing volumes. The interface goes on top afterwards.
    void DrawWorld(Scene& scene);

    // Batched interface drawing: a plain rectangle, and a whole texture in a rectangle (pixels).
    void FillRect(float x, float y, float w, float h, Color color);
    void DrawTexture(SDL_Texture* texture, float x, float y, float w, float h, SDL_Color color);

    // From here to EndFrame the frame is gathered rather than drawn (see DrawList.h).
    void BeginFrame();
    enum class FrameEnd {
        SkipIfShown, // a frame the same as the one on the screen is left out
        Show,        // drawn whatever the screen shows, and then shown
        Offscreen,   // drawn to be read back, never shown: the screen keeps what it had
    };
    // Draws what was gathered since BeginFrame; false when it was left out.
    bool EndFrame(FrameEnd end);
    // The screen lost its picture (a window uncovered, a device reset): the next `frames` frames
    // shown are drawn, like or not. A window just resized keeps presenting into buffers of its
    // old size for a frame or two, and a single frame drawn then would be lost for good.
    void ForgetShown(int frames = 1) {
        shownValid_ = false;
        redrawFrames_ = std::max(redrawFrames_, frames);
    }

    // Textures are gone after a device reset; they are made again on use.
    void ReleaseTextures();
    // Whether the sprites go straight to OpenGL ES; they can be sent through
    // the batch instead (to compare the two).
    bool DrawsWithGl() const { return gl_ && useGl_; }
    void UseGl(bool use) { useGl_ = use; }
    // At most this many atlas pages in one draw call of that path (see GlSprites.h).
    void LimitGlPagesPerDraw(int pages);

  private:
    // A sprite's quad on its way to the batch: which texture and blend mode
    // it needs, and the screen rectangle around it.
    struct PendingQuad {
        SDL_Texture* texture;
        bool blended;
        int sortingOrder;
        float left, top, right, bottom;
    };
    struct PendingBatch {
        SDL_Texture* texture;
        bool blended;
        float left, top, right, bottom;
        int count;
    };
    void SortByOrder(std::vector<SpriteDraw>& out);
    void GroupByPage(size_t begin, size_t end);
    SDL_Texture* UploadFastPage(const std::string& bytes, const AtlasPage& page);
    SDL_Texture* VignetteTexture(float intensity);
    SDL_Texture* WorldTarget(Vec2 size);
    void ComposeAberration(SDL_Texture* world, const PostEffects& fx, Vec2 size);
    void DrawVignette(const PostEffects& fx, Vec2 size);
    // Each goes to SDL at once, or to the frame being gathered.
    void Clear(SDL_Color color);
    void Target(SDL_Texture* texture);
    void Copy(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color modulation, const SDL_FRect& dst);
    void GlDraw(const SpriteDraw* sprites, size_t count, const WorldView& view);
    void Submit(const DrawList& list);

    void SubmitThroughBatch(const std::vector<SpriteDraw>& sprites, const WorldView& view);

    SDL_Renderer* renderer_;
    SpriteAtlas& atlas_;
    GeometryBatch batch_;
    std::unique_ptr<GlSprites> gl_;
    bool useGl_ = true;
    std::vector<SDL_Texture*> pages_;
    std::vector<bool> pageFailed_;
    // Per page: whether it is sampled nearest (see SubmitSprites), and whether
    // this frame's sprites on it allow that.
    std::vector<bool> pageNearest_;
    std::vector<int> pageSprites_, pageNearestSprites_;
    SDL_Texture* white_ = nullptr;
    SDL_Texture* vignette_ = nullptr;
    float vignetteIntensity_ = -1;
    SDL_Texture* worldTarget_ = nullptr;
    Vec2 worldTargetSize_;
    std::vector<SpriteDraw> sprites_;
    std::vector<int> orders_;
    std::vector<int> counts_;
    std::vector<SpriteDraw> gathered_;
    std::vector<SDL_Vertex> quadVertices_;
    std::vector<SDL_Vertex> sortedVertices_;
    std::vector<PendingQuad> quads_;
    std::vector<PendingBatch> batches_;
    std::vector<int> batchOf_;
    std::vector<int> batchStart_;
    // The frame being gathered, and the last one shown with the texture changes it saw.
    bool recording_ = false;
    DrawList frame_, shown_;
    bool shownValid_ = false;
    int redrawFrames_ = 0;
    uint64_t shownTextures_ = 0;
};

} // namespace eng
