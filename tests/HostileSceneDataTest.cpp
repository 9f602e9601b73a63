// Scene data written to break the game: it must be refused with a clear line, or
// run, and never hang the frame loop or exhaust the machine.
#include "EngineTestComponents.h"
#include "GameRun.h"
#include "LogCapture.h"
#include "Physics.h"
#include "Registry.h"
#include "SceneLoader.h"
#include "Services.h"
#include "TestWorld.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

using test::TestWorld;

namespace {

// Counts the physics steps it is given, which lets a test see how many of them one frame ran. It
// offers no fields to scene data.
class StepCounter : public eng::Behaviour<StepCounter> {
  public:
    int steps = 0;
    void DeclareFields(eng::FieldVisitor&) override {}
    void FixedUpdate() override { ++steps; }
};
// Registration ties the class to its name, so that "type": "StepCounter" in the scenes below can
// create it.
ZS_REGISTER_COMPONENT(StepCounter);

} // namespace

// A float keeps about seven digits, so once the clock stands at some hundredths of a second,
// adding 1e-30 leaves it as it was, and a loop that steps until the clock catches up would not
// end. The cap ends it: 64 steps in each of 3 frames make 192.
TEST(HostileSceneData, APhysicsStepTooSmallToCatchUpDropsTimeInsteadOfHanging) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "C", "components": [{"type": "StepCounter"}]}]})"))
        << w.lastError;
    // Positive, yet adding it to the physics clock changes nothing.
    w.scene->SetFixedDeltaTime(1e-30f);
    auto* counter = w.Get<StepCounter>("C");
    // Started after the load, so that the log holds only what the frames write.
    test::LogCapture captured;
    w.Frames(3);
    const std::string log = captured.Take();
    EXPECT_EQ(counter->steps, 3 * eng::Scene::kMaxPhysicsStepsPerFrame);
    EXPECT_THAT(log, testing::HasSubstr("physics: a frame needed more than 64 steps of 1e-30 s"));
    // All three frames hit the cap, but there is a single line: the warning must not fill the log
    // at frame rate.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "said once: " << log;
}

// The time of a frame is stepped through by the frame after it. The four frames therefore run 0,
// 50, 50 and 64 steps.
TEST(HostileSceneData, AFrameThatFallsBehindKeepsTheStepsItCanAfford) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "C", "components": [{"type": "StepCounter"}]}]})"))
        << w.lastError;
    auto* counter = w.Get<StepCounter>("C");
    test::LogCapture captured;
    w.scene->Frame(1.0f); // 50 steps of 0.02 s: within the cap
    w.scene->Frame(1.0f);
    // 50 steps are below the cap of 64, so a slow frame of one second passes without a warning and
    // without loss.
    EXPECT_EQ(captured.Take(), "");
    EXPECT_EQ(counter->steps, 50);
    captured.Clear();
    w.scene->Frame(10.0f); // 500 steps due: 64 run, the rest is dropped
    // This short frame is the one that works off the ten seconds before it. Without it the cap
    // would not be reached and the count would stop at 100.
    w.scene->Frame(0.02f);
    EXPECT_THAT(captured.Take(), testing::HasSubstr("the rest of its time is dropped"));
    // 164 in all. The 436 steps over the cap are given up, not carried over to later frames.
    EXPECT_EQ(counter->steps, 50 + 50 + eng::Scene::kMaxPhysicsStepsPerFrame);
}

// Each file holds at most eight includes and the chain is short, so neither the size of a file nor
// the depth gives it away. Only a count kept over the whole scene can stop it.
TEST(HostileSceneData, IncludesThatMultiplyStopAtTheLimit) {
    char pattern[] = "/tmp/zs-includes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    // Eight levels that each include the next eight times: 8^8 leaves if nothing stops it.
    for (int level = 0; level < 8; ++level) {
        // The stream lives for one turn of the loop, so each file is closed and complete before
        // the scene is loaded.
        std::ofstream out(dir / ("level" + std::to_string(level) + ".json"));
        // The last level holds an object and no include, which makes the nesting finite: it is
        // refused for its number, not as a cycle.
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
    // No data folder is set here; the includes are found through the folder passed to
    // LoadSceneText.
    eng::Services services;
    auto scene = eng::LoadSceneText(R"({"objects": [{"include": "level0.json"}]})", "scene.json",
                                    dir.string(), services, error);
    // The whole scene is refused; the caller does not get the part that was built before the
    // limit.
    EXPECT_EQ(scene, nullptr);
    EXPECT_THAT(error, testing::HasSubstr("more than 1000 includes in one scene"));
    std::filesystem::remove_all(dir);
}

namespace {

// One scene and the complaint it must cause. `what` also becomes the test's name through CaseName.
struct HostileCase {
    const char* what;
    std::string json;
    const char* expected; // a part of the loader's message
};

// Takes the bare text so that the tables of different case types can share it. Two texts that
// differ only in punctuation would give the same name, which GoogleTest rejects.
std::string CaseName(const char* what) {
    std::string name = what;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// `more` goes straight after the object's name, so it must start with a comma, as in `,
// "position": [1e30, 0]`. `components` is the inside of a list and needs none in front.
std::string OneObject(const std::string& components, const std::string& more = "") {
    return R"({"objects": [{"name": "P")" + more + R"(, "components": [)" + components + "]}]}";
}

// Shared by two tables, PhysicsValues and Integers; their prefixes keep the tests apart.
class RefusedSceneData : public testing::TestWithParam<HostileCase> {};

// The message has to lead an author of scene data to the spot, so the expected texts include the
// names and the offending value. A refused load must also leave no scene behind.
TEST_P(RefusedSceneData, NamesFileObjectComponentAndField) {
    TestWorld w;
    EXPECT_FALSE(w.Load(GetParam().json)) << GetParam().what;
    EXPECT_THAT(w.lastError, testing::HasSubstr(GetParam().expected)) << GetParam().what;
    EXPECT_EQ(w.scene, nullptr);
}

// Box2D asserts on a negative damping and computes NaN masses and positions from shapes and
// speeds near the float limit; whatever the data holds reaches it only inside sane ranges.
INSTANTIATE_TEST_SUITE_P(
    PhysicsValues, RefusedSceneData,
    testing::Values(
        HostileCase{"damping at minus the float limit",
                    OneObject(R"({"type": "Body", "linearDamping": -3.4e38})"),
                    "test.json: object 'P', component 'Body': field 'linearDamping' holds -3.4e+38, which is "
                    "outside 0 to 1000"},
        HostileCase{"slightly negative damping", OneObject(R"({"type": "Body", "linearDamping": -0.001})"),
                    "component 'Body': field 'linearDamping' holds -0.001"},
        HostileCase{"velocity at the float limit", OneObject(R"({"type": "Body", "velocity": [3.4e38, 0]})"),
                    "component 'Body': field 'velocity' holds [3.4e+38,0], with a coordinate outside -10000 "
                    "to 10000"},
        HostileCase{"body placed beyond reach", OneObject(R"({"type": "Body", "position": [0, -1e30]})"),
                    "component 'Body': field 'position' holds [0,-1e+30], with a coordinate outside"},
        HostileCase{
            "radius at the float limit",
            OneObject(R"({"type": "Body"}, {"type": "CircleCollider", "radius": 3.4e38})"),
            "object 'P', component 'CircleCollider': field 'radius' holds 3.4e+38, which is outside 0 "
            "to 1000"},
        HostileCase{"negative radius", OneObject(R"({"type": "CircleCollider", "radius": -1})"),
                    "component 'CircleCollider': field 'radius' holds -1"},
        HostileCase{"box at the float limit",
                    OneObject(R"({"type": "Body"}, {"type": "BoxCollider", "size": [3.4e38, 1]})"),
                    "component 'BoxCollider': field 'size' holds [3.4e+38,1], with a coordinate outside 0 to "
                    "2000"},
        HostileCase{"shape far off its body", OneObject(R"({"type": "BoxCollider", "offset": [1e9, 0]})"),
                    "component 'BoxCollider': field 'offset' holds [1000000000.0,0]"},
        HostileCase{"object placed beyond reach",
                    OneObject(R"({"type": "Body"})", R"(, "position": [1e30, 0])"),
                    "object 'P': 'position' must be [x, y] or [x, y, z] of finite numbers from -100000 to "
                    "100000"},
        HostileCase{
            "a template's body",
            R"({"templates": [{"name": "T", "components": [{"type": "Body", "linearDamping": -1}]}]})",
            "object 'T', component 'Body': field 'linearDamping' holds -1"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return CaseName(info.param.what); });

// Whole numbers never wrap: 18446744073709551615 is not -1, nor 4294967297 one.
INSTANTIATE_TEST_SUITE_P(
    Integers, RefusedSceneData,
    testing::Values(
        HostileCase{
            "largest unsigned", OneObject(R"({"type": "Probe", "value": 18446744073709551615})"),
            "component 'Probe': field 'value' holds 18446744073709551615, which is outside -2147483648 "
            "to 2147483647"},
        HostileCase{"two to the 32 plus one", OneObject(R"({"type": "Probe", "value": 4294967297})"),
                    "field 'value' holds 4294967297, which is outside"},
        HostileCase{"one above the largest int", OneObject(R"({"type": "Probe", "value": 2147483648})"),
                    "field 'value' holds 2147483648, which is outside"},
        HostileCase{"one below the smallest int", OneObject(R"({"type": "Probe", "value": -2147483649})"),
                    "field 'value' holds -2147483649, which is outside"},
        HostileCase{"a whole float too big", OneObject(R"({"type": "Probe", "value": 1e10})"),
                    "field 'value' holds 10000000000.0, which is outside"},
        HostileCase{
            "a list item past 32 bits", OneObject(R"({"type": "Probe", "numbers": [0, 4294967297, 0]})"),
            "component 'Probe': field 'numbers' item 1 holds 4294967297, which is outside -2147483648 to "
            "2147483647"},
        HostileCase{"a list item of the largest unsigned",
                    OneObject(R"({"type": "Probe", "numbers": [18446744073709551615]})"),
                    "field 'numbers' item 0 holds 18446744073709551615"},
        HostileCase{"a list item with a fraction", OneObject(R"({"type": "Probe", "numbers": [1, 1.5]})"),
                    "field 'numbers' expects a list of integers"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return CaseName(info.param.what); });

// The counterpart of the refusals: the limits themselves are allowed. It also covers a circle of
// radius 0 and a box of height 0, shapes without area, and 3.0, which counts as a whole number.
TEST(HostileSceneData, TheEndsOfEveryRangeLoadAndRun) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
        {"name": "Slow", "position": [-100000, 100000],
         "components": [{"type": "Body", "linearDamping": 1000, "velocity": [10000, -10000]},
                        {"type": "CircleCollider", "radius": 1000, "offset": [-1000, 1000]}]},
        {"name": "Flat", "components": [{"type": "Body", "linearDamping": 0}, {"type": "CircleCollider", "radius": 0},
                                        {"type": "BoxCollider", "size": [2000, 0]}]},
        {"name": "Numbers", "components": [{"type": "Probe", "value": -2147483648,
                                            "numbers": [2147483647, -2147483648, 3.0]}]}]})"))
        << w.lastError;
    // Loading alone would prove little; the frames let physics compute with these values, and the
    // positions must come out finite.
    w.Frames(10);
    for (const char* name : {"Slow", "Flat"}) {
        const eng::Vec3 p = w.scene->FindByName(name)->Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << name;
    }
    auto* probe = w.Get<test::Probe>("Numbers");
    EXPECT_EQ(probe->value, -2147483648);
    // 2147483648 does not fit an int, so the literal has a wider type. The negated constant does
    // fit, which is why it may stand in the braces of a vector<int>.
    EXPECT_EQ(probe->numbers, (std::vector<int>{2147483647, -2147483648, 3}));
}

// These values do not pass through the scene loader, so SetVelocity itself has to bring them into
// range, and it corrects them instead of refusing.
TEST(HostileSceneData, VelocitiesFromGameCodeReachPhysicsInRange) {
    // Game code multiplies tuning values that a script may have set to anything.
    TestWorld w;
    ASSERT_TRUE(w.Load(OneObject(R"({"type": "Body"}, {"type": "CircleCollider"})"))) << w.lastError;
    auto* body = w.Get<eng::Body>("P");
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Too large a velocity is scaled as a whole, keeping its direction: 3.4e38 shrinks to 10000
    // and -1.7e38, half as large, to -5000. Limiting each coordinate by itself would give -10000.
    // One coordinate that is NaN or infinite turns the whole velocity to zero, even if the other
    // is sound. A velocity in range is unchanged.
    const struct {
        eng::Vec2 asked, expected;
    } cases[] = {
        {{3.4e38f, -1.7e38f}, {10000, -5000}}, {{nan, 1}, {0, 0}}, {{inf, 0}, {0, 0}}, {{3, -4}, {3, -4}}};
    // The same body takes all cases in turn, so a position spoilt by one of them would show in the
    // later ones as well.
    for (const auto& c : cases) {
        body->SetVelocity(c.asked);
        EXPECT_EQ(body->Velocity(), c.expected) << c.asked.x << ", " << c.asked.y;
        w.Frames(2);
        const eng::Vec3 p = w.scene->FindByName("P")->Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.asked.x << ", " << c.asked.y;
    }
}

} // namespace

namespace {

// Reserves room for every item and its comma in advance, as some cases ask for 100001 copies.
std::string Repeated(const std::string& item, size_t n) {
    std::string out;
    out.reserve((item.size() + 1) * n);
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

// Builds a whole scene that includes one file n times. The name is pasted in unescaped.
std::string Includes(const std::string& file, size_t n) {
    return R"({"objects": [)" + Repeated(R"({"include": ")" + file + R"("})", n) + "]}";
}

// Here the harm lies in the amount: each value is ordinary, and repetition or inclusion multiplies
// it. `files` are pairs of name and text.
struct AmplifiedCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // beside the scene
    std::string scene;
    const char* expected;
};

class AmplifiedSceneData : public testing::TestWithParam<AmplifiedCase> {};

// The files are written beside the scene under their bare names, which is how the includes refer
// to them. Each stream closes at the end of its statement, before the load begins.
TEST_P(AmplifiedSceneData, StopsAtItsLimitWithAClearMessage) {
    char pattern[] = "/tmp/zs-amplified-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    for (const auto& [name, text] : GetParam().files) std::ofstream(dir / name) << text;
    std::string error;
    eng::Services services;
    auto scene = eng::LoadSceneText(GetParam().scene, "scene.json", dir.string(), services, error);
    EXPECT_EQ(scene, nullptr) << GetParam().what;
    EXPECT_THAT(error, testing::HasSubstr(GetParam().expected)) << GetParam().what;
    std::filesystem::remove_all(dir);
}

// Five copies make exactly the 100000 components a scene may hold, so the sixth inclusion is
// refused, long before the limit on includes matters.
const std::string kManyComponents =
    R"({"objects": [{"name": "X", "components": [)" + Repeated(R"({"type": "AudioSource"})", 20000) + "]}]}";
// Ten copies give 50010 objects. Nine stay within the limit at 45009, so it is the last one that
// goes over.
const std::string kManyObjects = R"({"objects": [)" + Repeated(R"({"name": "O"})", 5001) + "]}";
// Just under the limit of one file, in white space around an empty scene.
const std::string kBigFile = R"({"objects": [)" + std::string((2u << 20) - 200, ' ') + "]}";

// The sizes are chosen around the limits. A big file is 2096967 bytes, 185 under 2 MiB, so 300
// more spaces take it over. Two of them come to 4193934, still below the 4194304 bytes of 4 MiB,
// which is why the message must name the third file, and not the fifth.
INSTANTIATE_TEST_SUITE_P(
    Table, AmplifiedSceneData,
    testing::Values(
        // Four files under 400 KB that would make twenty million components.
        AmplifiedCase{"ten by ten by ten includes of twenty thousand components",
                      {{"a.json", Includes("b.json", 10)},
                       {"b.json", Includes("c.json", 10)},
                       {"c.json", kManyComponents}},
                      Includes("a.json", 10),
                      "c.json: object 'X': more than 100000 components in one scene"},
        AmplifiedCase{"one object with more components than a scene may hold",
                      {},
                      R"({"objects": [{"name": "X", "components": [)" +
                          Repeated(R"({"type": "Body"})", 100001) + "]}]}",
                      "scene.json: object 'X': more than 100000 components in one scene"},
        AmplifiedCase{"included objects",
                      {{"many.json", kManyObjects}},
                      Includes("many.json", 10),
                      "many.json: more than 50000 objects in one scene"},
        AmplifiedCase{"a scene file over its limit",
                      {},
                      kBigFile + std::string(300, ' '),
                      "scene.json: is larger than 2 MiB"},
        AmplifiedCase{"files that together exceed the scene's limit",
                      {{"1.json", kBigFile},
                       {"2.json", kBigFile},
                       {"3.json", kBigFile},
                       {"4.json", kBigFile},
                       {"5.json", kBigFile}},
                      R"({"objects": [{"include": "1.json"}, {"include": "2.json"}, {"include": "3.json"},
                                      {"include": "4.json"}, {"include": "5.json"}]})",
                      "included file '3.json' takes the scene's files over 4 MiB"}),
    [](const testing::TestParamInfo<AmplifiedCase>& info) { return CaseName(info.param.what); });

} // namespace

namespace {

// `expected` repeats the wording of the scene loader's messages, since a script's value is held to
// the same limits.
struct SetCase {
    const char* what;
    const char* command; // a `set` line without its time
    const char* expected;
};

// Unlike the suites above, this one plays a script in a game run and judges its exit status and
// its errors.
class HostileSet : public testing::TestWithParam<SetCase> {};

// A script's `set` writes the same fields as scene data: the same ranges hold.
TEST_P(HostileSet, IsRefusedBeforeItReachesPhysics) {
    test::GameOptions options;
    options.data = std::string(ZS_TEST_FIXTURES) + "/core";
    // The command is pasted between the time and the closing brace, so it carries neither. Every
    // line of the script is one JSON object and needs its own newline. The probe comes half a
    // second after the `set`.
    test::GameRun r = test::RunGame(std::string(R"({"t":0.5,)") + GetParam().command + "}\n" +
                                        R"({"t":1,"probe":"Player","component":"Body","fields":["position"]})"
                                        "\n"
                                        R"({"t":1,"quit":true})"
                                        "\n",
                                    options);
    EXPECT_NE(r.status, 0) << GetParam().what;
    // Must be ASSERT, because the next line reads the first error. Exactly one is allowed, so a
    // further complaint from the probe or the quit would fail the test too.
    ASSERT_EQ(r.Errors().size(), 1u) << GetParam().what << ": " << r.log;
    EXPECT_THAT(r.Errors()[0], testing::HasSubstr(GetParam().expected)) << GetParam().what;
}

// "GameObject" in place of a component reaches the fields of the object itself. The last case puts
// the bad number in the third coordinate, so z is checked as well as x and y.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileSet,
    testing::Values(
        SetCase{"damping", R"("set":"Player","component":"Body","field":"linearDamping","value":-3.4e38)",
                "field 'linearDamping' holds -3.4e+38, which is outside 0 to 1000"},
        SetCase{"velocity", R"("set":"Player","component":"Body","field":"velocity","value":[0,3.4e38])",
                "field 'velocity' holds [0,3.4e+38], with a coordinate outside -10000 to 10000"},
        SetCase{"radius", R"("set":"Player","component":"CircleCollider","field":"radius","value":3.4e38)",
                "field 'radius' holds 3.4e+38, which is outside 0 to 1000"},
        SetCase{
            "object position",
            R"("set":"Player","component":"GameObject","field":"position","value":[1e30,0])",
            "field 'position' of GameObject holds [1e+30,0], with a coordinate outside -100000 to 100000"},
        SetCase{"local position",
                R"("set":"Player","component":"GameObject","field":"localPosition","value":[0,0,-1e20])",
                "field 'localPosition' of GameObject holds [0,0,-1e+20], with a coordinate outside"}),
    [](const testing::TestParamInfo<SetCase>& info) { return CaseName(info.param.what); });

} // namespace
