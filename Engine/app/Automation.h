#pragma once
// The game binary is its own test driver: `--script FILE` runs timed
// commands (JSON lines) against the running game and prints JSON lines.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace eng {

class Scene;
class Platform;
class Services;

class Automation {
  public:
    Automation(std::ostream& out, Services& services) : out_(out), services_(services) {}

    bool LoadFile(const std::string& path, std::string& error);
    // Appends the lines of `text`; their times count from `start` (a script added while the game runs).
    bool LoadText(const std::string& text, std::string& error, double start = 0);

    // `pref` lines at t = 0, before the first scene loads.
    void RunStartupPrefs();

    enum class Result { Continue, Quit, Error };
    // At the start of a frame: every command whose time has come, in file order.
    Result RunDue(double clock, Scene& scene, Platform& platform, bool headless);
    bool Exhausted() const { return next_ >= commands_.size(); }

    // While a replay plays, its match takes no input from outside but leaving it: the commands
    // that would reach into it (a stick, a press, a tap, a call, a set, a profile write) are
    // refused with an error line and nothing else, and the run goes on to watch the replay to
    // its end. Keys and fingers are muted as a person's are, and the application may still go
    // to the background and back. `lookOnlyPrefs` are the profile keys that only change how the
    // match reads (the language): a script may still write those.
    void SetReplayPlaying(bool playing) { replayPlaying_ = playing; }
    void SetLookOnlyPrefs(std::vector<std::string> keys) { lookOnlyPrefs_ = std::move(keys); }
    // Whether a command was refused so: the run then ends as a failed script.
    bool RefusedDuringReplay() const { return refusedDuringReplay_; }
    bool Empty() const { return commands_.empty(); }

    // {"t":..,"error":".."}: the line every failure prints.
    static std::string ErrorLine(double t, const std::string& message);

  private:
    struct Context;
    using Handler = Result (Automation::*)(Context&);
    // A verb of the script language and the handler that runs it.
    struct Verb {
        const char* name;
        Handler run;
        bool needsTarget = false;  // names an object and a component ("probe", "call", "set")
        bool headlessOnly = false; // changes the game, so only in headless runs
        bool matchInput = false;   // reaches into the match past the player's muted devices
    };
    struct Command {
        nlohmann::json data;
        double t;
        const Verb* verb; // null: no known verb in the line
        int line;         // in the text it came in
    };
    static const std::vector<Verb>& Verbs();
    static const Verb* FindVerb(const nlohmann::json& command);
    Result Run(const Command& c, Scene& scene, Platform& platform, bool headless);
    // True (and the error line printed) when a playing replay refuses the command.
    bool RefusedByReplay(const Command& c);
    Result Pref(Context& x);
    Result Quit(Context& x);
    Result Stick(Context& x);
    Result Press(Context& x);
    Result Tap(Context& x);
    Result Screenshot(Context& x);
    Result Ad(Context& x);
    Result App(Context& x);
    Result Focus(Context& x);
    Result Key(Context& x);
    Result Finger(Context& x);
    Result Prefs(Context& x);
    Result Texts(Context& x);
    Result Layout(Context& x);
    Result Count(Context& x);
    Result Probe(Context& x);
    Result Call(Context& x);
    Result Set(Context& x);
    Result Error(const Command& c, const std::string& message);
    void Print(const nlohmann::ordered_json& line);

    std::ostream& out_;
    Services& services_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    bool replayPlaying_ = false, refusedDuringReplay_ = false;
    std::vector<std::string> lookOnlyPrefs_;
};

} // namespace eng
