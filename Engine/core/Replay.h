#pragma once
// A recorded match: what the scene it starts in needs to play the same way again (the game's
// version, the random source, the profile as the scene found it) and every frame's input (its
// time step, both sticks' deflections, the buttons pressed, the application going to the
// background). The running state hash once a game second and at the end lets a playback
// say whether, and where, it parted from the recording.
//
// The file is text, one line per frame, floats by their bits so that nothing is lost. A file
// that is not exactly that (cut short, edited, of another version, too large, random bytes)
// is refused with a message and nothing of it is used.
#include "VectorMath.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

struct ReplayFrame {
    float dt = 0;
    Vec2 move, aim;           // the sticks as the game read them
    std::vector<int> presses; // buttons pressed, by their place among the scene's buttons
    int pause = 0;            // +1 went to the background before this frame, -1 came back
    int held = 0;             // the sticks a finger, a key or a script held: 1 move, 2 aim, 3 both
    int touch = 0;            // of those, the ones a finger on a touch screen held, alike
    bool operator==(const ReplayFrame&) const = default;
};

struct ReplayCheck {
    uint64_t frame = 0; // frames played when the hash was taken
    uint64_t hash = 0;  // the running state hash (see StateTrace)
    bool operator==(const ReplayCheck&) const = default;
};

struct Replay {
    using Pref = std::variant<int32_t, float>;

    std::string version; // the game's version that recorded it
    int scene = 0;       // the scene index it starts in
    uint64_t random[2]{};
    std::map<std::string, Pref, std::less<>> prefs;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayCheck> checks; // once a game second
    ReplayCheck end;                 // after the last frame

    // A match may run for hours; a file past these is not one of ours.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr size_t kMaxFrames = 4u * 3600 * 1000; // four hours at 1000 frames a second
    static constexpr size_t kMaxPrefs = 4096;
    static constexpr size_t kMaxPressesPerFrame = 64;
    static constexpr float kMaxDt = 1.0f;
    static constexpr std::string_view kMagic = "zombie-shooter replay 1";

    std::string Serialize() const;
    // False with a message naming the line when `text` is not a whole replay.
    static bool Parse(std::string_view text, Replay& out, std::string& error);
};

// Reads a replay file: a regular file (a link, a folder, a device or a pipe is refused unopened)
// no larger than Replay::kMaxFileBytes, parsed whole.
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error);
// Writes a replay file without following a link at the path and without replacing anything but
// an earlier replay: the text goes to a new temporary file beside it, is flushed, and takes the
// path's place only when the path is free or holds a replay.
bool WriteReplayFile(const std::string& path, const std::string& text, std::string& error);

} // namespace eng
