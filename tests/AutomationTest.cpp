// The game binary as its own test driver: a script in, JSON lines out.
#include "GameRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ScriptRun = test::GameRun;

std::string TempDir() {
    return test::MakeRunDir("zs-auto");
}

// `data` is the folder the game loads its scenes from, and `extra` holds further command-line
// arguments, such as "--seconds 2" in the empty script table below.
ScriptRun RunScript(const std::string& script, const std::string& data, const std::string& extra = "") {
    test::GameOptions options;
    options.data = data;
    options.extra = extra;
    return test::RunGame(script, options);
}

const std::string kCore = std::string(ZS_TEST_FIXTURES) + "/core";

} // namespace

// Of the thirteen commands eight answer with one line each, in script order. The two prefs, the
// set, the call and the quit print nothing when they succeed, so the indexes below count answers
// and not script lines.
TEST(Automation, AnswersProbesCountsTextsAndPrefs) {
    ScriptRun r = RunScript(R"({"t":0,"pref":"Coins","int":37}
{"t":0,"pref":"Music","float":0.5}
{"t":0,"probe":"Player","component":"SpriteRenderer","fields":["color","sortingOrder","sprite"]}
{"t":0.5,"probe":"#Player","component":"GameObject","fields":["position","name","active"]}
{"t":1,"count":"Enemie"}
{"t":1,"texts":true}
{"t":1,"probe":"Panel","component":"Animator","fields":["Active"]}
{"t":1,"set":"Player","component":"Body","field":"velocity","value":[1,0]}
{"t":1,"call":"Player","component":"AudioSource","op":"Play"}
{"t":2,"probe":"*","component":"Body","fields":["velocity"]}
{"t":2,"probe":"Player","component":"AudioSource","fields":["plays","volume"]}
{"t":2,"prefs":true}
{"t":3,"quit":true}
)",
                            kCore);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 8u);
    // Compares the bytes as printed, which also fixes the key order, the way numbers are written,
    // and null for an empty sprite.
    EXPECT_EQ(
        r.raw[0],
        R"({"t":0,"probe":"Player","component":"SpriteRenderer","values":{"color":[1,0.5,0.5,1],"sortingOrder":3,"sprite":null}})"
        "\n");
    EXPECT_EQ(r.lines[1]["values"]["position"], nlohmann::json::parse("[1,2,0]"));
    EXPECT_EQ(r.lines[1]["t"], 0.5);
    EXPECT_EQ(r.lines[2]["n"], 0) << "the only tagged object is inactive";
    EXPECT_EQ(r.lines[3]["texts"], nlohmann::json::parse(R"([{"object":"Label","text":"Волна: 1"}])"));
    EXPECT_EQ(r.lines[4]["values"]["Active"], false);
    // Written by the set command at t 1 and read back at t 2 through "*", so the value has to last
    // through the frames between.
    EXPECT_EQ(r.lines[5]["values"]["velocity"], nlohmann::json::parse("[1,0]"));
    // The single Play called at t 1; the probe comes a second later.
    EXPECT_EQ(r.lines[6]["values"]["plays"], 1);
    // The language is the game's first-run pick for the Russian device the tests run the game on.
    EXPECT_EQ(r.lines[7]["prefs"], nlohmann::json::parse(R"({"Coins":37,"Language":0,"Music":0.5})"));
}

TEST(Automation, CountsTheActiveObjectsThatCarryAComponent) {
    // Objects without a tag, such as pickups, are counted by a component that they carry; the
    // inactive object and the template with the same component are not.
    ScriptRun r = RunScript("{\"t\":0,\"count\":\"*\",\"component\":\"SpriteRenderer\"}\n"
                            "{\"t\":0,\"count\":\"*\",\"component\":\"Camera\"}\n{\"t\":0,\"quit\":true}\n",
                            kCore);
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.Errors());
    ASSERT_EQ(r.lines.size(), 2u);
    // The object stands at [1,2,0], as the first test reads it, and "positions" gives only its x
    // and y.
    EXPECT_EQ(r.raw[0],
              "{\"t\":0,\"count\":\"*\",\"component\":\"SpriteRenderer\",\"n\":1,\"positions\":[[1,2]]}\n");
    EXPECT_EQ(r.lines[1]["n"], 1);
}

// Checks the raw text because a parsed nlohmann::json object sorts its keys: it would show "count"
// first and "t" last however the line was printed.
TEST(Automation, OutputKeepsTheDocumentedKeyOrder) {
    ScriptRun r = RunScript("{\"t\":0,\"count\":\"Player\"}\n{\"t\":0,\"quit\":true}\n", kCore);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.raw[0], "{\"t\":0,\"count\":\"Player\",\"n\":1,\"positions\":[[1,2]]}\n");
}

// A row of the error table. `name` becomes part of the test's name, so it must be unique and made
// of letters, digits and underscores. `line` may hold several script lines, and `message` need
// only be a part of the error printed.
struct BadCommand {
    const char* name;
    const char* line;
    const char* message;
};

// The key has 300 bytes, above the limit of 256 that the expected message names.
const std::string kLongKeyPrefLine = R"({"t":0,"pref":")" + std::string(300, 'k') + R"(","int":1})";
// Points into the string above, which therefore has to be defined first in this file and never
// changed: the table keeps only this pointer.
const char* const kLongKeyPref = kLongKeyPrefLine.c_str();

// GoogleTest finds this overload through the type's namespace and prints a row by its name instead
// of dumping its bytes.
void PrintTo(const BadCommand& c, std::ostream* out) {
    *out << c.name;
}

class AutomationErrors : public testing::TestWithParam<BadCommand> {};

TEST_P(AutomationErrors, PrintAnErrorLineAndEndTheRunWithAFailure) {
    ScriptRun r = RunScript(std::string(GetParam().line) + "\n{\"t\":5,\"quit\":true}\n", kCore);
    EXPECT_NE(r.status, 0);
    // Calling back() on an empty list would be undefined, so a run that printed nothing has to
    // stop here.
    ASSERT_FALSE(r.lines.empty());
    // Looks at the last line because good commands before the bad one may have answered:
    // "failure_names_its_line" prints its prefs at t 0 and fails at t 1.
    EXPECT_THAT(r.lines.back()["error"].get<std::string>(), testing::HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutomationErrors,
    testing::Values(
        BadCommand{"unknown_verb", R"({"t":0,"jump":true})", "unknown command 'jump'"},
        BadCommand{"unknown_object", R"({"t":0,"probe":"Nobody","component":"Body","fields":["velocity"]})",
                   "unknown object 'Nobody'"},
        BadCommand{"unknown_component", R"({"t":0,"probe":"Player","component":"Nope","fields":["x"]})",
                   "unknown component 'Nope'"},
        BadCommand{"missing_component", R"({"t":0,"probe":"Player","component":"Camera","fields":["x"]})",
                   "has no component 'Camera'"},
        BadCommand{"unknown_field", R"({"t":0,"probe":"Player","component":"Body","fields":["speed"]})",
                   "unknown field 'speed'"},
        BadCommand{"unknown_operation", R"({"t":0,"call":"Player","component":"AudioSource","op":"Explode"})",
                   "unknown operation 'Explode'"},
        BadCommand{"not_a_button", R"({"t":0,"press":"Player"})", "has no Button"},
        BadCommand{"unknown_stick", R"({"t":0,"stick":"jump","x":1,"y":0})", "unknown stick 'jump'"},
        BadCommand{"stick_touch_not_a_flag", R"({"t":0,"stick":"aim","x":1,"y":0,"touch":1})",
                   "\"touch\" is true or false"},
        // Values the profile store cannot keep are refused, not wrapped or dropped with a warning.
        BadCommand{"pref_int_above_range", R"({"t":0,"pref":"Coins","int":2147483648})",
                   "2147483648 is out of the 32-bit integer range"},
        BadCommand{"pref_int_far_above_range", R"({"t":0,"pref":"Coins","int":99999999999})",
                   "99999999999 is out of the 32-bit integer range"},
        BadCommand{"pref_int_below_range", R"({"t":1,"pref":"Coins","int":-2147483649})",
                   "-2147483649 is out of the 32-bit integer range"},
        BadCommand{"pref_float_not_finite", R"({"t":0,"pref":"Music","float":1e39})",
                   "1e+39 is not a finite 32-bit float"},
        BadCommand{"pref_key_too_long", kLongKeyPref, "pref needs a usable key (key longer than 256 bytes)"},
        BadCommand{"pref_key_empty", R"({"t":0,"pref":"","int":1})", "pref needs a usable key (empty key)"},
        // The whole script is checked before the game starts, so these fail although the run
        // would quit before their time comes.
        BadCommand{"late_unknown_verb", "{\"t\":1,\"quit\":true}\n{\"t\":500,\"jump\":true}",
                   "script line 2: unknown command 'jump'"},
        BadCommand{"late_unknown_component",
                   "{\"t\":1,\"quit\":true}\n"
                   R"({"t":500,"probe":"Player","component":"Nope","fields":["x"]})",
                   "script line 2: unknown component 'Nope'"},
        BadCommand{"late_unknown_operation",
                   "{\"t\":1,\"quit\":true}\n"
                   R"({"t":500,"call":"Player","component":"AudioSource","op":"Explode"})",
                   "script line 2: unknown operation 'Explode' of AudioSource"},
        BadCommand{"late_bad_stick",
                   "{\"t\":1,\"quit\":true}\n"
                   R"({"t":500,"stick":"move","x":"left","y":0})",
                   "script line 2: stick needs numbers x and y"},
        BadCommand{"finger_bad_kind", R"({"t":0,"finger":"press","at":[10,10]})",
                   "finger needs \"down\", \"move\" or \"up\""},
        BadCommand{"finger_without_point", R"({"t":0,"finger":"down"})",
                   "finger needs \"at\": [x, y] on the 1920x1080 canvas"},
        BadCommand{"finger_off_the_canvas", R"({"t":0,"finger":"down","at":[1921,10]})",
                   "is off the 1920x1080 canvas"},
        BadCommand{"misspelt_argument",
                   R"({"t":0,"probe":"Player","component":"Body","feilds":["velocity"]})",
                   "script line 1: probe has no 'feilds'"},
        BadCommand{"count_tag_with_component", R"({"t":0,"count":"Enemie","component":"SpriteRenderer"})",
                   "count with a \"component\" names \"*\", not a tag"},
        BadCommand{"count_unknown_component", R"({"t":0,"count":"*","component":"Nope"})",
                   "unknown component 'Nope'"},
        BadCommand{"two_verbs", R"({"t":0,"pref":"Coins","int":1,"quit":true})",
                   "script line 1: one command per line: 'pref' and 'quit' are two"},
        BadCommand{"endless_time", R"({"t":1e308,"quit":true})",
                   "script line 1 needs a time \"t\" from 0 to 100000 seconds"},
        // Only true quits or asks for output; anything else is a slip, not a way to say no.
        BadCommand{"quit_false", R"({"t":0,"quit":false})", "script line 1: quit takes true, not false"},
        BadCommand{"quit_no", R"({"t":0,"quit":"no"})", "script line 1: quit takes true, not \"no\""},
        BadCommand{"quit_null", R"({"t":0,"quit":null})", "script line 1: quit takes true, not null"},
        BadCommand{"quit_one", R"({"t":0,"quit":1})", "script line 1: quit takes true, not 1"},
        BadCommand{"prefs_false", R"({"t":0,"prefs":false})", "script line 1: prefs takes true, not false"},
        BadCommand{"texts_false", R"({"t":0,"texts":false})", "script line 1: texts takes true, not false"},
        BadCommand{"layout_false", R"({"t":0,"layout":false})",
                   "script line 1: layout takes true, not false"},
        // The parser would keep the last of two equal keys without a word.
        BadCommand{"key_twice", R"({"t":0,"pref":"Coins","int":1,"int":2})",
                   "script line 1 names \"int\" twice"},
        BadCommand{"time_twice", R"({"t":0,"t":3,"prefs":true})", "script line 1 names \"t\" twice"},
        BadCommand{"key_twice_inside", R"({"t":0,"press":{"op":"Change","op":"Open"}})",
                   "script line 1 names \"op\" twice"},
        BadCommand{"out_of_time_order", "{\"t\":1,\"prefs\":true}\n{\"t\":9,\"prefs\":true}",
                   "script line 3 is at t 5, before line 2 at 9: lines go in time order"},
        // A float the store would keep as 0 or as infinity.
        BadCommand{"pref_float_underflow", R"({"t":0,"pref":"Music","float":1e-50})",
                   "pref 'Music': 1e-50 is too small for a 32-bit float"},
        BadCommand{"pref_float_negative_underflow", R"({"t":0,"pref":"Music","float":-1e-46})",
                   "pref 'Music': -1e-46 is too small for a 32-bit float"},
        BadCommand{"pref_float_overflow", R"({"t":0,"pref":"Music","float":-3.5e38})",
                   "-3.5e+38 is not a finite 32-bit float"},
        // The same holds for every number a command hands the game, inside lists too.
        BadCommand{
            "set_float_underflow",
            R"({"t":0,"set":"#MainCamera","component":"StatisticManager","field":"_hp","value":1e-50})",
            "script line 1: 1e-50 is too small for a 32-bit float, which would keep 0"},
        BadCommand{"set_list_overflow",
                   R"({"t":0,"set":"Player","component":"GameObject","field":"position","value":[0,4e38]})",
                   "script line 1: 4e+38 is too large for a 32-bit float"},
        BadCommand{"stick_underflow", R"({"t":0,"stick":"move","x":1e-300,"y":0})",
                   "script line 1: 1e-300 is too small for a 32-bit float"},
        // A command that fails while the game runs names its line as a checked one does.
        BadCommand{"failure_names_its_line",
                   "{\"t\":0,\"prefs\":true}\n\n// a comment\n"
                   R"({"t":1,"probe":"Nobody","component":"Body","fields":["velocity"]})",
                   "script line 4: unknown object 'Nobody'"}),
    [](const testing::TestParamInfo<BadCommand>& info) { return std::string(info.param.name); });

namespace {

// `text` is the whole script, passed on without an added quit, and `status` is the exact exit
// status expected: 2 when the script is refused, 0 when the run has its own length.
struct EmptyScript {
    const char* name;
    const char* text;
    const char* extra;
    int status;
};

class EmptyScripts : public testing::TestWithParam<EmptyScript> {};

} // namespace

// A script with no commands would end the run at once and pass; with --seconds it runs that long.
TEST_P(EmptyScripts, AreRefusedUnlessTheRunHasItsOwnLength) {
    ScriptRun r = RunScript(GetParam().text, kCore, GetParam().extra);
    EXPECT_EQ(r.status, GetParam().status) << r.log;
    // A run that is accepted has no command to answer, so its log is what shows that it took its
    // length from --seconds. A refused one must print exactly one line, the error.
    if (GetParam().status == 0) {
        EXPECT_THAT(r.log, testing::HasSubstr("headless run ends after 2 s of game time"));
    } else {
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_THAT(r.lines[0]["error"].get<std::string>(), testing::HasSubstr("has no commands"));
    }
}

// "blank_lines" mixes spaces, a tab and a carriage return, and one comment is indented, so white
// space alone must neither count as a command nor hide a comment. The last two rows repeat scripts
// refused above and differ only in the length given, which turns status 2 into 0.
INSTANTIATE_TEST_SUITE_P(
    Table, EmptyScripts,
    testing::Values(EmptyScript{"no_bytes", "", "", 2}, EmptyScript{"blank_lines", "\n  \n\t\r\n", "", 2},
                    EmptyScript{"only_comments", "// later\n  // more\n", "", 2},
                    EmptyScript{"no_bytes_with_seconds", "", "--seconds 2", 0},
                    EmptyScript{"only_comments_with_seconds", "// later\n", "--seconds 2", 0}),
    [](const testing::TestParamInfo<EmptyScript>& info) { return std::string(info.param.name); });

TEST(Automation, AFolderGivenAsTheScriptIsAnError) {
    const std::string dir = TempDir();
    // RunScript takes the text of a script, so it cannot stand for a folder; the command line is
    // written out below to pass this path instead.
    std::filesystem::create_directory(dir + "/scripts");
    ScriptRun r =
        test::RunCommand(dir, std::string(ZS_GAME_BINARY) + " --headless --data " + kCore + " --profile " +
                                  dir + "/profile.txt --script " + dir + "/scripts");
    // The same status as for a script without commands, while an error in a scene gives 1 in the
    // tests below.
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_THAT(r.lines[0]["error"].get<std::string>(),
                testing::HasSubstr("scripts is a folder, not a file"));
}

TEST(Automation, ALoadErrorNamesTheFileAndFailsTheRun) {
    std::string dir = TempDir();
    // An output file stream does not create missing folders, so this has to come before the scene
    // is written.
    std::system(("mkdir -p " + dir + "/Scenes").c_str());
    // The stream is a temporary that closes at the end of this statement, so the scene is complete
    // on disk before the game starts. Its velocity is a word where the field takes a pair of
    // numbers.
    std::ofstream(dir + "/Scenes/scene0.json")
        << R"({"objects":[{"name":"P","components":[{"type":"Body","velocity":"fast"}]}]})";
    // The folder just made serves as the data folder, so the game reads the scene written above
    // and not the shared fixture.
    ScriptRun r = RunScript("{\"t\":1,\"quit\":true}\n", dir);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_THAT(
        r.lines[0]["error"].get<std::string>(),
        testing::HasSubstr("scene0.json: object 'P', component 'Body': field 'velocity' expects [x, y]"));
}

TEST(Automation, AMissingSceneIsReportedAndTheOpenSceneIsNotTornDownFirst) {
    std::string dir = TempDir();
    std::system(("mkdir -p " + dir + "/Scenes").c_str());
    // Pressing Go calls NewScene on Changer with the argument 4. Only scene0.json is written, so
    // the change asks for a scene4.json that is not there.
    std::ofstream(dir + "/Scenes/scene0.json") << R"({"objects":[
        {"name":"Changer","components":[{"type":"SceneChanger"}]},
        {"name":"Go","components":[{"type":"Button","target":"Changer","component":"SceneChanger",
                                     "operation":"NewScene","argument":4}]}]})";
    // The quit at t 1 would end the run with status 0, so status 1 shows that the failed scene
    // change ended it first.
    ScriptRun r = RunScript("{\"t\":0,\"press\":\"Go\"}\n{\"t\":1,\"quit\":true}\n", dir);
    EXPECT_EQ(r.status, 1);
    // The error has to be the only output, with no further line from the scene that was open.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_THAT(r.lines[0]["error"].get<std::string>(), testing::HasSubstr("scene4.json: cannot be read"));
}

TEST(Automation, TheProfileSurvivesARestartOfTheGame) {
    std::string dir = TempDir();
    std::string profile = dir + "/profile.txt";
    // Runs the game once in the given locale and returns what it printed. Both runs use the same
    // profile path, which is all that carries over from the first to the second.
    auto run = [&](const std::string& script, const char* locale) {
        std::ofstream(dir + "/script.jsonl") << script;
        // LC_ALL and LC_MESSAGES take precedence over LANG, so they are emptied to let LANG decide
        // whatever the machine has set. The log on standard error is discarded, which leaves only
        // the JSON lines in the result.
        std::string cmd = std::string("LC_ALL= LC_MESSAGES= LANG=") + locale + " " + ZS_GAME_BINARY +
                          " --headless --data " + kCore + " --profile " + profile + " --script " + dir +
                          "/script.jsonl 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (fgets(buf, sizeof buf, p)) out += buf;
        // Waits for the game to end, so the first run has finished with the profile before the
        // second one opens it.
        pclose(p);
        return out;
    };
    // Only the effect on the profile matters here, so the output is ignored. The script sets no
    // language: that entry comes from the game itself.
    run("{\"t\":0,\"pref\":\"Coins\",\"int\":12}\n{\"t\":0.5,\"pref\":\"SFX\",\"float\":0.35}\n{\"t\":1,"
        "\"quit\":true}\n",
        "ru_RU.UTF-8");
    // The language the first run picked stands on a device set to another one since.
    std::string out = run("{\"t\":0,\"prefs\":true}\n{\"t\":0,\"quit\":true}\n", "en_US.UTF-8");
    // Coins and SFX come from the first script and the language from that run's Russian locale.
    // The volume has to print as 0.35, not as the 0.34999999 that a 32-bit float shows when
    // widened to a double.
    EXPECT_EQ(out, "{\"t\":0,\"prefs\":{\"Coins\":12,\"Language\":0,\"SFX\":0.35}}\n");
}
