/*
 * Draws a scene's sprites through an SDL_Renderer and lays the full-screen effects over them.
 * DrawWorld finds the camera, gathers the effects, collects the visible sprites in drawing order
 * and submits them as batched quads. They go to the screen or, with aberration on, to an
 * off-screen target that is then composed onto the screen; the vignette comes last. FillRect and
 * DrawTexture only queue quads in the same batch. Atlas pages, the white texture, the vignette and
 * the target are made on first use and cached until ReleaseTextures.
 */
#include "Renderer.h"

#include "Log.h"
#include "Scene.h"
#include "SpriteAtlas.h"

#include <SDL_image.h>
#include <algorithm>

namespace eng {

namespace {

constexpr Color kNoCameraBackground{0, 0, 0, 1};
// How far the red channel drifts from the blue one at the screen's edge, at
// weight 1 and intensity 1, on a 1080-pixel-high surface.
constexpr float kAberrationPixels = 6;

// Looks at the components only, and skips removed ones. It does not test whether the object itself
// is active, so callers pair it with ActiveInHierarchy().
bool ActiveObjectHas(const GameObject& o, const ComponentClass* cls) {
    for (const auto& c : o.Components())
        if (&c->Class() == cls && !c->Removed()) return true;
    return false;
}

} // namespace

SDL_Color ToSdlColor(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// The first active camera in scene order wins; null when there is none, and DrawWorld then only
// clears the background.
Camera* FindCamera(Scene& scene) {
    for (GameObject* o : scene.Objects()) {
        if (!ActiveObjectHas(*o, Camera::classInfo) || !o->ActiveInHierarchy()) continue;
        return o->GetComponent<Camera>();
    }
    return nullptr;
}

// The lower limits keep zero or negative sizes out of the view. Without a camera, the centre and
// halfHeight stay at WorldView's defaults.
WorldView MakeWorldView(const Camera* camera, Vec2 surface) {
    WorldView v;
    v.surface = {std::max(1.0f, surface.x), std::max(1.0f, surface.y)};
    if (camera) {
        v.center = camera->gameObject().Position().xy();
        v.halfHeight = std::max(0.01f, camera->orthographicSize);
    }
    return v;
}

// Gives the corners as top left, top right, bottom right, bottom left, the order FrameUv uses, so
// the two arrays must change together. World y points up and the pivot is a fraction from the
// frame's top left: size 2 by 4 with pivot (0.5, 0.25) spans x from -1 to 1 and y from 1 down to
// -3 before rotation.
void SpriteCorners(const SpriteDraw& s, const WorldView& view, Vec2 out[4]) {
    const SpriteFrame& f = *s.frame;
    float left = -f.pivot.x * s.size.x, right = (1 - f.pivot.x) * s.size.x;
    float top = f.pivot.y * s.size.y, bottom = -(1 - f.pivot.y) * s.size.y;
    // Mirrors about the pivot, not the middle of the sprite. The corners keep their places in the
    // array, so the picture flips along with them.
    if (s.flipX) left = -left, right = -right;
    const Vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    float r = s.rotationDeg * kDegToRad, c = std::cos(r), sn = std::sin(r);
    for (int i = 0; i < 4; ++i) {
        Vec2 w{s.position.x + local[i].x * c - local[i].y * sn, s.position.y + local[i].x * sn + local[i].y * c};
        out[i] = view.ToScreen(w);
    }
}

PostEffects GatherPostEffects(Scene& scene) {
    PostEffects fx;
    for (GameObject* o : scene.Objects()) {
        if (!ActiveObjectHas(*o, PostProcessVolume::classInfo) || !o->ActiveInHierarchy()) continue;
        for (PostProcessVolume* v : o->GetComponents<PostProcessVolume>()) {
            float w = Clamp01(v->weight);
            // Volumes are not blended: the one with the greatest weight supplies all the settings
            // of its effect, and on a tie the earlier one stays.
            if (v->effect == "vignette" && w > fx.vignette) {
                fx.vignette = w;
                fx.vignetteIntensity = std::max(0.0f, v->intensity);
                fx.vignetteColor = v->color;
            } else if (v->effect == "chromaticAberration" && w > fx.aberration) {
                fx.aberration = w;
                fx.aberrationIntensity = std::max(0.0f, v->intensity);
            }
        }
    }
    return fx;
}

// Scales with the surface height so the effect looks alike at any resolution: weight 1 and
// intensity 0.5 on a 720-pixel-high surface give 0.5 * 6 * 720 / 1080 = 2 pixels.
float AberrationPixels(const PostEffects& fx, Vec2 surface) {
    return fx.aberration * fx.aberrationIntensity * kAberrationPixels * surface.y / 1080.0f;
}

// Two triangles share the diagonal from the first corner to the third. The second quad of a batch
// has base 4 and so the indices 4, 5, 6, 6, 7, 4.
void GeometryBatch::Quad(const Vec2 corners[4], const Vec2 uv[4], SDL_Color color) {
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({{corners[i].x, corners[i].y}, color, {uv[i].x, uv[i].y}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

// Everything queued goes out with the one texture held at this moment, so quads of another texture
// must not be added before a flush. With no renderer the quads are dropped and not counted.
void GeometryBatch::Flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    if (renderer_) {
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        ++drawCalls_;
        triangles_ += indices_.size() / 3;
    }
    vertices_.clear();
    indices_.clear();
}

Renderer::Renderer(SDL_Renderer* renderer, SpriteAtlas& atlas)
    : renderer_(renderer), atlas_(atlas), batch_(renderer) {}

// The SDL_Renderer is borrowed, not owned, and must still exist here, since destroying it frees
// its textures as well.
Renderer::~Renderer() {
    ReleaseTextures();
}

// Leaves every cache as if it had never been filled, so calling it twice does no harm and the next
// draw builds what it needs. Pages that failed to load get another try.
void Renderer::ReleaseTextures() {
    for (SDL_Texture* t : pages_)
        if (t) SDL_DestroyTexture(t);
    pages_.clear();
    pageFailed_.clear();
    for (SDL_Texture** t : {&white_, &vignette_, &worldTarget_})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr;
    vignetteIntensity_ = -1;
    worldTargetSize_ = {};
}

Vec2 Renderer::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // At least 1 each way, also when SDL reports no size, so later divisions by the width or
    // height are sound.
    return {float(std::max(1, w)), float(std::max(1, h))};
}

// Plain white takes on the vertex colour unchanged, which lets solid rectangles and sprites on the
// white page go through the same batch as textured ones.
SDL_Texture* Renderer::White() {
    if (!white_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xffffffffu);
        white_ = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

SDL_Texture* Renderer::Texture(const SpriteFrame& frame) {
    if (frame.page == SpriteFrame::kWhitePage) return White();
    const auto& pages = atlas_.Pages();
    if (frame.page < 0 || frame.page >= static_cast<int>(pages.size())) return nullptr;
    if (pages_.size() < pages.size()) {
        pages_.resize(pages.size(), nullptr);
        pageFailed_.resize(pages.size(), false);
    }
    // This reference points into pages_, so it may be taken only after the resize above.
    SDL_Texture*& t = pages_[frame.page];
    if (!t && !pageFailed_[frame.page]) {
        // Pages load on first use: a headless run without screenshots never needs them.
        SDL_Surface* s = IMG_Load(pages[frame.page].path.c_str());
        if (s) {
            t = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
        }
        if (!t) {
            // Remembered so that a page that cannot be loaded is tried and logged once, not in
            // every frame.
            pageFailed_[frame.page] = true;
            LogError("cannot load atlas page " + pages[frame.page].path + ": " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

Vec2 Renderer::TextureSize(const SpriteFrame& frame) const {
    if (frame.page == SpriteFrame::kWhitePage) return {1, 1};
    const auto& pages = atlas_.Pages();
    if (frame.page < 0 || frame.page >= static_cast<int>(pages.size())) return {1, 1};
    return {float(pages[frame.page].w), float(pages[frame.page].h)};
}

void Renderer::FrameUv(const SpriteFrame& f, Vec2 uv[4]) const {
    if (f.page == SpriteFrame::kWhitePage) {
        uv[0] = {0, 0}, uv[1] = {1, 0}, uv[2] = {1, 1}, uv[3] = {0, 1};
        return;
    }
    Vec2 size = TextureSize(f);
    // Turns the frame's pixel rectangle into fractions of its page: x 64 and width 32 on a page
    // 256 wide give u from 0.25 to 0.375.
    float u0 = f.x / size.x, v0 = f.y / size.y, u1 = (f.x + f.w) / size.x, v1 = (f.y + f.h) / size.y;
    uv[0] = {u0, v0}, uv[1] = {u1, v0}, uv[2] = {u1, v1}, uv[3] = {u0, v1};
}

void Renderer::CollectSprites(Scene& scene, const WorldView& view, std::vector<SpriteDraw>& out) {
    gathered_.clear();
    order_.clear();
    for (GameObject* o : scene.Objects()) {
        int active = -1; // worked out once, for objects that draw something
        for (const auto& c : o->Components()) {
            if (&c->Class() != SpriteRenderer::classInfo || c->Removed()) continue;
            auto* sr = static_cast<SpriteRenderer*>(c.get());
            if (!sr->visible || sr->sprite.Empty() || sr->color.a <= 0) continue;
            if (active < 0) active = o->ActiveInHierarchy() ? 1 : 0;
            // Activity belongs to the object, so its other components need no look either.
            if (!active) break;
            auto* frame = static_cast<const SpriteFrame*>(sr->sprite.handle);
            if (!frame) frame = atlas_.Find(sr->sprite.name);
            if (!frame) continue;
            SpriteDraw d;
            d.frame = frame;
            // A size set on either axis replaces the natural one on both. Otherwise 128 pixels at
            // 64 pixels per unit make 2 world units.
            d.size = (sr->size.x != 0 || sr->size.y != 0)
                         ? sr->size
                         : Vec2{frame->w / frame->pixelsPerUnit, frame->h / frame->pixelsPerUnit};
            d.position = o->Position().xy();
            // Distance from the pivot to the farther side on each axis. Together they give a
            // circle that holds the sprite at any rotation or flip: size 6 by 8 with a centred
            // pivot reaches 3 and 4, so the radius is 5.
            float reachX = std::max(frame->pivot.x, 1 - frame->pivot.x) * std::abs(d.size.x);
            float reachY = std::max(frame->pivot.y, 1 - frame->pivot.y) * std::abs(d.size.y);
            if (!view.Sees(d.position, std::sqrt(reachX * reachX + reachY * reachY))) continue;
            d.rotationDeg = o->Rotation();
            d.color = sr->color;
            d.flipX = sr->flipX;
            // The upper half holds the sorting order with its sign bit flipped, so that unsigned
            // comparison puts negatives first: -1 becomes 0x7fffffff and 0 becomes 0x80000000. The
            // lower half is the index into gathered_, which must be read before the push below; it
            // also keeps sprites of equal order in scene order.
            uint64_t key = uint64_t(uint32_t(sr->sortingOrder) ^ 0x80000000u) << 32 | gathered_.size();
            order_.push_back(key);
            gathered_.push_back(d);
        }
    }
    // Keys are unique, so an unstable sort gives one fixed result.
    if (!std::is_sorted(order_.begin(), order_.end())) std::sort(order_.begin(), order_.end());
    out.clear();
    out.reserve(order_.size());
    for (uint64_t key : order_) out.push_back(gathered_[key & 0xffffffffu]);
}

void Renderer::SubmitSprites(const std::vector<SpriteDraw>& sprites, const WorldView& view) {
    batch_.Reserve(sprites.size());
    const SpriteFrame* lastFrame = nullptr;
    SDL_Texture* texture = nullptr;
    Vec2 uv[4], corners[4];
    for (const SpriteDraw& s : sprites) {
        // Neighbours with the same frame reuse its texture and coordinates. A null texture is
        // remembered as well, so those sprites are skipped without another look-up.
        if (s.frame != lastFrame) {
            lastFrame = s.frame;
            texture = Texture(*s.frame);
            FrameUv(*s.frame, uv);
        }
        if (!texture) continue;
        batch_.Use(texture);
        SpriteCorners(s, view, corners);
        batch_.Quad(corners, uv, ToSdlColor(s.color));
    }
    batch_.Flush();
}

void Renderer::FillRect(float x, float y, float w, float h, Color color) {
    DrawTexture(White(), x, y, w, h, ToSdlColor(color));
}

// Takes surface pixels with y pointing down, not world units. The quad stays queued until the
// batch is flushed.
void Renderer::DrawTexture(SDL_Texture* texture, float x, float y, float w, float h, SDL_Color color) {
    if (!texture || w <= 0 || h <= 0 || color.a == 0) return;
    batch_.Use(texture);
    const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch_.Quad(corners, uv, color);
}

// Kept while the size stays the same and made anew when the window changes.
SDL_Texture* Renderer::WorldTarget(Vec2 size) {
    if (worldTarget_ && worldTargetSize_ == size) return worldTarget_;
    if (worldTarget_) SDL_DestroyTexture(worldTarget_);
    worldTarget_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, int(size.x),
                                     int(size.y));
    worldTargetSize_ = size;
    if (!worldTarget_) LogWarning(std::string("no render target for the chromatic aberration: ") + SDL_GetError());
    return worldTarget_;
}

void Renderer::DrawWorld(Scene& scene) {
    Vec2 size = OutputSize();
    Camera* camera = FindCamera(scene);
    PostEffects fx = GatherPostEffects(scene);
    // A null target, whether aberration is off or the target could not be made, means drawing
    // straight to the screen without that effect.
    SDL_Texture* target = fx.aberration > 0 ? WorldTarget(size) : nullptr;
    if (target) SDL_SetRenderTarget(renderer_, target);

    SDL_Color bg = ToSdlColor(camera ? camera->background : kNoCameraBackground);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // Alpha is 255 whatever the camera's background says: additive blending in ComposeAberration
    // multiplies by the target's alpha, so a lower one would darken the picture.
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    if (camera) {
        WorldView view = MakeWorldView(camera, size);
        CollectSprites(scene, view, sprites_);
        SubmitSprites(sprites_, view);
    }
    // Nothing may stay queued beyond this point, or it would be drawn to the screen after the
    // target is switched back.
    batch_.Flush();

    if (target) {
        SDL_SetRenderTarget(renderer_, nullptr);
        ComposeAberration(target, fx, size);
    }
    if (fx.vignette > 0) DrawVignette(fx, size);
}

void Renderer::ComposeAberration(SDL_Texture* world, const PostEffects& fx, Vec2 size) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Each channel is added back on its own; red is spread outwards most,
    // blue not at all, so the fringes grow towards the screen's edges.
    float d = AberrationPixels(fx, size);
    // Vertical growth is scaled by height over width, so each copy keeps the screen's proportions:
    // on 1600 by 900, growing 16 pixels at the sides means 9 at top and bottom.
    float aspect = size.y / size.x;
    struct Channel {
        Uint8 r, g, b;
        float grow;
    };
    const Channel channels[] = {{255, 0, 0, 2 * d}, {0, 255, 0, d}, {0, 0, 255, 0}};
    // Adding needs the black clear above; with d at 0 the three tinted copies would sum to the
    // original picture.
    SDL_SetTextureBlendMode(world, SDL_BLENDMODE_ADD);
    for (const Channel& c : channels) {
        SDL_SetTextureColorMod(world, c.r, c.g, c.b);
        SDL_FRect dst{-c.grow, -c.grow * aspect, size.x + 2 * c.grow, size.y + 2 * c.grow * aspect};
        SDL_RenderCopyF(renderer_, world, nullptr, &dst);
    }
    SDL_SetTextureColorMod(world, 255, 255, 255);
}

SDL_Texture* Renderer::VignetteTexture(float intensity) {
    // Rounds to steps of 0.05, so 0.52 uses the texture for 0.5 and a slowly changing intensity
    // rebuilds it only on reaching another step.
    intensity = std::round(std::clamp(intensity, 0.0f, 3.0f) * 20) / 20;
    if (vignette_ && vignetteIntensity_ == intensity) return vignette_;
    if (vignette_) SDL_DestroyTexture(vignette_);
    const int w = 320, h = 180;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Dark from `inner` (a fraction of the way to the corners) outwards; a
    // stronger vignette starts nearer the centre and gets darker.
    float inner = std::max(0.05f, 0.7f - 0.3f * intensity);
    // At intensity 1 the shade starts at 0.4 and reaches 0.9 in the corners; at 3 the limits hold
    // these to 0.05 and 1.
    float darkest = std::min(1.0f, 0.6f + 0.3f * intensity);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            float nx = (x + 0.5f) / w * 2 - 1, ny = (y + 0.5f) / h * 2 - 1;
            // The division makes d 0 in the centre and 1 in the corners; the middle of an edge is
            // at about 0.71.
            float d = std::sqrt(nx * nx + ny * ny) / std::sqrt(2.0f);
            float t = std::clamp((d - inner) / (1 - inner), 0.0f, 1.0f);
            // Smoothstep, so the shade has no visible edge. At intensity 1, d = 0.7 gives t = 0.5
            // and an alpha of 0.9 * 0.5 * 255, about 115.
            auto a = static_cast<Uint32>(darkest * t * t * (3 - 2 * t) * 255 + 0.5f);
            // Only alpha carries the shape. The colour stays white so that DrawVignette can tint
            // the texture without a rebuild.
            row[x] = a << 24 | 0xffffffu;
        }
    }
    vignette_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (vignette_) {
        SDL_SetTextureBlendMode(vignette_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(vignette_, SDL_ScaleModeLinear);
    }
    vignetteIntensity_ = intensity;
    return vignette_;
}

void Renderer::DrawVignette(const PostEffects& fx, Vec2 size) {
    SDL_Texture* t = VignetteTexture(fx.vignetteIntensity);
    if (!t) return;
    SDL_Color c = ToSdlColor(fx.vignetteColor);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    // Weight and colour alpha multiply the texture's own alpha, so fading the effect in or out
    // does not touch the cached texture.
    SDL_SetTextureAlphaMod(t, ToSdlColor({1, 1, 1, fx.vignette * fx.vignetteColor.a}).a);
    SDL_FRect dst{0, 0, size.x, size.y};
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
}

} // namespace eng
