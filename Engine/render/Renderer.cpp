/*
 * Turns a scene into one picture: the first live camera gives the view, visible sprites are culled
 * and sorted by sorting order, then drawn either by the GL sprite path or as batched triangles,
 * and post effects go on top. Drawing runs in two modes that share the same functions: outside a
 * frame, calls go straight to SDL; between BeginFrame and EndFrame they are recorded into a draw
 * list, which EndFrame replays, or drops when it equals the list already shown. Atlas pages, the
 * white square, the vignette and the world target are made on first use and kept until
 * ReleaseTextures or a changed setting. Changes to those textures are counted, because the lists
 * alone cannot reveal them.
 */
#include "Renderer.h"

#include "GlSprites.h"
#include "Log.h"
#include "PagePixels.h"
#include "Scene.h"
#include "SpriteAtlas.h"

#include <SDL_image.h>
#include <algorithm>

namespace eng {

namespace {

constexpr Color kNoCameraBackground{0, 0, 0, 1};
// How far the red channel drifts from the blue one at the screen's edge, at
// weight 1 and intensity 1, on a surface as high as the reference canvas.
constexpr float kAberrationPixels = 6;

// A component that takes part in this frame: not removed, on a live, active object.
bool Live(const Component* c) {
    return !c->Removed() && !c->gameObject().Destroyed() && c->gameObject().ActiveInHierarchy();
}

} // namespace

// The first live camera in the scene's component order wins. With none, DrawWorld still clears and
// applies the post effects but draws no sprites.
Camera* FindCamera(Scene& scene) {
    for (Component* c : scene.ComponentsOf<Camera>())
        if (Live(c)) return static_cast<Camera*>(c);
    return nullptr;
}

WorldView MakeWorldView(const Camera* camera, Vec2 surface) {
    WorldView v;
    // The lower bounds, here and on the half height, keep the divisions by surface size and view
    // height finite. Without a camera the view keeps its default centre and half height.
    v.surface = {std::max(1.0f, surface.x), std::max(1.0f, surface.y)};
    if (camera) {
        v.center = camera->gameObject().Position().xy();
        v.halfHeight = std::max(0.01f, camera->orthographicSize);
    }
    return v;
}

// Volumes are not blended: for each effect the one with the largest clamped weight supplies all
// the settings. The comparison is strict, so of two equal weights the earlier volume stays.
PostEffects GatherPostEffects(Scene& scene) {
    PostEffects fx;
    for (Component* c : scene.ComponentsOf<PostProcessVolume>()) {
        if (!Live(c)) continue;
        auto* v = static_cast<PostProcessVolume*>(c);
        float w = Clamp01(v->weight);
        if (v->effect == PostEffect::Vignette && w > fx.vignette) {
            fx.vignette = w;
            fx.vignetteIntensity = std::max(0.0f, v->intensity);
            fx.vignetteColor = v->color;
        } else if (v->effect == PostEffect::ChromaticAberration && w > fx.aberration) {
            fx.aberration = w;
            fx.aberrationIntensity = std::max(0.0f, v->intensity);
        }
    }
    return fx;
}

float AberrationPixels(const PostEffects& fx, Vec2 surface) {
    // Scaling by height keeps the fringe the same share of the picture at any resolution: weight
    // 0.5, intensity 1 and a surface half as high as the reference canvas give 0.5 * 1 * 6 * 0.5 =
    // 1.5 pixels.
    return fx.aberration * fx.aberrationIntensity * kAberrationPixels * surface.y / kReferenceCanvas.y;
}

void GeometryBatch::Quad(const Vec2 corners[4], const Vec2 uv[4], SDL_Color color) {
    SDL_Vertex* v = AppendQuad();
    for (int i = 0; i < 4; ++i) v[i] = {{corners[i].x, corners[i].y}, color, {uv[i].x, uv[i].y}};
}

void GeometryBatch::Flush() {
    if (indexCount_ > 0 && renderer_) {
        if (record_)
            record_->Geometry(texture_, blend_, vertices_.data(), vertexCount_, indices_.data(), indexCount_);
        else
            SubmitTriangles(texture_, blend_, vertices_.data(), vertexCount_, indices_.data(), indexCount_);
    }
    // The counts go back to zero even without a renderer, so a batch is empty after this whichever
    // branch ran.
    vertexCount_ = indexCount_ = 0;
}

void GeometryBatch::DrawQuads(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                              int quads) {
    // Geometry still waiting was asked for earlier and must end up beneath these quads.
    Flush();
    if (quads <= 0 || !renderer_) return;
    if (record_)
        record_->Quads(texture, blend, vertices, quads);
    else
        SubmitTriangles(texture, blend, vertices, 4 * quads, QuadIndices(quads), 6 * quads);
}

// Replays one recorded command. It goes directly to SubmitTriangles and not through DrawQuads, so
// nothing is recorded a second time; quads were stored without indices, which are supplied again
// here.
void GeometryBatch::Submit(const DrawList& list, const DrawCommand& c) {
    if (!renderer_) return;
    if (c.kind == DrawCommand::Kind::Geometry)
        SubmitTriangles(c.texture, c.blend, list.Vertices(c), int(c.count), list.Indices(c),
                        int(c.indexCount));
    else if (c.kind == DrawCommand::Kind::Quads)
        SubmitTriangles(c.texture, c.blend, list.Vertices(c), 4 * int(c.count), QuadIndices(int(c.count)),
                        6 * int(c.count));
}

void GeometryBatch::SubmitTriangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* v,
                                    int vertexCount, const int* indices, int indexCount) {
    // SDL reads the blend mode of the texture when the call is queued.
    if (texture) SDL_SetTextureBlendMode(texture, blend);
    // Position, colour and texture coordinates lie interleaved in SDL_Vertex, so the three
    // pointers start inside the first vertex and share its size as their stride.
    SDL_RenderGeometryRaw(renderer_, texture, &v->position.x, sizeof(SDL_Vertex), &v->color,
                          sizeof(SDL_Vertex), &v->tex_coord.x, sizeof(SDL_Vertex), vertexCount, indices,
                          indexCount, sizeof(int));
    ++drawCalls_;
    triangles_ += size_t(indexCount / 3);
}

// 0 1 2 2 3 0, 4 5 6 6 7 4, ...: the same for every run of quads.
const int* GeometryBatch::QuadIndices(int quads) {
    if (int(quadIndices_.size()) < 6 * quads) {
        // Growth at least doubles, and only the new tail is written. With 4 quads present and 5
        // wanted, room is made for 8, and quad 4 gets 16 17 18 18 19 16. Growing can move the
        // storage, so a returned pointer holds only until a later call.
        size_t have = quadIndices_.size() / 6, want = std::max<size_t>(2 * have, size_t(quads));
        quadIndices_.resize(6 * want);
        for (size_t q = have; q < want; ++q) {
            int base = int(4 * q), *i = &quadIndices_[6 * q];
            i[0] = base, i[1] = base + 1, i[2] = base + 2, i[3] = base + 2, i[4] = base + 3, i[5] = base;
        }
    }
    return quadIndices_.data();
}

Renderer::Renderer(SDL_Renderer* renderer, SpriteAtlas& atlas)
    : renderer_(renderer), atlas_(atlas), batch_(renderer), gl_(GlSprites::Create(renderer)) {}

Renderer::~Renderer() {
    // Members are destroyed after this body, so gl_ is still there to be told which textures go.
    ReleaseTextures();
}

void Renderer::ReleaseTextures() {
    for (SDL_Texture* t : pages_)
        if (t) {
            // This must come before the destruction: GlSprites keeps the GL name beside the
            // texture pointer, and a later texture at the same address could otherwise be taken
            // for the old one.
            if (gl_) gl_->Forget(t);
            SDL_DestroyTexture(t);
        }
    // The white square can reach the GL path too, since Texture returns it for kWhitePage. The
    // vignette and the world target are drawn by Copy and need no such call.
    if (gl_ && white_) gl_->Forget(white_);
    pages_.clear();
    // Clearing the failures as well gives pages that could not be loaded another try.
    pageFailed_.clear();
    pageNearest_.clear();
    for (SDL_Texture** t : {&white_, &vignette_, &worldTarget_})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr;
    vignetteIntensity_ = -1;
    worldTargetSize_ = {};
    // The shown list still holds pointers to the destroyed textures, so EndFrame must not take a
    // new list as equal to it.
    shownValid_ = false;
}

void Renderer::LimitGlPagesPerDraw(int pages) {
    if (gl_) gl_->LimitPagesPerDraw(pages);
}

Vec2 Renderer::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // At least 1 by 1, also when the query fails and leaves the zeros: ComposeAberration divides
    // by the width.
    return {float(std::max(1, w)), float(std::max(1, h))};
}

SDL_Texture* Renderer::White() {
    if (!white_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xffffffffu);
        white_ = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        // Counted as a texture change so that EndFrame does not skip the frame in which the
        // texture appeared.
        NoteTextureChange();
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

// Gives the texture of a frame's page, loading it at the first request. Null means a page number
// out of range or a page that failed to load; the sprite paths leave such sprites out.
SDL_Texture* Renderer::Texture(const SpriteFrame& frame) {
    // kWhitePage is -1, so it has to be handled before the range check turns negative pages away.
    if (frame.page == SpriteFrame::kWhitePage) return White();
    const auto& pages = atlas_.Pages();
    if (frame.page < 0 || frame.page >= static_cast<int>(pages.size())) return nullptr;
    if (pages_.size() < pages.size()) {
        // The resize comes before the reference into pages_ is taken below, which it would
        // otherwise leave dangling.
        pages_.resize(pages.size(), nullptr);
        pageFailed_.resize(pages.size(), false);
    }
    SDL_Texture*& t = pages_[frame.page];
    if (!t && !pageFailed_[frame.page]) {
        // Pages load on first use: a headless run without screenshots never needs them.
        std::string bytes, why;
        // The LZ4 copy where there is a sound one, else the PNG.
        if (atlas_.ReadFastPage(frame.page, bytes)) t = UploadFastPage(bytes, pages[frame.page]);
        SDL_Surface* s = nullptr;
        if (!t && atlas_.ReadPage(frame.page, bytes, why)) {
            // SDL reads straight from `bytes`, which therefore has to outlive the call; the final
            // 1 lets IMG_Load_RW close the stream.
            s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!s) why = SDL_GetError();
        }
        if (s) {
            // The decoded pixels go at once: the driver holds its own copy.
            t = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
            if (!t) why = SDL_GetError();
        }
        if (!t) {
            // Remembering the failure keeps later frames from reading the files and logging the
            // error again, until ReleaseTextures clears it.
            pageFailed_[frame.page] = true;
            LogError("cannot load atlas page " + pages[frame.page].path + ": " + why);
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        NoteTextureChange();
    }
    return t;
}

// Band by band into a texture of the page's size, so that no whole decoded
// copy of the page exists beside the driver's (16 MB for the largest page).
SDL_Texture* Renderer::UploadFastPage(const std::string& bytes, const AtlasPage& page) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, page.w, page.h);
    if (!t) return nullptr;
    const bool ok = UnpackFastPage(bytes, page.w, page.h, [&](const void* pixels, int y, int rows) {
        const SDL_Rect band{0, y, page.w, rows};
        return SDL_UpdateTexture(t, &band, pixels, page.w * 4) == 0;
    });
    // Damage may be found only at the check after the last band, when the texture is already
    // filled. It is thrown away whole, and Texture goes on to the PNG.
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

// Sizes come from the atlas description, so asking for one loads no page. The white square and
// unknown pages count as 1 by 1.
Vec2 Renderer::TextureSize(const SpriteFrame& frame) const {
    if (frame.page == SpriteFrame::kWhitePage) return {1, 1};
    const auto& pages = atlas_.Pages();
    if (frame.page < 0 || frame.page >= static_cast<int>(pages.size())) return {1, 1};
    return {float(pages[frame.page].w), float(pages[frame.page].h)};
}

void Renderer::FrameUv(const SpriteFrame& f, Vec2 uv[4]) const {
    // Clockwise on screen from the top-left corner, the same order in which SubmitThroughBatch
    // fills its vertices.
    uv[0] = {f.u0, f.v0}, uv[1] = {f.u1, f.v0}, uv[2] = {f.u1, f.v1}, uv[3] = {f.u0, f.v1};
}

void Renderer::CollectSprites(Scene& scene, const WorldView& view, std::vector<SpriteDraw>& out) {
    // gathered_ and orders_ are filled in step: entry i of one belongs to entry i of the other,
    // and SortByOrder relies on that.
    gathered_.clear();
    orders_.clear();
    for (Component* c : scene.ComponentsOf<SpriteRenderer>()) {
        auto* sr = static_cast<SpriteRenderer*>(c);
        if (!sr->visible || sr->sprite.Empty() || sr->color.a <= 0 || !Live(c)) continue;
        GameObject* o = &c->gameObject();
        auto* frame = static_cast<const SpriteFrame*>(sr->sprite.handle);
        // A sprite without a resolved handle is looked up by name in each frame it is gathered;
        // the result is not stored in the component.
        if (!frame) frame = atlas_.Find(sr->sprite.name);
        if (!frame) continue;
        SpriteDraw d;
        d.frame = frame;
        // One non-zero axis is enough for the given size to count as it stands, so (2, 0) has no
        // height. Otherwise a frame 256 pixels wide at 128 pixels per unit is 2 units wide.
        d.size = (sr->size.x != 0 || sr->size.y != 0)
                     ? sr->size
                     : Vec2{frame->w / frame->pixelsPerUnit, frame->h / frame->pixelsPerUnit};
        d.position = o->Position().xy();
        // The reach is the distance from the pivot to the farthest corner, used as a circle so
        // that it holds for any rotation and for mirroring. Pivot (0.25, 0) and size 4 by 4 give 3
        // and 4, hence a radius of 5.
        float reachX = std::max(frame->pivot.x, 1 - frame->pivot.x) * std::abs(d.size.x);
        float reachY = std::max(frame->pivot.y, 1 - frame->pivot.y) * std::abs(d.size.y);
        if (!view.Sees(d.position, std::sqrt(reachX * reachX + reachY * reachY))) continue;
        d.rotationDeg = o->Rotation();
        d.color = sr->color;
        d.flipX = sr->flipX;
        d.sortingOrder = sr->sortingOrder;
        orders_.push_back(sr->sortingOrder);
        gathered_.push_back(d);
    }
    SortByOrder(out);
}

void Renderer::SortByOrder(std::vector<SpriteDraw>& out) {
    out.resize(gathered_.size());
    if (gathered_.empty()) return;
    auto [lo, hi] = std::minmax_element(orders_.begin(), orders_.end());
    int low = *lo;
    // Taken in 64 bits because the difference of two distant ints can overflow. The limit below
    // keeps the count table small when orders lie far apart.
    int64_t span = int64_t(*hi) - low + 1;
    if (span > 4096) {
        // Sorting orders far apart: a stable sort of indices.
        std::vector<int> index(gathered_.size());
        for (size_t i = 0; i < index.size(); ++i) index[i] = int(i);
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return orders_[a] < orders_[b]; });
        for (size_t i = 0; i < index.size(); ++i) out[i] = gathered_[index[i]];
        return;
    }
    // A game uses a handful of sorting orders: count them, then place each
    // sprite after those of lower orders, keeping the scene order within one.
    counts_.assign(size_t(span) + 1, 0);
    // Counts are shifted up by one so that the running sum turns entry k into the first place for
    // order low + k. Orders 5, 3, 5 count as 0 1 0 2 and sum to 0 1 1 3: the 3 goes to place 0,
    // the two 5s to places 1 and 2 in scene order.
    for (int o : orders_) ++counts_[o - low + 1];
    for (size_t i = 1; i < counts_.size(); ++i) counts_[i] += counts_[i - 1];
    for (size_t i = 0; i < gathered_.size(); ++i) out[counts_[orders_[i] - low]++] = gathered_[i];
}

namespace {

// How many batches back a sprite may look for one of its page.
constexpr int kBatchLookBack = 8;
// An unturned opaque sprite drawn within this fraction of one screen pixel per
// texel looks the same sampled nearest as filtered (art rasterised at about
// the screen's pixels per unit), and nearest costs a software renderer far
// less. Sprites with a transparent edge always stay filtered. Interface images
// drawn from such a page in the same frame are sampled the same way, so an
// opaque page should hold no interface picture but flat ones.
constexpr float kNearestTolerance = 0.1f;

bool NearOnePixelPerTexel(const SpriteDraw& s, const SpriteFrame& f, float k) {
    if (s.rotationDeg != 0) return false;
    // Screen pixels per texel on each axis: a frame 100 texels wide drawn 108 pixels wide gives
    // 1.08 and passes, 112 pixels gives 1.12 and does not. Size is taken absolute, so a negative
    // one does not matter.
    const float sx = std::abs(s.size.x) * k / float(f.w), sy = std::abs(s.size.y) * k / float(f.h);
    return std::abs(sx - 1) <= kNearestTolerance && std::abs(sy - 1) <= kNearestTolerance;
}

template <class A, class B> bool Overlap(const A& a, const B& b) {
    // A pixel of margin: rasterisers round the edges of what they draw.
    return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

} // namespace

void Renderer::SubmitSprites(const std::vector<SpriteDraw>& sprites, const WorldView& view) {
    if (!DrawsWithGl()) return SubmitThroughBatch(sprites, view);
    // Triangles batched earlier must reach SDL or the draw list before the sprites, or they would
    // cover them.
    batch_.Flush();
    GlDraw(sprites.data(), sprites.size(), view);
}

void Renderer::GlDraw(const SpriteDraw* sprites, size_t count, const WorldView& view) {
    // While recording, the pages are not looked up yet. That happens at the replay, which may load
    // them and so raise the texture count during EndFrame.
    if (recording_) return frame_.Sprites(sprites, count, view);
    // What SDL queued before (the clear) is drawn first.
    SDL_RenderFlush(renderer_);
    const int calls = gl_->Draw(std::span<const SpriteDraw>(sprites, count), view,
                                [this](const SpriteFrame& f) { return Texture(f); });
    batch_.CountDraws(calls, 2 * count);
}

// Draws sorted sprites as textured quads in as few calls as the drawing order allows: work out the
// corners, choose each page's sampling, group quads into batches, then put the vertices in batch
// order. The sprites must come sorted by sorting order, since equal orders are taken as one
// stretch.
void Renderer::SubmitThroughBatch(const std::vector<SpriteDraw>& sprites, const WorldView& view) {
    const ScreenMapping mapping(view);
    const auto& pages = atlas_.Pages();
    quadVertices_.resize(4 * sprites.size());
    quads_.resize(sprites.size());
    size_t kept = 0;
    int lastPage = INT32_MIN;
    SDL_Texture* texture = nullptr;
    bool opaquePage = false;
    pageSprites_.assign(pages.size(), 0);
    pageNearestSprites_.assign(pages.size(), 0);
    for (const SpriteDraw& s : sprites) {
        const SpriteFrame& f = *s.frame;
        if (f.page != lastPage) {
            lastPage = f.page;
            texture = Texture(f);
            // The white square has no entry among the pages, so it counts as not opaque and stays
            // blended.
            opaquePage = f.page >= 0 && f.page < int(pages.size()) && pages[f.page].opaque;
        }
        // A skipped sprite leaves no gap: `kept` numbers the quads that remain, and quadVertices_,
        // quads_ and batchOf_ all go by that number.
        if (!texture) continue;
        if (opaquePage) {
            ++pageSprites_[f.page];
            pageNearestSprites_[f.page] += NearOnePixelPerTexel(s, f, mapping.k);
        }
        Vec2 c[4];
        SpriteCorners(s, mapping, c);
        const SDL_Color color = ToSdlColor(s.color);
        SDL_Vertex* v = &quadVertices_[4 * kept];
        v[0] = {{c[0].x, c[0].y}, color, {f.u0, f.v0}};
        v[1] = {{c[1].x, c[1].y}, color, {f.u1, f.v0}};
        v[2] = {{c[2].x, c[2].y}, color, {f.u1, f.v1}};
        v[3] = {{c[3].x, c[3].y}, color, {f.u0, f.v1}};
        PendingQuad& q = quads_[kept++];
        q.texture = texture;
        // Blending can be left off only when neither the page nor the tint lets anything show
        // through.
        q.blended = !opaquePage || color.a < 255;
        q.sortingOrder = s.sortingOrder;
        q.left = std::min(std::min(c[0].x, c[1].x), std::min(c[2].x, c[3].x));
        q.right = std::max(std::max(c[0].x, c[1].x), std::max(c[2].x, c[3].x));
        q.top = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
        q.bottom = std::max(std::max(c[0].y, c[1].y), std::max(c[2].y, c[3].y));
    }

    // A page's sampling holds for all its draws of a frame: nearest only when
    // every sprite drawn from it allows it.
    pageNearest_.resize(pages.size(), false);
    for (size_t p = 0; p < pages.size(); ++p) {
        // A page with no sprite here keeps the sampling it had.
        if (pageSprites_[p] == 0 || p >= pages_.size() || !pages_[p]) continue;
        const bool nearest = pageNearestSprites_[p] == pageSprites_[p];
        if (nearest == pageNearest_[p]) continue;
        SDL_SetTextureScaleMode(pages_[p], nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        // The scale mode is a property of the texture and does not appear in the draw list, so
        // without this an otherwise equal frame would be skipped and the old sampling stay on
        // screen.
        NoteTextureChange();
        pageNearest_[p] = nearest;
    }

    batches_.clear();
    batchOf_.resize(kept);
    for (size_t begin = 0; begin < kept;) {
        size_t end = begin + 1;
        while (end < kept && quads_[end].sortingOrder == quads_[begin].sortingOrder) ++end;
        // Grouping one sorting order at a time keeps a sprite from moving below those of a lower
        // order.
        GroupByPage(begin, end);
        begin = end;
    }

    // The quads in batch order, one draw call per run of batches on the same
    // texture in the same blend mode.
    bool inOrder = true;
    // When no sprite joined an older batch, the vertices already lie in batch order and the copy
    // is saved.
    for (size_t i = 1; i < kept && inOrder; ++i) inOrder = batchOf_[i] >= batchOf_[i - 1];
    const SDL_Vertex* vertices = quadVertices_.data();
    if (!inOrder) {
        batchStart_.assign(batches_.size() + 1, 0);
        // Each entry becomes the first free place of its batch and moves on as quads are copied.
        // Quads in batches 0, 1, 0 give starts 0 and 2, and land in places 0, 2 and 1.
        for (size_t b = 0; b < batches_.size(); ++b) batchStart_[b + 1] = batchStart_[b] + batches_[b].count;
        sortedVertices_.resize(4 * kept);
        for (size_t i = 0; i < kept; ++i)
            std::copy_n(&quadVertices_[4 * i], 4, &sortedVertices_[4 * size_t(batchStart_[batchOf_[i]]++)]);
        vertices = sortedVertices_.data();
    }
    // Neighbouring batches may share a texture and blend mode across two sorting orders; joining
    // them here saves calls and leaves the order alone.
    for (size_t b = 0, first = 0; b < batches_.size();) {
        const PendingBatch& run = batches_[b];
        int count = 0;
        for (;
             b < batches_.size() && batches_[b].texture == run.texture && batches_[b].blended == run.blended;
             ++b)
            count += batches_[b].count;
        batch_.DrawQuads(run.texture, run.blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE,
                         vertices + 4 * first, count);
        first += size_t(count);
    }
}

// Within one sorting order the scene order decides which of two overlapping
// sprites is on top. A sprite may still join an earlier batch of its page and
// blend mode when it overlaps nothing drawn in the batches in between: moving
// it before them cannot change a pixel.
void Renderer::GroupByPage(size_t begin, size_t end) {
    // Batches from here on belong to the current sorting order; the search does not go back past
    // this one.
    const int first = int(batches_.size());
    for (size_t i = begin; i < end; ++i) {
        const PendingQuad& q = quads_[i];
        int chosen = -1;
        for (int b = int(batches_.size()) - 1; b >= first && b >= int(batches_.size()) - kBatchLookBack;
             --b) {
            const PendingBatch& candidate = batches_[b];
            if (candidate.texture == q.texture && candidate.blended == q.blended) {
                chosen = b;
                break;
            }
            // The sprite has to stay above this batch, so no earlier one can take it either.
            if (Overlap(candidate, q)) break;
        }
        if (chosen < 0) {
            batches_.push_back({q.texture, q.blended, q.left, q.top, q.right, q.bottom, 0});
            chosen = int(batches_.size()) - 1;
        }
        PendingBatch& b = batches_[chosen];
        // The box is the union of the batch's quads. It can report an overlap in the empty space
        // between them, which costs a batch, but it does not miss a real one.
        b.left = std::min(b.left, q.left), b.top = std::min(b.top, q.top);
        b.right = std::max(b.right, q.right), b.bottom = std::max(b.bottom, q.bottom);
        ++b.count;
        batchOf_[i] = chosen;
    }
}

void Renderer::FillRect(float x, float y, float w, float h, Color color) {
    DrawTexture(White(), x, y, w, h, ToSdlColor(color));
}

void Renderer::DrawTexture(SDL_Texture* texture, float x, float y, float w, float h, SDL_Color color) {
    if (!texture || w <= 0 || h <= 0 || color.a == 0) return;
    batch_.Use(texture);
    const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch_.Quad(corners, uv, color);
}

SDL_Texture* Renderer::WorldTarget(Vec2 size) {
    if (worldTarget_ && worldTargetSize_ == size) return worldTarget_;
    if (worldTarget_) SDL_DestroyTexture(worldTarget_);
    worldTarget_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     int(size.x), int(size.y));
    worldTargetSize_ = size;
    // Counted even when creation fails: the shown list may name the destroyed target, and a new
    // texture could get the same address. With null returned, DrawWorld draws without the
    // aberration, and the next call tries again.
    NoteTextureChange();
    if (!worldTarget_)
        LogWarning(std::string("no render target for the chromatic aberration: ") + SDL_GetError());
    return worldTarget_;
}

void Renderer::DrawWorld(Scene& scene) {
    Vec2 size = OutputSize();
    Camera* camera = FindCamera(scene);
    PostEffects fx = GatherPostEffects(scene);
    SDL_Texture* target = fx.aberration > 0 ? WorldTarget(size) : nullptr;
    if (target) Target(target);

    SDL_Color bg = ToSdlColor(camera ? camera->background : kNoCameraBackground);
    // The background's own alpha is ignored, so the picture starts out opaque.
    Clear({bg.r, bg.g, bg.b, 255});
    if (camera) {
        WorldView view = MakeWorldView(camera, size);
        CollectSprites(scene, view, sprites_);
        SubmitSprites(sprites_, view);
    }
    // What is still batched belongs to the current target and must be flushed before the target
    // changes.
    batch_.Flush();

    if (target) {
        Target(nullptr);
        ComposeAberration(target, fx, size);
    }
    if (fx.vignette > 0) DrawVignette(fx, size);
}

void Renderer::ComposeAberration(SDL_Texture* world, const PostEffects& fx, Vec2 size) {
    Clear({0, 0, 0, 255});
    // Each channel is added back on its own; red is spread outwards most,
    // blue not at all, so the fringes grow towards the screen's edges.
    float d = AberrationPixels(fx, size);
    // Vertical growth is scaled by this so that the copy keeps its shape and its centre. With d =
    // 6 on 1920 by 1080, red grows by 12 pixels at each side and 6.75 at top and bottom.
    float aspect = size.y / size.x;
    struct Channel {
        Uint8 r, g, b;
        float grow;
    };
    const Channel channels[] = {{255, 0, 0, 2 * d}, {0, 255, 0, d}, {0, 0, 255, 0}};
    for (const Channel& c : channels) {
        SDL_FRect dst{-c.grow, -c.grow * aspect, size.x + 2 * c.grow, size.y + 2 * c.grow * aspect};
        Copy(world, SDL_BLENDMODE_ADD, {c.r, c.g, c.b, 255}, dst);
    }
}

SDL_Texture* Renderer::VignetteTexture(float intensity) {
    // Rounded to steps of 0.05, so that a slowly changing intensity does not rebuild the texture
    // each frame: 0.93 becomes 0.95.
    intensity = std::round(std::clamp(intensity, 0.0f, 3.0f) * 20) / 20;
    if (vignette_ && vignetteIntensity_ == intensity) return vignette_;
    if (vignette_) SDL_DestroyTexture(vignette_);
    const int w = 320, h = 180;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Dark from `inner` (a fraction of the way to the corners) outwards; a
    // stronger vignette starts nearer the centre and gets darker.
    float inner = std::max(0.05f, 0.7f - 0.3f * intensity);
    // Intensity 1 starts the darkening at 0.4 of the way to the corners and ends at 0.9 opacity;
    // intensity 3 reaches the limits, 0.05 and 1.
    float darkest = std::min(1.0f, 0.6f + 0.3f * intensity);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            float nx = (x + 0.5f) / w * 2 - 1, ny = (y + 0.5f) / h * 2 - 1;
            float d = std::sqrt(nx * nx + ny * ny) / std::sqrt(2.0f);
            float t = std::clamp((d - inner) / (1 - inner), 0.0f, 1.0f);
            // A smooth step from 0 at `inner` to `darkest` at the corners, rounded to the nearest
            // integer. At intensity 1 a distance of 0.7 gives t = 0.5, and so an alpha of 115.
            auto a = static_cast<Uint32>(darkest * t * t * (3 - 2 * t) * 255 + 0.5f);
            // The texels are white and carry only alpha; the colour comes from the modulation in
            // DrawVignette, so a new colour needs no new texture.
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
    NoteTextureChange();
    return vignette_;
}

void Renderer::DrawVignette(const PostEffects& fx, Vec2 size) {
    SDL_Texture* t = VignetteTexture(fx.vignetteIntensity);
    if (!t) return;
    SDL_Color c = ToSdlColor(fx.vignetteColor);
    // Weight and the colour's alpha multiply: 0.5 and 0.5 leave a quarter of the texture's
    // opacity.
    c.a = ToSdlColor({1, 1, 1, fx.vignette * fx.vignetteColor.a}).a;
    Copy(t, SDL_BLENDMODE_BLEND, c, {0, 0, size.x, size.y});
}

void Renderer::Clear(SDL_Color color) {
    if (recording_) return frame_.Clear(color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

void Renderer::Target(SDL_Texture* texture) {
    if (recording_) return frame_.Target(texture);
    SDL_SetRenderTarget(renderer_, texture);
}

void Renderer::Copy(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color modulation, const SDL_FRect& dst) {
    if (recording_) return frame_.Copy(texture, blend, modulation, dst);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, modulation.r, modulation.g, modulation.b);
    SDL_SetTextureAlphaMod(texture, modulation.a);
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    // The texture's own colour is white again for whoever draws it next.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

void Renderer::BeginFrame() {
    // Geometry batched before the frame goes out now, so that it does not slip into the recorded
    // list.
    batch_.Flush();
    frame_.Reset();
    recording_ = true;
    batch_.Record(&frame_);
}

bool Renderer::EndFrame(FrameEnd end) {
    batch_.Record(nullptr);
    // Recording has to end before the replay: Clear, Target and Copy would otherwise add to the
    // very list that Submit is walking through.
    recording_ = false;
    // A frame is skipped only when the picture on screen is known, no redraw is still owed, no
    // texture changed since, and the lists are equal. False tells the caller that nothing was
    // drawn.
    if (end == FrameEnd::SkipIfShown && shownValid_ && redrawFrames_ == 0 &&
        shownTextures_ == TextureChanges() && frame_ == shown_)
        return false;
    Submit(frame_);
    // An offscreen picture does not replace the one on screen, so the shown list and the redraw
    // count stay as they are.
    if (end != FrameEnd::Offscreen) {
        // After the swap frame_ holds the older list, which BeginFrame resets.
        std::swap(frame_, shown_);
        shownValid_ = true;
        if (redrawFrames_ > 0) --redrawFrames_;
        // Textures the drawing made (atlas pages on first use) belong to the picture shown.
        shownTextures_ = TextureChanges();
    }
    return true;
}

// Replays a list in its recorded order through the functions that recorded it, which now reach SDL
// because recording is off.
void Renderer::Submit(const DrawList& list) {
    for (const DrawCommand& c : list.Commands()) switch (c.kind) {
        case DrawCommand::Kind::Clear:
            Clear(c.color);
            break;
        case DrawCommand::Kind::Target:
            Target(c.texture);
            break;
        case DrawCommand::Kind::Geometry:
        case DrawCommand::Kind::Quads:
            batch_.Submit(list, c);
            break;
        case DrawCommand::Kind::Copy:
            Copy(c.texture, c.blend, c.color, c.dst);
            break;
        case DrawCommand::Kind::Sprites:
            if (gl_) GlDraw(list.SpritesOf(c), c.count, c.view);
            break;
        }
}

} // namespace eng
