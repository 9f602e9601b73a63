// The same seed and script give the same match. The game writes a running hash
// of the simulated state (every live object of the simulation: its transform, the
// numbers among the declared fields of its components; the random source; not the
// interface, drawing or sound) once a game second; two
// runs must agree line for line, and with the trace pinned beside this test
// (tests/fixtures/trace), in the plain build as in the sanitised one. The
// simulation takes its trigonometry from our own routines, not the C library's,
// so the pinned traces hold on every x86-64 machine and in the browser.
//
// A change of the simulation that is meant (tuning, rules, physics) changes
// them: `make trace-pin` writes the new ones, to be committed with the change.
#include "GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TraceCase {
    const char* name;
    int scene;
    int mode, map; // the match the profile asks for
    int seconds;
};

void PrintTo(const TraceCase& c, std::ostream* out) {
    *out << c.name;
}

struct Trace {
    int status = -1;
    std::vector<std::string> lines; // "<game s> <frame> <hash>" and the closing "end <frames> <hash>"
    std::string log;
    std::string End() const { return lines.empty() ? "" : lines.back(); }
};

// `prefs`: more lines of the script's start (profile writes before the first scene).
Trace RunTraced(const TraceCase& c, int seed = 41, const test::GameOptions& game = {},
                const std::string& prefs = "") {
    test::GameOptions options = game;
    options.scene = c.scene;
    options.seed = seed;
    options.extra = "--bot --seconds " + std::to_string(c.seconds) + " --trace trace.txt " + game.extra;
    std::string script = R"({"t":0,"pref":"Mode","int":)" + std::to_string(c.mode) + "}\n" +
                         R"({"t":0,"pref":"Map","int":)" + std::to_string(c.map) + "}\n" + prefs;
    test::GameRun run = test::RunGame(script, options);
    Trace t;
    t.status = run.status;
    t.log = run.log;
    std::ifstream in(run.dir + "/trace.txt");
    for (std::string line; std::getline(in, line);) t.lines.push_back(line);
    std::error_code ec;
    std::filesystem::remove_all(run.dir, ec);
    return t;
}

std::filesystem::path PinnedFile(const TraceCase& c) {
    return std::filesystem::path(ZS_TEST_FIXTURES) / "trace" / (std::string(c.name) + ".txt");
}

std::vector<std::string> Pinned(const TraceCase& c) {
    std::vector<std::string> lines;
    std::ifstream in(PinnedFile(c));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Determinism : public testing::TestWithParam<TraceCase> {};

void ExpectSameTrace(const Trace& first, const Trace& second, const char* what) {
    for (size_t i = 0; i < first.lines.size() && i < second.lines.size(); ++i)
        ASSERT_EQ(first.lines[i], second.lines[i]) << what << " part after " << i << " s";
    ASSERT_EQ(first.lines.size(), second.lines.size()) << what;
}

TEST_P(Determinism, TwoRunsAgreeSecondBySecondAndWithThePinnedTrace) {
    const TraceCase& c = GetParam();
    Trace first = RunTraced(c), second = RunTraced(c);
    ASSERT_EQ(first.status, 0) << first.log;
    ASSERT_EQ(second.status, 0) << second.log;
    // One line a game second and the closing line.
    ASSERT_EQ(first.lines.size(), static_cast<size_t>(c.seconds) + 1);
    ASSERT_EQ(first.End().rfind("end ", 0), 0u) << first.End();
    ExpectSameTrace(first, second, "the runs");

    if (std::getenv("ZS_TRACE_PIN")) {
        std::filesystem::create_directories(PinnedFile(c).parent_path());
        std::ofstream out(PinnedFile(c));
        for (const std::string& line : first.lines) out << line << '\n';
        return;
    }
    Trace pinned;
    pinned.lines = Pinned(c);
    ASSERT_FALSE(pinned.lines.empty())
        << "no pinned trace at " << PinnedFile(c) << ": `make trace-pin` writes it";
    ExpectSameTrace(first, pinned,
                    "this match simulates differently from the pinned one (if the change is meant, "
                    "`make trace-pin` writes the new traces):");
}

#ifdef ZS_PLAIN_BUILD_DIR
TEST_P(Determinism, SanitisedBuildAgreesWithThePlainBuild) {
    const TraceCase& c = GetParam();
    test::GameOptions plain;
    plain.binary = ZS_PLAIN_BUILD_DIR "/zombie-shooter";
    plain.data = ZS_PLAIN_BUILD_DIR "/data";
    if (!std::filesystem::exists(plain.binary))
        GTEST_SKIP() << "no plain build at " << plain.binary
                     << " to compare with (make test builds it first)";
    Trace ours = RunTraced(c), theirs = RunTraced(c, 41, plain);
    ASSERT_EQ(ours.status, 0) << ours.log;
    ASSERT_EQ(theirs.status, 0) << theirs.log;
    ASSERT_FALSE(ours.lines.empty());
    ExpectSameTrace(ours, theirs, "the sanitised and the plain build");
}
#endif

// The hash sees the match: another seed spawns elsewhere and draws other
// numbers, and the traces part within seconds.
TEST(DeterminismTrace, AnotherSeedGivesAnotherTrace) {
    const TraceCase c{"short_waves", 1, 0, 0, 5};
    Trace a = RunTraced(c, 41), b = RunTraced(c, 42);
    ASSERT_EQ(a.status, 0) << a.log;
    ASSERT_EQ(b.status, 0) << b.log;
    ASSERT_FALSE(a.End().empty());
    EXPECT_NE(a.End(), b.End());
}

// The data folder with one scene file's interface edited: a widget more at the head of its first
// canvas (every later object's scene order moves) and every widget's position shifted.
std::string DataWithInterfaceEdit(const std::string& sceneFile) {
    const std::filesystem::path dir = test::MakeRunDir("zs-hud-edit");
    std::filesystem::copy(ZS_DATA_DIR, dir / "data", std::filesystem::copy_options::recursive);
    const std::filesystem::path file = dir / "data" / "Scenes" / sceneFile;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string children = "\"children\": [";
    const size_t at = text.find(children);
    if (at == std::string::npos) return "";
    text.insert(
        at + children.size(),
        R"({"name": "ExtraBadge", "components": [{"type": "RectTransform", "anchoredPosition": [12, 34]},)"
        R"( {"type": "Image", "sprite": "ui/white", "color": [1, 1, 1, 0.5]}]},)");
    const std::string position = "\"anchoredPosition\": [";
    for (size_t p = 0; (p = text.find(position, p)) != std::string::npos;) {
        p += position.size();
        char* end = nullptr;
        const double x = std::strtod(text.c_str() + p, &end);
        const size_t length = static_cast<size_t>(end - (text.c_str() + p));
        text.replace(p, length, std::to_string(x + 7));
    }
    std::ofstream(file) << text;
    return (dir / "data").string();
}

// What the trace hashes is the simulation: a HUD or menu edit, another window size, another
// language and frames drawn (a headless run draws only for screenshots) leave the trace of one
// seeded match as it was, line for line.
TEST(DeterminismTrace, InterfaceEditsAndWindowSizesLeaveTheTraceAsItWas) {
    struct Case {
        TraceCase match;
        const char* sceneFile;
    };
    for (const Case& c : {Case{{"menu_edit", 0, 0, 0, 24}, "Menu/Main.json"},
                          Case{{"hud_edit", 1, 2, 2, 12}, "Game/Hud.json"}}) {
        SCOPED_TRACE(c.match.name);
        const Trace plain = RunTraced(c.match);
        ASSERT_EQ(plain.status, 0) << plain.log;
        ASSERT_EQ(plain.lines.size(), static_cast<size_t>(c.match.seconds) + 1);

        test::GameOptions edited;
        edited.data = DataWithInterfaceEdit(c.sceneFile);
        ASSERT_FALSE(edited.data.empty());
        const Trace withEdit = RunTraced(c.match, 41, edited);
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(edited.data).parent_path(), ec);
        ASSERT_EQ(withEdit.status, 0) << withEdit.log;
        ExpectSameTrace(plain, withEdit, "the match with an interface edit");

        test::GameOptions narrow;
        narrow.extra = "--window 1440x1080";
        ExpectSameTrace(plain, RunTraced(c.match, 41, narrow), "the match on a 4:3 window");

        std::string drawn;
        for (int step = 0; step < 2 * c.match.seconds; ++step)
            drawn += R"({"t":)" + std::to_string(0.23 + 0.5 * step) + R"(,"screenshot":"frame.png"})" + "\n";
        ExpectSameTrace(plain, RunTraced(c.match, 41, {}, drawn), "the match with frames drawn");

        for (int language : {0, 1})
            ExpectSameTrace(
                plain,
                RunTraced(c.match, 41, {},
                          R"({"t":0,"pref":"Language","int":)" + std::to_string(language) + "}\n"),
                language ? "the match in English" : "the match in Russian");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Determinism,
    testing::Values(
        // The autoplay player starts a match from the menu: a scene switch inside the trace.
        TraceCase{"menu_to_waves", 0, 0, 0, 30}, TraceCase{"waves_valley", 1, 0, 0, 40},
        TraceCase{"kill_for_time_village", 1, 1, 1, 40}, TraceCase{"capture_dacha", 1, 2, 2, 40}),
    [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

} // namespace
