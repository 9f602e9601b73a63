// The advert stand-in on screen: it takes the fingers before the interface,
// closes from its close button, and is drawn over everything.
#include "AdScreen.h"
#include "AdService.h"
#include "AdStandIn.h"
#include "Renderer.h"
#include "SpriteAtlas.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

using eng::AdService;
using eng::Vec2;

// Puts an AdScreen between UiSystem and a scene whose single button spans the whole canvas, so the
// speaker's play count tells whether a tap reached the interface or the advert took it. SetUp
// starts the service and lets simulated time pass before the overlay is attached, so the tests can
// show an advert straight away. Positions come from the service's overlay and go through the
// screen's mapping before they are tapped; the last test reads drawn pixels instead.
class AdScreenTest : public test::AdStandInTest {
  protected:
    AdScreenTest() : AdStandInTest(2) {}
    void SetUp() override {
        AdStandInTest::SetUp();
        ads.Init(ads.Config().appKey, "", {eng::AdFormat::RewardedVideo, eng::AdFormat::Banner});
        Run(1.0f);
        ui.SetOverlay(&screen);
        // A button under the whole screen counts the taps that get through.
        ASSERT_TRUE(world.Load(R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Everywhere", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Image"},
              {"type": "Button", "target": "Speaker", "component": "AudioSource", "operation": "Play"}]}]}]})"))
            << world.lastError;
    }
    void Run(float seconds) {
        // The slack stops rounding from adding a step: Run(2.1f) makes 21 updates of 0.1 s.
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) ads.Update(0.1f);
    }
    int Plays() { return world.Get<eng::AudioSource>("Speaker")->plays; }
    void Tap(Vec2 p) { ui.Tap(*world.scene, surface, p); }
    // Works while the button is still hidden, which lets a test tap the spot too early.
    Vec2 CloseButtonCenter() {
        eng::AdOverlay o = ads.Overlay();
        return screen.Map(o.closeButton.x, o.closeButton.y, o.closeButton.w, o.closeButton.h).Center();
    }

    // Declared before ui, which keeps a pointer to it, so it is destroyed after ui.
    eng::AdScreen screen{ads};
    eng::UiSystem ui;
    test::TestWorld world;
    Vec2 surface{1920, 1080};
};

TEST_F(AdScreenTest, AFullScreenAdTakesEveryTapAndClosesFromItsButton) {
    ads.ShowRewardedVideo();
    ASSERT_TRUE(ads.Overlay().fullScreen);
    Tap({960, 540});
    Tap(CloseButtonCenter()); // still counting down: the tap lands on the ad itself
    EXPECT_TRUE(ads.Overlay().fullScreen);
    EXPECT_EQ(Plays(), 0);
    Run(2.1f);
    ASSERT_TRUE(ads.Overlay().closeVisible);
    // The closing tap is used up by the advert: the button underneath still counts nothing.
    Tap(CloseButtonCenter());
    EXPECT_FALSE(ads.Overlay().fullScreen);
    EXPECT_EQ(Plays(), 0);
    Tap({960, 540});
    EXPECT_EQ(Plays(), 1);
}

TEST_F(AdScreenTest, TheBannerCoversOnlyItsStrip) {
    auto banner = ads.CreateBanner("bannerunit000001", eng::BannerSize{}, eng::BannerPosition::BottomCenter,
                                   "", true, false);
    banner->Load();
    Run(1.0f);
    eng::AdOverlay o = ads.Overlay();
    ASSERT_TRUE(o.banner);
    eng::ScreenRect strip = screen.Map(o.bannerRect.x, o.bannerRect.y, o.bannerRect.w, o.bannerRect.h);
    Tap(strip.Center());
    EXPECT_EQ(Plays(), 0);
    // Five units left of the strip at the same height, so only the strip's width decides who gets
    // the tap.
    Tap({strip.x - 5, strip.Center().y});
    EXPECT_EQ(Plays(), 1);
}

TEST_F(AdScreenTest, KeepsItsShapeAndCornerOnAWideScreen) {
    ads.ShowRewardedVideo();
    Run(2.1f);
    screen.SetSurface({2400, 1080});
    eng::AdOverlay o = ads.Overlay();
    // This temporary screen is never given a surface size, so it maps with its default one, 1920
    // wide in the sum below.
    eng::ScreenRect narrow =
        eng::AdScreen{ads}.Map(o.closeButton.x, o.closeButton.y, o.closeButton.w, o.closeButton.h);
    eng::ScreenRect wide = screen.Map(o.closeButton.x, o.closeButton.y, o.closeButton.w, o.closeButton.h);
    EXPECT_FLOAT_EQ(wide.w, wide.h);
    EXPECT_FLOAT_EQ(wide.w, narrow.w);
    // The gap to the right edge grows with the width, by 2400 / 1920 = 1.25, give or take one
    // button width.
    EXPECT_NEAR(2400 - (wide.x + wide.w), (1920 - (narrow.x + narrow.w)) * 2400 / 1920, wide.w);
    surface = {2400, 1080};
    Tap(wide.Center());
    EXPECT_FALSE(ads.Overlay().fullScreen);
}

TEST_F(AdScreenTest, DrawsThePlaceholderOverTheFrame) {
    ads.ShowRewardedVideo();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 480, 270, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    eng::SpriteAtlas atlas;
    {
        // The inner block destroys the renderer and fonts before SDL's renderer goes. The screen
        // outlives the block, so it has to release what it holds inside it.
        eng::Renderer renderer(sdl, atlas);
        eng::FontLibrary fonts({ZS_DATA_DIR "/Fonts", "/usr/share/fonts/truetype/dejavu"});
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        screen.Draw(renderer, fonts);
        renderer.Batch().Flush();
        // The pixels are read straight from the surface, so SDL's queued drawing must be carried
        // out first.
        SDL_RenderFlush(sdl);
        screen.Release();
    }
    auto pixel = [&](int x, int y) {
        Uint8 r, g, b;
        // Pitch is in bytes and a pixel takes four, hence the division. The sum runs from 0 for
        // black to 765 for white.
        SDL_GetRGB(static_cast<Uint32*>(target->pixels)[y * target->pitch / 4 + x], target->format, &r, &g,
                   &b);
        return r + g + b;
    };
    // The white frame below is hidden behind the dark panel, corner to corner.
    EXPECT_LT(pixel(2, 2), 60);
    EXPECT_LT(pixel(477, 267), 60);
    // The title is written in light letters across the middle.
    int light = 0;
    for (int x = 140; x < 340; ++x) light += pixel(x, 118) > 600;
    EXPECT_GT(light, 10);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

} // namespace
