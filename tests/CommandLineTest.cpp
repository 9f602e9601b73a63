// The game's command line as a player, a packager or a script meets it: what --help and --version
// print, what the man page documents, and which words are refused before anything starts.
#include "GameRun.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using testing::HasSubstr;

// Runs the built game as a separate process and checks its exit status, its output and the files
// it leaves. RunWords starts it in a run directory under a time limit, so a game that hangs ends
// as a failed run. Stdout and HelpFlags reduce the help to a set of flags, which is then the
// reference the man page is held to. The refusal table builds its own command with a private data
// folder, while the last tests go through RunGame, feeding timed script lines and reading the
// answers.
test::GameRun RunWords(const std::string& words, const std::string& environment = "") {
    const std::string dir = test::MakeRunDir("zs-cli");
    return test::RunCommand(dir, "timeout " + std::to_string(test::kRunPatienceSeconds) + " env " +
                                     environment + " " + std::string(ZS_GAME_BINARY) + " " + words);
}

// The raw lines are joined with nothing between them, so they must carry their own line ends: the
// version test compares the newline too, and HelpFlags splits on it.
std::string Stdout(const test::GameRun& run) {
    std::string out;
    for (const std::string& line : run.raw) out += line;
    return out;
}

// A file that cannot be opened gives an empty string, not an error, so the caller has to check for
// that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every --flag at the start of a line of the help, as the help lists them.
std::set<std::string> HelpFlags(const std::string& help) {
    std::set<std::string> flags;
    // Only a flag that opens an indented line counts, not one mentioned inside a description. A
    // short form must be followed by its comma and the long form without a space: "  -h,--help"
    // yields "--help". Capture group 1 leaves the short form out.
    const std::regex flag(R"(^\s+(?:-\w,)?(--[a-z][a-z-]*))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, flag)) flags.insert(m[1]);
    }
    return flags;
}

} // namespace

TEST(CommandLine, HelpListsEveryFlagOnALineOfItsOwnAndTheExitStatuses) {
    test::GameRun run = RunWords("--help");
    ASSERT_EQ(run.status, 0) << run.log;
    const std::string help = Stdout(run);
    const std::set<std::string> flags = HelpFlags(help);
    // The flags the tests, the Makefile and the screenshot tour use, and the help's own.
    for (const char* flag :
         {"--headless", "--fullscreen", "--window", "--bot", "--profile", "--data", "--scene", "--seed",
          "--fps", "--script", "--seconds", "--trace", "--list-components", "--version", "--help"})
        EXPECT_TRUE(flags.count(flag)) << flag << " is missing from:\n" << help;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Lines on which HelpFlags finds no flag, such as headings and the exit statuses, are not
        // held to the layout. A line like "  --window WxH  Size" would pass: the value's name is
        // capitals or x, then come at least two spaces and a capital letter.
        if (HelpFlags(line + "\n").empty()) continue;
        // The flag, its value's name and what it does, on one line.
        EXPECT_THAT(line, testing::MatchesRegex(R"(^\s+(-\w,)?--[a-z-]+( [A-Zx]+)?\s{2,}[A-Z].*)")) << line;
    }
    // The first four must open a line with a two-space indent, since a bare digit would be found
    // almost anywhere. The longer numbers may stand at any place in the help.
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "130", "143"})
        EXPECT_THAT(help, HasSubstr(status)) << "exit status " << status;
}

TEST(CommandLine, VersionPrintsTheBuildsVersion) {
    test::GameRun run = RunWords("--version");
    EXPECT_EQ(run.status, 0) << run.log;
    // Compared as a whole, so an extra line on standard output fails as well.
    EXPECT_EQ(Stdout(run), std::string("Zombie Shooter ") + ZS_VERSION + "\n");
}

TEST(CommandLine, TheManPageDocumentsEveryFlagOfTheHelpAndItsSections) {
    const std::string man = ReadFile(ZS_MAN_PAGE);
    ASSERT_FALSE(man.empty()) << ZS_MAN_PAGE;
    ASSERT_LT(man.size(), 100000u);
    test::GameRun run = RunWords("--help");
    ASSERT_EQ(run.status, 0);
    const std::set<std::string> flags = HelpFlags(Stdout(run));
    ASSERT_FALSE(flags.empty());
    // When OPTIONS is the last section, `after` is npos and the substr below simply takes the rest
    // of the page. A missing OPTIONS is caught by the assertion before `options` is used to cut
    // the text.
    const size_t options = man.find(".SH OPTIONS"), after = man.find("\n.SH ", options + 1);
    ASSERT_NE(options, std::string::npos);
    const std::string entries = man.substr(options, after - options);
    for (const std::string& flag : flags) {
        // An entry's first line sets the flag in bold (.B, .BI or .BR); roff writes each dash as \-.
        const std::string roff = std::regex_replace(flag, std::regex("-"), R"(\\-)");
        // For "--fps" the pattern holds \\-\\-fps, which matches \-\-fps in the page. The
        // lookahead refuses a following letter or backslash, so a flag is not satisfied by a
        // longer one that begins with it: "--list" would not match the entry of
        // "--list-components".
        const std::regex entry("\n\\.TP\n\\.B[IR]? [^\n]*" + roff + "(?![a-z\\\\])");
        EXPECT_TRUE(std::regex_search(entries, entry)) << flag << " has no entry of its own in the man page";
    }
    for (const char* section :
         {".SH SYNOPSIS", ".SH OPTIONS", ".SH EXIT STATUS", ".SH FILES", ".SH ENVIRONMENT"})
        EXPECT_NE(man.find(section), std::string::npos) << section;
    EXPECT_NE(man.find(std::string("Zombie Shooter ") + ZS_VERSION), std::string::npos)
        << "the page names the version it documents";
}

namespace {

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. `words` goes into a command line unquoted, which is how '' becomes an empty
// argument. `message` needs to be just a part of the log.
struct RefusedWords {
    const char* name;
    const char* words;
    const char* message;
};

// GoogleTest finds this through the argument's namespace and uses it to print the parameter;
// without it, a failure would show the struct's raw bytes.
void PrintTo(const RefusedWords& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineRefusals : public testing::TestWithParam<RefusedWords> {};

} // namespace

// Each is refused with status 2 and a message before the game opens anything: no window, no
// profile, no per-user folder.
TEST_P(CommandLineRefusals, RefuseBeforeAnythingStarts) {
    const std::string dir = test::MakeRunDir("zs-cli-refused");
    // The valid --headless and --data come first, so the refusal has to come from the row's own
    // words. XDG_DATA_HOME points to a folder that does not exist yet, which lets the last check
    // see whether the game made it.
    test::GameRun run = test::RunCommand(
        dir, "timeout " + std::to_string(test::kRunPatienceSeconds) + " env XDG_DATA_HOME=" + dir + "/home " +
                 std::string(ZS_GAME_BINARY) + " --headless --data " + ZS_DATA_DIR + " " + GetParam().words);
    EXPECT_EQ(run.status, 2) << run.log;
    EXPECT_THAT(run.log, HasSubstr(GetParam().message));
    EXPECT_TRUE(run.lines.empty()) << "nothing ran, so nothing answers";
    EXPECT_FALSE(std::filesystem::exists(dir + "/home")) << "the per-user folder was made";
}

// Several rows sit where a lenient parser would slip. 4294969216 is 2^32 + 1920, so cutting it to
// 32 bits would give a usable 1920. 16384x16384 is about 268 million pixels against a cap of about
// 33 million. The seed of twenty nines exceeds 2^64 - 1. The empty --data follows the valid one
// from the command, yet the message expected is about the path, not the repetition.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRefusals,
    testing::Values(
        RefusedWords{"window_with_words_after_it", "--window 1920x1080junk", "--window needs WxH"},
        RefusedWords{"window_with_three_sides", "--window 1920x1080x5", "--window needs WxH"},
        RefusedWords{"window_wider_than_an_int", "--window 4294969216x1080", "--window needs WxH"},
        RefusedWords{"window_too_large_to_draw", "--window 16384x16384", "7680x4320 pixels in all"},
        RefusedWords{"window_smaller_than_usable", "--window 100x100", "from 320x240"},
        RefusedWords{"window_with_a_sign", "--window +1920x1080", "--window needs WxH"},
        RefusedWords{"seconds_for_ever", "--seconds 1e308", "at most 100000"},
        RefusedWords{"seconds_just_past_the_cap", "--seconds 100000.5", "at most 100000"},
        RefusedWords{"seconds_in_hex", "--seconds 0x10", "--seconds needs"},
        RefusedWords{"empty_profile", "--profile ''", "--profile needs a path"},
        RefusedWords{"empty_data", "--data ''", "--data needs a path"},
        RefusedWords{"empty_script", "--script ''", "--script needs a path"},
        RefusedWords{"empty_trace", "--trace ''", "--trace needs a path"},
        RefusedWords{"fps_of_zero", "--fps 0", "--fps needs 1 to 1000"},
        RefusedWords{"fps_with_a_plus", "--fps +60", "--fps needs 1 to 1000"},
        RefusedWords{"fps_in_octal", "--fps 010x", "--fps needs 1 to 1000"},
        RefusedWords{"negative_seed", "--seed -1", "--seed needs a number"},
        RefusedWords{"seed_past_64_bits", "--seed 99999999999999999999", "--seed needs a number"},
        RefusedWords{"scene_past_99", "--scene 100", "--scene needs 0 to 99"},
        RefusedWords{"flag_given_twice", "--seed 1 --seed 2", "--seed is given more than once"},
        RefusedWords{"flag_without_its_value", "--fps", "--fps"},
        RefusedWords{"unknown_flag", "--wndow 1600x900", "--wndow"},
        RefusedWords{"stray_word", "headless", "headless"}),
    [](const testing::TestParamInfo<RefusedWords>& info) { return std::string(info.param.name); });

TEST(CommandLine, TheLargestWindowAndTheLongestRunAreAccepted) {
    // The caps themselves are usable: an 8K surface and the longest script time.
    test::GameOptions o;
    // One frame per second and a quit at second 1 keep the run short, although the limit it
    // accepts is 100000 seconds.
    o.extra = "--window 7680x4320 --seconds 100000 --fps 1";
    o.data = std::string(ZS_TEST_FIXTURES) + "/core";
    test::GameRun run = test::RunGame("{\"t\":1,\"quit\":true}\n", o);
    EXPECT_EQ(run.status, 0) << run.log;
}

namespace {

// `language` is the value stored under "Language", 0 for Russian and 1 for English. `shown` is the
// text before the version number, with its trailing space.
struct InfoPage {
    int scene;
    int language;
    const char* shown;
};

class TheInfoPage : public testing::TestWithParam<InfoPage> {};

} // namespace

TEST_P(TheInfoPage, ShowsTheVersionInThePlayersLanguage) {
    test::GameOptions o;
    o.scene = GetParam().scene;
    // The steps build on each other: the language is set before the settings open, and the page is
    // changed before the texts are asked for. The quit shares second 3 with that request and is
    // listed after it, so the answer is written first.
    test::GameRun run =
        test::RunGame("{\"t\":0,\"pref\":\"Language\",\"int\":" + std::to_string(GetParam().language) +
                          "}\n"
                          "{\"t\":1,\"press\":\"SettingsButton\"}\n"
                          "{\"t\":2,\"press\":{\"op\":\"Change\",\"arg\":4,\"component\":"
                          "\"SettingsManager\"}}\n"
                          "{\"t\":3,\"texts\":true}\n{\"t\":3,\"quit\":true}\n",
                      o);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    const nlohmann::json* texts = run.At(3, "texts");
    ASSERT_NE(texts, nullptr);
    // Stays empty when no label belongs to a "VersionLabel" object, and then the comparison below
    // fails.
    std::string version;
    for (const nlohmann::json& label : (*texts)["texts"])
        if (label["object"] == "VersionLabel") version = label["text"];
    EXPECT_EQ(version, GetParam().shown + std::string(ZS_VERSION));
}

INSTANTIATE_TEST_SUITE_P(Table, TheInfoPage,
                         testing::Values(InfoPage{0, 0, "Версия "}, InfoPage{0, 1, "Version "},
                                         InfoPage{1, 0, "Версия "}, InfoPage{1, 1, "Version "}),
                         [](const testing::TestParamInfo<InfoPage>& info) {
                             return std::string(info.param.scene == 0 ? "menu_" : "match_") +
                                    (info.param.language == 0 ? "russian" : "english");
                         });
