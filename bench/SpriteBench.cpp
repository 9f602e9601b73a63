// 10 000 moving, turning, tinted sprites: building the batch and handing it
// to SDL, on an offscreen window with the software renderer (as headless runs
// draw) or with OpenGL (as a window draws; Mesa's software driver here).
//
// What SDL 2.26 does with one SDL_RenderGeometryRaw call, measured here: it
// checks every texture coordinate and index, then the software renderer
// queues each triangle that is not half of an axis-aligned rectangle as a
// command of its own (rectangles become one copy command each), while OpenGL
// queues the whole call as one command and converts each indexed vertex to
// floats. So a software frame of turned sprites costs about 0.1 ms of SDL time
// per thousand sprites even in one draw call, and OpenGL about a third of that.
#include "BenchSupport.h"
#include "GameObject.h"
#include "Graphics.h"
#include "Random.h"
#include "Renderer.h"
#include "Scene.h"
#include "SpriteAtlas.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSprites = 10000;

struct SpriteField {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    eng::SpriteAtlas atlas;
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::Scene> scene;
    std::vector<eng::GameObject*> objects;
    std::vector<eng::Vec2> velocity;
    std::vector<float> spin;
    float cameraSize_ = 6;

    // `onePage`: every sprite from the page the zombies are on; otherwise any
    // frame of the atlas, so pages alternate from sprite to sprite.
    // `gl`: 0 SDL's software renderer, 1 SDL's OpenGL renderer, 2 SDL's
    // OpenGL ES renderer on an ES 3 context with batching, as a window of the
    // game has it, where the sprites go to the driver themselves.
    explicit SpriteField(bool onePage, float cameraSize = 6, int gl = 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_Init(SDL_INIT_VIDEO);
        if (gl == 2) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        }
        window =
            SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN | (gl ? SDL_WINDOW_OPENGL : 0));
        if (gl) SDL_SetHint(SDL_HINT_RENDER_DRIVER, gl == 2 ? "opengles2" : "opengl");
        sdl = SDL_CreateRenderer(window, -1, gl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
        SDL_GL_ResetAttributes();
        cameraSize_ = cameraSize;
        std::string error;
        // ZS_BENCH_DATA_DIR points the benchmark at another data folder's atlas.
        const char* data = std::getenv("ZS_BENCH_DATA_DIR");
        atlas.Load(std::string(data ? data : ZS_DATA_DIR) + "/Atlases", error);
        renderer = std::make_unique<eng::Renderer>(sdl, atlas);

        std::vector<const eng::SpriteFrame*> frames;
        const eng::SpriteFrame* zombie = atlas.Find("zombies/zombie_simple");
        for (const char* name : {"zombies/zombie_simple", "zombies/zombie_simple_2", "zombies/zombie_strong",
                                 "zombies/zombie_shooter", "characters/player_pistol",
                                 "characters/soldier_rifle", "projectiles/bullet", "pickups/coin",
                                 "fx/blood_0", "maps/prop_crate", "maps/prop_tree_1", "fx/muzzle_0"})
            if (const eng::SpriteFrame* f = atlas.Find(name);
                f && (!onePage || !zombie || f->page == zombie->page))
                frames.push_back(f);
        if (frames.empty()) frames.push_back(atlas.White());
        // The renderer loads a page on its first use: here, outside every timing.
        for (const eng::SpriteFrame* f : frames) renderer->Texture(*f);

        eng::Random random;
        random.Seed(11);
        scene = std::make_unique<eng::Scene>(bench::Services());
        eng::GameObject* camera = scene->CreateObject("Camera");
        camera->SetLocalPosition({0, 0, -10});
        scene->AddComponent<eng::Camera>(camera)->orthographicSize = cameraSize;
        for (int i = 0; i < kSprites; ++i) {
            eng::GameObject* o = scene->CreateObject("S" + std::to_string(i));
            auto* sr = scene->AddComponent<eng::SpriteRenderer>(o);
            const eng::SpriteFrame* f = frames[random.Range(0, int(frames.size()))];
            sr->sprite.name = f->name;
            sr->sprite.handle = f;
            sr->sortingOrder = random.Range(0, 4);
            sr->color = {random.Range(0.5f, 1.0f), random.Range(0.5f, 1.0f), random.Range(0.5f, 1.0f), 1};
            o->SetLocalPosition(
                {random.Range(-1.7f, 1.7f) * cameraSize, random.Range(-1.0f, 1.0f) * cameraSize, 0});
            o->SetLocalRotation(random.Range(0.0f, 360.0f));
            objects.push_back(o);
            velocity.push_back({random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f)});
            spin.push_back(random.Range(-180.0f, 180.0f));
        }
        scene->RunCreation();
    }
    ~SpriteField() {
        scene.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // One frame of movement: everyone walks and turns, wrapping at the edges.
    void Move(float dt) {
        float w = 1.7f * cameraSize_, h = cameraSize_;
        for (size_t i = 0; i < objects.size(); ++i) {
            eng::Vec3 p = objects[i]->LocalPosition();
            p.x += velocity[i].x * dt;
            p.y += velocity[i].y * dt;
            if (p.x > w) p.x -= 2 * w;
            if (p.x < -w) p.x += 2 * w;
            if (p.y > h) p.y -= 2 * h;
            if (p.y < -h) p.y += 2 * h;
            objects[i]->SetLocalPosition(p);
            objects[i]->SetLocalRotation(objects[i]->LocalRotation() + spin[i] * dt);
        }
    }
};

void Report(benchmark::State& state, int calls, size_t sprites) {
    state.counters["draw_calls"] = calls;
    state.counters["sprites"] = static_cast<double>(sprites);
}

// Whether the renderer asked for is the one the field got.
bool RendererReady(benchmark::State& state, const SpriteField& field, int gl) {
    SDL_RendererInfo info{};
    if (!field.sdl || SDL_GetRendererInfo(field.sdl, &info) != 0 ||
        (gl == 1 && std::string(info.name) != "opengl") || (gl == 2 && !field.renderer->DrawsWithGl())) {
        state.SkipWithError("no such renderer on this machine");
        return false;
    }
    return true;
}

// Collecting, sorting, culling and building the vertices, then the
// SDL_RenderGeometry calls; SDL's own rasterising is left out: the commands
// are drawn into a tiny target between frames, where every triangle is clipped away.
// With gl 2 the sprites go to the driver inside the timing, and Mesa's
// software driver runs its vertex stage there (about 0.6 ms of the figure
// here; a graphics processor's work elsewhere).
void BM_BuildAndSubmitSprites(benchmark::State& state) {
    const int gl = int(state.range(1));
    SpriteField field(state.range(0) == 1, 6, gl);
    if (!RendererReady(state, field, gl)) return;
    // Every page in one draw, as on a graphics chip; Mesa's software driver
    // would otherwise get one page a draw (see GlSprites.h).
    field.renderer->LimitGlPagesPerDraw(8);
    eng::GeometryBatch& batch = field.renderer->Batch();
    std::vector<eng::SpriteDraw> sprites;
    eng::WorldView view = eng::MakeWorldView(field.scene->FindByName("Camera")->GetComponent<eng::Camera>(),
                                             field.renderer->OutputSize());
    SDL_Texture* tiny =
        SDL_CreateTexture(field.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    SDL_SetRenderTarget(field.sdl, tiny);
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.Move(1.0f / 120);
        SDL_RenderClear(field.sdl);
        SDL_RenderFlush(field.sdl); // the previous frame's commands, drawn outside the timing
        batch.ResetCounters();
        state.ResumeTiming();

        field.renderer->CollectSprites(*field.scene, view, sprites);
        field.renderer->SubmitSprites(sprites, view);
        calls = batch.DrawCalls();
    }
    Report(state, calls, sprites.size());
    state.counters["goal_ms"] = 0.5;
    state.counters["goal_draw_calls"] = 4; // one per page and sorting order at most; four orders here
    SDL_RenderFlush(field.sdl);
    SDL_SetRenderTarget(field.sdl, nullptr);
    SDL_DestroyTexture(tiny);
}
BENCHMARK(BM_BuildAndSubmitSprites)
    ->ArgNames({"onePage", "gl"})
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The floor to compare with: the same sprites on the same renderer, one
// SDL_RenderCopyEx call each with its own tint, as a plain SDL game draws them.
// Few iterations: the software renderer scales and turns every queued copy at
// full size before clipping it to the tiny target, about 3 s a frame outside the timing.
void BM_SpritesOneCallEach(benchmark::State& state) {
    const int gl = int(state.range(1));
    SpriteField field(state.range(0) == 1, 6, gl);
    if (!RendererReady(state, field, gl)) return;
    std::vector<eng::SpriteDraw> sprites;
    eng::WorldView view = eng::MakeWorldView(field.scene->FindByName("Camera")->GetComponent<eng::Camera>(),
                                             field.renderer->OutputSize());
    SDL_Texture* tiny =
        SDL_CreateTexture(field.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    SDL_SetRenderTarget(field.sdl, tiny);
    const float k = view.PixelsPerUnit();
    for (auto _ : state) {
        state.PauseTiming();
        field.Move(1.0f / 120);
        SDL_RenderClear(field.sdl);
        SDL_RenderFlush(field.sdl);
        state.ResumeTiming();

        field.renderer->CollectSprites(*field.scene, view, sprites);
        for (const eng::SpriteDraw& s : sprites) {
            SDL_Texture* texture = field.renderer->Texture(*s.frame);
            if (!texture) continue;
            const eng::SpriteFrame& f = *s.frame;
            SDL_Rect src{f.x, f.y, f.w, f.h};
            eng::Vec2 centre = view.ToScreen(s.position);
            SDL_FRect dst{centre.x - f.pivot.x * s.size.x * k, centre.y - f.pivot.y * s.size.y * k,
                          s.size.x * k, s.size.y * k};
            SDL_FPoint pivot{f.pivot.x * dst.w, f.pivot.y * dst.h};
            SDL_Color c = eng::ToSdlColor(s.color);
            SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(texture, c.a);
            SDL_RenderCopyExF(field.sdl, texture, &src, &dst, -s.rotationDeg, &pivot,
                              s.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }
    Report(state, static_cast<int>(sprites.size()), sprites.size());
    SDL_RenderFlush(field.sdl);
    SDL_SetRenderTarget(field.sdl, nullptr);
    SDL_DestroyTexture(tiny);
}
BENCHMARK(BM_SpritesOneCallEach)
    ->ArgNames({"onePage", "gl"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The same frame held back until it is complete and compared with the one
// last shown (see DrawList.h): `still` 0 moves every sprite between frames, so
// each frame is gathered, compared and then handed to SDL (the figure less
// BM_BuildAndSubmitSprites is what holding back costs a match); `still` 1
// leaves them standing, so every frame after the first is gathered, found the
// same bit for bit and left out (the whole cost of a frame nobody sees change).
void BM_HeldBackSprites(benchmark::State& state) {
    const bool still = state.range(0) == 1;
    const int gl = int(state.range(1));
    SpriteField field(true, 6, gl);
    if (!RendererReady(state, field, gl)) return;
    field.renderer->LimitGlPagesPerDraw(8);
    std::vector<eng::SpriteDraw> sprites;
    eng::WorldView view = eng::MakeWorldView(field.scene->FindByName("Camera")->GetComponent<eng::Camera>(),
                                             field.renderer->OutputSize());
    SDL_Texture* tiny =
        SDL_CreateTexture(field.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    SDL_SetRenderTarget(field.sdl, tiny);
    int drawn = 0, frames = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!still) field.Move(1.0f / 120);
        SDL_RenderClear(field.sdl);
        SDL_RenderFlush(field.sdl);
        field.renderer->Batch().ResetCounters();
        state.ResumeTiming();

        field.renderer->BeginFrame();
        field.renderer->CollectSprites(*field.scene, view, sprites);
        field.renderer->SubmitSprites(sprites, view);
        drawn += field.renderer->EndFrame(eng::Renderer::FrameEnd::SkipIfShown);
        ++frames;
        calls = field.renderer->Batch().DrawCalls();
    }
    Report(state, calls, sprites.size());
    state.counters["drawn_frames_percent"] = 100.0 * drawn / std::max(1, frames);
    SDL_RenderFlush(field.sdl);
    SDL_SetRenderTarget(field.sdl, nullptr);
    SDL_DestroyTexture(tiny);
}
BENCHMARK(BM_HeldBackSprites)
    ->ArgNames({"still", "gl"})
    ->ArgsProduct({{0, 1}, {0, 2}})
    ->Unit(benchmark::kMillisecond);

// The two halves of the above: gathering the sprites in drawing order, and
// turning them into vertices and draw calls.
void BM_CollectSprites(benchmark::State& state) {
    SpriteField field(true);
    std::vector<eng::SpriteDraw> sprites;
    eng::WorldView view = eng::MakeWorldView(field.scene->FindByName("Camera")->GetComponent<eng::Camera>(),
                                             field.renderer->OutputSize());
    for (auto _ : state) {
        state.PauseTiming();
        field.Move(1.0f / 120);
        state.ResumeTiming();
        field.renderer->CollectSprites(*field.scene, view, sprites);
        benchmark::DoNotOptimize(sprites.data());
    }
    Report(state, 0, sprites.size());
}
BENCHMARK(BM_CollectSprites)->Unit(benchmark::kMillisecond);

void BM_SubmitSprites(benchmark::State& state) {
    SpriteField field(true);
    std::vector<eng::SpriteDraw> sprites;
    eng::WorldView view = eng::MakeWorldView(field.scene->FindByName("Camera")->GetComponent<eng::Camera>(),
                                             field.renderer->OutputSize());
    field.renderer->CollectSprites(*field.scene, view, sprites);
    SDL_Texture* tiny =
        SDL_CreateTexture(field.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    SDL_SetRenderTarget(field.sdl, tiny);
    // toSdl 0: the vertices are built and dropped, to see SDL's share of the time.
    if (state.range(0) == 0) field.renderer->Batch().SetRenderer(nullptr);
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SDL_RenderFlush(field.sdl);
        field.renderer->Batch().ResetCounters();
        state.ResumeTiming();
        field.renderer->SubmitSprites(sprites, view);
        calls = field.renderer->Batch().DrawCalls();
    }
    field.renderer->Batch().SetRenderer(field.sdl);
    Report(state, calls, sprites.size());
    SDL_RenderFlush(field.sdl);
    SDL_SetRenderTarget(field.sdl, nullptr);
    SDL_DestroyTexture(tiny);
}
BENCHMARK(BM_SubmitSprites)->ArgName("toSdl")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The whole world frame, with the software renderer drawing every triangle,
// seen from far enough away that the sprites are about 20 pixels across.
void BM_DrawWorldFrame(benchmark::State& state) {
    SpriteField field(true, 30);
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.Move(1.0f / 120);
        field.renderer->Batch().ResetCounters();
        state.ResumeTiming();

        field.renderer->DrawWorld(*field.scene);
        SDL_RenderPresent(field.sdl);
        calls = field.renderer->Batch().DrawCalls();
    }
    Report(state, calls, kSprites);
}
BENCHMARK(BM_DrawWorldFrame)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A match's ground filling the screen, rasterised: 4.03-unit tiles of the
// valley's ground every 4 units under the match camera (7 units up from the
// centre), drawn by the software renderer. Pointed with ZS_BENCH_DATA_DIR at
// an atlas without opaque pages, it shows what blending and filtering cost.
void BM_DrawGroundFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    eng::SpriteAtlas atlas;
    std::string error;
    const char* data = std::getenv("ZS_BENCH_DATA_DIR");
    atlas.Load(std::string(data ? data : ZS_DATA_DIR) + "/Atlases", error);
    const eng::SpriteFrame* ground = atlas.Find("maps/valley_ground");
    {
        eng::Renderer renderer(sdl, atlas);
        eng::Scene scene(bench::Services());
        eng::GameObject* camera = scene.CreateObject("Camera");
        camera->SetLocalPosition({0.3f, 0.2f, -10});
        scene.AddComponent<eng::Camera>(camera)->orthographicSize = 7;
        for (int y = -12; y <= 12; y += 4)
            for (int x = -18; x <= 18; x += 4) {
                eng::GameObject* tile = scene.CreateObject("Tile");
                tile->SetLocalPosition({float(x), float(y), 0});
                auto* sr = scene.AddComponent<eng::SpriteRenderer>(tile);
                sr->sprite.name = ground ? ground->name : "";
                sr->sprite.handle = ground ? ground : atlas.White();
                sr->sortingOrder = -100;
                sr->size = {4.03f, 4.03f};
            }
        scene.RunCreation();
        if (ground) renderer.Texture(*ground); // its page loads here, not in the first timed frame
        for (auto _ : state) {
            renderer.DrawWorld(scene);
            SDL_RenderPresent(sdl);
        }
        state.counters["opaque_page"] =
            ground && ground->page >= 0 && atlas.Pages()[ground->page].opaque ? 1 : 0;
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_DrawGroundFrame)->Unit(benchmark::kMillisecond);

} // namespace
