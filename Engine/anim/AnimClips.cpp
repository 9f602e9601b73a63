/*
 * Turns the "clips" JSON of an animator into checked data that is ready to play. The work goes
 * down level by level: library, clip, list of tracks, track, and then one of three track parsers
 * chosen by the property. The parsers share one error string: the place that finds a problem
 * writes it and returns false, and outer levels put the track number or clip name in front on the
 * way up. The first problem drops the whole library, so the player does not have to check the data
 * again.
 */
#include "AnimClips.h"

#include "FieldJson.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

using nlohmann::json;

// ParseProperty compares the JSON text with these strings, so they are part of the scene format as
// well as of the messages. Changing one stops scenes that use the old spelling from loading.
const char* PropertyName(AnimProperty p) {
    switch (p) {
    case AnimProperty::AnchoredPosition:
        return "anchoredPosition";
    case AnimProperty::Scale:
        return "scale";
    case AnimProperty::Alpha:
        return "alpha";
    case AnimProperty::LocalPosition:
        return "localPosition";
    case AnimProperty::Color:
        return "color";
    case AnimProperty::SpriteFrames:
        return "spriteFrames";
    case AnimProperty::Active:
        return "active";
    }
    return "?";
}

namespace {

// The message is complete before the error is overwritten, so a caller can build it from the old
// error text, as ParseTracks does to add the track number.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

bool ParseProperty(const json& j, AnimProperty& out, std::string& error) {
    if (!j.is_string()) return Fail(error, "\"property\" must be a property name");
    const std::string s = j.get<std::string>();
    // A new property has to be added to this list as well as to PropertyName, or scenes cannot
    // name it.
    for (auto p :
         {AnimProperty::AnchoredPosition, AnimProperty::Scale, AnimProperty::Alpha,
          AnimProperty::LocalPosition, AnimProperty::Color, AnimProperty::SpriteFrames, AnimProperty::Active})
        if (s == PropertyName(p)) {
            out = p;
            return true;
        }
    return Fail(error,
                "unknown property '" + s +
                    "' (anchoredPosition, scale, alpha, localPosition, color, spriteFrames or active)");
}

bool ParseEase(const json& j, Ease& out, std::string& error) {
    static constexpr std::pair<const char*, Ease> kNames[] = {{"linear", Ease::Linear},
                                                              {"easeIn", Ease::EaseIn},
                                                              {"easeOut", Ease::EaseOut},
                                                              {"easeInOut", Ease::EaseInOut}};
    // No type check is needed first: a JSON value that is not a string compares unequal to each
    // name and ends in the error below.
    for (auto [name, ease] : kNames)
        if (j == name) {
            out = ease;
            return true;
        }
    return Fail(error, "\"ease\" must be linear, easeIn, easeOut or easeInOut");
}

// A plain true means Restart. Value tracks may also ask for "pingPong"; sprite frames may not,
// because the player only wraps their index round.
bool ParseLoop(const json& j, bool allowPingPong, LoopMode& out, std::string& error) {
    if (j.is_boolean())
        out = j.get<bool>() ? LoopMode::Restart : LoopMode::None;
    else if (allowPingPong && j == "pingPong")
        out = LoopMode::PingPong;
    else
        return Fail(error, allowPingPong ? "\"loop\" must be true, false or \"pingPong\""
                                         : "\"loop\" must be true or false");
    return true;
}

// Zero passes, so a caller that needs a positive time must check for that itself, as
// ParseFramesTrack does. On failure the output keeps its old value, which leaves the defaults of
// the track in place.
bool ParseTime(const json& j, const char* what, float& out, std::string& error) {
    if (!IsFiniteFloat(j) || j.get<double>() < 0)
        return Fail(error, std::string("\"") + what + "\" must be a number of seconds, 0 or more");
    out = j.get<float>();
    return true;
}

// One value of a property; `dims` receives how many numbers it had.
bool ParseValue(AnimProperty p, const json& j, AnimValue& v, int& dims, std::string& error) {
    // Slots the data does not fill keep these values: a scale of 2 becomes {2, 0, 0, 1}.
    v = {0, 0, 0, 1};
    switch (p) {
    case AnimProperty::AnchoredPosition: {
        Vec2 xy;
        if (!JsonToVec2(j, xy)) return Fail(error, "anchoredPosition values are [x, y]");
        v[0] = xy.x, v[1] = xy.y, dims = 2;
        break;
    }
    case AnimProperty::LocalPosition: {
        Vec3 xyz;
        if (!JsonToVec3(j, xyz)) return Fail(error, "localPosition values are [x, y] or [x, y, z]");
        v[0] = xyz.x, v[1] = xyz.y, v[2] = xyz.z, dims = int(j.size()); // [x, y] keeps the current z
        break;
    }
    case AnimProperty::Scale:
    case AnimProperty::Alpha:
        if (!IsFiniteFloat(j)) return Fail(error, std::string(PropertyName(p)) + " values are numbers");
        v[0] = j.get<float>();
        dims = 1;
        break;
    case AnimProperty::Color: {
        Color c;
        if (!JsonToColor(j, c))
            return Fail(error,
                        "color values are [r, g, b], [r, g, b, a] or \"#rrggbb(aa)\", not " + j.dump());
        v = {c.r, c.g, c.b, c.a};
        // All accepted forms count as four numbers, so one track can go from [r, g, b] to a hex
        // string without failing the equal size check.
        dims = 4;
        break;
    }
    // ParseTrack sends these two to their own parsers, so they have no value to read here.
    case AnimProperty::SpriteFrames:
    case AnimProperty::Active:
        break;
    }
    return true;
}

// A key outside the list is an error, so a misspelt one is not silently ignored. The message reads
// "property" from the track, which must therefore be present; ParseTrack has checked that.
bool CheckKeys(const json& track, std::initializer_list<const char*> allowed, std::string& error) {
    for (auto it = track.begin(); it != track.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok)
            return Fail(error, "unknown key \"" + it.key() + "\" for property " + track["property"].dump());
    }
    return true;
}

bool ParseActiveTrack(const json& j, AnimTrack& t, std::string& error) {
    // An active track is timed by "at". ParseTrack has already read a "delay" by now, but it is
    // refused here because it is not in the list.
    if (!CheckKeys(j, {"property", "target", "value", "at"}, error)) return false;
    if (!j.contains("value") || !j["value"].is_boolean())
        return Fail(error, "an active track needs \"value\": true or false");
    t.activeValue = j["value"].get<bool>();
    // Without "at" the flag is set at the default start of 0.
    return !j.contains("at") || ParseTime(j["at"], "at", t.start, error);
}

bool ParseFramesTrack(const json& j, float delay, AssetResolver* assets, AnimTrack& t, std::string& error) {
    if (!CheckKeys(j, {"property", "target", "frames", "frameTime", "delay", "loop"}, error)) return false;
    const json* frames = j.contains("frames") ? &j["frames"] : nullptr;
    if (!frames || !frames->is_array() || frames->empty())
        return Fail(error, "a spriteFrames track needs \"frames\": a list of sprite names");
    for (const auto& f : *frames) {
        if (!f.is_string()) return Fail(error, "\"frames\" must list sprite names");
        Sprite s;
        if (!ResolveAsset(assets, AssetKind::Sprite, f.get<std::string>(), s))
            return Fail(error, "unknown sprite '" + s.name + "' in \"frames\"");
        t.frames.push_back(std::move(s));
    }
    if (j.contains("frameTime")) {
        if (!ParseTime(j["frameTime"], "frameTime", t.frameTime, error)) return false;
        // The player divides by the frame time to find the current frame, so zero cannot be let
        // through.
        if (t.frameTime <= 0) return Fail(error, "\"frameTime\" must be more than 0");
    }
    // Four frames with a delay of 0.5 and the default frame time of 0.1 run from 0.5 to 0.9.
    t.start = delay;
    return !j.contains("loop") || ParseLoop(j["loop"], false, t.loop, error);
}

// A tween ("from", "to", "duration") or keyed track of a numeric property.
bool ParseValueTrack(const json& j, float delay, AnimTrack& t, std::string& error) {
    // Both forms end up as a list of keys, a tween being simply two of them, so the player needs
    // one way of sampling. The list is not empty when this function succeeds, and AnimTrack::End
    // relies on that.
    if (!CheckKeys(j, {"property", "target", "from", "to", "duration", "delay", "ease", "loop", "keys"},
                   error))
        return false;
    if (j.contains("ease") && !ParseEase(j["ease"], t.ease, error)) return false;
    if (j.contains("loop") && !ParseLoop(j["loop"], true, t.loop, error)) return false;
    int dims = 0;
    // A dims of 0 means that no value has been read yet, and the first one sets the size. Mixing
    // [x, y] with [x, y, z] is refused because the track stores a single dims, which decides for
    // the whole run whether z is written.
    auto value = [&](const json& v, AnimValue& out) {
        int d = 0;
        if (!ParseValue(t.property, v, out, d, error)) return false;
        if (dims && d != dims) return Fail(error, "all values of a track need the same number of components");
        dims = d;
        return true;
    };
    if (j.contains("keys")) {
        const json& keys = j["keys"];
        if (j.contains("from") || j.contains("to") || j.contains("duration"))
            return Fail(error, "a track gives either \"keys\" or \"from\"/\"to\"/\"duration\"");
        if (!keys.is_array() || keys.empty()) return Fail(error, "\"keys\" must be a list of [time, value]");
        for (const auto& k : keys) {
            if (!k.is_array() || k.size() != 2) return Fail(error, "each key is [time, value]");
            AnimKey key;
            if (!ParseTime(k[0], "keys time", key.time, error)) return false;
            // The delay is added to the key times here, so playback does not deal with it
            // separately. Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2 the
            // value switches at 1 to that of the third key.
            key.time += delay;
            if (!t.keys.empty() && key.time < t.keys.back().time)
                return Fail(error, "key times must not go back");
            if (!value(k[1], key.value)) return false;
            t.keys.push_back(key);
        }
    } else {
        if (!j.contains("to"))
            return Fail(error,
                        "a " + std::string(PropertyName(t.property)) + " track needs \"to\" (or \"keys\")");
        // Without a duration both keys fall on the same time, and the target value is set at once
        // when the delay is over.
        float duration = 0;
        if (j.contains("duration") && !ParseTime(j["duration"], "duration", duration, error)) return false;
        AnimKey first{delay, {}};
        if (j.contains("from")) {
            if (!value(j["from"], first.value)) return false;
        } else {
            // The value of the first key stays zero and is not used; the player puts in what the
            // target has when the track starts. The size of the values then comes from "to" alone.
            t.fromCurrent = true;
        }
        // A delay of 0.5 and a duration of 1 give keys at 0.5 and 1.5.
        AnimKey last{delay + duration, {}};
        if (!value(j["to"], last.value)) return false;
        t.keys.push_back(first);
        t.keys.push_back(last);
    }
    t.dims = dims;
    // The player divides by the time between the first and last key to count cycles, so a loop
    // over no time, such as one with a single key, is refused.
    if (t.Loops() && t.keys.back().time <= t.keys.front().time)
        return Fail(error, "a looping track needs a duration (or keys over some time)");
    return true;
}

bool ParseTrack(const json& j, AssetResolver* assets, AnimTrack& t, std::string& error) {
    if (!j.is_object()) return Fail(error, "a track must be an object with a \"property\"");
    if (!j.contains("property")) return Fail(error, "a track needs a \"property\"");
    if (!ParseProperty(j["property"], t.property, error)) return false;
    if (j.contains("target")) {
        if (!j["target"].is_string())
            return Fail(error, "\"target\" must be a child path such as \"Panel/Title\"");
        t.target = j["target"].get<std::string>();
        // A "." and an empty path both mean the animator's own object.
        if (t.target == ".") t.target.clear();
    }
    float delay = 0;
    if (j.contains("delay") && !ParseTime(j["delay"], "delay", delay, error)) return false;
    const bool ok = t.property == AnimProperty::Active         ? ParseActiveTrack(j, t, error)
                    : t.property == AnimProperty::SpriteFrames ? ParseFramesTrack(j, delay, assets, t, error)
                                                               : ParseValueTrack(j, delay, t, error);
    // Each time is finite by itself, but their sum can still overflow a float. End may be asked
    // only after success, since a failed value track can have no keys.
    if (ok && !std::isfinite(t.End()))
        return Fail(error, "the track's delay and times add up to too many seconds");
    return ok;
}

// A single track object and a list are both accepted. An empty list is valid and gives a clip with
// no tracks, which is finished as soon as it is played.
bool ParseTracks(const json& tracks, AssetResolver* assets, AnimClip& clip, std::string& error) {
    if (tracks.is_object()) {
        clip.tracks.emplace_back();
        return ParseTrack(tracks, assets, clip.tracks.back(), error);
    }
    if (!tracks.is_array()) return Fail(error, "a clip is a track, a list of tracks or {\"tracks\": [...]}");
    for (size_t i = 0; i < tracks.size(); ++i) {
        clip.tracks.emplace_back();
        if (!ParseTrack(tracks[i], assets, clip.tracks.back(), error))
            return Fail(error, "track " + std::to_string(i + 1) + ": " + error);
    }
    return true;
}

bool ParseClip(const json& j, AssetResolver* assets, AnimClip& clip, std::string& error) {
    const json* tracks = &j;
    // An object with a "property" is a lone track; one without it is taken as the wrapper around
    // "tracks". A track that forgets its "property" is therefore reported as having unknown clip
    // keys.
    if (j.is_object() && !j.contains("property")) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "tracks" && it.key() != "instant")
                return Fail(error, "unknown key \"" + it.key() + "\" in a clip (\"tracks\", \"instant\")");
        if (!j.contains("tracks")) return Fail(error, "a clip object needs \"tracks\"");
        tracks = &j["tracks"];
        if (j.contains("instant")) {
            if (!j["instant"].is_boolean()) return Fail(error, "\"instant\" must be true or false");
            clip.instant = j["instant"].get<bool>();
        }
    }
    if (!ParseTracks(*tracks, assets, clip, error)) return false;
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        clip.order.push_back(i);
        // A looping track has no real end and is left out: a tween that ends at 1.5 beside a loop
        // with a 4 second cycle gives a clip end of 1.5.
        if (!clip.tracks[i].Loops()) clip.end = std::max(clip.end, clip.tracks[i].End());
    }
    // The sort is stable, so tracks that end together keep their order in the scene, and the later
    // one has the last word if both write the same property.
    std::stable_sort(clip.order.begin(), clip.order.end(),
                     [&](size_t a, size_t b) { return clip.tracks[a].End() < clip.tracks[b].End(); });
    return true;
}

} // namespace

std::shared_ptr<const AnimClipLibrary> ParseClipLibrary(const json& clips, AssetResolver* assets,
                                                        std::string& error) {
    auto lib = std::make_shared<AnimClipLibrary>();
    // The caller must pass an object, since p.key() throws for an array; WriteDynamicField checks
    // this first.
    for (auto p = clips.begin(); p != clips.end(); ++p) {
        if (!p->is_object()) {
            error = "clips." + p.key() + " must be {\"true\": clip, \"false\": clip}";
            return nullptr;
        }
        // The slot is made even when the object is empty, so Validate still asks for a parameter
        // of this name.
        auto& slot = lib->clips[p.key()];
        for (auto v = p->begin(); v != p->end(); ++v) {
            if (v.key() != "true" && v.key() != "false") {
                error = "clips." + p.key() + ": \"" + v.key() + "\" is not \"true\" or \"false\"";
                return nullptr;
            }
            AnimClip clip;
            if (!ParseClip(*v, assets, clip, error)) {
                error = "clips." + p.key() + "." + v.key() + ": " + error;
                return nullptr;
            }
            // The bool serves as the index, false being 0 and true 1, which is how Find reads it
            // back.
            slot[v.key() == "true"] = std::move(clip);
        }
    }
    return lib;
}

} // namespace eng
