// Scene data written to break the game: it must be refused with a clear line, or
// run, and never hang the frame loop or exhaust the machine.
#include "Registry.h"
#include "SceneLoader.h"
#include "Services.h"
#include "TestWorld.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using test::TestWorld;

namespace {

class StepCounter : public eng::Behaviour<StepCounter> {
  public:
    int steps = 0;
    void DeclareFields(eng::FieldVisitor&) override {}
    void FixedUpdate() override { ++steps; }
};
ZS_REGISTER_COMPONENT(StepCounter);

} // namespace

TEST(HostileSceneData, APhysicsStepTooSmallToCatchUpDropsTimeInsteadOfHanging) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "C", "components": [{"type": "StepCounter"}]}]})"))
        << w.lastError;
    // Positive, yet adding it to the physics clock changes nothing.
    w.scene->SetFixedDeltaTime(1e-30f);
    auto* counter = w.Get<StepCounter>("C");
    testing::internal::CaptureStderr();
    w.Frames(3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(counter->steps, 3 * eng::Scene::kMaxPhysicsStepsPerFrame);
    EXPECT_THAT(log, testing::HasSubstr("physics: a frame needed more than 64 steps of 1e-30 s"));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "said once: " << log;
}

TEST(HostileSceneData, AFrameThatFallsBehindKeepsTheStepsItCanAfford) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "C", "components": [{"type": "StepCounter"}]}]})"))
        << w.lastError;
    auto* counter = w.Get<StepCounter>("C");
    testing::internal::CaptureStderr();
    w.scene->Frame(1.0f); // 50 steps of 0.02 s: within the cap
    w.scene->Frame(1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(counter->steps, 50);
    testing::internal::CaptureStderr();
    w.scene->Frame(10.0f); // 500 steps due: 64 run, the rest is dropped
    w.scene->Frame(0.02f);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("the rest of its time is dropped"));
    EXPECT_EQ(counter->steps, 50 + 50 + eng::Scene::kMaxPhysicsStepsPerFrame);
}

TEST(HostileSceneData, IncludesThatMultiplyStopAtTheLimit) {
    char pattern[] = "/tmp/zs-includes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    // Eight levels that each include the next eight times: 8^8 leaves if nothing stops it.
    for (int level = 0; level < 8; ++level) {
        std::ofstream out(dir / ("level" + std::to_string(level) + ".json"));
        if (level == 7) {
            out << R"({"objects": [{"name": "Leaf"}]})";
            continue;
        }
        out << R"({"objects": [)";
        for (int i = 0; i < 8; ++i)
            out << (i ? "," : "") << R"({"include": "level)" << level + 1 << R"(.json"})";
        out << "]}";
    }
    std::string error;
    eng::Services services;
    auto scene = eng::LoadSceneText(R"({"objects": [{"include": "level0.json"}]})", "scene.json",
                                    dir.string(), services, error);
    EXPECT_EQ(scene, nullptr);
    EXPECT_THAT(error, testing::HasSubstr("more than 1000 includes in one scene"));
    std::filesystem::remove_all(dir);
}
