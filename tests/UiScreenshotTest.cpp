// The game binary, headless, on the interface fixture: a tap on a button, the
// sticks held by the script, and screenshots of what is drawn.
#include "GameRun.h"

#include <SDL_image.h>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nlohmann::json;

using FixtureRun = test::GameRun;

FixtureRun RunFixture(const std::string& script) {
    test::GameOptions options;
    options.data = std::string(ZS_TEST_FIXTURES) + "/ui";
    options.seed = 5;
    return test::RunGame(script, options);
}

const json* Probe(const FixtureRun& run, double t, const std::string& object) {
    for (const json& l : run.lines)
        if (l.contains("probe") && l["probe"] == object && l["t"].get<double>() == t) return &l["values"];
    return nullptr;
}

struct Picture {
    explicit Picture(const std::string& path) : surface(IMG_Load(path.c_str())) {
        if (surface) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(surface);
            surface = rgba;
        }
    }
    ~Picture() {
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_Color At(int x, int y) const {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    int Brightness(int x, int y) const {
        SDL_Color c = At(x, y);
        return c.r + c.g + c.b;
    }
    SDL_Surface* surface;
};

TEST(UiScreenshot, TapsAButtonHoldsTheSticksAndDrawsTheFrame) {
    FixtureRun run = RunFixture(R"({"t":0.1,"tap":[790,915]}
{"t":0.1,"tap":[630,1000]}
{"t":0.1,"tap":[1130,965]}
{"t":0.2,"probe":"Speaker","component":"AudioSource","fields":["plays"]}
{"t":0.2,"stick":"move","x":1,"y":0}
{"t":0.2,"stick":"aim","x":-0.6,"y":0.6}
{"t":0.3,"probe":"MoveStick","component":"Joystick","fields":["horizontal","vertical"]}
{"t":0.3,"probe":"AimStick","component":"Joystick","fields":["horizontal","vertical"]}
{"t":0.3,"screenshot":"shots/ui.png"}
{"t":0.4,"stick":"move","x":0,"y":0}
{"t":0.5,"probe":"MoveStick","component":"Joystick","fields":["horizontal"]}
{"t":0.5,"tap":[2000,10]}
)");
    // The last line is off the canvas: an error, after everything else ran.
    EXPECT_EQ(run.status, 3);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_TRUE(run.lines.back().contains("error")) << run.lines.back();

    // Only the tap inside the Play button pressed it: the one beside it missed,
    // and the settings button is not interactable.
    const json* speaker = Probe(run, 0.2, "Speaker");
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ((*speaker)["plays"], 1);
    const json* move = Probe(run, 0.3, "MoveStick");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ((*move)["horizontal"], 1);
    const json* aim = Probe(run, 0.3, "AimStick");
    ASSERT_NE(aim, nullptr);
    EXPECT_NEAR((*aim)["horizontal"].get<float>(), -0.6f, 1e-6f);
    EXPECT_EQ((*Probe(run, 0.5, "MoveStick"))["horizontal"], 0);

    Picture shot(run.dir + "/shots/ui.png");
    ASSERT_NE(shot.surface, nullptr) << "no screenshot in " << run.dir;
    EXPECT_EQ(shot.surface->w, 1920);
    EXPECT_EQ(shot.surface->h, 1080);

    // The Play button shows its own green, untouched by the vignette, beside its label.
    SDL_Color play = shot.At(660, 935);
    EXPECT_NEAR(play.r, 41, 6);
    EXPECT_NEAR(play.g, 140, 6);
    EXPECT_NEAR(play.b, 71, 6);
    // The settings button is not interactable: its blue is dimmed and lets the world through.
    SDL_Color settings = shot.At(1000, 935);
    EXPECT_GT(settings.b, settings.r + 30);
    EXPECT_LT(settings.b, 153 * 0.85);
    // A red crate flipped on its side, drawn at (5, -1.5) in the world.
    SDL_Color crate = shot.At(1500, 702);
    EXPECT_GT(crate.r, crate.g + 60);

    // The vignette darkens the world's corners against its middle.
    EXPECT_LT(shot.Brightness(1915, 1075), shot.Brightness(960, 400) / 2);
    // The health bar is red to 65% of its width, dark after.
    SDL_Color filled = shot.At(100, 174), empty = shot.At(500, 174);
    EXPECT_GT(filled.r, 150);
    EXPECT_LT(filled.g, 80);
    EXPECT_LT(empty.r, 90);
    // The move knob sits at full deflection to the right of its base's centre (260, 820): at (370, 820).
    EXPECT_GT(shot.Brightness(420, 820), shot.Brightness(220, 820) + 150);
    EXPECT_GT(shot.Brightness(370, 820), shot.Brightness(260, 820) + 150);
    // The aim knob is up and to the left of its base's centre (1660, 820), at 0.6 of 110 each way.
    EXPECT_GT(shot.At(1594, 754).r, shot.At(1726, 886).r + 60);
    // The stamina bar is filled from the bottom: yellow low, dark high.
    EXPECT_GT(shot.At(64, 450).g, 150);
    EXPECT_LT(shot.At(64, 250).g, 90);
}

} // namespace
