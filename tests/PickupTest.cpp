// Pickups, their wobble and the timed clean-up of short-lived objects.
#include "Audio.h"
#include "GameObject.h"
#include "ItemCollectable.h"
#include "ItemShake.h"
#include "OptimizeObject.h"
#include "PlayerFixtures.h"
#include "StatisticManager.h"

#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;
using test::TestWorld;

namespace {

// The player stands at the origin; a zombie 20 units away; one pickup template with the given sounds.
std::string PickupScene(int itemIndex, const json& sounds) {
    // In nlohmann's brace syntax a list becomes an object only when each element is a pair that
    // starts with a string; any other list becomes an array. So {"position", {20, 0}} holds an
    // array of two numbers, and each component needs its own extra pair of braces to be an object
    // within the components array.
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"components", {{{"type", "StatisticManager"}}, {{"type", "CameraShake"}}}}});
    objects.push_back({{"name", "Player"},
                       {"tag", "Player"},
                       {"components", {{{"type", "Body"}}, {{"type", "CircleCollider"}, {"radius", 0.45}}}}});
    objects.push_back({{"name", "Zombie"},
                       {"tag", "Enemie"},
                       {"position", {20, 0}},
                       {"components", {{{"type", "Body"}}, {{"type", "CircleCollider"}, {"radius", 0.45}}}}});
    // The sound source sits on an object of its own, so its play count and clip can still be read
    // once the pickup is gone.
    objects.push_back(
        {{"name", "PickUpSource"}, {"tag", "PickUpSource"}, {"components", {{{"type", "AudioSource"}}}}});
    json templ = {{"name", "Pickup"},
                  {"components",
                   {{{"type", "CircleCollider"}, {"radius", 0.4}, {"isTrigger", true}},
                    {{"type", "ItemCollectable"}, {"_itemIndex", itemIndex}, {"PickUpSFXs", sounds}}}}};
    json blink = {{"name", "Blink"}, {"components", {{{"type", "OptimizeObject"}, {"Timer", 0}}}}};
    json puff = {{"name", "Puff"}, {"components", {{{"type", "OptimizeObject"}, {"Timer", 0.5}}}}};
    // Templates are kept apart from the objects, so the scene starts with no pickup, and a test
    // adds one with Instantiate.
    return json{{"objects", objects}, {"templates", {templ, blink, puff}}}.dump();
}

const json kFiveSounds = {"s0", "s1", "s2", "s3", "s4"};

// A gtest ASSERT cannot be used in a constructor, so the result of loading is kept in loaded and
// each test asserts it first. When loading fails, sm stays null.
struct Field {
    explicit Field(int itemIndex = 1, const json& sounds = kFiveSounds, int seed = 1) : w(seed) {
        loaded = w.Load(PickupScene(itemIndex, sounds));
        if (loaded) sm = w.Get<StatisticManager>("Main Camera");
    }
    // Needs a loaded scene. The returned pointer must not be used after the frames in which the
    // player takes the pickup.
    eng::GameObject* Drop(eng::Vec3 at) {
        return w.scene->Instantiate(w.scene->FindTemplate("Pickup"), at, 0);
    }
    eng::AudioSource* Source() const { return w.Get<eng::AudioSource>("PickUpSource"); }
    int Pickups() const { return test::CountNamed(*w.scene, "Pickup"); }

    TestWorld w;
    bool loaded = false;
    StatisticManager* sm = nullptr;
};

} // namespace

TEST(ItemCollectable, ThePlayerTakesItWithASoundAndItsEffect) {
    Field f(2);
    ASSERT_TRUE(f.loaded) << f.w.lastError;
    f.sm->_max_Bullets = 250;
    f.sm->_bullets = 100;
    // The radii add up to 0.45 + 0.4 = 0.85, so at a distance of 0.5 the pickup overlaps the
    // player from the start.
    eng::GameObject* pickup = f.Drop({0.5f, 0, 0});
    auto* item = pickup->GetComponent<ItemCollectable>();
    // Both references are already set when Instantiate returns, before any frame has run.
    EXPECT_EQ(item->SM.get(), f.sm);
    EXPECT_EQ(item->AudioSorcePickUp.get(), f.Source());
    f.w.RunUntil(0.05);
    EXPECT_EQ(f.Pickups(), 0);
    EXPECT_EQ(f.sm->_bullets, 120);
    EXPECT_EQ(f.Source()->plays, 1);
    // Which of the five clips plays is left to chance, so only the first letter they share is
    // checked.
    EXPECT_EQ(f.Source()->clip.name.substr(0, 1), "s");
}

TEST(ItemCollectable, AtTheMaximumItIsStillConsumedWithItsSound) {
    Field f(6);
    ASSERT_TRUE(f.loaded) << f.w.lastError;
    f.sm->_hp = f.sm->_max_HP = 100;
    f.Drop({0, 0, 0});
    f.w.RunUntil(0.05);
    EXPECT_EQ(f.Pickups(), 0);
    EXPECT_EQ(f.sm->_hp, 100);
    EXPECT_EQ(f.Source()->plays, 1);
}

TEST(ItemCollectable, AZombieOrAProjectileTouchingItChangesNothing) {
    // Index 3 adds a coin when the player takes it, so a count still at zero shows that the effect
    // did not run.
    Field f(3);
    ASSERT_TRUE(f.loaded) << f.w.lastError;
    f.Drop({20, 0, 0}); // on the zombie
    f.w.RunUntil(0.5);
    EXPECT_EQ(f.Pickups(), 1);
    EXPECT_EQ(f.sm->CoinsPerRound, 0);
    EXPECT_EQ(f.Source()->plays, 0);
}

TEST(ItemCollectable, PicksEachOfItsFirstFiveSoundsAndNoOther) {
    Field f(0, {"s0", "s1", "s2", "s3", "s4", "s5", "s6"});
    ASSERT_TRUE(f.loaded) << f.w.lastError;
    std::set<std::string> heard;
    // With even picks among five sounds, the chance that 200 draws miss one is about 5 * 0.8^200,
    // far below one in a billion.
    for (int i = 0; i < 200; ++i) {
        f.Drop({0, 0, 0});
        // Six frames, 0.05 s, let the player take this pickup before the clip is read and the next
        // one is dropped.
        f.w.Frames(6);
        heard.insert(f.Source()->clip.name);
    }
    EXPECT_EQ(f.Source()->plays, 200);
    EXPECT_EQ(heard, (std::set<std::string>{"s0", "s1", "s2", "s3", "s4"}));
}

TEST(ItemCollectable, WithFewerSoundsItPicksAmongThoseItHasAndWithNoneItIsSilent) {
    {
        Field f(0, {"only", "other"});
        ASSERT_TRUE(f.loaded) << f.w.lastError;
        std::set<std::string> heard;
        for (int i = 0; i < 40; ++i) {
            f.Drop({0, 0, 0});
            f.w.Frames(6);
            heard.insert(f.Source()->clip.name);
        }
        EXPECT_EQ(heard, (std::set<std::string>{"only", "other"}));
    }
    {
        // An explicit empty array is needed here, since empty braces would make a json null.
        Field f(3, json::array());
        ASSERT_TRUE(f.loaded) << f.w.lastError;
        f.Drop({0, 0, 0});
        f.w.RunUntil(0.05);
        EXPECT_EQ(f.Pickups(), 0);
        EXPECT_EQ(f.Source()->plays, 0);
        EXPECT_EQ(f.sm->CoinsPerRound, 1); // the coin still counts
    }
}

TEST(ItemShake, JittersAroundWhereItAppearedThenRestsForOneFrame) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Coin", "position": [3, 4, 1],
        "components": [{"type": "ItemShake", "shakeDuration": 0.05, "shakeMagnitude": 0.1}]}]})"));
    eng::GameObject* coin = w.Find("Coin");
    auto* shake = w.Get<ItemShake>("Coin");
    EXPECT_EQ(shake->originalPosition, (eng::Vec3{3, 4, 1}));
    int rests = 0, jitters = 0;
    for (int i = 0; i < 60; ++i) {
        w.Frame();
        eng::Vec3 p = coin->Position();
        EXPECT_LE(std::fabs(p.x - 3), 0.1f + 1e-6);
        EXPECT_LE(std::fabs(p.y - 4), 0.1f + 1e-6);
        EXPECT_EQ(p.z, 1);
        // Only an exact match counts as rest, and elapsed must be back at zero in that same frame.
        if (p == eng::Vec3{3, 4, 1}) {
            ++rests;
            EXPECT_EQ(shake->elapsed, 0);
        } else {
            ++jitters;
        }
    }
    // Six frames of jitter (0.05 s at 120 frames a second), one of rest.
    EXPECT_NEAR(rests, 60 / 7, 1);
    // A cycle lasts seven frames, so 60 frames hold eight full cycles and four frames more: about
    // 8 rests and 52 jitters.
    EXPECT_GT(jitters, 45);
}

TEST(ItemShake, WithNoMagnitudeItStaysStill) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Coin", "position": [3, 4],
        "components": [{"type": "ItemShake", "shakeMagnitude": 0}]}]})"));
    for (int i = 0; i < 30; ++i) {
        w.Frame();
        EXPECT_EQ(w.Find("Coin")->Position(), (eng::Vec3{3, 4, 0}));
    }
}

TEST(OptimizeObject, RemovesItsObjectAfterItsTime) {
    Field f;
    ASSERT_TRUE(f.loaded) << f.w.lastError;
    f.w.scene->Instantiate(f.w.scene->FindTemplate("Puff"), {0, 5, 0}, 0);
    // The two times bracket the 0.5 s timer by 0.01 s each, a little more than one frame of 1/120
    // s.
    f.w.RunUntil(0.49);
    EXPECT_EQ(test::CountNamed(*f.w.scene, "Puff"), 1);
    f.w.RunUntil(0.51);
    EXPECT_EQ(test::CountNamed(*f.w.scene, "Puff"), 0);
}

TEST(OptimizeObject, WithNoTimeItGoesInTheFrameItAppeared) {
    Field f;
    ASSERT_TRUE(f.loaded) << f.w.lastError;
    f.w.scene->Instantiate(f.w.scene->FindTemplate("Blink"), {0, 5, 0}, 0);
    f.w.Frame();
    EXPECT_EQ(test::CountNamed(*f.w.scene, "Blink"), 0);
}
