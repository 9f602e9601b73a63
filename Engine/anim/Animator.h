#pragma once
#include "Registry.h"

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace eng {

struct AnimClipLibrary;
struct AnimPlayback;

// Named bool parameters whose effects are data. Each parameter may carry
// clips for its true and false values: short tweens of position, scale, alpha
// or colour, sprite frame sequences and active flags, played when the value
// changes. Probes and `set` reach each parameter by its own name ("Active", "Die").
//
// Scene data:
//   "parameters": {"Active": false, "Die": false},
//   "clips": {
//     "Active": {
//       "true":  [{"property": "active", "value": true},
//                 {"property": "anchoredPosition", "from": [1920, 0], "to": [0, 0], "duration": 0.3,
//                  "ease": "easeOut"}],
//       "false": [{"property": "anchoredPosition", "to": [1920, 0], "duration": 0.3, "ease": "easeIn"},
//                 {"property": "active", "value": false, "at": 0.3}]
//     },
//     "Die": {"true": {"property": "spriteFrames", "frames": ["zombie_fall", "zombie_corpse"],
//                      "frameTime": 0.15}}
//   }
//
// A clip is one track, a list of tracks, or {"tracks": [...], "instant": true}.
// A track: "target" (a child path such as "Knob" or "Panel/Title"; this object
// when omitted), "property" and its timing:
//   anchoredPosition [x, y], scale n, alpha n (RectTransform), localPosition
//   [x, y] or [x, y, z] (the object), color [r, g, b(, a)] or "#rrggbb(aa)"
//   (Image or SpriteRenderer): "to", optional "from" (the value at the track's
//   start when omitted), "duration", "delay", "ease" (linear, easeIn, easeOut,
//   easeInOut); or "keys": [[time, value], ...]. "loop": true repeats,
//   "loop": "pingPong" goes back and forth.
//   spriteFrames (SpriteRenderer or Image): "frames" [sprite names],
//   "frameTime" (seconds per frame, default 0.1), "delay", "loop".
//   active: "value" true/false at "at" seconds (default 0).
//
// A new value interrupts its parameter's running clip and starts the other
// one from the current values. On creation, and whenever the object is
// inactive, a clip jumps to its end state at once (looping tracks keep running).
//
// "clock": "play" or "interface" (see Clock). Without it an animator on a
// canvas (its object or one above it has a Canvas or a RectTransform) runs on
// the interface clock and one in the world on the play clock, so that a held
// scene stands still under panels that still move.
class Animator : public Behaviour<Animator> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Presentation;
    Animator();
    Animator(const Animator& other); // parameters and clips; no playback
    ~Animator() override;

    // Which clock the clips run on: by where the animator is, or as the data says.
    enum class ClockChoice { ByPlace, Play, Interface };
    ClockChoice clock = ClockChoice::ByPlace;

    void DeclareFields(FieldVisitor& f) override;
    bool ReadDynamicField(const std::string& name, nlohmann::json& out) const override;
    bool WriteDynamicField(const std::string& name, const nlohmann::json& value) override;
    bool Validate(std::string& error) override;
    void OnCreate() override;
    void Update() override;
    void OnDisable() override;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;

    // True while the clip of that parameter is still running.
    bool IsPlaying(const std::string& name) const;
    // Runs the clips by `dt` seconds (Update does this with the frame time).
    void Advance(float dt);
    // Once no clip runs, the animator stops its frame hooks for good: a pose
    // that is to stay as it is (a corpse's) costs nothing per frame. A clip
    // started after that still shows its first moment, and no more.
    void StopWhenIdle();
    // The clock the clips run on (known from creation on).
    Clock RunsOn() const { return runsOn_; }

  private:
    // Called when a parameter's value changes: plays the clip for the new value.
    void OnParameterChanged(const std::string& name, bool value);
    void Play(const std::string& name, bool value, bool instant);
    void FinishAll();
    void FinishIfSwitchedOff();
    void StopAll();

    std::map<std::string, bool> params_;
    std::shared_ptr<const AnimClipLibrary> library_; // shared by clones
    std::string dataError_;
    std::map<std::string, std::shared_ptr<AnimPlayback>> playing_;
    std::vector<std::shared_ptr<AnimPlayback>> snapshot_; // reused by Advance
    bool created_ = false;
    Clock runsOn_ = Clock::Play;
    int evaluating_ = 0;
    bool finishRequested_ = false;
    bool stopWhenIdle_ = false;
};

} // namespace eng
