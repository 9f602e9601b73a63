// Trigger contacts reach both sides after the physics step, with the other
// collider's tag; removing a collider or an object ends its contacts.
#include "EngineTestComponents.h"
#include "TestWorld.h"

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
