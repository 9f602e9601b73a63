// Animator clips: panels sliding, fades, frame sequences, loops, interruption and bad data.
#include "Animator.h"
#include "FieldJson.h"
#include "Graphics.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"
#include "Ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace {

using eng::Animator;
using eng::GameObject;
using eng::RectTransform;

// Resolves only the sprites it was given, as the atlas does.
class KnownSprites final : public eng::AssetResolver {
  public:
    // Each name becomes the key of a frame that carries the same name. The map is filled here and
    // nowhere else.
    KnownSprites(std::initializer_list<const char*> names) {
        for (const char* n : names) frames_[n].name = n;
    }
    // Any kind but a sprite gets `this`, a pointer that is simply not null, so that nothing else
    // in a scene counts as missing. An unknown sprite gets null, which is what the load turns into
    // its "unknown sprite" error.
    const void* Resolve(eng::AssetKind kind, const std::string& name) override {
        if (kind != eng::AssetKind::Sprite) return this;
        auto it = frames_.find(name);
        return it == frames_.end() ? nullptr : &it->second;
    }

  private:
    // Resolve hands out addresses of these elements. A std::map never moves its nodes, so they
    // hold for as long as the resolver lives; the tests declare it before the AnimWorld so that it
    // outlives the scene.
    std::map<std::string, eng::SpriteFrame> frames_;
};

// One loaded scene with the services under it. The member order matters: services is declared
// before scene and so is destroyed after it.
struct AnimWorld {
    // Tests whose scenes name no sprites leave the resolver null.
    explicit AnimWorld(eng::AssetResolver* assets = nullptr) { services.SetAssets(assets); }
    eng::Services services;
    std::unique_ptr<eng::Scene> scene;
    std::string error;

    // Gives the scene the file name "anim.json", which the load puts at the head of its error
    // messages. On failure scene stays null, error says why, and Frames, Find, Anim and Rect must
    // not be used. RunCreation comes before any check because the tests expect the parameters'
    // first values to be in force already.
    bool Load(const std::string& text) {
        scene = eng::LoadSceneText(text, "anim.json", ".", services, error);
        if (scene) scene->RunCreation();
        return scene != nullptr;
    }
    // A refused load leaves no scene to unload. Unloading here, in the destructor's body, happens
    // while the services and the resolver still exist.
    ~AnimWorld() {
        if (scene) scene->Unload();
    }
    // Runs whole scene frames, so the scene decides whether and by how much an animator moves.
    // Tests that call Animator::Advance skip that and move one animator by an exact time.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) scene->Frame(dt);
    }
    GameObject* Find(const std::string& name) const { return scene->FindByName(name); }
    // Dereferences without a check, as Rect does: the object must exist and carry the component.
    Animator& Anim(const std::string& name) const { return *Find(name)->GetComponent<Animator>(); }
    RectTransform& Rect(const std::string& name) const { return *Find(name)->GetComponent<RectTransform>(); }
};

// A settings panel that slides in from the right and back out, switching itself on and off.
const char* kSlidingPanel = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [
      {"type": "RectTransform"},
      {"type": "Animator", "parameters": {"Active": false}, "clips": {"Active": {
        "true":  [{"property": "active", "value": true},
                  {"property": "anchoredPosition", "from": [1920, 0], "to": [0, 0], "duration": 0.5}],
        "false": [{"property": "anchoredPosition", "to": [1920, 0], "duration": 0.5},
                  {"property": "active", "value": false, "at": 0.5}]}}}]}]}
]})";

// No frame runs here. The parameter starts as false, and the "false" clip is shown at its end
// instead of played: x = 1920 and the object switched off, although that switch sits at 0.5 s in
// the clip.
TEST(Animator, InitialValueIsAppliedAtOnceSoAHiddenPanelStartsHidden) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(kSlidingPanel)) << w.error;
    EXPECT_FALSE(w.Find("Panel")->ActiveSelf());
    EXPECT_FLOAT_EQ(w.Rect("Panel").anchoredPosition.x, 1920);
    EXPECT_FALSE(w.Anim("Panel").IsPlaying("Active"));
}

// Steps of 0.0625 s are exact in binary, so eight of them add up to exactly the 0.5 s of the clip
// and the end can be tested without a margin.
TEST(Animator, PanelSlidesInThenOutOnTheSceneClock) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(kSlidingPanel)) << w.error;
    Animator& anim = w.Anim("Panel");
    anim.SetBool("Active", true);
    // The clip switches its own object on first, so it plays instead of jumping.
    EXPECT_TRUE(w.Find("Panel")->ActiveSelf());
    // The "from" value shows as soon as the parameter changes, before any frame has run.
    EXPECT_FLOAT_EQ(w.Rect("Panel").anchoredPosition.x, 1920);
    // 4 x 0.0625 = 0.25 s, half of the 0.5 s, so x is half way from 1920 to 0.
    w.Frames(4, 0.0625f);
    EXPECT_NEAR(w.Rect("Panel").anchoredPosition.x, 960, 0.5);
    w.Frames(4, 0.0625f);
    EXPECT_FLOAT_EQ(w.Rect("Panel").anchoredPosition.x, 0);
    EXPECT_FALSE(anim.IsPlaying("Active"));

    // The "false" clip gives no "from", so it starts at the x the panel has now, which is 0.
    anim.SetBool("Active", false);
    w.Frames(4, 0.0625f);
    EXPECT_NEAR(w.Rect("Panel").anchoredPosition.x, 960, 0.5);
    EXPECT_TRUE(w.Find("Panel")->ActiveSelf());
    // The tween's end and the "active" track's time are both 0.5 s. The panel must reach 1920 as
    // well as switch off, so going inactive in that frame may not cost it the last position.
    w.Frames(4, 0.0625f);
    EXPECT_FLOAT_EQ(w.Rect("Panel").anchoredPosition.x, 1920);
    EXPECT_FALSE(w.Find("Panel")->ActiveSelf());
}

// Works because the "false" clip has no "from": it takes the current x as its start. It still
// lasts its whole 0.5 s, though the way left is only 960 units.
TEST(Animator, NewValueInterruptsTheRunningClipAndStartsFromWhereItIs) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(kSlidingPanel)) << w.error;
    Animator& anim = w.Anim("Panel");
    anim.SetBool("Active", true);
    w.Frames(4, 0.0625f); // half way in: x = 960
    anim.SetBool("Active", false);
    EXPECT_NEAR(w.Rect("Panel").anchoredPosition.x, 960, 0.5); // no jump back to either end
    w.Frames(4, 0.0625f);
    EXPECT_NEAR(w.Rect("Panel").anchoredPosition.x, 960 + 480, 0.5); // half way from 960 to 1920
    w.Frames(4, 0.0625f);
    EXPECT_FALSE(w.Find("Panel")->ActiveSelf());
    EXPECT_FLOAT_EQ(w.Rect("Panel").anchoredPosition.x, 1920);
}

// Two ways to skip a one second fade: an object that is inactive and so has no frames to play in,
// and a clip marked "instant", whose track duration then does not count. No frame runs between the
// SetBool calls and the checks.
TEST(Animator, ClipOfAnInactiveObjectOrAnInstantClipJumpsToItsEnd) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "Off", "active": false, "components": [{"type": "RectTransform"},
        {"type": "Animator", "parameters": {"Fade": false},
         "clips": {"Fade": {"true": {"property": "alpha", "to": 0, "duration": 1}}}}]},
      {"name": "Snap", "components": [{"type": "RectTransform"},
        {"type": "Animator", "parameters": {"Fade": false},
         "clips": {"Fade": {"true": {"instant": true, "tracks": [{"property": "alpha", "to": 0.25, "duration": 1}]}}}}]}
    ]})"))
        << w.error;
    w.Anim("Off").SetBool("Fade", true);
    w.Anim("Snap").SetBool("Fade", true);
    EXPECT_FLOAT_EQ(w.Rect("Off").alpha, 0);
    EXPECT_FLOAT_EQ(w.Rect("Snap").alpha, 0.25f);
    EXPECT_FALSE(w.Anim("Off").IsPlaying("Fade"));
    EXPECT_FALSE(w.Anim("Snap").IsPlaying("Fade"));
}

// Switching the object off finishes its clip on the spot instead of freezing it, so that a HUD
// hidden half way through a fade does not come back half transparent.
TEST(Animator, SwitchedOffMidClipItShowsTheEndValuesWhenItComesBack) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "HUD", "components": [{"type": "RectTransform"},
        {"type": "Animator", "parameters": {"Hidden": false},
         "clips": {"Hidden": {"true": {"property": "alpha", "to": 0, "duration": 1}}}}]}
    ]})"))
        << w.error;
    w.Anim("HUD").SetBool("Hidden", true);
    // 5 x 0.1 s of a one second fade from the default alpha of 1 to 0 leaves 0.5.
    w.Frames(5, 0.1f);
    EXPECT_NEAR(w.Rect("HUD").alpha, 0.5f, 1e-4);
    // The alpha is read while the object is still off: the jump to the end comes with the
    // deactivation, not with the return.
    w.Find("HUD")->SetActive(false);
    EXPECT_FLOAT_EQ(w.Rect("HUD").alpha, 0);
    w.Find("HUD")->SetActive(true);
    // Further frames after the return must not replay the fade or take it up again at 0.5.
    w.Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(w.Rect("HUD").alpha, 0);
}

// The scale runs from 0 to 1 in one second, so at any moment it equals the eased fraction itself.
TEST(Animator, EasingsShapeTheTween) {
    // The curves are cubic. At t = 0.25 easeIn gives 0.25^3 = 0.015625, easeOut gives 1 - 0.75^3 =
    // 0.578125, and easeInOut gives 4 x 0.25^3 = 0.0625. At t = 0.75 easeInOut mirrors its first
    // half: 1 - 4 x 0.25^3 = 0.9375.
    struct Case {
        const char* ease;
        float at25, at75;
    } cases[] = {
        {"linear", 0.25f, 0.75f},
        {"easeIn", 0.015625f, 0.421875f},
        {"easeOut", 0.578125f, 0.984375f},
        {"easeInOut", 0.0625f, 0.9375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease);
        AnimWorld w;
        ASSERT_TRUE(w.Load(std::string(R"({"objects": [{"name": "W", "components": [{"type": "RectTransform"},
          {"type": "Animator", "parameters": {"Go": false}, "clips": {"Go": {"true":
            {"property": "scale", "from": 0, "to": 1, "duration": 1, "ease": ")") +
                           c.ease + R"("}}}}]}]})"))
            << w.error;
        Animator& anim = w.Anim("W");
        anim.SetBool("Go", true);
        anim.Advance(0.25f);
        EXPECT_NEAR(w.Rect("W").scale, c.at25, 1e-5);
        anim.Advance(0.5f);
        EXPECT_NEAR(w.Rect("W").scale, c.at75, 1e-5);
        // The time is now 1.25 s, past the clip's end; the value stops at 1 and does not
        // overshoot.
        anim.Advance(0.5f);
        EXPECT_FLOAT_EQ(w.Rect("W").scale, 1);
    }
}

// One swing up takes 0.5 s and the swing back another 0.5 s, so the pulse repeats every second.
TEST(Animator, LowHealthOverlayPulsesBackAndForthUntilSwitchedOff) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "EffectLowHP", "components": [{"type": "RectTransform", "alpha": 0},
        {"type": "Animator", "parameters": {"Low": false}, "clips": {"Low": {
          "true":  {"property": "alpha", "from": 0.2, "to": 0.8, "duration": 0.5, "loop": "pingPong"},
          "false": {"property": "alpha", "to": 0, "duration": 0.2}}}}]}
    ]})"))
        << w.error;
    Animator& anim = w.Anim("EffectLowHP");
    RectTransform& rect = w.Rect("EffectLowHP");
    anim.SetBool("Low", true);
    EXPECT_FLOAT_EQ(rect.alpha, 0.2f);
    // Each pair is a step and the alpha after it. The steps add up to 0.25, 0.5, 0.75, 1.0 and
    // 2.125 s. The last one skips a whole period in a single step: 2.125 s is 0.125 s into a
    // rising half, a quarter of the way, so 0.2 + 0.6 x 0.25 = 0.35.
    const std::pair<float, float> samples[] = {
        {0.25f, 0.5f}, {0.25f, 0.8f}, {0.25f, 0.5f}, {0.25f, 0.2f}, {1.125f, 0.35f}};
    for (auto [step, expected] : samples) {
        anim.Advance(step);
        EXPECT_NEAR(rect.alpha, expected, 1e-4);
    }
    // A looping clip has no end of its own; only a new parameter value stops it.
    EXPECT_TRUE(anim.IsPlaying("Low"));
    // The "false" clip fades from the current 0.35 over 0.2 s, so 0.1 s later half of it is left,
    // 0.175.
    anim.SetBool("Low", false);
    anim.Advance(0.1f);
    EXPECT_NEAR(rect.alpha, 0.175f, 1e-4); // from the pulse's value, not from 0.8
    anim.Advance(0.1f);
    EXPECT_FLOAT_EQ(rect.alpha, 0);
    EXPECT_FALSE(anim.IsPlaying("Low"));
}

// The animator sits on the player and drives the child Flash by "target", so the flash can be
// switched off and on again without its animator going inactive with it.
TEST(Animator, MuzzleFlashShowsItsFramesThenSwitchesOff) {
    KnownSprites sprites{"flash_0", "flash_1", "flash_2"};
    AnimWorld w(&sprites);
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "Player", "components": [{"type": "Animator", "parameters": {"Shot": false}, "clips": {"Shot": {
        "true": [{"target": "Flash", "property": "active", "value": true},
                 {"target": "Flash", "property": "spriteFrames", "frames": ["flash_0", "flash_1", "flash_2"],
                  "frameTime": 0.05},
                 {"target": "Flash", "property": "active", "value": false, "at": 0.15}]}}}],
       "children": [{"name": "Flash", "active": false, "components": [{"type": "SpriteRenderer"}]}]}
    ]})"))
        << w.error;
    Animator& anim = w.Anim("Player");
    auto* flash = w.Find("Flash")->GetComponent<eng::SpriteRenderer>();
    anim.SetBool("Shot", true);
    // A track without "at" takes effect at time 0, so the flash is visible with its first frame
    // before any time has passed.
    EXPECT_TRUE(w.Find("Flash")->ActiveSelf());
    EXPECT_EQ(flash->sprite.name, "flash_0");
    ASSERT_NE(flash->sprite.handle, nullptr); // resolved at load
    // At 0.05 s a frame, 0.06 s falls in the second frame, 0.11 s in the third, and 0.16 s is past
    // the 0.15 s at which the flash is switched off.
    anim.Advance(0.06f);
    EXPECT_EQ(flash->sprite.name, "flash_1");
    anim.Advance(0.05f);
    EXPECT_EQ(flash->sprite.name, "flash_2");
    EXPECT_TRUE(w.Find("Flash")->ActiveSelf());
    anim.Advance(0.05f);
    EXPECT_FALSE(w.Find("Flash")->ActiveSelf());
    EXPECT_FALSE(anim.IsPlaying("Shot"));
}

// A frame time so small that a tenth of a second holds more frames than an int counts.
TEST(Animator, FramesFarTooShortStillShowOneOfTheirSprites) {
    // The frame time is more than 0, so the load accepts it, yet 0.1 s divided by 1e-45 is about
    // 1e44 frames. Converting such a number straight to an int is undefined in C++, so the frame
    // index has to be bounded first.
    KnownSprites sprites{"flash_0", "flash_1"};
    // Both ways of picking a frame are tried: wrapping round in a loop, and staying on the last
    // frame without one.
    for (const char* loop : {"true", "false"}) {
        SCOPED_TRACE(loop);
        AnimWorld w(&sprites);
        ASSERT_TRUE(
            w.Load(std::string(R"({"objects": [{"name": "Flash", "components": [{"type": "SpriteRenderer"},
          {"type": "Animator", "parameters": {"On": false}, "clips": {"On": {"true": {"property": "spriteFrames",
           "frames": ["flash_0", "flash_1"], "frameTime": 1e-45, "loop": )") +
                   loop + "}}}}]}]}"))
            << w.error;
        w.Anim("Flash").SetBool("On", true);
        w.Frames(3, 0.1f);
        // Which of the two sprites shows does not matter, only that it is one from the list.
        EXPECT_THAT(w.Find("Flash")->GetComponent<eng::SpriteRenderer>()->sprite.name,
                    testing::AnyOf("flash_0", "flash_1"));
    }
}

// Covers two parameters on one animator, one of them true from the start, and a clip whose three
// tracks run side by side.
TEST(Animator, ZombieFallsIntoACorpseAndLoopingFramesWrapAround) {
    KnownSprites sprites{"zombie_walk_0", "zombie_walk_1", "zombie_fall", "zombie_corpse"};
    AnimWorld w(&sprites);
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "Zombie", "position": [3, 4, 2], "components": [{"type": "SpriteRenderer"},
        {"type": "Animator", "parameters": {"Walk": true, "Die": false}, "clips": {
          "Walk": {"true": {"property": "spriteFrames", "frames": ["zombie_walk_0", "zombie_walk_1"],
                            "frameTime": 0.1, "loop": true}},
          "Die": {"true": [
            {"property": "spriteFrames", "frames": ["zombie_fall", "zombie_corpse"], "frameTime": 0.2},
            {"property": "color", "to": "#80808080", "duration": 0.4},
            {"property": "localPosition", "to": [3, 3.5], "duration": 0.4, "ease": "easeIn"}]}}}]}
    ]})"))
        << w.error;
    Animator& anim = w.Anim("Zombie");
    auto* sr = w.Find("Zombie")->GetComponent<eng::SpriteRenderer>();
    // A loop has no end to jump to, so the initial value true sets the walk going from its first
    // frame.
    EXPECT_EQ(sr->sprite.name, "zombie_walk_0");
    // 0.15 s at 0.1 s a frame is frame 1. After the next step, 0.25 s is frame 2, which wraps
    // round to frame 0.
    anim.Advance(0.15f);
    EXPECT_EQ(sr->sprite.name, "zombie_walk_1");
    anim.Advance(0.1f);
    EXPECT_EQ(sr->sprite.name, "zombie_walk_0");
    EXPECT_TRUE(anim.IsPlaying("Walk"));

    anim.SetBool("Walk", false); // no clip for false: the walk stops where it is
    // Walk and Die both write the sprite of this same object, which is why the walk is ended
    // before the fall begins.
    anim.SetBool("Die", true);
    EXPECT_EQ(sr->sprite.name, "zombie_fall");
    // One step of 0.5 s passes the end of every track at once: two frames of 0.2 s and two tweens
    // of 0.4 s. Each must land on its last value, whatever its easing.
    anim.Advance(0.5f);
    EXPECT_EQ(sr->sprite.name, "zombie_corpse");
    EXPECT_NEAR(sr->color.r, 128 / 255.0f, 1e-5);
    EXPECT_NEAR(sr->color.a, 128 / 255.0f, 1e-5);
    eng::Vec3 p = w.Find("Zombie")->LocalPosition();
    EXPECT_FLOAT_EQ(p.y, 3.5f);
    EXPECT_FLOAT_EQ(p.z, 2); // [x, y] leaves z alone
    EXPECT_FALSE(anim.IsPlaying("Die"));
}

// An animator told to stop when idle plays on while any clip runs (a loop never ends), shows
// the whole of its last clip, and then costs no frame; its pose stays.
TEST(Animator, StoppedWhenIdleItPlaysItsLastClipToTheEndAndRestsThere) {
    KnownSprites sprites{"zombie_walk_0", "zombie_walk_1", "zombie_fall", "zombie_corpse"};
    AnimWorld w(&sprites);
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "Zombie", "components": [{"type": "SpriteRenderer"},
        {"type": "Animator", "parameters": {"Die": false}, "clips": {"Die": {
          "false": {"property": "spriteFrames", "frames": ["zombie_walk_0", "zombie_walk_1"], "frameTime": 0.1,
                    "loop": true},
          "true": [{"property": "spriteFrames", "frames": ["zombie_fall", "zombie_corpse"], "frameTime": 0.2},
                   {"property": "color", "to": "#80808080", "duration": 0.4}]}}}]}
    ]})"))
        << w.error;
    Animator& anim = w.Anim("Zombie");
    auto* sr = w.Find("Zombie")->GetComponent<eng::SpriteRenderer>();
    // Asked for while the walk is looping, so the request has to wait: the frame hooks may stop
    // only once no clip is running.
    anim.StopWhenIdle();
    w.Frames(15, 0.01f); // the walk loops on
    EXPECT_EQ(sr->sprite.name, "zombie_walk_1");
    EXPECT_FALSE(anim.FrameHooksStopped());

    anim.SetBool("Die", true);
    // 0.15 s into the fall is still its first frame of 0.2 s. The clip started after StopWhenIdle
    // was called, and it must play all the same.
    w.Frames(15, 0.01f);
    EXPECT_EQ(sr->sprite.name, "zombie_fall");
    EXPECT_FALSE(anim.FrameHooksStopped());
    // 0.45 s in all, past the 0.4 s that both tracks take, so nothing is left to play and the
    // hooks stop.
    w.Frames(30, 0.01f);
    EXPECT_EQ(sr->sprite.name, "zombie_corpse");
    EXPECT_NEAR(sr->color.r, 128 / 255.0f, 1e-5);
    EXPECT_TRUE(anim.FrameHooksStopped());
    // Another second of frames must leave sprite and colour alone, and the parameter can still be
    // read afterwards.
    w.Frames(100, 0.01f);
    EXPECT_EQ(sr->sprite.name, "zombie_corpse");
    EXPECT_NEAR(sr->color.a, 128 / 255.0f, 1e-5);
    EXPECT_TRUE(anim.GetBool("Die"));
}

// "Panel/Title" is a path from the animator's object down through its children. The "color"
// property reaches an Image here just as it reaches a SpriteRenderer in other tests.
TEST(Animator, TracksReachChildrenByPathAndImagesByColour) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
      {"name": "Menu", "components": [{"type": "Animator", "parameters": {"Win": false}, "clips": {"Win": {
        "true": [{"target": "Panel/Title", "property": "color", "from": [1, 1, 1, 0], "to": [1, 0.5, 0],
                  "duration": 1},
                 {"target": "Panel", "property": "scale", "keys": [[0, 0.5], [0.5, 1.2], [1, 1]]}]}}}],
       "children": [{"name": "Panel", "components": [{"type": "RectTransform"}], "children": [
         {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}
    ]})"))
        << w.error;
    Animator& anim = w.Anim("Menu");
    auto* image = w.Find("Title")->GetComponent<eng::Image>();
    anim.SetBool("Win", true);
    // The first values show at once: alpha 0 from the colour's "from", and 0.5 from the scale's
    // key at time 0.
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_FLOAT_EQ(w.Rect("Panel").scale, 0.5f);
    // Half way, green is between 1 and 0.5, so 0.75. The "to" colour has three numbers and its
    // missing alpha counts as 1, so alpha goes from 0 to 1 and stands at 0.5. The scale is exactly
    // on its middle key.
    anim.Advance(0.5f);
    EXPECT_NEAR(image->color.g, 0.75f, 1e-5);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(w.Rect("Panel").scale, 1.2f);
    // 0.75 s is half way between the keys at 0.5 s and 1 s, so the scale is half way from 1.2 to
    // 1, which is 1.1.
    anim.Advance(0.25f);
    EXPECT_NEAR(w.Rect("Panel").scale, 1.1f, 1e-5);
    anim.Advance(1);
    EXPECT_EQ(image->color, (eng::Color{1, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(w.Rect("Panel").scale, 1);
}

// A clip's targets must be found anew for each clone. If a clone kept the template's Body, hitting
// one zombie would colour the template or the other zombies.
TEST(Animator, ClonesPlayTheirOwnClipsOnTheirOwnChildren) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [], "templates": [
      {"name": "Zombie", "components": [{"type": "Animator", "parameters": {"Hit": false}, "clips": {"Hit": {
        "true": {"target": "Body", "property": "color", "to": [1, 0, 0], "duration": 0.2},
        "false": {"target": "Body", "property": "color", "to": [1, 1, 1], "duration": 0.2}}}}],
       "children": [{"name": "Body", "components": [{"type": "SpriteRenderer"}]}]}
    ]})"))
        << w.error;
    GameObject* templ = w.scene->FindTemplate("Zombie");
    GameObject* a = w.scene->Instantiate(templ, {0, 0, 0}, 0);
    GameObject* b = w.scene->Instantiate(templ, {1, 0, 0}, 0);
    a->GetComponent<Animator>()->SetBool("Hit", true);
    a->GetComponent<Animator>()->Advance(0.2f);
    // Reads the colour of the first child, which is Body in the template and in both clones.
    auto color = [](GameObject* o) { return o->Children()[0]->GetComponent<eng::SpriteRenderer>()->color; };
    EXPECT_EQ(color(a), (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(color(b), (eng::Color{1, 1, 1, 1}));
    EXPECT_EQ(color(templ), (eng::Color{1, 1, 1, 1}));
    EXPECT_FALSE(b->GetComponent<Animator>()->GetBool("Hit"));
}

// Parameters are not C++ members, yet they can be read and written by name like fields.
TEST(Animator, ProbesAndSetReachParametersByName) {
    AnimWorld w;
    ASSERT_TRUE(w.Load(kSlidingPanel)) << w.error;
    Animator& anim = w.Anim("Panel");
    nlohmann::json v;
    ASSERT_TRUE(eng::ReadField(anim, "Active", v));
    EXPECT_EQ(v, false);
    // The write has to act like SetBool and start the clip, not just store the value.
    ASSERT_TRUE(anim.WriteDynamicField("Active", true)); // what `set` does
    EXPECT_TRUE(anim.GetBool("Active"));
    EXPECT_TRUE(anim.IsPlaying("Active"));
    // An unknown name is refused with false and creates no parameter.
    EXPECT_FALSE(anim.WriteDynamicField("Missing", true));
}

// The messages are matched in part, so a case pins down only what it is about. Tracks in a list
// are counted from 1, as in "track 2" for the second one.
TEST(Animator, BadClipDataFailsTheLoadNamingWhatIsWrong) {
    KnownSprites sprites{"flash_0"};
    // The components are the whole component list of the object Thing, so a case can also leave
    // out the component that a property needs, such as a RectTransform for alpha.
    struct Case {
        const char* components;
        const char* message;
    } cases[] = {
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": {"property": "rotation", "to": 1}}}})",
         "clips.A.true: unknown property 'rotation'"},
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": [{"property": "alpha", "to": 1}, {"property": "alpha", "too": 1}]}}})",
         "clips.A.true: track 2: unknown key \"too\""},
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": {"property": "alpha", "to": 1, "ease": "bounce"}}}})",
         "\"ease\" must be linear, easeIn, easeOut or easeInOut"},
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"yes": {"property": "alpha", "to": 1}}}})",
         "\"yes\" is not \"true\" or \"false\""},
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"B": {"true": {"property": "alpha", "to": 1}}}})",
         "clips.B: there is no parameter 'B'"},
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": {"property": "alpha", "to": 1, "loop": true}}}})",
         "a looping track needs a duration"},
        {R"({"type": "RectTransform"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": {"property": "anchoredPosition", "to": [1, 2, 3]}}}})",
         "anchoredPosition values are [x, y]"},
        {R"({"type": "SpriteRenderer"}, {"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": {"property": "spriteFrames", "frames": ["flash_0", "flash_9"]}}}})",
         "unknown sprite 'flash_9'"},
        {R"({"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"true": {"property": "alpha", "to": 0}}}})",
         "track 1 (alpha): 'Thing' has no RectTransform"},
        {R"({"type": "Animator", "parameters": {"A": false},
            "clips": {"A": {"false": {"target": "Knob", "property": "active", "value": false}}}})",
         "clips.A.false, track 1 (active): 'Thing' has no child 'Knob'"},
        {R"({"type": "Animator", "parameters": {"A": 1}})", "parameter 'A' must be true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The resolver knows flash_0 alone, which makes flash_9 the one unknown sprite in the list
        // of frames.
        AnimWorld w(&sprites);
        EXPECT_FALSE(
            w.Load(std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.components + "]}]}"));
        EXPECT_NE(w.error.find(c.message), std::string::npos) << w.error;
        // Every message must also name the object and the component, or the fault would be hard to
        // find in a large scene.
        EXPECT_NE(w.error.find("object 'Thing', component 'Animator'"), std::string::npos) << w.error;
    }
}

// Bad clip data is refused with the path to the fault: the parameter, the value, the track, then what is
// wrong.
TEST(Animator, BadClipDataIsReportedWithItsWholePath) {
    KnownSprites sprites{"flash_0"};
    // Some cases aim at the range of a float, which ends near 3.4e38. 1e39 is too large by itself;
    // a delay and a duration of 3e38 are each allowed, but their sum of 6e38 is not.
    struct Case {
        const char* clips;
        const char* message;
    } cases[] = {
        {R"({"A": 5})", R"(clips.A must be {"true": clip, "false": clip})"},
        {R"({"A": {"true": {"tracks": [], "instant": 1}}})",
         R"(clips.A.true: "instant" must be true or false)"},
        {R"({"A": {"true": {"instant": true}}})", R"(clips.A.true: a clip object needs "tracks")"},
        {R"({"A": {"false": 5}})",
         R"(clips.A.false: a clip is a track, a list of tracks or {"tracks": [...]})"},
        {R"({"A": {"true": {"tracks": [{"property": "alpha", "to": 1}, {"property": "alpha"}]}}})",
         R"(clips.A.true: track 2: a alpha track needs "to" (or "keys"))"},
        {R"({"A": {"true": [{"property": "alpha", "keys": [[1, 0], [0.5, 1]]}]}})",
         "clips.A.true: track 1: key times must not go back"},
        {R"({"A": {"true": {"property": "localPosition", "from": [1, 2], "to": [1, 2, 3]}}})",
         "clips.A.true: all values of a track need the same number of components"},
        {R"({"A": {"true": [{"property": "spriteFrames", "frames": ["flash_0"], "frameTime": 0}]}})",
         R"(clips.A.true: track 1: "frameTime" must be more than 0)"},
        {R"({"A": {"true": {"property": "active", "value": true, "delay": 1}}})",
         R"(clips.A.true: unknown key "delay" for property "active")"},
        {R"({"A": {"true": {"property": "alpha", "to": 1, "delay": 1e39}}})",
         R"(clips.A.true: "delay" must be a number of seconds, 0 or more)"},
        {R"({"A": {"true": [{"property": "scale", "to": 1e39}]}})",
         "clips.A.true: track 1: scale values are numbers"},
        {R"({"A": {"true": {"property": "alpha", "to": 1, "delay": 3e38, "duration": 3e38}}})",
         "clips.A.true: the track's delay and times add up to too many seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clips);
        AnimWorld w(&sprites);
        // Thing has both a RectTransform and a SpriteRenderer, so every property used here finds
        // its component and the clip data alone is at fault.
        EXPECT_FALSE(
            w.Load(std::string(R"({"objects": [{"name": "Thing", "components": [{"type": "RectTransform"},
            {"type": "SpriteRenderer"}, {"type": "Animator", "parameters": {"A": false}, "clips": )") +
                   c.clips + "}]}]}"));
        // Compares the whole message, unlike the test before it: any change of wording or path
        // shows up here.
        EXPECT_EQ(w.error, std::string("anim.json: object 'Thing', component 'Animator': ") + c.message);
    }
}

} // namespace

// A held play clock (a paused match) holds the world's animations where they stand, frame and
// tween, while the canvas goes on (an animator on the canvas object, and one on a widget);
// "clock" in the data overrides the choice by place.
TEST(Animator, AHeldPlayClockHoldsTheWorldAndLeavesTheCanvasRunning) {
    KnownSprites sprites{"fall_0", "fall_1", "fall_2", "fall_3"};
    // Builds the JSON of an animator with one parameter, false at first, and one clip for true. A
    // null clock leaves the field out altogether, so that the default by place is what gets
    // tested.
    auto animator = [](const char* clock, const char* parameter, const std::string& track) {
        const std::string field = clock ? std::string(R"("clock": ")") + clock + "\", " : "";
        return std::string(R"({"type": "Animator", )") + field + R"("parameters": {")" + parameter +
               R"(": false}, "clips": {")" + parameter + R"(": {"true": )" + track + "}}}";
    };
    // Four frames of 0.1 s last 0.4 s, as long as the fade below, so both are equally far along at
    // any moment.
    const std::string fall =
        R"({"property": "spriteFrames", "frames": ["fall_0", "fall_1", "fall_2", "fall_3"], "frameTime": 0.1})";
    // An empty target means the animator's own object; the canvas animator names its child Hud
    // instead.
    auto fade = [](const char* target) {
        return std::string(R"({"target": ")") + target +
               R"(", "property": "alpha", "from": 0, "to": 1, "duration": 0.4})";
    };
    struct Case {
        const char* clock; // as the data says, or by place when null
        bool worldHeld, canvasHeld;
    };
    // Without a clock the world is held and the canvas runs. "play" holds both, "interface" holds
    // neither.
    const Case cases[] = {{nullptr, true, false}, {"play", true, true}, {"interface", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock ? c.clock : "by place");
        AnimWorld w(&sprites);
        ASSERT_TRUE(w.Load(R"({"objects": [
          {"name": "Zombie", "components": [{"type": "SpriteRenderer"}, )" +
                           animator(c.clock, "Die", fall) + R"(]},
          {"name": "Canvas", "components": [{"type": "Canvas"}, )" +
                           animator(c.clock, "Dim", fade("Hud")) + R"(], "children": [
            {"name": "Hud", "components": [{"type": "RectTransform"}]},
            {"name": "Panel", "components": [{"type": "RectTransform"}, )" +
                           animator(c.clock, "Active", fade("")) + R"(]}]}
        ]})"))
            << w.error;
        auto* sr = w.Find("Zombie")->GetComponent<eng::SpriteRenderer>();
        w.Anim("Zombie").SetBool("Die", true);
        w.Anim("Canvas").SetBool("Dim", true);
        w.Anim("Panel").SetBool("Active", true);
        // 0.15 s puts the fall in frame 1 and the fades at 0.15 / 0.4 = 0.375, the values a held
        // animator must keep.
        w.Frames(15, 0.01f); // 0.15 s
        w.scene->HoldPlayClock(true);
        // Ten seconds of frames, far more than the 0.4 s clips need: whatever is not held has
        // certainly reached its end, fall_3 or an alpha of 1.
        w.Frames(1000, 0.01f);
        EXPECT_EQ(sr->sprite.name, c.worldHeld ? "fall_1" : "fall_3");
        for (const char* rect : {"Hud", "Panel"}) {
            SCOPED_TRACE(rect);
            EXPECT_NEAR(w.Rect(rect).alpha, c.canvasHeld ? 0.375f : 1.0f, 1e-4);
        }
        w.scene->HoldPlayClock(false);
        // Held animators go on from 0.15 s to 0.25 s, which is frame 2 and an alpha of 0.25 / 0.4
        // = 0.625. Had the held time been counted, they would be at their ends by now.
        w.Frames(10, 0.01f); // 0.1 s more of play
        EXPECT_EQ(sr->sprite.name, c.worldHeld ? "fall_2" : "fall_3");
        if (c.canvasHeld) {
            EXPECT_NEAR(w.Rect("Panel").alpha, 0.625f, 1e-4);
        }
    }
}

// An unknown clock name fails the load instead of falling back to the choice by place. The check
// asks only that the message mentions the clock, not for its exact wording.
TEST(Animator, AClockThatIsNeitherPlayNorInterfaceFailsTheLoad) {
    AnimWorld w;
    EXPECT_FALSE(w.Load(R"({"objects": [{"name": "A", "components": [
        {"type": "Animator", "clock": "wall", "parameters": {"On": false}}]}]})"));
    EXPECT_THAT(w.error, testing::HasSubstr("clock"));
}
