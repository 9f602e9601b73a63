#pragma once
// The animator's clips as data: tracks, keys and timing read from scene JSON
// (the format is described in Animator.h). Playing them is the animator's part.
#include "Fields.h"

#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class AssetResolver;

enum class AnimProperty { AnchoredPosition, Scale, Alpha, LocalPosition, Color, SpriteFrames, Active };
enum class Ease { Linear, EaseIn, EaseOut, EaseInOut };
enum class LoopMode { None, Restart, PingPong };
using AnimValue = std::array<float, 4>;

const char* PropertyName(AnimProperty p);

struct AnimKey {
    float time = 0;
    AnimValue value{};
};

struct AnimTrack {
    std::string target; // child path; empty for the animator's own object
    AnimProperty property = AnimProperty::Alpha;
    int dims = 1;             // how many numbers the data gave (localPosition [x, y] keeps z)
    bool fromCurrent = false; // the first key takes the value at the track's start
    std::vector<AnimKey> keys;
    Ease ease = Ease::Linear;
    LoopMode loop = LoopMode::None;
    std::vector<Sprite> frames;
    float frameTime = 0.1f;
    float start = 0; // frames: first frame time; active: when the flag is set
    bool activeValue = true;

    float Start() const { return keys.empty() ? start : keys.front().time; }
    // End of the first run (of the first cycle for a looping track).
    float End() const {
        if (property == AnimProperty::SpriteFrames) return start + frameTime * float(frames.size());
        if (property == AnimProperty::Active) return start;
        return keys.back().time;
    }
    bool Loops() const { return loop != LoopMode::None; }
};

struct AnimClip {
    std::vector<AnimTrack> tracks;
    std::vector<size_t> order; // tracks by end time, so that a jump to the end applies them in time order
    bool instant = false;
    float end = 0; // when the last non-looping track is over
};

// The clips of each parameter, for its false and true values.
struct AnimClipLibrary {
    std::map<std::string, std::array<std::optional<AnimClip>, 2>> clips;

    const AnimClip* Find(const std::string& name, bool value) const {
        auto it = clips.find(name);
        if (it == clips.end() || !it->second[value]) return nullptr;
        return &*it->second[value];
    }
};

// Reads an animator's "clips" object; sprite frames are resolved through `assets`.
// Null when the data is wrong, with `error` saying where ("clips.Die.true: track 2: ...").
std::shared_ptr<const AnimClipLibrary> ParseClipLibrary(const nlohmann::json& clips, AssetResolver* assets,
                                                        std::string& error);

} // namespace eng
