// Atlases, sprite names in scene data, and the world drawn by the software
// renderer into a small surface (no window).
#include "Renderer.h"
#include "PagePixels.h"
#include "SpriteAtlas.h"
#include "TestWorld.h"
#include "TextCache.h"
#include "UiSystem.h"

#include <SDL_image.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using eng::Vec2;

// Each call gives a fresh directory, so atlases made by different tests do not mix. mkdtemp writes
// the chosen name into `tmpl` itself, which is why it is a writable array, and the returned string
// is a copy that outlives it.
std::string TempDir() {
    char tmpl[] = "/tmp/zs-render-XXXXXX";
    return mkdtemp(tmpl);
}

// Colours are written as 0xAARRGGBB straight into the surface, alpha included, so 0x80ff0000 gives
// half transparent red in the PNG. The right half takes `w - w / 2` columns, so an odd width
// leaves no column unpainted.
void SavePage(const std::string& path, int w, int h, Uint32 left, Uint32 right) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect l{0, 0, w / 2, h}, r{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &l, left);
    SDL_FillRect(s, &r, right);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Two pages: page 0 is white on its left half and green on its right half,
// page 1 is blue.
std::string MakeAtlas(const std::string& extraSprite = "") {
    // `extraSprite` is put right behind the last sprite of the list, so a caller's text has to
    // begin with a comma. The return value is the data directory; the atlas itself lies in its
    // "Atlases" folder, which callers add to the path.
    std::string dir = TempDir();
    fs::create_directories(dir + "/Atlases");
    SavePage(dir + "/Atlases/atlas_0.png", 64, 32, 0xffffffffu, 0xff00ff00u);
    SavePage(dir + "/Atlases/atlas_1.png", 16, 16, 0xff0000ffu, 0xff0000ffu);
    // The stream is a temporary: it is closed at the end of this statement, so the JSON is
    // complete on disk before a test loads it.
    std::ofstream(dir + "/Atlases/atlas.json") << R"({"scale": 0.5,
      "pages": [{"file": "atlas_0.png", "w": 64, "h": 32}, {"file": "atlas_1.png", "w": 16, "h": 16}],
      "sprites": [
        {"name": "white", "page": 0, "x": 0, "y": 0, "w": 32, "h": 32, "pivot": {"x": 0.5, "y": 0.5}, "pixelsPerUnit": 32},
        {"name": "green", "page": 0, "x": 32, "y": 0, "w": 32, "h": 32, "pivot": {"x": 0, "y": 1}, "pixelsPerUnit": 16},
        {"name": "blue", "page": 1, "x": 0, "y": 0, "w": 16, "h": 16, "pivot": {"x": 0.5, "y": 0.5}, "pixelsPerUnit": 16},
        {"name": "icon_0", "page": 1, "x": 0, "y": 0, "w": 8, "h": 8, "pixelsPerUnit": 16},
        {"name": "icon_1", "page": 1, "x": 8, "y": 0, "w": 8, "h": 8, "pixelsPerUnit": 16})" +
                                                      extraSprite + R"(],
      "sequences": {"icon": ["icon_0", "icon_1"]}})";
    return dir;
}

// Looks a frame up by name and checks it against the JSON of MakeAtlas, down to the page path,
// which is joined to the directory given to Load. With an atlas present an unknown name gives
// null, unlike the case without one tested below.
TEST(SpriteAtlas, ReadsFramesPagesAndSequences) {
    std::string dir = MakeAtlas();
    eng::SpriteAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(dir + "/Atlases", error)) << error;
    EXPECT_TRUE(atlas.Present());
    ASSERT_EQ(atlas.Pages().size(), 2u);
    EXPECT_EQ(atlas.Pages()[1].path, dir + "/Atlases/atlas_1.png");
    const eng::SpriteFrame* green = atlas.Find("green");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->page, 0);
    EXPECT_EQ(green->x, 32);
    EXPECT_EQ(green->pivot, (Vec2{0, 1}));
    EXPECT_EQ(green->pixelsPerUnit, 16);
    EXPECT_EQ(atlas.Find("nothing"), nullptr);
    ASSERT_NE(atlas.Sequence("icon"), nullptr);
    EXPECT_EQ(*atlas.Sequence("icon"), (std::vector<std::string>{"icon_0", "icon_1"}));

    // Art rasterised at half size still measures its authored size on the canvas.
    eng::Sprite s;
    s.handle = green;
    // The frame is 32 pixels wide and the atlas has scale 0.5, so 32 / 0.5 = 64. The 16 pixels per
    // unit of this frame play no part here; they set its size in the world, where 32 / 16 makes it
    // two units wide.
    EXPECT_EQ(eng::NativeSpriteSize(s), (Vec2{64, 64}));
}

// Page 1 is 16 pixels wide and the frame would run from x = 10 to 10 + 16 = 26. The whole load has
// to fail, and the message has to name the sprite so that the bad entry can be found.
TEST(SpriteAtlas, RefusesFramesOutsideTheirPage) {
    std::string dir = MakeAtlas(R"(, {"name": "broken", "page": 1, "x": 10, "y": 0, "w": 16, "h": 16})");
    eng::SpriteAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load(dir + "/Atlases", error));
    EXPECT_NE(error.find("'broken'"), std::string::npos) << error;
}

// The "Atlases" folder does not exist here, and that counts as a successful load without art, not
// as an error. Names then resolve to a frame on the white page, one unit across.
TEST(SpriteAtlas, WithoutAnAtlasEveryNameIsAWhiteSquare) {
    eng::SpriteAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(TempDir() + "/Atlases", error)) << error;
    EXPECT_FALSE(atlas.Present());
    const eng::SpriteFrame* crate = atlas.Find("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name, "crate");
    EXPECT_EQ(crate->page, eng::SpriteFrame::kWhitePage);
    // Asking again gives the same frame, not a second one. Sprites keep a plain pointer to their
    // frame as `handle`, so the address for a name has to stay put between lookups.
    EXPECT_EQ(atlas.Find("crate"), crate);
    eng::Sprite s;
    s.handle = crate;
    EXPECT_EQ(eng::NativeSpriteSize(s), (Vec2{1, 1}));
}

// A printf format with two places to fill: the sprite's name first, the clip's second. A literal
// percent sign added to this JSON would have to be doubled.
const char* kSpriteScene = R"({"objects": [
  {"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "%s"},
                               {"type": "AudioSource", "clip": "%s"}]}]})";

std::string SpriteScene(const std::string& sprite, const std::string& clip) {
    // snprintf cuts the text at 511 characters, and a cut scene is no longer whole JSON, so the
    // names passed in have to stay short.
    char buf[512];
    std::snprintf(buf, sizeof buf, kSpriteScene, sprite.c_str(), clip.c_str());
    return buf;
}

// Stands in for a sound library that knows one clip. The address of a static is enough as a
// handle, since it is non-null and stays valid after the return; null is the answer for an unknown
// name.
const void* OnlyKnownClips(const std::string& name) {
    static const char known = 0;
    return name == "shot" ? &known : nullptr;
}

// Scene loading asks the resolver for each name and fails on one it cannot resolve, with the name
// in the message. The sprite side is checked against the atlas, the clip side against the function
// handed to the resolver.
TEST(AssetResolver, SceneLoadingChecksSpriteAndClipNames) {
    std::string dir = MakeAtlas();
    eng::SpriteAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(dir + "/Atlases", error)) << error;
    // Without a clip function the resolver lets any clip name through, as "any clip at all" shows
    // below; with OnlyKnownClips a misspelt "shoot" makes the load fail.
    eng::PlatformAssetResolver resolver(atlas);
    eng::PlatformAssetResolver onlyShot(atlas, &OnlyKnownClips);

    // Declared after the atlas and both resolvers, so it is destroyed before them and does not
    // outlive the frames and the resolver it points to.
    test::TestWorld w;
    w.services.SetAssets(&resolver);
    ASSERT_TRUE(w.Load(SpriteScene("blue", "any clip at all"))) << w.lastError;
    EXPECT_EQ(w.Get<eng::SpriteRenderer>("A")->sprite.handle, atlas.Find("blue"));

    EXPECT_FALSE(w.Load(SpriteScene("bleu", "")));
    EXPECT_NE(w.lastError.find("'bleu'"), std::string::npos) << w.lastError;
    EXPECT_NE(w.lastError.find("sprite"), std::string::npos) << w.lastError;

    w.services.SetAssets(&onlyShot);
    EXPECT_TRUE(w.Load(SpriteScene("white", "shot"))) << w.lastError;
    EXPECT_FALSE(w.Load(SpriteScene("white", "shoot")));
    EXPECT_NE(w.lastError.find("'shoot'"), std::string::npos) << w.lastError;
}

// The view is 2 * 5 = 10 units high on 1080 pixels, hence 108 pixels a unit. World y runs up and
// screen y down: (2, 6) lies five units above the centre and lands at 540 - 5 * 108 = 0, while y =
// -4 lands at 1080.
TEST(WorldView, MapsTheCameraViewOntoTheSurface) {
    eng::WorldView v;
    v.center = {2, 1};
    v.halfHeight = 5;
    v.surface = {1920, 1080};
    EXPECT_FLOAT_EQ(v.PixelsPerUnit(), 108);
    EXPECT_EQ(v.ToScreen({2, 1}), (Vec2{960, 540}));
    EXPECT_EQ(v.ToScreen({2, 6}), (Vec2{960, 0}));
    Vec2 corner = v.ToScreen({2 - v.HalfWidth(), -4});
    EXPECT_NEAR(corner.x, 0, 1e-3f);
    EXPECT_NEAR(corner.y, 1080, 1e-3f);
    // The second argument is a margin around the point: 0.4 units past the right edge is still
    // seen with a margin of 0.5, and 0.6 is not. The last check does the same at the top edge,
    // which lies at y = 1 + 5 = 6.
    EXPECT_TRUE(v.Sees({2 + v.HalfWidth() + 0.4f, 1}, 0.5f));
    EXPECT_FALSE(v.Sees({2 + v.HalfWidth() + 0.6f, 1}, 0.5f));
    EXPECT_FALSE(v.Sees({2, 6.6f}, 0.5f));
}

// The sprite is 2 by 1 units, so 200 by 100 pixels, with its pivot at the screen's centre (960,
// 540). A turn of 90 degrees is counter-clockwise on the screen: the top right corner goes from
// 200 pixels right of the pivot to 200 above it, (960, 340).
TEST(SpriteCorners, PivotRotationAndFlip) {
    eng::SpriteFrame frame;
    frame.pivot = {0, 0}; // the top-left corner
    eng::WorldView v;
    v.halfHeight = 540.0f / 100; // 100 pixels per unit, centred on the origin
    struct Case {
        float rotation;
        bool flip;
        Vec2 topLeft, topRight, bottomRight;
    } cases[] = {
        {0, false, {960, 540}, {1160, 540}, {1160, 640}},
        {90, false, {960, 540}, {960, 340}, {1060, 340}},
        {0, true, {960, 540}, {760, 540}, {760, 640}},
    };
    for (const Case& c : cases) {
        eng::SpriteDraw s;
        s.frame = &frame;
        s.size = {2, 1};
        s.rotationDeg = c.rotation;
        // The flip mirrors about the pivot and not about the sprite's middle. With the pivot on
        // the left edge the whole sprite moves to the other side of it, and the right corners go
        // from x = 1160 to 760.
        s.flipX = c.flip;
        Vec2 out[4];
        eng::SpriteCorners(s, v, out);
        SCOPED_TRACE(std::to_string(c.rotation) + (c.flip ? " flipped" : ""));
        for (auto [got, want] :
             {std::pair{out[0], c.topLeft}, {out[1], c.topRight}, {out[2], c.bottomRight}}) {
            EXPECT_NEAR(got.x, want.x, 1e-3f);
            EXPECT_NEAR(got.y, want.y, 1e-3f);
        }
    }
}

// A software renderer on a small surface, and the atlas it draws from.
struct DrawWorld : test::TestWorld {
    // The resolver has to be in place before a test loads its scene, or the sprite names would not
    // be looked up in this atlas. SDL's software renderer draws straight into `surface`, which is
    // how Pixel and Pixels can read the result without a window.
    DrawWorld(const std::string& dataDir, int w = 192, int h = 108) {
        std::string error;
        EXPECT_TRUE(atlas.Load(dataDir + "/Atlases", error)) << error;
        resolver = std::make_unique<eng::PlatformAssetResolver>(atlas);
        services.SetAssets(resolver.get());
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::Renderer>(sdl, atlas);
    }
    // Order matters: the engine's renderer may still hold textures of `sdl`, and `sdl` draws into
    // `surface`, so they go in that order. The services belong to the base class and outlive
    // `resolver`, so their pointer to it is cleared last.
    ~DrawWorld() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        services.SetAssets(nullptr);
    }
    void Draw() {
        renderer->DrawWorld(*scene);
        // SDL may only queue the draw commands; without the flush the surface could still hold the
        // picture from before when a test reads it.
        SDL_RenderFlush(sdl);
    }
    SDL_Color Pixel(int x, int y) const {
        // The pitch is in bytes and a pixel takes four, so a row is `pitch / 4` entries long. Only
        // red, green and blue are taken from the pixel, so tests compare those and leave alpha
        // alone.
        Uint32 p = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
        SDL_Color c;
        SDL_GetRGB(p, surface->format, &c.r, &c.g, &c.b);
        return c;
    }
    // Copies the picture as one block, which works because rows of four-byte pixels have no
    // padding between them. Two pictures can then be compared whole with ==.
    std::vector<Uint32> Pixels() const {
        auto* p = static_cast<Uint32*>(surface->pixels);
        return {p, p + surface->w * surface->h};
    }

    // The resolver and the renderer are built on this atlas, so it is declared first and therefore
    // destroyed after them.
    eng::SpriteAtlas atlas;
    std::unique_ptr<eng::PlatformAssetResolver> resolver;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
};

// Builds one scene object with a SpriteRenderer. `more` goes inside that component behind the
// sorting order, so it has to begin with a comma. std::to_string writes six decimals, which is
// enough for values such as 0.1f to come back as the same float.
std::string Sprite(const std::string& name, const std::string& sprite, Vec2 pos, int order,
                   const std::string& more = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(pos.x) + ", " +
           std::to_string(pos.y) + R"(], "components": [{"type": "SpriteRenderer", "sprite": ")" + sprite +
           R"(", "sortingOrder": )" + std::to_string(order) + more + "}]}";
}

// Half the view is one unit high, so on the usual surface of 192 by 108 a unit is 108 / 2 = 54
// pixels and the view reaches 192 / 108 = 1.78 units to each side. Black makes it easy to tell
// bare pixels from sprites.
const std::string kCamera =
    R"({"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 1, "background": [0, 0, 0, 1]}]})";

TEST(SpriteBatch, SortsByOrderThenSceneOrderAndCullsWhatTheCameraCannotSee) {
    DrawWorld w(MakeAtlas());
    ASSERT_TRUE(w.Load(R"({"objects": [)" + kCamera + "," + Sprite("Top", "blue", {0, 0}, 5) + "," +
                       Sprite("Low1", "white", {0.1f, 0}, -1) + "," + Sprite("Mid", "green", {0.2f, 0}, 0) +
                       "," + Sprite("Low2", "white", {0.3f, 0}, -1) + "," +
                       Sprite("Far", "white", {9, 0}, 0) + "," +
                       Sprite("Hidden", "white", {0, 0}, 0, R"(, "visible": false)") + "," +
                       Sprite("Clear", "white", {0, 0}, 0, R"(, "color": [1, 1, 1, 0])") + "," +
                       Sprite("Off", "white", {0, 0}, 0) + R"(]})"))
        << w.lastError;
    // Switched off after loading, so that the object is known to the scene and is left out for
    // being inactive.
    w.Find("Off")->SetActive(false);
    std::vector<eng::SpriteDraw> drawn;
    eng::WorldView view = eng::MakeWorldView(eng::FindCamera(*w.scene), {192, 108});
    w.renderer->CollectSprites(*w.scene, view, drawn);
    std::vector<float> xs;
    for (const auto& d : drawn) xs.push_back(d.position.x);
    // The x positions tell which sprites came through. Order -1 comes first with 0.1 and 0.3 in
    // scene order, then 0.2 of order 0, then "Top" at 0. "Far" is culled at x = 9; the hidden, the
    // fully transparent and the inactive sprite also sit at 0 and would show up as extra entries.
    EXPECT_EQ(xs, (std::vector<float>{0.1f, 0.3f, 0.2f, 0}));
}

// All sprites lie on one spot, so they overlap and none may be drawn out of turn. "white" and
// "green" share page 0: blue, blue, white, green, blue makes the runs blue-blue, white-green and
// blue, so three calls.
TEST(SpriteBatch, OneDrawCallPerRunOfSpritesOnOnePage) {
    struct Case {
        std::vector<const char*> sprites;
        int calls;
    } cases[] = {
        {{"white", "green", "white"}, 1},
        {{"white", "blue", "green"}, 3},
        {{"blue", "blue", "white", "green", "blue"}, 3},
    };
    for (const Case& c : cases) {
        DrawWorld w(MakeAtlas());
        std::string objects = kCamera;
        for (size_t i = 0; i < c.sprites.size(); ++i)
            objects += "," + Sprite("S" + std::to_string(i), c.sprites[i], {0, 0}, 0);
        ASSERT_TRUE(w.Load(R"({"objects": [)" + objects + "]}")) << w.lastError;
        // Counting starts after the load, so the numbers belong to this one draw. Each sprite is a
        // quad of two triangles, however the quads are split into calls.
        w.renderer->Batch().ResetCounters();
        w.Draw();
        EXPECT_EQ(w.renderer->Batch().DrawCalls(), c.calls);
        EXPECT_EQ(w.renderer->Batch().Triangles(), 2 * c.sprites.size());
    }
}

TEST(SpriteBatch, SpritesOfOneOrderGatherByPageWhereNothingBetweenOverlaps) {
    // 54 pixels per unit: "white" and "blue" are one unit across, "green" two.
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, Vec2, int>> sprites; // sprite, position, sorting order
        int calls;
    } cases[] = {
        {"apart", {{"white", {-1.2f, 0}, 0}, {"blue", {0, 0}, 0}, {"white", {1.2f, 0}, 0}}, 2},
        {"the second white over the blue",
         {{"white", {-1.2f, 0}, 0}, {"blue", {0, 0}, 0}, {"white", {0.9f, 0}, 0}},
         3},
        {"two pages apart, twice",
         {{"white", {-1.2f, 0}, 0}, {"blue", {0, 0.5f}, 0}, {"green", {1, 0}, 0}, {"blue", {0, -0.5f}, 0}},
         2},
        {"only within one order",
         {{"white", {-1.2f, 0}, 0}, {"blue", {0, 0}, 0}, {"white", {1.2f, 0}, 1}},
         3},
        {"an order between", {{"white", {-1.2f, 0}, 0}, {"blue", {0, 0}, 1}, {"white", {1.2f, 0}, 0}}, 2},
    };
    // In the first case the whites span -1.7 to -0.7 and 0.7 to 1.7 and the blue -0.5 to 0.5, so
    // the second white may join the first. At x = 0.9 it begins at 0.4, inside the blue, and needs
    // a call of its own. "green" hangs from its bottom left corner at (1, 0), clear of both blues.
    // With the blue at order 1 the two whites are neighbours after sorting.
    for (const Case& c : cases) {
        DrawWorld w(MakeAtlas());
        std::string objects = kCamera;
        for (size_t i = 0; i < c.sprites.size(); ++i) {
            auto [sprite, position, order] = c.sprites[i];
            objects += "," + Sprite("S" + std::to_string(i), sprite, position, order);
        }
        ASSERT_TRUE(w.Load(R"({"objects": [)" + objects + "]}")) << w.lastError;
        w.renderer->Batch().ResetCounters();
        w.Draw();
        EXPECT_EQ(w.renderer->Batch().DrawCalls(), c.calls) << c.what;
    }
}

TEST(SpriteBatch, OverlappingSpritesOfOneOrderKeepTheSceneOrder) {
    // The last white square lies on the blue one: it may not join the first
    // white's draw call, which would put it under the blue.
    for (bool whiteLast : {true, false}) {
        // "Left" and "LeftBlue" open a draw call for each page before the pair in the middle
        // comes. The sprite on top thus has an earlier call of its own page to join, both with
        // white and with blue on top.
        DrawWorld w(MakeAtlas());
        std::string last = whiteLast ? Sprite("Top", "white", {0, 0}, 0) : Sprite("Top", "blue", {0, 0}, 0);
        std::string under =
            whiteLast ? Sprite("Under", "blue", {0, 0}, 0) : Sprite("Under", "white", {0, 0}, 0);
        ASSERT_TRUE(w.Load(R"({"objects": [)" + kCamera + "," + Sprite("Left", "white", {-1.2f, 0}, 0) + "," +
                           Sprite("LeftBlue", "blue", {-1.2f, 0.9f}, 0) + "," + under + "," + last + "]}"))
            << w.lastError;
        w.Draw();
        // (96, 54) is the middle of the surface, where the two sprites lie on each other. Red
        // tells them apart, 255 for white and 0 for blue; blue is 255 for both and shows that a
        // sprite was drawn at all over the black background.
        SDL_Color centre = w.Pixel(96, 54);
        EXPECT_EQ(centre.r, whiteLast ? 255 : 0) << (whiteLast ? "white" : "blue") << " on top";
        EXPECT_EQ(centre.b, 255);
    }
}

TEST(SpriteBatch, OpaquePagesAreDrawnWithoutBlendingUnlessTheTintIsTranslucent) {
    // A page marked opaque whose pixels are in fact half transparent red shows
    // whether the renderer blends it.
    std::string dir = TempDir();
    fs::create_directories(dir + "/Atlases");
    SavePage(dir + "/Atlases/atlas_0.png", 16, 16, 0x80ff0000u, 0x80ff0000u);
    std::ofstream(dir + "/Atlases/atlas.json")
        << R"({"pages": [{"file": "atlas_0.png", "w": 16, "h": 16, "opaque": true}],
      "sprites": [{"name": "ground", "page": 0, "x": 0, "y": 0, "w": 16, "h": 16, "pixelsPerUnit": 16}]})";
    struct Case {
        float alpha;
        // Unblended, the page's red arrives as it is, 255. With a tint of alpha 0.5 it is blended
        // over black: the page's alpha 128 / 255 times 0.5 is about 0.25, and 255 * 0.25 is about
        // 64.
        int red;
    } cases[] = {{1, 255}, {0.5f, 64}};
    for (const Case& c : cases) {
        DrawWorld w(dir);
        ASSERT_TRUE(w.Load(
            R"({"objects": [)" + kCamera + "," +
            Sprite("G", "ground", {0, 0}, 0, R"(, "color": [1, 1, 1, )" + std::to_string(c.alpha) + "]") +
            "]}"))
            << w.lastError;
        w.Draw();
        EXPECT_NEAR(w.Pixel(96, 54).r, c.red, 2) << "tint alpha " << c.alpha;
    }
}

// Texels of 54 / 51.4 = 1.05 and 54 / 58 = 0.93 pixels count as near one; 54 / 18 = 3 does not. A
// turned sprite or a page that is not opaque keeps linear sampling as well.
TEST(SpriteBatch, OpaqueSpritesNearOnePixelPerTexelAreSampledNearest) {
    // The camera shows 54 pixels a unit: a sprite of 51.4 texels a unit draws
    // a texel 1.05 pixels wide, one of 18 texels a unit three pixels wide.
    struct Case {
        bool opaque;
        std::vector<std::pair<float, float>> sprites; // texels a unit, rotation
        bool nearest;
    } cases[] = {
        {true, {{51.4f, 0}}, true},
        {true, {{58, 0}}, true},
        {true, {{18, 0}}, false},
        {true, {{51.4f, 30}}, false},
        {true, {{51.4f, 0}, {18, 0}}, false},
        {false, {{51.4f, 0}}, false},
    };
    for (const Case& c : cases) {
        std::string dir = TempDir();
        fs::create_directories(dir + "/Atlases");
        SavePage(dir + "/Atlases/atlas_0.png", 16, 16, 0xffffffffu, 0xff00ff00u);
        std::string json = R"({"pages": [{"file": "atlas_0.png", "w": 16, "h": 16, "opaque": )" +
                           std::string(c.opaque ? "true" : "false") + R"(}], "sprites": [)";
        std::string objects = kCamera;
        // Each sprite covers the whole page and differs from the others only in its pixels per
        // unit. They share one texture, and a texture has one scale mode, so in the case with two
        // sprites the one drawn three times as large makes the whole page linear.
        for (size_t i = 0; i < c.sprites.size(); ++i) {
            std::string name = "S" + std::to_string(i);
            json += std::string(i ? "," : "") + R"({"name": ")" + name +
                    R"(", "page": 0, "x": 0, "y": 0, "w": 16, "h": 16, "pixelsPerUnit": )" +
                    std::to_string(c.sprites[i].first) + "}";
            objects += "," + Sprite(name, name, {0, 0}, 0);
        }
        std::ofstream(dir + "/Atlases/atlas.json") << json << "]}";
        DrawWorld w(dir);
        ASSERT_TRUE(w.Load(R"({"objects": [)" + objects + "]}")) << w.lastError;
        for (size_t i = 0; i < c.sprites.size(); ++i)
            w.Find("S" + std::to_string(i))->SetLocalRotation(c.sprites[i].second);
        w.Draw();
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
        // The mode is read from the texture after the draw, since it is the drawing that chooses
        // it from the sprites it is given.
        SDL_GetTextureScaleMode(w.renderer->Texture(*w.atlas.Find("S0")), &mode);
        EXPECT_EQ(mode == SDL_ScaleModeNearest, c.nearest)
            << "opaque " << c.opaque << ", first " << c.sprites[0].first << " texels a unit";
    }
}

TEST(SpriteBatch, DrawsTintedRotatedSpritesWhereTheCameraSeesThem) {
    // 54 pixels per unit; the camera looks at (1, 0).
    DrawWorld w(MakeAtlas());
    ASSERT_TRUE(w.Load(
        R"({"objects": [{"name": "Cam", "position": [1, 0], "components": [{"type": "Camera", "orthographicSize": 1, "background": [0, 0, 0, 1]}]},)" +
        Sprite("Red", "white", {1, 0}, 0, R"(, "color": [1, 0, 0, 1])") + "," +
        Sprite("Diamond", "blue", {0, 0}, 0) + R"(]})"))
        << w.lastError;
    w.Find("Diamond")->SetLocalRotation(45);
    w.Draw();
    // "white" is one unit wide: centre at (96, 54), edges half a unit (27 px) away.
    auto red = w.Pixel(96, 54);
    EXPECT_EQ((std::array<int, 3>{red.r, red.g, red.b}), (std::array<int, 3>{255, 0, 0}));
    // The red square ends 27 pixels from the centre, so 30 pixels to the right there has to be
    // black background again.
    EXPECT_EQ(w.Pixel(96 + 30, 54).r, 0);
    // The blue square (one unit) turned 45 degrees around (0, 0), at pixel (42, 54):
    // its corner reaches 0.7 units along the axis, its unturned corner is bare.
    EXPECT_EQ(w.Pixel(42, 54 - 35).b, 255);
    // 25 pixels each way lies inside the unturned square, whose edges are 27 away. Turned by 45
    // degrees it reaches only as far as 38 pixels for both distances added up, and 25 + 25 = 50 is
    // beyond that.
    EXPECT_EQ(w.Pixel(42 + 25, 54 - 25).b, 0);
}

// SDL's OpenGL ES renderer in a hidden window of SDL's offscreen driver;
// `ready` is false where the machine has no OpenGL ES 3.
struct GlWorld : test::TestWorld {
    // Each step that fails returns early and leaves `ready` false, so a test has to look at
    // `ready` before it uses the renderer, which may be null.
    GlWorld(const std::string& dataDir, int w, int h) {
        std::string error;
        EXPECT_TRUE(atlas.Load(dataDir + "/Atlases", error)) << error;
        resolver = std::make_unique<eng::PlatformAssetResolver>(atlas);
        services.SetAssets(resolver.get());
        // The last argument 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        videoStarted = true;
        // SDL reads these attributes when it creates the window and its context, and the driver
        // hint when it creates the renderer, so both have to be set first. They are reset right
        // after, so that they do not shape windows and renderers made later in the same process.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                     : nullptr;
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_GL_ResetAttributes();
        if (!sdl) return;
        renderer = std::make_unique<eng::Renderer>(sdl, atlas);
        ready = renderer->DrawsWithGl();
    }
    // The constructor may have stopped at any step, so what SDL made is checked before it is
    // released. The order is the reverse of creation: the textures' holder, the SDL renderer, its
    // window, then the video subsystem, which is given back only if this object started it.
    ~GlWorld() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        services.SetAssets(nullptr);
    }
    // The world drawn once through OpenGL ES and once through SDL's batch.
    std::pair<std::vector<Uint32>, std::vector<Uint32>> DrawBothWays() {
        // The pictures are stored by the value of `gl`, 1 for OpenGL ES and 0 for SDL's batch, and
        // the pair is returned with the OpenGL one first. Afterwards the renderer is left on the
        // batch.
        std::vector<Uint32> pictures[2];
        for (int gl = 1; gl >= 0; --gl) {
            renderer->UseGl(gl == 1);
            renderer->DrawWorld(*scene);
            SDL_RenderFlush(sdl);
            Vec2 size = renderer->OutputSize();
            std::vector<Uint32>& out = pictures[gl];
            out.resize(size_t(size.x * size.y));
            // Reads from whatever target is set at the moment, the window or a texture, and before
            // the second pass draws over it. The last argument is the row length in bytes, four
            // for each pixel.
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), int(size.x) * 4);
        }
        return {pictures[1], pictures[0]};
    }

    eng::SpriteAtlas atlas;
    std::unique_ptr<eng::PlatformAssetResolver> resolver;
    bool videoStarted = false, ready = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
};

// Pixels where some channel differs by more than a rasteriser's rounding.
int PixelsApart(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    // The shifts 0, 8 and 16 cover blue, green and red; alpha is left out. A channel may differ by
    // 24 of 255 without counting, and 25 counts.
    int apart = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(a[i] >> shift & 0xff) - int(b[i] >> shift & 0xff)) > 24) {
                // A pixel counts once, even when several of its channels differ, so the result can
                // be held against a share of the picture's pixels.
                ++apart;
                break;
            }
    return apart;
}

TEST(GlSprites, DrawTheSamePictureAsTheBatch) {
    // Turned, mirrored, translucent and tinted sprites with off-centre pivots,
    // from both pages and the plain white square, overlapping within one
    // sorting order and across orders; drawn straight to the window and into
    // a render target (as under the chromatic aberration), whose rows run the other way.
    const std::string scene =
        R"({"objects": [{"name": "Cam", "position": [0.2, 0.1], "components": [{"type": "Camera", "orthographicSize": 1, "background": [0.1, 0.2, 0.3, 1]}]},)" +
        Sprite("A", "white", {-0.8f, 0.3f}, 0, R"(, "color": [1, 0.5, 0.25, 1])") + "," +
        Sprite("B", "green", {-0.5f, 0.2f}, 0, R"(, "flipX": true)") + "," +
        Sprite("C", "blue", {-0.6f, 0.1f}, 0, R"(, "color": [1, 1, 1, 0.5])") + "," +
        Sprite("D", "white", {0.4f, -0.3f}, 2, R"(, "size": [0.7, 0.3])") + "," +
        Sprite("E", "blue", {0.5f, -0.2f}, 1, R"(, "color": [0.2, 1, 0.6, 0.8])") + "," +
        Sprite("F", "green", {0.9f, 0.6f}, -1) + "," + Sprite("G", "icon_1", {1.2f, -0.5f}, 3) + "]}";
    // Every page of a frame in one draw, and one page a draw (as on drivers that shade in software).
    for (auto [toTarget, pagesPerDraw] : {std::pair{false, 8}, {true, 8}, {false, 1}, {true, 1}}) {
        SCOPED_TRACE(std::string(toTarget ? "into a render target" : "into the window") + ", " +
                     std::to_string(pagesPerDraw) + " pages a draw");
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's driver leaves allocations behind when SDL unloads it, which
        // the leak checker reports against this test; the plain build runs it.
        GTEST_SKIP() << "the OpenGL driver is not ours to check for leaks";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        GTEST_SKIP() << "the OpenGL driver is not ours to check for leaks";
#endif
#endif
        GlWorld w(MakeAtlas(), 192, 108);
        if (!w.ready) GTEST_SKIP() << "no OpenGL ES 3 on this machine";
        // With two atlas pages and the white square in one scene, a limit of 1 forces the sprites
        // into several draws, while 8 leaves room for all pages in one. The picture may not depend
        // on it.
        w.renderer->LimitGlPagesPerDraw(pagesPerDraw);
        ASSERT_TRUE(w.Load(scene)) << w.lastError;
        w.Find("B")->SetLocalRotation(30);
        w.Find("E")->SetLocalRotation(-60);
        w.Find("G")->SetLocalRotation(90);
        SDL_Texture* target = nullptr;
        if (toTarget) {
            target = SDL_CreateTexture(w.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 192, 108);
            // Set before DrawBothWays, so both passes draw into this texture and both are read
            // back from it.
            SDL_SetRenderTarget(w.sdl, target);
        }
        auto [gl, batch] = w.DrawBothWays();
        int lit = 0;
        // 0x1a334d is the camera's background of 0.1, 0.2 and 0.3 in bytes: 26, 51 and 77. More
        // than a fifth of the 20736 pixels have to differ from it, or two empty pictures would
        // pass as equal. At most 103 pixels may then be apart.
        for (Uint32 p : batch) lit += (p & 0xffffff) != 0x1a334d;
        EXPECT_GT(lit, 192 * 108 / 5); // the sprites are there to compare
        EXPECT_LE(PixelsApart(gl, batch), 192 * 108 / 200);
        if (target) {
            // The window becomes the target again before the texture is destroyed, so the renderer
            // is not left with a target that is gone.
            SDL_SetRenderTarget(w.sdl, nullptr);
            SDL_DestroyTexture(target);
        }
    }
}

TEST(PostProcess, EffectsVanishAtWeightZeroAndShowAtOne) {
    std::string data = MakeAtlas();
    // Each call builds a new world on the same atlas, so no effect carries over from one picture
    // to the next. `volumes` follows the sprite in the object list and so begins with a comma
    // unless it is empty. The second value is a corner pixel, well away from the sprite.
    auto render = [&](const std::string& volumes) {
        DrawWorld w(data);
        EXPECT_TRUE(w.Load(
            R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 1, "background": [0.5, 0.5, 0.5, 1]}]},)" +
            Sprite("S", "white", {0.3f, 0.2f}, 0, R"(, "color": [1, 0.2, 0.2, 1])") + volumes + "]}"))
            << w.lastError;
        w.Draw();
        return std::make_pair(w.Pixels(), w.Pixel(2, 2));
    };
    auto plain = render("");
    auto vignette0 = render(
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 0}]})");
    auto aberration0 = render(
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "chromaticAberration", "weight": 0}]})");
    auto vignette1 = render(
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 1}]})");
    auto aberration1 = render(
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "chromaticAberration", "weight": 1, "intensity": 3}]})");
    auto inactive = render(
        R"(, {"name": "V", "active": false, "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 1}]})");
    // The pictures are compared pixel for pixel: a volume of weight zero, or one on an inactive
    // object, may not change even a rounding step.
    EXPECT_EQ(vignette0.first, plain.first);
    EXPECT_EQ(aberration0.first, plain.first);
    EXPECT_EQ(inactive.first, plain.first);
    // The vignette darkens the corners; the aberration splits the sprite's edges.
    EXPECT_LT(vignette1.second.r, plain.second.r - 60);
    EXPECT_NE(aberration1.first, plain.first);
}

// "B" wins over "A" with 0.6 against 0.3, and its settings come with it: its intensity of 2 and
// its own colour, which it leaves at the default black, not the red of "A". "C" has the highest
// aberration weight but is inactive, so the 0.25 of "D" counts.
TEST(PostProcess, StrongestVolumeOfEachEffectCounts) {
    test::TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "A", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 0.3, "color": [1, 0, 0, 1]}]},
      {"name": "B", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 0.6, "intensity": 2}]},
      {"name": "C", "active": false, "components": [{"type": "PostProcessVolume", "effect": "chromaticAberration", "weight": 1}]},
      {"name": "D", "components": [{"type": "PostProcessVolume", "effect": "chromaticAberration", "weight": 0.25}]}]})"))
        << w.lastError;
    eng::PostEffects fx = eng::GatherPostEffects(*w.scene);
    EXPECT_FLOAT_EQ(fx.vignette, 0.6f);
    EXPECT_FLOAT_EQ(fx.vignetteIntensity, 2);
    EXPECT_EQ(fx.vignetteColor, (eng::Color{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(fx.aberration, 0.25f);
    // The shift in pixels grows in step with the weight: at 0.25 it has to be a quarter of what
    // the same screen gets at full weight.
    EXPECT_FLOAT_EQ(eng::AberrationPixels(fx, {1920, 1080}),
                    0.25f * eng::AberrationPixels({0, 1, {}, 1, 1}, {1920, 1080}));
}

} // namespace

namespace {

// The interface drawn by the software renderer on a 200x200 surface, over black.
struct UiCanvas : DrawWorld {
    UiCanvas()
        : DrawWorld(MakeAtlas(), 200, 200),
          fonts({ZS_DATA_DIR "/Fonts", "/usr/share/fonts/truetype/dejavu"}) {
        texts = std::make_unique<eng::TextCache>(sdl, fonts);
    }
    // The labels' textures belong to `sdl`, which the base destructor destroys, so the cache has
    // to let go of them first.
    ~UiCanvas() { texts.reset(); }
    void DrawUi() {
        // DrawUi does not draw the world, so no camera clears the surface. Without this clear a
        // second DrawUi would blend over the first picture.
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        ui.Draw(*scene, *renderer, *texts);
        SDL_RenderFlush(sdl);
    }
    // The sum of the channels runs from 0 to 765. One full channel is enough to be lit, so a green
    // or blue sprite counts as well as a white one.
    bool Lit(int x, int y) const {
        SDL_Color c = Pixel(x, y);
        return c.r + c.g + c.b > 200;
    }

    eng::FontLibrary fonts;
    std::unique_ptr<eng::TextCache> texts;
    eng::UiSystem ui;
};

// One white image filling the 200x200 canvas (a 200-unit reference resolution).
std::string FilledImage(const std::string& image, const std::string& anchorMax = "[1, 1]") {
    // Reference and surface are both 200 wide, so one canvas unit is one pixel. With a zero
    // sizeDelta the rectangle is exactly the area between the anchors. `image` is a list of fields
    // without a leading comma.
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}],
      "children": [{"name": "I", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": )" +
           anchorMax + R"(, "sizeDelta": [0, 0]},
        {"type": "Image", )" +
           image + "}]}]}]}";
}

// Horizontal fill grows from the left and a quarter ends at x = 50, between the samples at 40 and
// 60. Vertical fill grows from the bottom and a quarter begins at y = 150. The "none" case shows
// that the amount is then ignored and the whole image is drawn.
TEST(UiDrawing, ImagesFillHorizontallyVerticallyAndRadially) {
    struct Case {
        const char* image;
        std::vector<std::pair<Vec2, bool>> samples; // point, lit
        const char* anchorMax = "[1, 1]";
    } cases[] = {
        {R"("fillMethod": "none", "fillAmount": 0.1)", {{{10, 10}, true}, {{190, 190}, true}}},
        {R"("fillMethod": "horizontal", "fillAmount": 0.25)", {{{40, 100}, true}, {{60, 100}, false}}},
        {R"("fillMethod": "vertical", "fillAmount": 0.25)", {{{100, 160}, true}, {{100, 140}, false}}},
        // Clockwise from twelve o'clock: a quarter is the top-right corner.
        {R"("fillMethod": "radial", "fillAmount": 0.25)",
         {{{150, 40}, true}, {{160, 130}, false}, {{40, 160}, false}, {{60, 30}, false}}},
        {R"("fillMethod": "radial", "fillAmount": 0.75)",
         {{{150, 40}, true}, {{160, 130}, true}, {{40, 160}, true}, {{60, 30}, false}}},
        {R"("fillMethod": "radial", "fillAmount": 0.999)",
         {{{60, 30}, true}, {{94, 5}, true}, {{101, 5}, true}}},
        {R"("fillMethod": "radial", "fillAmount": 0)", {{{150, 40}, false}, {{100, 100}, false}}},
        // A square sprite in a wide rectangle (the lower half) keeps its shape, centred.
        {R"("sprite": "green", "preserveAspect": true)",
         {{{100, 150}, true}, {{20, 150}, false}, {{180, 150}, false}},
         "[1, 0.5]"},
        {R"("sprite": "green")", {{{20, 150}, true}, {{100, 50}, false}}, "[1, 0.5]"},
    };
    // The radial samples are angles around (100, 100): (150, 40) is at about 40 degrees, (160,
    // 130) at 117, (40, 160) at 225 and (60, 30) at 330. A fill of 0.75 ends at 270 and leaves out
    // just the last; 0.999 still covers (94, 5) at 356. With the aspect kept, the square sprite
    // fills x from 50 to 150 of the lower half.
    for (const Case& c : cases) {
        UiCanvas w;
        ASSERT_TRUE(w.Load(FilledImage(c.image, c.anchorMax))) << w.lastError;
        w.DrawUi();
        for (auto [p, lit] : c.samples)
            EXPECT_EQ(w.Lit(int(p.x), int(p.y)), lit) << c.image << " at " << p.x << ", " << p.y;
    }
}

// The image named "Child" has no alpha of its own; the 0.5 of its parent makes white over black
// 255 * 0.5, about 128. The button's target is a real object with an audio source, so it has
// something to operate when it is tapped.
TEST(UiDrawing, AlphaAndThePressedLookPassDownTheTree) {
    UiCanvas w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}], "children": [
        {"name": "Faded", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1],
                                          "sizeDelta": [0, 0], "alpha": 0.5}],
         "children": [{"name": "Child", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]},
        {"name": "B", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image"}, {"type": "Button", "target": "Speaker", "component": "AudioSource", "operation": "Play"}]}]}]})"))
        << w.lastError;
    w.DrawUi();
    EXPECT_NEAR(w.Pixel(50, 100).r, 128, 2);
    EXPECT_EQ(w.Pixel(150, 100).r, 255);
    // The tap hits the right half, where the button is. The next draw shows it pressed, at 0.7 of
    // its brightness: 255 * 0.7 is about 178.
    w.ui.Tap(*w.scene, {200, 200}, {150, 100});
    w.DrawUi();
    EXPECT_NEAR(w.Pixel(150, 100).r, 255 * 0.7, 2);
}

TEST(TextCache, LabelsAreMadeAgainOnlyWhenWhatTheyShowChanges) {
    UiCanvas w;
    ASSERT_TRUE(w.Load(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}],
      "children": [{"name": "L", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Волна: 1", "fontSize": 30}]}]}]})"))
        << w.lastError;
    ASSERT_FALSE(w.fonts.Path(false).empty()) << "no DejaVuSans.ttf";
    auto* text = w.Get<eng::Text>("L");
    // Asks the cache with the style that drawing the label leads to: 30 pixels at a canvas scale
    // of 1, wrapped at the rectangle's 200. A different style would itself make the label again
    // and spoil the count.
    auto labelOf = [&] {
        eng::TextStyle style;
        style.pixelSize = 30;
        style.wrapWidth = 200;
        return &w.texts->For(*text, text->text, style);
    };
    for (int i = 0; i < 3; ++i) w.DrawUi();
    eng::TextLabel* label = labelOf();
    EXPECT_EQ(label->Remakes(), 1);
    EXPECT_GT(label->Width(), 60); // Cyrillic glyphs, not empty boxes
    int lit = 0;
    // Counts lit pixels along the middle row of the surface, to show that the label's letters
    // reach the screen and not merely the cache.
    for (int x = 0; x < 200; ++x) lit += w.Lit(x, 100);
    EXPECT_GT(lit, 10);

    text->color = {1, 0, 0, 1}; // a new colour only tints the same texture
    w.DrawUi();
    text->SetText("Волна: 2");
    w.DrawUi();
    w.DrawUi();
    // Two makes by now: the first text and the changed one. Neither the new colour nor drawing the
    // same text once more has added to the count.
    EXPECT_EQ(labelOf()->Remakes(), 2);
    text->fontSize = 40;
    w.DrawUi();
    // The third make comes from the font size. The style asked for here has to carry the new 40
    // pixels as well, or this lookup would count as yet another change.
    EXPECT_EQ(w.texts
                  ->For(*text, text->text,
                        [] {
                            eng::TextStyle style;
                            style.pixelSize = 40;
                            style.wrapWidth = 200;
                            return style;
                        }())
                  .Remakes(),
              3);
}

} // namespace

namespace {

// Takes over the surface and frees it, so a decoder's result can be passed straight in; null gives
// an empty list. RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, and
// copying row by row leaves out padding at the row ends.
std::vector<Uint8> PixelsOf(SDL_Surface* s) {
    std::vector<Uint8> out;
    if (!s) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return out;
}

} // namespace

TEST(PagePixels, TheFastCopyHoldsThePngsPixelsAndADamagedOneIsRefused) {
    // The game's own smallest page with a transparent pixel, and its copy.
    eng::SpriteAtlas pages;
    std::string error;
    ASSERT_TRUE(pages.Load(std::string(ZS_DATA_DIR) + "/Atlases", error)) << error;
    int index = -1;
    for (int i = 0; i < int(pages.Pages().size()); ++i) {
        const eng::AtlasPage& p = pages.Pages()[i];
        // Opaque pages are passed over, and of the rest the one with the smallest area is kept.
        // `index` stays -1 when there is none, which the assertion below catches.
        if (!p.opaque && (index < 0 || p.w * p.h < pages.Pages()[index].w * pages.Pages()[index].h))
            index = i;
    }
    ASSERT_GE(index, 0);
    const eng::AtlasPage& page = pages.Pages()[index];
    std::string png, intact;
    ASSERT_TRUE(pages.ReadPage(index, png, error)) << error;
    ASSERT_TRUE(pages.ReadFastPage(index, intact));
    const std::vector<Uint8> expected =
        PixelsOf(IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1));
    // Guards the comparison that follows: if the PNG failed to decode, its list would be empty and
    // would equal the empty list of a failed fast copy.
    ASSERT_EQ(expected.size(), size_t(page.w) * page.h * 4);
    EXPECT_EQ(PixelsOf(eng::DecodeFastPage(intact, page.w, page.h)), expected);

    // Gives a copy of the intact data with one byte replaced; the original is left as it is for
    // the next case.
    auto with = [&intact](size_t at, char byte) {
        std::string s = intact;
        s[at] = byte;
        return s;
    };
    // Each entry differs from the good copy in one respect, so a refusal can be put down to that.
    // In the size case the bytes are intact and only the width asked for is one too large. The
    // exclusive or in the damaged case makes sure that the byte really changes.
    const struct {
        const char* name;
        std::string copy;
        int w, h;
    } refused[] = {
        {"truncated", intact.substr(0, intact.size() / 2), page.w, page.h},
        {"longer than it says", intact + "x", page.w, page.h},
        {"not ours", with(0, 'Q'), page.w, page.h},
        {"another size than the atlas gives", intact, page.w + 1, page.h},
        {"too wide for its bytes", with(7, char(0x7f)), page.w, page.h},
        {"no rows a band", with(12, 0), page.w, page.h},
        {"an odd number of rows a band", with(12, 63), page.w, page.h},
        {"packed pixels damaged", with(intact.size() / 2, char(intact[intact.size() / 2] ^ 0x5a)), page.w,
         page.h},
        {"empty", "", page.w, page.h},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // A refused copy has to give null, not a partly filled surface, so a caller can tell it
        // from a good page. There is then nothing to free.
        EXPECT_EQ(eng::DecodeFastPage(c.copy, c.w, c.h), nullptr);
    }
}

namespace {

using FrameEnd = eng::Renderer::FrameEnd;

// The world (and, with a canvas, the interface) gathered and then drawn as `end` says.
bool GatherAndEnd(DrawWorld& w, FrameEnd end, UiCanvas* canvas = nullptr) {
    // From here to EndFrame the draw calls are gathered and not carried out. EndFrame then decides
    // by `end` whether the picture is drawn, and its answer is passed on to the test. A test with
    // an interface passes the same object as both `w` and `canvas`.
    w.renderer->BeginFrame();
    w.renderer->DrawWorld(*w.scene);
    if (canvas) canvas->ui.Draw(*canvas->scene, *canvas->renderer, *canvas->texts);
    const bool drawn = w.renderer->EndFrame(end);
    SDL_RenderFlush(w.sdl);
    return drawn;
}

// A colour no frame of these scenes has, painted over the whole surface behind the renderer's back.
constexpr Uint32 kMarker = 0xff13579bu;
void Mark(DrawWorld& w) {
    // The renderer does not learn of this: it still takes its last picture to be on the surface.
    // Marked pixels afterwards thus prove that a frame was left out, and changed ones that it was
    // drawn.
    SDL_FillRect(w.surface, nullptr, kMarker);
}
// One pixel of another colour is enough to say no. Alpha is masked out of the comparison.
bool StillMarked(const DrawWorld& w) {
    for (Uint32 p : w.Pixels())
        if ((p & 0xffffff) != (kMarker & 0xffffff)) return false;
    return true;
}

// The object list is left open: a test adds further objects, beginning with a comma, and then
// closes it with "]}".
const std::string kHeldScene =
    R"({"objects": [{"name": "Cam", "position": [0.1, 0], "components": [{"type": "Camera", "orthographicSize": 1, "background": [0.2, 0.3, 0.4, 1]}]},)" +
    Sprite("A", "white", {-0.5f, 0.2f}, 0, R"(, "color": [1, 0.5, 0.25, 1])") + "," +
    Sprite("B", "blue", {0.4f, -0.1f}, 1, R"(, "color": [1, 1, 1, 0.6])") + "," +
    Sprite("C", "green", {0.2f, 0.3f}, -1, R"(, "flipX": true)");

TEST(HeldBackFrames, DrawTheSamePictureAsDrawingAtOnce) {
    const std::string data = MakeAtlas();
    const char* volumes[] = {
        "",
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 0.8, "intensity": 2, "color": [0.5, 0, 0, 1]}]})",
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "chromaticAberration", "weight": 1, "intensity": 3}]})",
        R"(, {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "chromaticAberration", "weight": 1}]},
           {"name": "W", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 1}]})",
    };
    for (const char* v : volumes) {
        SCOPED_TRACE(*v ? v : "no post-processing");
        DrawWorld w(data);
        ASSERT_TRUE(w.Load(kHeldScene + v + "]}")) << w.lastError;
        w.Find("B")->SetLocalRotation(30);
        w.Draw();
        // The picture to match comes from Draw, which does not open a frame. It therefore does not
        // count as shown, and the first gathered frame below is drawn even though it may be
        // skipped when already on the screen.
        const std::vector<Uint32> atOnce = w.Pixels();
        Mark(w);
        ASSERT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
        EXPECT_EQ(w.Pixels(), atOnce);
        // Drawn again over the first (the aberration's target and the vignette are reused).
        Mark(w);
        // Show draws the picture although it is the one already shown; SkipIfShown would leave it
        // out at this point.
        ASSERT_TRUE(GatherAndEnd(w, FrameEnd::Show));
        EXPECT_EQ(w.Pixels(), atOnce);
    }
}

TEST(HeldBackFrames, TheInterfaceGatheredDrawsAsAtOnce) {
    UiCanvas w;
    ASSERT_TRUE(w.Load(
        R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "background": [0, 0, 0, 1]}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}], "children": [
        {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.3], "sizeDelta": [0, 0]},
          {"type": "Image", "sprite": "green", "fillMethod": "horizontal", "fillAmount": 0.6, "color": [1, 1, 1, 0.7]}]},
        {"name": "L", "components": [{"type": "RectTransform", "anchorMin": [0, 0.4], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "Волна: 3", "fontSize": 40}]}]}]})"))
        << w.lastError;
    ASSERT_FALSE(w.fonts.Path(false).empty()) << "no DejaVuSans.ttf";
    w.renderer->DrawWorld(*w.scene);
    w.ui.Draw(*w.scene, *w.renderer, *w.texts);
    // Sends the quads still waiting in the batch to SDL, and the next line makes SDL carry them
    // out. The other way round the last of them could be missing from the picture.
    w.renderer->Batch().Flush();
    SDL_RenderFlush(w.sdl);
    const std::vector<Uint32> atOnce = w.Pixels();
    int lit = 0;
    // The label's rectangle covers the upper 60 percent, rows 0 to 120, so row 60 runs through the
    // middle of its text.
    for (int x = 0; x < 200; ++x) lit += w.Lit(x, 60);
    ASSERT_GT(lit, 10) << "the label is there to compare";
    Mark(w);
    ASSERT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown, &w));
    EXPECT_EQ(w.Pixels(), atOnce);
}

// Each change starts from a new world that has just shown its picture and has been seen to skip an
// equal frame. Whatever is drawn afterwards is therefore due to the change alone.
TEST(HeldBackFrames, AFrameLikeTheOneShownIsLeftOutAndAnyChangeIsDrawn) {
    const std::string data = MakeAtlas();
    const struct {
        const char* what;
        std::function<void(UiCanvas&)> change;
    } changes[] = {
        {"nothing", nullptr},
        {"a sprite moved by a hundredth of a pixel",
         [](UiCanvas& w) {
             // The surface is 200 pixels high for two units, so 2e-4 units are 0.02 pixels. The
             // test for an equal picture has to work on the gathered positions, since the pixels
             // may well come out the same.
             w.Find("A")->SetLocalPosition({-0.5f + 2e-4f, 0.2f, 0});
         }},
        {"a sprite turned", [](UiCanvas& w) { w.Find("B")->SetLocalRotation(1); }},
        {"a sprite tinted", [](UiCanvas& w) { w.Get<eng::SpriteRenderer>("C")->color.a = 0.99f; }},
        {"a sprite gone", [](UiCanvas& w) { w.Find("A")->SetActive(false); }},
        {"the camera's background", [](UiCanvas& w) { w.Get<eng::Camera>("Cam")->background.g = 0.31f; }},
        {"the vignette fades in", [](UiCanvas& w) { w.Get<eng::PostProcessVolume>("V")->weight = 0.01f; }},
        {"an image's fill", [](UiCanvas& w) { w.Get<eng::Image>("Bar")->fillAmount = 0.61f; }},
        // The same size of label, perhaps even the same texture address: only the count of
        // textures made tells the pictures apart.
        {"a label shows other letters of the same width",
         [](UiCanvas& w) { w.Get<eng::Text>("L")->SetText("ba"); }},
        {"a texture made or refilled", [](UiCanvas&) { eng::NoteTextureChange(); }},
        {"the screen lost its picture", [](UiCanvas& w) { w.renderer->ForgetShown(); }},
        {"the textures released", [](UiCanvas& w) { w.renderer->ReleaseTextures(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        UiCanvas w;
        ASSERT_TRUE(w.Load(kHeldScene + R"(,
          {"name": "V", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 0}]},
          {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}], "children": [
            {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.2], "sizeDelta": [0, 0]},
              {"type": "Image", "fillMethod": "horizontal", "fillAmount": 0.6}]},
            {"name": "L", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Text", "text": "ab", "fontSize": 30}]}]}]})"))
            << w.lastError;
        ASSERT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown, &w)) << "nothing was on the screen yet";
        Mark(w);
        ASSERT_FALSE(GatherAndEnd(w, FrameEnd::SkipIfShown, &w)) << "the same picture again";
        ASSERT_TRUE(StillMarked(w)) << "a frame left out draws nothing";
        // The first entry has no change to make: for it the frame left out above is the whole
        // test.
        if (!c.change) continue;
        c.change(w);
        EXPECT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown, &w));
        EXPECT_FALSE(StillMarked(w));
        // The changed picture is the one on the screen now.
        Mark(w);
        // The frame drawn after the change has replaced the remembered one, so repeating it is
        // left out again. This also shows that ForgetShown without a count asks for one frame.
        EXPECT_FALSE(GatherAndEnd(w, FrameEnd::SkipIfShown, &w));
        EXPECT_TRUE(StillMarked(w));
    }
}

TEST(HeldBackFrames, AfterTheScreenLostItsPictureSeveralFramesAreDrawnAlike) {
    // A resized window may drop what the first frames after the change presented: each of the
    // frames asked for is drawn though nothing moved, screenshots in between do not count, and
    // a later loss asking for fewer frames does not cut the count short.
    DrawWorld w(MakeAtlas());
    ASSERT_TRUE(w.Load(kHeldScene + "]}")) << w.lastError;
    ASSERT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    ASSERT_FALSE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    // Three frames are owed. The first SkipIfShown frame below brings that to two, and the
    // offscreen one leaves it there.
    w.renderer->ForgetShown(3);
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::Offscreen));
    // Two frames are still owed, and the larger number stands. Had this call set the count to one,
    // the second of the next two frames would be left out.
    w.renderer->ForgetShown(1);
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    EXPECT_FALSE(GatherAndEnd(w, FrameEnd::SkipIfShown)) << "the frames asked for were drawn";
    EXPECT_FALSE(GatherAndEnd(w, FrameEnd::SkipIfShown));
}

TEST(HeldBackFrames, AFrameDrawnToBeReadIsNotTheOneOnTheScreen) {
    DrawWorld w(MakeAtlas());
    ASSERT_TRUE(w.Load(kHeldScene + "]}")) << w.lastError;
    ASSERT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    // Kept to compare with at the end, when the sprite is back in its first place.
    const std::vector<Uint32> shown = w.Pixels();
    w.Find("A")->SetLocalPosition({0.6f, -0.4f, 0});
    // A screenshot of the moved sprite: always drawn, even twice, and never shown.
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::Offscreen));
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::Offscreen));
    // The test reads one surface whatever `end` says, so this sees the offscreen picture and
    // confirms that the moved sprite was really drawn.
    EXPECT_NE(w.Pixels(), shown);
    // The screen still shows the first picture, so the moved one must be drawn to be seen...
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    // ...and the first one, back after a screenshot of it, is left out no more than any other change.
    w.Find("A")->SetLocalPosition({-0.5f, 0.2f, 0});
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::Offscreen));
    // The last picture shown is the one with the moved sprite. The offscreen frame just before
    // already looks like this one, but it was not shown and so gives no reason to skip.
    EXPECT_TRUE(GatherAndEnd(w, FrameEnd::SkipIfShown));
    EXPECT_EQ(w.Pixels(), shown);
}

TEST(HeldBackFrames, GlSpritesGatheredDrawAsAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenGL driver is not ours to check for leaks";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the OpenGL driver is not ours to check for leaks";
#endif
#endif
    GlWorld w(MakeAtlas(), 192, 108);
    if (!w.ready) GTEST_SKIP() << "no OpenGL ES 3 on this machine";
    ASSERT_TRUE(w.Load(kHeldScene + "]}")) << w.lastError;
    w.Find("B")->SetLocalRotation(30);
    // There is no surface to look into here, so the pixels are fetched back from the window
    // through SDL, 192 * 4 bytes a row.
    auto read = [&] {
        std::vector<Uint32> out(192 * 108);
        SDL_RenderReadPixels(w.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 192 * 4);
        return out;
    };
    w.renderer->DrawWorld(*w.scene);
    SDL_RenderFlush(w.sdl);
    const std::vector<Uint32> atOnce = read();
    auto gathered = [&](FrameEnd end) {
        // Does the work of Mark for a window: it paints over the last picture first, so a frame
        // equal to the reference must have been drawn anew.
        SDL_SetRenderDrawColor(w.sdl, 0x13, 0x57, 0x9b, 255);
        SDL_RenderClear(w.sdl);
        w.renderer->BeginFrame();
        w.renderer->DrawWorld(*w.scene);
        const bool drawn = w.renderer->EndFrame(end);
        SDL_RenderFlush(w.sdl);
        return drawn;
    };
    ASSERT_TRUE(gathered(FrameEnd::SkipIfShown));
    EXPECT_EQ(read(), atOnce);
    EXPECT_FALSE(gathered(FrameEnd::SkipIfShown));
    // A shift of 0.05 units is 0.05 * 54 = 2.7 pixels, enough to show in the pixels read back as
    // well as in the gathered frame.
    w.Find("C")->SetLocalPosition({0.25f, 0.3f, 0});
    EXPECT_TRUE(gathered(FrameEnd::SkipIfShown));
    EXPECT_NE(read(), atOnce);
}

} // namespace

namespace {

TEST(HeldBackFrames, ALabelMadeAgainCountsAsANewTextureAndATintDoesNot) {
    UiCanvas w;
    ASSERT_TRUE(w.Load(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}],
      "children": [{"name": "L", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "ab", "fontSize": 30}]}]}]})"))
        << w.lastError;
    ASSERT_FALSE(w.fonts.Path(false).empty()) << "no DejaVuSans.ttf";
    auto* text = w.Get<eng::Text>("L");
    w.DrawUi();
    // Taken after the first draw, which makes the label's texture, so that this first make is not
    // counted. The counter belongs to no single renderer, so tests compare it before and after and
    // do not expect a fixed value.
    uint64_t before = eng::TextureChanges();
    text->color = {1, 0, 0, 1};
    w.DrawUi();
    EXPECT_EQ(eng::TextureChanges(), before) << "a tint is in the vertices";
    // The same two letters in the other order, so that the size of the label gives no hint of the
    // change and the counter has to show it.
    text->SetText("ba");
    w.DrawUi();
    EXPECT_GT(eng::TextureChanges(), before) << "new letters may come on a texture at the old one's address";
}

} // namespace
