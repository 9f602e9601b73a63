#pragma once
// What the game's buttons may do with replays while it runs: keep the match being played as the
// last replay, and play the last one kept. The app provides it (see Services::Find); the game
// decides which buttons show and what they say.
#include <string>

namespace eng {

class ReplayShelf {
  public:
    enum class Save {
        Unavailable, // nothing to keep: no match of the player's is being recorded, or this build keeps none
        Ready,       // the match so far can be kept
        Pending,     // kept at the end of this frame
        Saved,       // written; the same match is not written again
        Failed,      // not written (SaveError says why); it may be tried again
    };
    enum class Last {
        None,         // no replay has been kept
        Playable,     // a whole replay of this version
        OtherVersion, // recorded by another version (LastVersion names it)
        Unreadable,   // damaged, or something at its place that is not a replay
    };

    virtual ~ReplayShelf() = default;
    virtual Save SaveState() const = 0;
    virtual const std::string& SaveError() const = 0;
    // Keeps the match so far, at the end of this frame, as the last replay.
    virtual void SaveMatch() = 0;

    // Reads the last replay kept (its state now, whatever it was before).
    virtual Last LastReplay() = 0;
    virtual const std::string& LastVersion() const = 0;
    // The version that plays replays.
    virtual const std::string& Version() const = 0;
    // Plays the last replay from the end of this frame, on the profile it recorded and with the
    // player's input muted, and comes back to this scene at its end. False, with LastReplay()'s
    // reason, when it cannot be played.
    virtual bool PlayLast() = 0;
    // A replay is playing: the game's own buttons keep still.
    virtual bool Playing() const = 0;
};

} // namespace eng
