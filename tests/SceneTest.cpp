// Scenes: creation order, look-ups, clones, deferred destruction, loading errors.
#include "EngineTestComponents.h"
#include "TestWorld.h"

#include <gmock/gmock.h>

using test::Log;
using test::Probe;
using test::TestWorld;
using testing::ElementsAre;

// Exercises the scene engine from outside, by loading small JSON scenes or building them in code,
// then comparing what the scene reports with exact expectations. Load either fills the world's
// scene or returns false and leaves a message in lastError. Destruction is only requested by
// Destroy and takes effect when a frame runs, so the tests look at the scene before and after that
// frame. The last two tests keep their own lists of who should still run and compare them with the
// scene's lists wave by wave. Log() and Marcher::order outlive a single step, so they are cleared
// before anything is measured.
TEST(Scene, EveryCreationStepRunsInFileOrderAfterAllReferencesResolve) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "label": "a", "peer": "C"}]},
        {"name": "B", "active": false, "components": [{"type": "Probe", "label": "b"}],
         "children": [{"name": "B1", "components": [{"type": "Probe", "label": "b1", "peer": "A"}]}]},
        {"name": "C", "components": [{"type": "Probe", "label": "c"}, {"type": "Probe", "label": "c2"}]}
    ]})"))
        << w.lastError;
    // "a" already sees its peer's data although C is created after it; inactive objects are created too.
    EXPECT_THAT(Log(),
                ElementsAre("create a peer=c", "create b", "create b1 peer=a", "create c", "create c2"));
}

// An object counts as active only if its ancestors are too: "UnderHidden" has no flag of its own,
// yet its inactive parent keeps it out of the results.
TEST(Scene, FindWithTagReturnsTheFirstActiveObjectInSceneOrder) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
        {"name": "Hidden", "tag": "Enemie", "active": false},
        {"name": "Parent", "active": false, "children": [{"name": "UnderHidden", "tag": "Enemie"}]},
        {"name": "First", "tag": "Enemie"},
        {"name": "Second", "tag": "Enemie"}
    ], "templates": [{"name": "Zombie", "tag": "Enemie"}]})"))
        << w.lastError;
    // "Hidden" is off itself and "UnderHidden" is off through its parent, which leaves "First" as
    // the earliest match and two matches in all.
    EXPECT_EQ(w.scene->FindWithTag("Enemie")->Name(), "First");
    EXPECT_EQ(w.scene->FindAllWithTag("Enemie").size(), 2u); // templates are not in the scene
    // "Hidden" stands before "First" in the file, so switching it on must move it to the front of
    // the results rather than append it.
    w.Find("Hidden")->SetActive(true);
    EXPECT_EQ(w.scene->FindWithTag("Enemie")->Name(), "Hidden");
    w.Find("Hidden")->SetActive(false);
    // A new tag has to reach the look-up at once. With "Hidden" off again and "First" retagged,
    // "Second" is the only match left.
    w.Find("First")->SetTag("Player");
    EXPECT_EQ(w.scene->FindWithTag("Enemie")->Name(), "Second");
    // The clone inherits the template's tag, so the matches become "Second" and the clone, which
    // is the count of two expected below.
    w.scene->Instantiate(w.scene->FindTemplate("Zombie"), {0, 0, 0}, 0);
    EXPECT_EQ(w.scene->FindWithTag("Enemie")->Name(), "Second"); // clones come after the scene's objects
    EXPECT_EQ(w.scene->FindAllWithTag("Enemie").size(), 2u);
    // A tag nobody carries gives null, so callers have to check the result before using it.
    EXPECT_EQ(w.scene->FindWithTag("Nobody"), nullptr);
}

// The template's probes refer both to objects inside the template ("Gun", "Zombie") and to one
// outside it ("World"). Cloning must redirect the first kind to the clone's own copies and leave
// the second kind alone.
TEST(Scene, CloneRemapsReferencesIntoItsOwnTreeAndKeepsSceneReferences) {
    Log().clear();
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
        {"name": "World", "components": [{"type": "Probe", "label": "world"}]}
    ], "templates": [
        {"name": "Zombie", "tag": "Enemie", "components": [
            {"type": "Body"},
            {"type": "CircleCollider", "radius": 0.4},
            {"type": "CircleCollider", "radius": 1.5, "isTrigger": true},
            {"type": "Probe", "label": "root", "peer": "Gun", "other": "World", "value": 3}],
         "children": [{"name": "Gun", "position": [0.5, 0],
            "components": [{"type": "Probe", "label": "gun", "other": "Zombie"}]}]}
    ]})"))
        << w.lastError;
    eng::GameObject* templ = w.scene->FindTemplate("Zombie");
    // The template's second collider, to check that the clone points at its own second one.
    auto* templProbe = templ->GetComponent<Probe>();
    // Both colliders have the same type, so a remapping that merely took the first collider of the
    // clone would pass unnoticed without this binding. Index 1 is the trigger of radius 1.5.
    templProbe->collider.BindExact(templ->GetComponents<eng::CircleCollider>()[1]);

    // The two clones get different places and angles, and both stay alive, so that references
    // leaking from one into the other can be detected.
    eng::GameObject* a = w.scene->Instantiate(templ, {3, 4, 0}, 90);
    eng::GameObject* b = w.scene->Instantiate(templ, {-3, 0, 0}, 0);
    auto* pa = a->GetComponent<Probe>();
    eng::GameObject* gunA = a->Children().at(0);
    EXPECT_EQ(pa->peer.get(), gunA->GetComponent<Probe>());
    EXPECT_EQ(gunA->GetComponent<Probe>()->other.get(), a);
    EXPECT_EQ(pa->other.get(), w.Find("World")); // scene references stay as they are
    EXPECT_EQ(pa->collider.get(), a->GetComponents<eng::CircleCollider>()[1]);
    EXPECT_EQ(pa->value, 3);
    // Each clone has its own gun. Equal pointers here would mean that both roots share one gun, or
    // still point at the template's.
    EXPECT_NE(b->GetComponent<Probe>()->peer.get(), pa->peer.get());
    // The clone's creation steps ran inside the spawn call, root first.
    EXPECT_THAT(Log(), ElementsAre("create world", "create root peer=gun", "create gun",
                                   "create root peer=gun", "create gun"));
    // Position and rotation of the spawn; the child follows its parent's rotation.
    EXPECT_FLOAT_EQ(a->Position().x, 3);
    // The gun's local offset (0.5, 0) turned by 90 degrees becomes (0, 0.5); added to the root at
    // (3, 4) that gives (3, 4.5). The tolerance absorbs the rounding of the rotation.
    EXPECT_NEAR(gunA->Position().x, 3, 1e-5);
    EXPECT_NEAR(gunA->Position().y, 4.5, 1e-5);
    // The template itself never takes part in the scene.
    EXPECT_EQ(w.scene->FindWithTag("Enemie"), a);
}

// The keeper refers to the victim twice, through "other" as an object and through "peer" as its
// Probe, so both kinds of reference are seen to empty.
TEST(Scene, DestroyHappensAtTheEndOfTheFrameAndEmptiesReferences) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [
        {"name": "Keeper", "components": [{"type": "Probe", "label": "k", "other": "Victim", "peer": "Victim"}]},
        {"name": "Victim", "tag": "Enemie", "components": [{"type": "Probe", "label": "v"}],
         "children": [{"name": "Child", "tag": "Enemie"}]}
    ]})"))
        << w.lastError;
    auto* keeper = w.Get<Probe>("Keeper");
    // Destroy only marks the object. Look-ups by name and references keep working until the frame
    // below, and PendingDestroy is how other code can tell that the object is about to go.
    w.scene->Destroy(w.Find("Victim"));
    w.scene->Destroy(w.Find("Victim"));               // twice is harmless
    EXPECT_EQ(keeper->other.get(), w.Find("Victim")); // still there until the frame ends
    EXPECT_TRUE(keeper->other->PendingDestroy());
    w.Frame();
    EXPECT_EQ(keeper->other.get(), nullptr);
    EXPECT_EQ(keeper->peer.get(), nullptr);
    // The reference's own truth test must agree with get(), since callers may use either one to
    // find out whether the target is gone.
    EXPECT_FALSE(keeper->peer);
    EXPECT_EQ(w.Find("Victim"), nullptr);
    EXPECT_EQ(w.Find("Child"), nullptr); // children go with their parent
    // Victim and Child both carry this tag, so a null result shows that neither the parent nor the
    // child was left behind in the tag look-up.
    EXPECT_EQ(w.scene->FindWithTag("Enemie"), nullptr);
}

// One row of the error table. The pointers own nothing, so the text behind them must live as long
// as the tests do: string literals do, and so do the two namespace-scope strings below.
struct LoadErrorCase {
    const char* what;
    const char* json;
    const char* expected; // part of the message
};

// GoogleTest finds this overload by argument-dependent look-up and uses it to print the parameter.
// Without it the struct would be shown as raw bytes. Only the label is written, which keeps the
// very long JSON texts out of the output.
void PrintTo(const LoadErrorCase& c, std::ostream* out) {
    *out << c.what;
}

// An object with `levels` generations of children below it.
std::string NestedChildren(int levels) {
    // Each level opens one object and one list, and the second loop closes them in pairs. One
    // level gives {"objects":[{"name":"N","children":[{"name":"Leaf"}]}]}.
    std::string text = R"({"objects":[)";
    for (int i = 0; i < levels; ++i) text += R"({"name":"N","children":[)";
    text += R"({"name":"Leaf"})";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

// A position wrapped in `levels` lists.
std::string NestedPosition(int levels) {
    // The innermost list is empty: two levels give "position":[[]]. The brackets balance, so the
    // text is valid JSON and the refusal has to come from the check of the position itself.
    return R"({"objects":[{"name":"P","position":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}]}";
}

// 16000 generations lie far beyond the 64 that the expected message allows. The string is kept at
// namespace scope because the table stores only its c_str().
const std::string kDeepChildren = NestedChildren(16000);
// Code that called itself once for every list could run out of stack at this depth, so the case
// also demands that the refusal ends in an ordinary message.
const std::string kDeepPosition = NestedPosition(200000);

class SceneLoadErrors : public testing::TestWithParam<LoadErrorCase> {};

// Runs once for each row of the table, with a fresh world each time, so no row can be influenced
// by the scene or message of another.
TEST_P(SceneLoadErrors, NameFileObjectComponentAndField) {
    TestWorld w;
    EXPECT_FALSE(w.Load(GetParam().json)) << GetParam().what;
    // Only a part of the message is compared. Rows that begin with "test.json:" pin the file name
    // as well, while the others start at the object, component or field they are about.
    EXPECT_THAT(w.lastError, testing::HasSubstr(GetParam().expected)) << GetParam().what;
    // A failed load must not hand out a partly built scene.
    EXPECT_EQ(w.scene, nullptr);
}

// Positions in syntax errors count from 1. In the second row the third line is two spaces,
// {"name", a space and "Q"; the string that stands where a colon was due ends at column 13.
// Numbers fail at two different stages: 3.4e338 does not fit a double, so parsing itself fails and
// no object is named, whereas 1e39 is a valid double beyond the float range and is refused with
// its object and, for component fields, the field. A new row needs a label that stays unique after
// the renaming at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneLoadErrors,
    testing::Values(
        LoadErrorCase{"not json", "{", "test.json: line 1, column 2: is not valid JSON"},
        LoadErrorCase{"syntax error on a later line",
                      "{\"objects\": [\n  {\"name\": \"P\"},\n  {\"name\" \"Q\"}\n]}",
                      "test.json: line 3, column 13: is not valid JSON (syntax error"},
        LoadErrorCase{"number too big for a double", R"({"objects":[{"name":"P","rotation":3.4e338}]})",
                      "test.json: is not valid JSON (number overflow"},
        LoadErrorCase{
            "misspelt body type",
            R"({"objects":[{"name":"P","components":[{"type":"Body","bodyType":"dynamik"}]}]})",
            "test.json: object 'P', component 'Body': field 'bodyType' is \"dynamik\", which is not "
            "one of \"dynamic\", \"kinematic\" or \"static\""},
        LoadErrorCase{
            "misspelt fill method",
            R"({"objects":[{"name":"P","components":[{"type":"Image","fillMethod":"radiall"}]}]})",
            "object 'P', component 'Image': field 'fillMethod' is \"radiall\", which is not one of"},
        LoadErrorCase{"misspelt stick role",
                      R"({"objects":[{"name":"P","components":[{"type":"Joystick","role":"shoot"}]}]})",
                      "object 'P', component 'Joystick': field 'role' is \"shoot\", which is not one of "
                      "\"move\" or \"aim\""},
        LoadErrorCase{"misspelt alignment",
                      R"({"objects":[{"name":"P","components":[{"type":"Text","alignment":"centre"}]}]})",
                      "object 'P', component 'Text': field 'alignment' is \"centre\", which is not one of"},
        LoadErrorCase{
            "misspelt effect",
            R"({"objects":[{"name":"P","components":[{"type":"PostProcessVolume","effect":"blur"}]}]})",
            "component 'PostProcessVolume': field 'effect' is \"blur\", which is not one of "
            "\"vignette\" or \"chromaticAberration\""},
        LoadErrorCase{"choice that is not a word",
                      R"({"objects":[{"name":"P","components":[{"type":"Body","bodyType":2}]}]})",
                      "field 'bodyType' expects one of \"dynamic\", \"kinematic\" or \"static\""},
        LoadErrorCase{"unknown component", R"({"objects":[{"name":"P","components":[{"type":"Nope"}]}]})",
                      "test.json: object 'P': unknown component 'Nope'"},
        LoadErrorCase{"unknown field",
                      R"({"objects":[{"name":"P","components":[{"type":"Probe","speeed":1}]}]})",
                      "object 'P', component 'Probe': field 'speeed' is not a field of Probe"},
        LoadErrorCase{"wrong type",
                      R"({"objects":[{"name":"P","components":[{"type":"Probe","value":"ten"}]}]})",
                      "component 'Probe': field 'value' expects an integer"},
        LoadErrorCase{"fraction for an int",
                      R"({"objects":[{"name":"P","components":[{"type":"Probe","value":1.5}]}]})",
                      "field 'value' expects an integer"},
        LoadErrorCase{"bad vector", R"({"objects":[{"name":"P","components":[{"type":"Probe","dir":[1]}]}]})",
                      "field 'dir' expects [x, y]"},
        LoadErrorCase{"unset reference", R"({"objects":[{"name":"P","components":[{"type":"Needy"}]}]})",
                      "component 'Needy': field 'target' is a reference to Probe and must be set"},
        LoadErrorCase{"missing object",
                      R"({"objects":[{"name":"P","components":[{"type":"Needy","target":"Q"}]}]})",
                      "field 'target' refers to 'Q', which does not exist"},
        LoadErrorCase{
            "wrong kind of object",
            R"({"objects":[{"name":"Q"},{"name":"P","components":[{"type":"Needy","target":"Q"}]}]})",
            "field 'target' refers to 'Q', which has no Probe"},
        LoadErrorCase{
            "ambiguous name",
            R"({"objects":[{"name":"Q","components":[{"type":"Probe"}]},{"name":"Q","components":[{"type":"Probe"}]},
                         {"name":"P","components":[{"type":"Needy","target":"Q"}]}]})",
            "2 objects have that name"},
        LoadErrorCase{"missing template",
                      R"({"objects":[{"name":"P","components":[{"type":"Probe","spawn":"Z"}]}]})",
                      "the template 'Z', which does not exist"},
        LoadErrorCase{"broken template", R"({"templates":[{"name":"Z","components":[{"type":"Needy"}]}]})",
                      "object 'Z', component 'Needy'"},
        LoadErrorCase{"unknown object key", R"({"objects":[{"name":"P","colour":1}]})",
                      "unknown key 'colour'"},
        LoadErrorCase{"nameless object", R"({"objects":[{"tag":"P"}]})", "every object needs a name"},
        LoadErrorCase{"include outside the data", R"({"objects":[{"include":"../../etc/passwd"}]})",
                      "must be a relative path inside the data folder"},
        LoadErrorCase{"physics step that is 0 as a float", R"({"physicsStep":1e-40})",
                      "test.json: 'physicsStep' must be a number of seconds from 0.0001 to 1"},
        LoadErrorCase{"physics step of a nanosecond", R"({"physicsStep":1e-9})",
                      "test.json: 'physicsStep' must be a number of seconds from 0.0001 to 1"},
        LoadErrorCase{"infinite float field",
                      R"({"objects":[{"name":"P","components":[{"type":"Probe","speed":1e308}]}]})",
                      "component 'Probe': field 'speed' holds 1e+308, which is not a finite float"},
        LoadErrorCase{"infinite vector",
                      R"({"objects":[{"name":"P","components":[{"type":"Probe","dir":[1e39,0]}]}]})",
                      "field 'dir' expects [x, y] of finite numbers"},
        LoadErrorCase{"infinite position", R"({"objects":[{"name":"P","position":[0,-1e300]}]})",
                      "object 'P': 'position' must be [x, y] or [x, y, z] of finite numbers"},
        LoadErrorCase{"infinite rotation", R"({"objects":[{"name":"P","rotation":1e39}]})",
                      "object 'P': 'rotation' must be a finite number of degrees"},
        LoadErrorCase{"children nested too deep", kDeepChildren.c_str(),
                      "object 'N': children nest more than 64 levels deep"},
        LoadErrorCase{"position nested deep", kDeepPosition.c_str(),
                      "object 'P': 'position' must be [x, y] or [x, y, z]"}),
    [](const testing::TestParamInfo<LoadErrorCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and requires them
        // to be unique, so "not json" becomes "not_json". Two labels that differ only in
        // punctuation would collide.
        std::string name = info.param.what;
        // The cast in the loop matters because isalnum has undefined behaviour for negative
        // values, which a plain char can hold.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The bare name "Bar" would match two objects and be refused as ambiguous. The parent in
// "Right/Bar" settles it, and the label "r" proves which one was bound.
TEST(Scene, PathsTellApartObjectsOfTheSameName) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects":[
        {"name":"Left","children":[{"name":"Bar","components":[{"type":"Probe","label":"l"}]}]},
        {"name":"Right","children":[{"name":"Bar","components":[{"type":"Probe","label":"r"}]}]},
        {"name":"P","components":[{"type":"Needy","target":"Right/Bar"}]}]})"))
        << w.lastError;
    EXPECT_EQ(w.Get<test::Needy>("P")->target->label, "r");
}

namespace {

// Counts its every-frame calls.
class Ticker : public eng::Behaviour<Ticker> {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
};
// The initialiser registers the class during static initialisation, so it is known before any test
// body adds the component.
const eng::ComponentClass* const kTicker = eng::Registry::Get().Add<Ticker>("SceneTestTicker");

} // namespace

// Compares the scene with a list the test maintains itself: "alive" holds, in scene order, exactly
// the objects that still have a ticker.
TEST(Scene, AfterWavesOfDeathsListsKeepSceneOrderAndOnlyTheLivingRun) {
    TestWorld w;
    w.scene = std::make_unique<eng::Scene>(w.services);
    eng::Scene& s = *w.scene;
    // The last argument sets this object apart as a template. It has the same tag and ticker as
    // the others, but must not turn up among the running ones.
    eng::GameObject* templ = s.CreateObject("Clone", nullptr, true);
    templ->SetTag("T");
    s.AddComponent<Ticker>(templ);
    for (int i = 0; i < 200; ++i) {
        eng::GameObject* o = s.CreateObject("Own");
        o->SetTag("T");
        s.AddComponent<Ticker>(o);
    }
    // Objects built by hand need this call before the first frame. The clones below do not,
    // because Instantiate runs their creation steps itself.
    s.RunCreation();
    for (int i = 0; i < 200; ++i) s.Instantiate(templ, {0, 0, 0}, 0);

    // Waves of deaths: destroyed objects, and tickers taken off living objects.
    std::vector<eng::GameObject*> alive = s.Objects();
    // Adding the wave number shifts the pattern, so different positions are hit each time. In wave
    // 0, indices 0, 4, 8 and so on are destroyed and 7, 14, 21 lose their ticker; 28 fits both
    // rules and is destroyed, as that test comes first. Of 400 objects 100 die, 43 lose the ticker
    // and 257 go on.
    for (int wave = 0; wave < 6; ++wave) {
        std::vector<eng::GameObject*> next;
        for (size_t i = 0; i < alive.size(); ++i) {
            if ((i + wave) % 4 == 0)
                s.Destroy(alive[i]);
            else if ((i + wave) % 7 == 0)
                s.RemoveComponent(alive[i]->GetComponent<Ticker>());
            else
                next.push_back(alive[i]);
        }
        // The counts are read after the removals but before the frame, so each survivor must show
        // exactly one more tick afterwards. GetComponent cannot return null here, because objects
        // that lost their ticker were not put into "next".
        std::vector<int> before;
        for (eng::GameObject* o : next) before.push_back(o->GetComponent<Ticker>()->ticks);
        w.Frame();
        alive = next;

        std::vector<eng::GameObject*> listed;
        for (eng::Component* c : s.ComponentsOf<Ticker>()) listed.push_back(&c->gameObject());
        // Vector equality checks membership and order together: a dead entry, a lost survivor or a
        // swapped pair left by compacting the list would all fail.
        ASSERT_EQ(listed, alive) << "wave " << wave;
        for (size_t i = 0; i < alive.size(); ++i)
            ASSERT_EQ(alive[i]->GetComponent<Ticker>()->ticks, before[i] + 1) << "wave " << wave;
        // Objects that only lost their ticker stay; destroyed ones are gone from every look-up.
        for (eng::GameObject* o : s.FindAllWithTag("T")) ASSERT_FALSE(o->Destroyed());
        for (eng::GameObject* o : s.Objects()) ASSERT_FALSE(o->Destroyed());
    }
    // The count and the list must agree after all the waves, so the dead may not linger in either
    // of them.
    EXPECT_EQ(s.ObjectCount(), s.Objects().size());
}

namespace {

// Notes its turn in every frame and every physics step, and counts frames in a sequence of its own.
class Marcher : public eng::Behaviour<Marcher> {
  public:
    // Shared by all marchers, so it records the order of turns across objects. It grows until a
    // test clears it.
    static inline std::vector<int> order;
    int id = 0;
    int steps = 0, sequenceFrames = 0;
    Marcher* stopsInItsTurn = nullptr; // another marcher whose hooks this one stops in its next turn

    // The sequence starts with creation and does not depend on Update, which lets the test tell
    // stopped frame hooks from a component that has stopped altogether.
    void OnCreate() override { StartSequence("Count", Count()); }
    void Update() override {
        order.push_back(id);
        // The exchange empties the pointer before the call, so the other marcher is stopped once
        // and not again in later frames. This marcher has already noted its own turn by then.
        if (Marcher* other = std::exchange(stopsInItsTurn, nullptr)) other->StopFrameHooks();
    }
    void FixedUpdate() override { ++steps; }
    // An endless coroutine: each co_await hands control back until the next frame. Without it the
    // loop would never return to the scene.
    eng::Sequence Count() {
        for (;;) {
            ++sequenceFrames;
            co_await eng::NextFrame{};
        }
    }
};
const eng::ComponentClass* const kMarcher = eng::Registry::Get().Add<Marcher>("SceneTestMarcher");

} // namespace

TEST(Scene, ComponentsThatStopTheirFrameHooksAreSkippedForGoodAndTheRestKeepTheirTurns) {
    TestWorld w(1, 50); // a physics step in every frame
    w.scene = std::make_unique<eng::Scene>(w.services);
    eng::Scene& s = *w.scene;
    std::vector<Marcher*> all;
    for (int i = 0; i < 300; ++i) {
        Marcher* m = s.AddComponent<Marcher>(s.CreateObject("M" + std::to_string(i)));
        // Ids follow the order of creation, so the expected order of turns can be written down as
        // a list of ids.
        m->id = i;
        all.push_back(m);
    }
    // Runs OnCreate on all marchers, which starts their counting sequences before the first frame.
    s.RunCreation();
    w.Frame();

    std::vector<Marcher*> running = all, stopped;
    for (int wave = 0; wave < 8; ++wave) {
        std::vector<Marcher*> next;
        for (size_t i = 0; i < running.size(); ++i) {
            Marcher* m = running[i];
            // In wave 0, index 5 only stops, index 6 only dies, and indices 0 and 30 do both. Of
            // 300 marchers 60 stop, 50 are destroyed and 10 of these are the same, so 200 go on
            // and 50 remain as stopped.
            const bool stop = (i + wave) % 5 == 0, destroy = (i + wave) % 6 == 0;
            if (stop) m->StopFrameHooks();
            if (destroy) s.Destroy(&m->gameObject()); // some stop and die in the same frame
            // A marcher that stops and dies is entered in neither list, because its pointer must
            // not be used after the coming frame.
            if (stop && !destroy) stopped.push_back(m);
            if (!stop && !destroy) next.push_back(m);
        }
        w.Frame(); // the one in which the destroyed go
        // One that still runs stops another, later in the list, before that one's turn this frame.
        if (next.size() > 2) {
            // The last marcher takes its turn after the first, so the stop arrives in the middle
            // of the pass over the list. It moves to "stopped" before the expectations are taken
            // and must not appear even in the first of the three frames.
            next.front()->stopsInItsTurn = next.back();
            stopped.push_back(next.back());
            next.pop_back();
        }
        std::vector<int> steps, frames, expected;
        for (Marcher* m : next) steps.push_back(m->steps), expected.push_back(m->id);
        for (Marcher* m : stopped) frames.push_back(m->sequenceFrames);
        // Drops the turns noted in the frame that carried out the destruction, so that only the
        // next three frames are compared.
        Marcher::order.clear();
        w.Frames(3);
        std::vector<int> expectedThrice;
        for (int f = 0; f < 3; ++f)
            expectedThrice.insert(expectedThrice.end(), expected.begin(), expected.end());
        // Each frame must repeat the whole order: if only 7 and 9 were running, the record would
        // read 7 9 7 9 7 9.
        ASSERT_EQ(Marcher::order, expectedThrice) << "wave " << wave;
        // The running list of the class is what runs, in its order; the class list keeps the stopped too.
        const std::vector<eng::Component*> runningListed = s.RunningComponentsOf<Marcher>(),
                                           runningWanted(next.begin(), next.end());
        ASSERT_EQ(runningListed, runningWanted) << "wave " << wave;
        // Stopping takes a marcher off the running list only, while destruction takes it off both,
        // so this list is as long as the running and the stopped together.
        ASSERT_EQ(s.ComponentsOf<Marcher>().size(), next.size() + stopped.size()) << "wave " << wave;
        for (size_t i = 0; i < next.size(); ++i) ASSERT_EQ(next[i]->steps, steps[i] + 3) << "wave " << wave;
        // What stopped stays in the scene, its sequences running and its other hooks listening.
        for (size_t i = 0; i < stopped.size(); ++i) {
            ASSERT_FALSE(stopped[i]->gameObject().Destroyed()) << "wave " << wave;
            // One pass of the sequence per frame makes three, although Update and FixedUpdate no
            // longer reach these marchers.
            ASSERT_EQ(stopped[i]->sequenceFrames, frames[i] + 3) << "wave " << wave;
        }
        running = next;
    }
    // Stopped for good: no later step or frame calls them, in whatever order lists are compacted.
    std::vector<int> stoppedSteps;
    // A fresh baseline after the last wave. With a physics step in every frame, a marcher that was
    // still called would gain 60 steps below.
    for (Marcher* m : stopped) stoppedSteps.push_back(m->steps);
    Marcher::order.clear();
    w.Frames(60);
    for (size_t i = 0; i < stopped.size(); ++i) EXPECT_EQ(stopped[i]->steps, stoppedSteps[i]);
    for (int id : Marcher::order)
        for (Marcher* m : stopped) ASSERT_NE(id, m->id);
}
