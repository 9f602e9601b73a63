// Trigger contacts reach both sides after the physics step, with the other
// collider's tag; removing a collider or an object ends its contacts. Rays and
// box queries see what a collider on the asking layer would touch.
#include "EngineTestComponents.h"
#include "LogCapture.h"
#include "TestWorld.h"

#include <algorithm>
#include <gmock/gmock.h>

using test::Log;
using test::Probe;
using test::TestWorld;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A player walking into a zone trigger; a wall that blocks.
const char* kScene = R"({"objects": [
    {"name": "Player", "tag": "Player", "position": [-3, 0],
     "components": [{"type": "Body"}, {"type": "CircleCollider", "radius": 0.5},
                    {"type": "Probe", "label": "player"}]},
    {"name": "Zone", "tag": "Zone", "position": [0, 0],
     "components": [{"type": "CircleCollider", "radius": 1, "isTrigger": true}, {"type": "Probe", "label": "zone"}]},
    {"name": "Wall", "tag": "Obstacle", "position": [6, 0],
     "components": [{"type": "BoxCollider", "size": [1, 10]}]}
]})";

} // namespace

TEST(Triggers, EnterAndExitReachBothSidesAfterTheStep) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene)) << w.lastError;
    Log().clear();
    auto* body = w.Find("Player")->GetComponent<eng::Body>();
    body->SetVelocity({5, 0});
    w.RunUntil(0.3); // reaches x = -1.5: the edges touch at -1.5
    w.RunUntil(0.45);
    EXPECT_THAT(Log(), ElementsAre("player enter Zone#Zone", "zone enter Player#Player"));
    Log().clear();
    w.RunUntil(1.0); // past the zone
    EXPECT_THAT(Log(), ElementsAre("player exit Zone#Zone", "zone exit Player#Player"));
    // The wall is solid: the player stops in front of it.
    w.RunUntil(3);
    EXPECT_NEAR(w.Find("Player")->Position().x, 5.0, 0.05);
}

TEST(Triggers, RemovingAColliderReportsTheEndOfItsContacts) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene)) << w.lastError;
    w.Find("Player")->SetPosition({0, 0, 0});
    w.RunUntil(0.05);
    Log().clear();
    auto* collider = w.Find("Player")->GetComponent<eng::CircleCollider>();
    w.scene->RemoveComponent(collider);
    EXPECT_THAT(Log(), IsEmpty()) << "nothing of the game runs inside the removal";
    EXPECT_EQ(w.Find("Player")->GetComponent<eng::CircleCollider>(), nullptr);
    w.Frame();
    EXPECT_THAT(Log(), ElementsAre("player exit Zone#Zone", "zone exit Player#Player"));
    Log().clear();
    w.RunUntil(1);
    EXPECT_THAT(Log(), IsEmpty());
}

TEST(Triggers, ADestroyedObjectsContactsEndOnBothSidesAndNothingFollows) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene)) << w.lastError;
    w.Find("Player")->SetPosition({0, 0, 0});
    w.RunUntil(0.05);
    Log().clear();
    w.scene->Destroy(w.Find("Zone"));
    w.Frame();
    // The zone is told too: it can put things right (show the arrow again) as it goes.
    EXPECT_THAT(Log(), ElementsAre("disable zone", "player exit Zone#Zone", "zone exit Player#Player"));
    Log().clear();
    w.RunUntil(1);
    EXPECT_THAT(Log(), IsEmpty());
}

TEST(Triggers, AnInactiveObjectTakesNoPartAndComesBackWhenActivated) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene)) << w.lastError;
    Log().clear();
    w.Find("Zone")->SetActive(false);
    w.Find("Player")->SetPosition({0, 0, 0});
    w.RunUntil(2); // long enough for a resting body to count as idle
    EXPECT_THAT(Log(), ElementsAre("disable zone"));
    Log().clear();
    w.Find("Zone")->SetActive(true);
    w.RunUntil(2.5);
    EXPECT_THAT(Log(), ElementsAre("player enter Zone#Zone", "zone enter Player#Player"));
}

// A held world (a paused match) moves nothing and begins no contact; let go, it goes on from
// where it stood, with the velocities it had.
TEST(Physics, AHeldWorldStandsStillAndGoesOnWhereItStood) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene)) << w.lastError;
    Log().clear();
    auto* body = w.Find("Player")->GetComponent<eng::Body>();
    body->SetVelocity({5, 0});
    w.RunUntil(0.2);
    const float stood = w.Find("Player")->Position().x;
    eng::PhysicsWorld& world = w.scene->System<eng::PhysicsWorld>();
    world.SetHeld(true);
    w.RunUntil(2); // free, it would have crossed the zone and reached the wall
    EXPECT_EQ(w.Find("Player")->Position().x, stood);
    EXPECT_EQ(body->Position().x, stood);
    EXPECT_THAT(Log(), IsEmpty());
    world.SetHeld(false);
    w.RunUntil(2.3); // 0.3 s more: the edges meet 0.3 s after it stood, at -1.5
    EXPECT_NEAR(w.Find("Player")->Position().x, stood + 1.5f, 0.05);
    w.RunUntil(2.35);
    EXPECT_THAT(Log(), ElementsAre("player enter Zone#Zone", "zone enter Player#Player"));

    // Held again inside the zone and against the wall: a body put there is not pushed out, and a
    // collider taken away still ends its contacts.
    Log().clear();
    world.SetHeld(true);
    body->SetVelocity({0, 0});
    w.Find("Player")->SetPosition({5.3f, 0, 0});
    w.RunUntil(3);
    EXPECT_EQ(w.Find("Player")->Position().x, 5.3f);
    w.Find("Player")->SetPosition({0, 0, 0});
    w.RunUntil(3.2);
    EXPECT_THAT(Log(), IsEmpty()) << "no contact begins in a held world";
    w.scene->RemoveComponent(w.Find("Zone")->GetComponent<eng::CircleCollider>());
    w.Frame();
    EXPECT_THAT(Log(), ElementsAre("player exit Zone#Zone", "zone exit Player#Player"));
}

TEST(Physics, BodyAndTransformStayInSync) {
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene)) << w.lastError;
    eng::GameObject* p = w.Find("Player");
    auto* body = p->GetComponent<eng::Body>();
    p->SetPosition({1, 2, 5});
    EXPECT_EQ(body->Position(), eng::Vec2(1, 2));
    body->SetVelocity({0, 2});
    w.RunUntil(1.0);
    EXPECT_NEAR(p->Position().y, 4, 0.05);
    EXPECT_FLOAT_EQ(p->Position().z, 5) << "physics never touches z";
    EXPECT_NEAR(body->Position().y, p->Position().y, 1e-6);
}

namespace {

// A sensor tree: Root (a kinematic body) > Mid > Leaf, with one trigger on one
// of them; its fixture sits on the root's body wherever it is.
std::string SensorTree(const std::string& triggerOn, const std::string& offInData) {
    auto node = [&](const std::string& name, const std::string& extra, const std::string& children) {
        std::string s = R"({"name": ")" + name + R"(")";
        if (name == offInData) s += R"(, "active": false)";
        s += R"(, "components": [)" + extra;
        if (name == triggerOn) {
            if (!extra.empty()) s += ", ";
            s +=
                R"({"type": "CircleCollider", "radius": 1, "isTrigger": true}, {"type": "Probe", "label": "sensor"})";
        }
        s += "]";
        if (!children.empty()) s += R"(, "children": [)" + children + "]";
        return s + "}";
    };
    std::string leaf = node("Leaf", "", "");
    std::string mid = node("Mid", "", leaf);
    std::string root = node("Root", R"({"type": "Body", "bodyType": "kinematic"})", mid);
    return R"({"objects": [
      {"name": "Player", "tag": "Player", "position": [-3, 0],
       "components": [{"type": "Body"}, {"type": "CircleCollider", "radius": 0.5}, {"type": "Probe", "label": "player"}]},
      )" + root +
           "]}";
}

} // namespace

TEST(Triggers, ASwitchedOffColliderSendsNoEventsWhereverItsFixtureSits) {
    struct Case {
        const char* triggerOn;
        const char* switchedOff; // "" switches nothing off: the player walks through the trigger
        bool inData;             // off from the start, or switched off once the scene runs
    } cases[] = {
        {"Root", "", false},     {"Mid", "", false},     {"Leaf", "", false},     {"Root", "Root", true},
        {"Root", "Root", false}, {"Mid", "Mid", true},   {"Mid", "Mid", false},   {"Mid", "Root", true},
        {"Mid", "Root", false},  {"Leaf", "Leaf", true}, {"Leaf", "Leaf", false}, {"Leaf", "Mid", true},
        {"Leaf", "Mid", false},  {"Leaf", "Root", true}, {"Leaf", "Root", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("trigger on ") + c.triggerOn +
                     ", switched off: " + (*c.switchedOff ? c.switchedOff : "nothing") +
                     (c.inData ? " in the data" : " at run time"));
        Log().clear();
        TestWorld w;
        ASSERT_TRUE(w.Load(SensorTree(c.triggerOn, c.inData ? c.switchedOff : ""))) << w.lastError;
        if (!c.inData && *c.switchedOff) w.Find(c.switchedOff)->SetActive(false);
        Log().clear();
        w.Find("Player")->GetComponent<eng::Body>()->SetVelocity({5, 0});
        w.RunUntil(1.2); // from x = -3 to x = 3, through the trigger at the origin
        std::vector<std::string> entered;
        for (const std::string& line : Log())
            if (line.find(" enter ") != std::string::npos) entered.push_back(line);
        if (*c.switchedOff)
            EXPECT_THAT(entered, IsEmpty());
        else
            EXPECT_THAT(entered, ElementsAre("player enter " + std::string(c.triggerOn) + "#",
                                             "sensor enter Player#Player"));
    }
}

TEST(Physics, ABodyFollowsItsObjectWhenAnyAncestorMoves) {
    for (const char* type : {"dynamic", "kinematic", "static"}) {
        for (int depth = 0; depth <= 2; ++depth) {
            SCOPED_TRACE(std::string(type) + " body at depth " + std::to_string(depth));
            const std::string body = std::string(R"({"type": "Body", "bodyType": ")") + type + R"("})";
            auto at = [&](int d) { return d == depth ? body : std::string(); };
            TestWorld w;
            ASSERT_TRUE(
                w.Load(R"({"objects": [{"name": "Root", "position": [1, 1], "components": [)" + at(0) +
                       R"(], "children": [{"name": "Child", "position": [2, 0], "components": [)" + at(1) +
                       R"(], "children": [{"name": "Grandchild", "position": [0, 3], "components": [)" +
                       at(2) + "]}]}]}]}"))
                << w.lastError;
            eng::GameObject* carrier = w.Find(depth == 0 ? "Root" : depth == 1 ? "Child" : "Grandchild");
            auto* b = carrier->GetComponent<eng::Body>();
            ASSERT_NE(b, nullptr);
            w.Find("Root")->SetPosition({10, 5, 0});
            const eng::Vec3 expected = carrier->Position();
            EXPECT_NEAR(b->Position().x, expected.x, 1e-5f);
            EXPECT_NEAR(b->Position().y, expected.y, 1e-5f);
            w.Frames(3); // the physics steps leave it where its parents put it
            EXPECT_NEAR(carrier->Position().x, expected.x, 1e-5f);
            EXPECT_NEAR(carrier->Position().y, expected.y, 1e-5f);
        }
    }
}

namespace {

// Takes its own collider away when a contact of it ends: a chain of these
// passes one removal down the line, one delivery round per link.
class ChainLink : public eng::Behaviour<ChainLink> {
  public:
    void OnTriggerExit(eng::Collider&) override {
        if (auto* c = GetComponent<eng::CircleCollider>()) scene().RemoveComponent(c);
    }
};
const eng::ComponentClass* const kChainLink = eng::Registry::Get().Add<ChainLink>("ChainLink");

} // namespace

TEST(Triggers, AChainOfHandlersLongerThanTheRoundLimitIsLoggedAndFinishesLater) {
    constexpr int kLinks = 70; // more than the 64 rounds of one delivery
    std::string objects;
    for (int i = 0; i < kLinks; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) + R"(", "position": [)" +
                   std::to_string(i) + R"(, 0], "components": [{"type": "Body"},
                     {"type": "CircleCollider", "radius": 0.6, "isTrigger": true}, {"type": "ChainLink"}]})";
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [)" + objects + "]}")) << w.lastError;
    w.RunUntil(0.1); // every link touches its neighbours
    test::LogCapture captured;
    w.scene->RemoveComponent(w.Find("L0")->GetComponent<eng::CircleCollider>());
    w.Frame();
    std::string log = captured.Take();
    EXPECT_THAT(log, testing::HasSubstr("trigger handlers kept ending contacts for 64 rounds"));
    w.RunUntil(0.3);
    int left = 0;
    for (int i = 0; i < kLinks; ++i)
        left += w.Find("L" + std::to_string(i))->GetComponent<eng::CircleCollider>() != nullptr;
    EXPECT_EQ(left, 0) << "what the limit held back is delivered later";
}

namespace {

// A trigger (the eyes) and a solid walker starting inside it, each with the collision layer and
// ignored layers given; and a second solid pair walking into each other on those same settings.
std::string LayerScene(const std::string& eyes, const std::string& walker) {
    return R"({"objects": [
      {"name": "Eyes", "tag": "Zone", "position": [0, 0],
       "components": [{"type": "CircleCollider", "radius": 1, "isTrigger": true)" +
           eyes + R"(}, {"type": "Probe", "label": "eyes"}]},
      {"name": "Walker", "tag": "Player", "position": [0.5, 0],
       "components": [{"type": "Body"}, {"type": "CircleCollider", "radius": 0.3)" +
           walker + R"(}]},
      {"name": "Left", "position": [-2, 10],
       "components": [{"type": "Body"}, {"type": "CircleCollider", "radius": 0.5)" +
           eyes + R"(}]},
      {"name": "Right", "position": [2, 10],
       "components": [{"type": "Body", "bodyType": "kinematic"}, {"type": "CircleCollider", "radius": 0.5)" +
           walker + R"(}]}
    ]})";
}

} // namespace

// A pair meets (touches, pushes, reports its contact) unless either side ignores the other's
// layer; the layer names are the scene's own and "" is the default layer.
TEST(Triggers, CollidersOnLayersThatIgnoreEachOtherNeverMeet) {
    struct Case {
        const char* name;
        std::string eyes, walker;
        bool meet;
    } cases[] = {
        {"both on the default layer", "", "", true},
        {"one crowd whose members ignore their own layer", R"(, "layer": "Crowd", "ignoreLayers": ["Crowd"])",
         R"(, "layer": "Crowd", "ignoreLayers": ["Crowd"])", false},
        {"the ignoring side alone says so", R"(, "layer": "Eyes", "ignoreLayers": ["Crowd"])",
         R"(, "layer": "Crowd")", false},
        {"the other side alone says so", R"(, "layer": "Eyes")",
         R"(, "layer": "Crowd", "ignoreLayers": ["Eyes"])", false},
        {"the default layer ignored by its empty name", "", R"(, "layer": "Crowd", "ignoreLayers": [""])",
         false},
        {"a layer that ignores others still meets the default",
         R"(, "layer": "Crowd", "ignoreLayers": ["Crowd"])", "", true},
        {"ignoring a third layer changes nothing here", R"(, "layer": "Eyes", "ignoreLayers": ["Walls"])",
         R"(, "layer": "Crowd", "ignoreLayers": ["Eyes2"])", true},
    };
    for (const Case& c : cases) {
        TestWorld w;
        ASSERT_TRUE(w.Load(LayerScene(c.eyes, c.walker))) << c.name << ": " << w.lastError;
        Log().clear();
        w.Find("Right")->GetComponent<eng::Body>()->SetVelocity({-4, 0});
        w.RunUntil(2);
        if (c.meet)
            EXPECT_THAT(Log(), ElementsAre("eyes enter Walker#Player")) << c.name;
        else
            EXPECT_THAT(Log(), IsEmpty()) << c.name;
        // Solid shapes that meet push: the kinematic walker shoves the other one ahead of it to the left;
        // shapes that never meet pass through each other and the other one stays where it stood.
        const float left = w.Find("Left")->Position().x;
        if (c.meet)
            EXPECT_LT(left, -4) << c.name;
        else
            EXPECT_FLOAT_EQ(left, -2) << c.name;
        EXPECT_LT(w.Find("Right")->Position().x, -5) << c.name;
    }
}

namespace {

// Along the x axis: a zone trigger round the origin, a post on a layer of its own, a shy post that
// ignores the default layer, a wall, and a moving crate on a body.
const char* kRayScene = R"({"objects": [
    {"name": "Zone", "tag": "Zone", "position": [0, 0],
     "components": [{"type": "CircleCollider", "radius": 1, "isTrigger": true}]},
    {"name": "Post", "position": [3, 0], "components": [{"type": "CircleCollider", "radius": 0.5, "layer": "Posts"}]},
    {"name": "Shy", "position": [-3, 0],
     "components": [{"type": "CircleCollider", "radius": 0.5, "layer": "Shy", "ignoreLayers": [""]}]},
    {"name": "Wall", "tag": "Obstacle", "position": [6, 0], "components": [{"type": "BoxCollider", "size": [1, 10]}]},
    {"name": "Crate", "position": [0, 20], "components": [{"type": "Body"}, {"type": "BoxCollider", "size": [1, 1]}]}
]})";

} // namespace

// A ray meets the nearest shape the asking layer would touch, triggers included, and never the shape
// it starts in; a box query gathers what overlaps it, seen the same way.
TEST(Physics, RaysAndBoxesSeeWhatTheAskingLayerWouldTouch) {
    TestWorld w;
    ASSERT_TRUE(w.Load(kRayScene)) << w.lastError;
    eng::PhysicsWorld& world = w.scene->System<eng::PhysicsWorld>();
    const auto solid = [](const eng::Collider& c) { return !c.isTrigger; };
    const struct Case {
        const char* name;
        eng::Vec2 from, to;
        eng::LayerFilter filter;
        bool solidOnly;
        const char* met; // null: nothing
        float x;         // where
    } cases[] = {
        {"the trigger first", {-10, 0.2f}, {10, 0.2f}, {}, false, "Zone", -0.98f},
        {"what the caller turns down is passed", {-10, 0}, {10, 0}, {}, true, "Post", 2.5f},
        {"a layer ignored by the asker is passed", {-10, 0}, {10, 0}, {"", {"Posts"}}, true, "Wall", 5.5f},
        {"the shy post is seen by other layers", {-10, 0}, {10, 0}, {"Posts", {}}, true, "Shy", -3.5f},
        {"from inside the zone", {0, 0}, {10, 0}, {}, false, "Post", 2.5f},
        {"the other way, from inside the post", {3, 0}, {-10, 0}, {}, false, "Zone", 1},
        {"short of the wall", {4, 0}, {5.4f, 0}, {}, false, nullptr, 0},
        {"above everything", {-10, 7}, {10, 7}, {}, false, nullptr, 0},
        {"no length", {-10, 0}, {-10, 0}, {}, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = world.RayCast(c.from, c.to, c.filter,
                                       c.solidOnly ? solid : std::function<bool(const eng::Collider&)>{});
        ASSERT_EQ(hit.has_value(), c.met != nullptr);
        if (!hit) continue;
        EXPECT_EQ(hit->collider->gameObject().Name(), c.met);
        EXPECT_NEAR(hit->point.x, c.x, 1e-3f);
        EXPECT_NEAR(hit->fraction, (c.x - c.from.x) / (c.to.x - c.from.x), 1e-4f);
    }

    const auto names = [&](eng::Vec2 lo, eng::Vec2 hi, const eng::LayerFilter& filter) {
        std::vector<std::string> out;
        for (eng::Collider* c : world.Overlapping(lo, hi, filter)) out.push_back(c->gameObject().Name());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_THAT(names({-4, -1}, {4, 1}, {}), ElementsAre("Post", "Zone"));
    EXPECT_THAT(names({4, 1}, {-4, -1}, {"Posts", {}}), ElementsAre("Post", "Shy", "Zone"));
    EXPECT_THAT(names({-4, -1}, {4, 1}, {"", {"Posts"}}), ElementsAre("Zone"));

    // A body that moved is found where it is now.
    w.Find("Crate")->SetPosition({0, 3, 0});
    EXPECT_THAT(names({-1, 2}, {1, 4}, {}), ElementsAre("Crate"));
    const auto hit = world.RayCast({0, 10}, {0, -10}, {});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().Name(), "Crate");
    EXPECT_NEAR(hit->point.y, 3.5f, 1e-3f);
}
