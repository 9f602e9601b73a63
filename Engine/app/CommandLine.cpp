/*
 * Turns the words of the command line into AppOptions, or prints help, the version or the
 * component list instead of a run. CLI11 recognises the flags and stores the plain switches, while
 * values that need a word are kept as text and read afterwards by the small strict parsers at the
 * top, so that a bad one gets a message naming its flag and range. The result tells the caller
 * what to do next; the options are complete only when it is Run, since a refusal can come after
 * some of them are already written.
 */
#include "CommandLine.h"

#include "App.h"
#include "FieldJson.h"
#include "Registry.h"
#include "ScriptCheck.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace eng {

namespace {

// Plain decimal digits and nothing else: no sign, no spaces, no base prefix, no suffix.
std::optional<uint64_t> Digits(const std::string& s) {
    uint64_t v = 0;
    // The largest uint64_t, 18446744073709551615, has 20 digits, so a longer word is refused even
    // if it is all leading zeros.
    if (s.empty() || s.size() > 20) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A 20-digit word can still be too large, such as 99999999999999999999; from_chars reports
    // that through ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A whole number from lo to hi, both included. hi must not be negative, because it is compared as
// unsigned.
std::optional<long long> IntIn(const std::string& s, long long lo, long long hi) {
    auto v = Digits(s);
    // The upper bound is tested first, while the value is still unsigned: past it the cast to long
    // long cannot wrap round to a negative number.
    if (!v || *v > static_cast<uint64_t>(hi) || static_cast<long long>(*v) < lo) return std::nullopt;
    return static_cast<long long>(*v);
}

// A finite decimal number above zero and at most `most`, nothing after it.
std::optional<double> SecondsIn(const std::string& s, double most) {
    // strtod alone would also take leading spaces, "inf", "nan" and hexadecimal; none of them gets
    // past this set of characters.
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The end check catches what the character set lets through: "1e" stops after the 1 and "1-2"
    // before the minus.
    if (errno || end != s.c_str() + s.size() || !std::isfinite(v) || v <= 0 || v > most) return std::nullopt;
    return v;
}

// WxH in pixels, each side from the smallest usable window up to the cap.
bool ParseWindow(const std::string& s, int& w, int& h) {
    // Splits at the first x, so "1600x900x2" leaves "900x2" as the height, which IntIn refuses.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    auto width = IntIn(s.substr(0, x), 320, kMaxWindowSide);
    auto height = IntIn(s.substr(x + 1), 240, kMaxWindowSide);
    // Both sides can be in range and the area still too large: 8192x8192 is 67108864 pixels
    // against a cap of 33177600, which 8192x4050 meets exactly. The product is taken in long long,
    // and w and h stay untouched on a refusal.
    if (!width || !height || *width * *height > kMaxWindowPixels) return false;
    w = static_cast<int>(*width);
    h = static_cast<int>(*height);
    return true;
}

void ListComponents(std::ostream& out) {
    for (const std::string& name : Registry::Get().Names()) {
        const ComponentClass* info = Registry::Get().Find(name);
        // Field names are read from a live object, so one of each class is made just for the
        // listing. Classes have to be in the registry before the command line is parsed, or they
        // are missing here.
        auto instance = info->make();
        out << name << ":";
        for (const std::string& f : FieldNames(*instance)) out << " " << f;
        if (!info->operations.empty()) {
            out << " | ops:";
            for (const auto& op : info->operations) out << " " << op.name << (op.takesInt ? "(int)" : "()");
        }
        out << "\n";
    }
}

// Shown below the flags in --help. Keep it in step with ExitStatus in the header; 130 and 143 are
// kExitSignalBase plus signals 2 and 15.
const char* kExitStatuses =
    "Exit status:\n"
    "  0    the run ended: the player quit, the script quit or ended, --seconds passed\n"
    "  1    the game could not run or failed while running (no display, a damaged\n"
    "       scene, an output that could not be written)\n"
    "  2    the command line, the script or a file they name cannot be used, or\n"
    "       another game is running on the profile\n"
    "  3    a script command failed while the game ran\n"
    "  4    a replay played differently from its recording\n"
    "  130  stopped by SIGINT, 143 stopped by SIGTERM (the profile saved first)\n";

} // namespace

CommandLineAction ParseCommandLine(int argc, const char* const* argv, const AppDescription& app,
                                   AppOptions& o, std::ostream& out, std::ostream& err) {
    const std::string program = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "";
    CLI::App cli(app.title + " " + app.version, program.empty() ? app.application : program);
    cli.footer(kExitStatuses);
    cli.get_formatter()->column_width(24);
    cli.set_version_flag("--version", app.title + " " + app.version, "Print the version and exit");
    cli.set_help_flag("-h,--help", "Print every flag and the exit statuses, and exit");

    bool listComponents = false;
    cli.add_flag("--headless", o.headless, "No window and no sound; fixed frame time, as fast as it goes");
    cli.add_flag("--fullscreen", o.fullscreen, "Play full screen");
    // Valued flags take every word given and are read below, so that each gets its own message.
    auto valued = [&cli](const char* flag, const char* value, const std::string& what) {
        // TakeAll keeps every occurrence of a repeated flag, which lets the code below name the
        // flag given twice.
        cli.add_option(flag, what)->type_name(value)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    // Whole seconds for the messages; to_string on the double itself would add six decimals.
    const std::string most = std::to_string(static_cast<int>(kMaxScriptSeconds));
    valued("--window", "WxH", "Window size (headless: the drawing surface), e.g. 1600x900");
    cli.add_flag("--bot", o.bot, "The game plays itself, with no one at the controls");
    valued("--profile", "PATH", "The profile file (default: the per-user data folder)");
    valued("--data", "DIR", "The game data folder (default: the one beside the binary)");
    valued("--scene", "N", "The first scene, 0 to 99 (default 0)");
    valued("--seed", "N", "The seed of the game's random source");
    valued("--fps", "N", "Headless frames per game second, 1 to 1000 (default 120)");
    valued("--script", "FILE", "Timed commands (JSON lines); their results go to standard output");
    valued("--seconds", "S", "Headless: end after S seconds of game time (at most " + most + ")");
    valued("--trace", "FILE", "A hash of the simulated state once a game second");
    valued("--record", "FILE", "Keep the match as a replay in FILE (only a new file or an earlier replay)");
    valued("--replay", "FILE", "Play the replay in FILE instead of the player, on the profile it recorded");
    cli.add_flag("--list-components", listComponents, "Print every component with its fields and operations");

    std::vector<std::string> words;
    // CLI11 takes its vector of words in reverse, last word first, and without the program name:
    // "--fps 60" goes in as "60", "--fps".
    for (int i = argc - 1; i >= 1; --i) words.emplace_back(argv[i] ? argv[i] : "");
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must stay ahead of the general one.
        cli.parse(words);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return CommandLineAction::Done;
    } catch (const CLI::CallForVersion&) {
        out << cli.version() << '\n';
        return CommandLineAction::Done;
    } catch (const CLI::ParseError& e) {
        err << e.what() << "\nRun with --help for every flag.\n";
        return CommandLineAction::Refused;
    }
    // Comes before any value is read, so the listing works even beside an out-of-range --fps.
    if (listComponents) {
        ListComponents(out);
        return CommandLineAction::Done;
    }

    auto refuse = [&err](const std::string& why) {
        err << why << "\nRun with --help for every flag.\n";
        return CommandLineAction::Refused;
    };
    // The value of a valued flag, once given; null when the flag is not there.
    std::string twice;
    // Notes the first repeated flag it meets and hands back the last value. The pointer leads into
    // the option's own results, so it is good only while cli lives.
    auto given = [&cli, &twice](const char* flag) -> const std::string* {
        const std::vector<std::string>& words = cli.get_option(flag)->results();
        if (words.size() > 1 && twice.empty()) twice = flag;
        return words.empty() ? nullptr : &words.back();
    };
    if (const std::string* v = given("--fps")) {
        auto n = IntIn(*v, 1, 1000);
        if (!n) return refuse("--fps needs 1 to 1000");
        o.fps = static_cast<int>(*n);
    }
    if (const std::string* v = given("--seed")) {
        auto n = IntIn(*v, 0, INT64_MAX);
        if (!n) return refuse("--seed needs a number from 0 to " + std::to_string(INT64_MAX));
        o.seed = static_cast<uint64_t>(*n);
        // Lets an explicit seed of 0 be told from no seed at all.
        o.seedGiven = true;
    }
    if (const std::string* v = given("--scene")) {
        auto n = IntIn(*v, 0, 99);
        if (!n) return refuse("--scene needs 0 to 99");
        o.firstScene = static_cast<int>(*n);
    }
    if (const std::string* v = given("--seconds")) {
        auto n = SecondsIn(*v, kMaxScriptSeconds);
        if (!n) return refuse("--seconds needs a number of seconds above 0 and at most " + most);
        o.seconds = *n;
    }
    if (const std::string* v = given("--window")) {
        // The pixel limit is written out in this message and has to change along with
        // kMaxWindowPixels.
        if (!ParseWindow(*v, o.windowWidth, o.windowHeight))
            return refuse("--window needs WxH, e.g. 1600x900: from 320x240 up to " +
                          std::to_string(kMaxWindowSide) + " on a side and 7680x4320 pixels in all");
        o.windowGiven = true;
    }
    // A flag listed here must also be declared with valued above, because get_option throws for a
    // name it does not know.
    const std::pair<const char*, std::string*> paths[] = {
        {"--profile", &o.profilePath}, {"--data", &o.dataDir},      {"--script", &o.scriptPath},
        {"--trace", &o.tracePath},     {"--record", &o.recordPath}, {"--replay", &o.replayPath}};
    for (const auto& [flag, path] : paths)
        if (const std::string* v = given(flag)) {
            // An empty path would otherwise look the same as a flag that was not given.
            if (v->empty()) return refuse(std::string(flag) + " needs a path, not an empty word");
            *path = *v;
        }
    // Checked once every flag has been asked for, so a bad last value is reported before the
    // repetition: "--fps 10 --fps 0" gets the range message, "--fps 0 --fps 10" this one.
    if (!twice.empty()) return refuse(twice + " is given more than once");
    if (!o.replayPath.empty() && (o.bot || !o.recordPath.empty()))
        return refuse("--replay plays a recorded match by itself: it takes neither --bot nor --record");
    return CommandLineAction::Run;
}

} // namespace eng
