#include "Animator.h"

#include "FieldJson.h"
#include "GameObject.h"
#include "Graphics.h"
#include "Log.h"
#include "Ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace eng {

using nlohmann::json;

namespace {

enum class AnimProperty { AnchoredPosition, Scale, Alpha, LocalPosition, Color, SpriteFrames, Active };
enum class Ease { Linear, EaseIn, EaseOut, EaseInOut };
enum class LoopMode { None, Restart, PingPong };
using Value = std::array<float, 4>;

struct AnimKey {
    float time = 0;
    Value value{};
};

struct DataError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) {
    throw DataError{message};
}

float EaseValue(Ease ease, float t) {
    switch (ease) {
    case Ease::EaseIn:
        return t * t * t;
    case Ease::EaseOut: {
        float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::EaseInOut:
        if (t < 0.5f) return 4 * t * t * t;
        {
            float u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
    case Ease::Linear:
        break;
    }
    return t;
}

} // namespace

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

struct AnimClipLibrary {
    std::map<std::string, std::array<std::optional<AnimClip>, 2>> clips;

    const AnimClip* Find(const std::string& name, bool value) const {
        auto it = clips.find(name);
        if (it == clips.end() || !it->second[value]) return nullptr;
        return &*it->second[value];
    }
};

struct AnimTrackState {
    std::weak_ptr<GameObject> target;
    bool started = false;
    bool done = false;
    int frame = -1;
    Value from{};
};

struct AnimPlayback {
    std::shared_ptr<const AnimClipLibrary> library; // keeps `clip` alive if the clips are replaced
    const AnimClip* clip = nullptr;
    std::vector<AnimTrackState> states;
    float time = 0;
    bool cancelled = false;

    bool Finished() const {
        for (const auto& s : states)
            if (!s.done) return false;
        return true;
    }
};

namespace {

// ---- Reading clip data ----------------------------------------------------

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

AnimProperty ParseProperty(const json& j) {
    if (!j.is_string()) Fail("\"property\" must be a property name");
    const std::string s = j.get<std::string>();
    for (auto p :
         {AnimProperty::AnchoredPosition, AnimProperty::Scale, AnimProperty::Alpha,
          AnimProperty::LocalPosition, AnimProperty::Color, AnimProperty::SpriteFrames, AnimProperty::Active})
        if (s == PropertyName(p)) return p;
    Fail("unknown property '" + s +
         "' (anchoredPosition, scale, alpha, localPosition, color, spriteFrames or active)");
}

Ease ParseEase(const json& j) {
    const std::string s = j.is_string() ? j.get<std::string>() : "";
    if (s == "linear") return Ease::Linear;
    if (s == "easeIn") return Ease::EaseIn;
    if (s == "easeOut") return Ease::EaseOut;
    if (s == "easeInOut") return Ease::EaseInOut;
    Fail("\"ease\" must be linear, easeIn, easeOut or easeInOut");
}

LoopMode ParseLoop(const json& j, bool allowPingPong) {
    if (j.is_boolean()) return j.get<bool>() ? LoopMode::Restart : LoopMode::None;
    if (allowPingPong && j == "pingPong") return LoopMode::PingPong;
    Fail(allowPingPong ? "\"loop\" must be true, false or \"pingPong\"" : "\"loop\" must be true or false");
}

float ParseTime(const json& j, const char* what) {
    if (!j.is_number() || j.get<double>() < 0 || !std::isfinite(j.get<double>()))
        Fail(std::string("\"") + what + "\" must be a number of seconds, 0 or more");
    return j.get<float>();
}

// One value of a property; `dims` receives how many numbers it had.
Value ParseValue(AnimProperty p, const json& j, int& dims) {
    Value v{0, 0, 0, 1};
    switch (p) {
    case AnimProperty::AnchoredPosition: {
        Vec2 xy;
        if (!JsonToVec2(j, xy)) Fail("anchoredPosition values are [x, y]");
        v[0] = xy.x, v[1] = xy.y, dims = 2;
        break;
    }
    case AnimProperty::LocalPosition: {
        Vec3 xyz;
        if (!JsonToVec3(j, xyz)) Fail("localPosition values are [x, y] or [x, y, z]");
        v[0] = xyz.x, v[1] = xyz.y, v[2] = xyz.z, dims = int(j.size()); // [x, y] keeps the current z
        break;
    }
    case AnimProperty::Scale:
    case AnimProperty::Alpha:
        if (!j.is_number()) Fail(std::string(PropertyName(p)) + " values are numbers");
        v[0] = j.get<float>();
        dims = 1;
        break;
    case AnimProperty::Color: {
        Color c;
        if (!JsonToColor(j, c))
            Fail("color values are [r, g, b], [r, g, b, a] or \"#rrggbb(aa)\", not " + j.dump());
        v = {c.r, c.g, c.b, c.a};
        dims = 4;
        break;
    }
    case AnimProperty::SpriteFrames:
    case AnimProperty::Active:
        break;
    }
    return v;
}

void CheckKeys(const json& track, std::initializer_list<const char*> allowed) {
    for (auto it = track.begin(); it != track.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) Fail("unknown key \"" + it.key() + "\" for property " + track["property"].dump());
    }
}

AnimTrack ParseTrack(const json& j, AssetResolver* assets) {
    if (!j.is_object()) Fail("a track must be an object with a \"property\"");
    if (!j.contains("property")) Fail("a track needs a \"property\"");
    AnimTrack t;
    t.property = ParseProperty(j["property"]);
    if (j.contains("target")) {
        if (!j["target"].is_string()) Fail("\"target\" must be a child path such as \"Panel/Title\"");
        t.target = j["target"].get<std::string>();
        if (t.target == ".") t.target.clear();
    }
    auto get = [&](const char* key) -> const json* { return j.contains(key) ? &j[key] : nullptr; };
    const float delay = get("delay") ? ParseTime(j["delay"], "delay") : 0;

    if (t.property == AnimProperty::Active) {
        CheckKeys(j, {"property", "target", "value", "at"});
        if (!get("value") || !j["value"].is_boolean()) Fail("an active track needs \"value\": true or false");
        t.activeValue = j["value"].get<bool>();
        t.start = get("at") ? ParseTime(j["at"], "at") : 0;
        return t;
    }

    if (t.property == AnimProperty::SpriteFrames) {
        CheckKeys(j, {"property", "target", "frames", "frameTime", "delay", "loop"});
        const json* frames = get("frames");
        if (!frames || !frames->is_array() || frames->empty())
            Fail("a spriteFrames track needs \"frames\": a list of sprite names");
        for (const auto& f : *frames) {
            if (!f.is_string()) Fail("\"frames\" must list sprite names");
            Sprite s;
            if (!ResolveAsset(assets, AssetKind::Sprite, f.get<std::string>(), s))
                Fail("unknown sprite '" + s.name + "' in \"frames\"");
            t.frames.push_back(std::move(s));
        }
        if (get("frameTime")) {
            t.frameTime = ParseTime(j["frameTime"], "frameTime");
            if (t.frameTime <= 0) Fail("\"frameTime\" must be more than 0");
        }
        t.start = delay;
        if (get("loop")) t.loop = ParseLoop(j["loop"], false);
        return t;
    }

    CheckKeys(j, {"property", "target", "from", "to", "duration", "delay", "ease", "loop", "keys"});
    if (get("ease")) t.ease = ParseEase(j["ease"]);
    if (get("loop")) t.loop = ParseLoop(j["loop"], true);
    int dims = 0;
    auto value = [&](const json& v) {
        int d = 0;
        Value out = ParseValue(t.property, v, d);
        if (dims && d != dims) Fail("all values of a track need the same number of components");
        dims = d;
        return out;
    };
    if (const json* keys = get("keys")) {
        if (get("from") || get("to") || get("duration"))
            Fail("a track gives either \"keys\" or \"from\"/\"to\"/\"duration\"");
        if (!keys->is_array() || keys->empty()) Fail("\"keys\" must be a list of [time, value]");
        for (const auto& k : *keys) {
            if (!k.is_array() || k.size() != 2) Fail("each key is [time, value]");
            float time = delay + ParseTime(k[0], "keys time");
            if (!t.keys.empty() && time < t.keys.back().time) Fail("key times must not go back");
            t.keys.push_back({time, value(k[1])});
        }
    } else {
        if (!get("to"))
            Fail("a " + std::string(PropertyName(t.property)) + " track needs \"to\" (or \"keys\")");
        const float duration = get("duration") ? ParseTime(j["duration"], "duration") : 0;
        AnimKey first{delay, {}};
        if (get("from"))
            first.value = value(j["from"]);
        else
            t.fromCurrent = true;
        Value to = value(j["to"]);
        t.keys.push_back(first);
        t.keys.push_back({delay + duration, to});
    }
    t.dims = dims;
    if (t.Loops() && t.keys.back().time <= t.keys.front().time)
        Fail("a looping track needs a duration (or keys over some time)");
    return t;
}

AnimClip ParseClip(const json& j, AssetResolver* assets) {
    AnimClip clip;
    const json* tracks = &j;
    if (j.is_object() && !j.contains("property")) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "tracks" && it.key() != "instant")
                Fail("unknown key \"" + it.key() + "\" in a clip (\"tracks\", \"instant\")");
        if (!j.contains("tracks")) Fail("a clip object needs \"tracks\"");
        tracks = &j["tracks"];
        if (j.contains("instant")) {
            if (!j["instant"].is_boolean()) Fail("\"instant\" must be true or false");
            clip.instant = j["instant"].get<bool>();
        }
    }
    if (tracks->is_object()) {
        clip.tracks.push_back(ParseTrack(*tracks, assets));
    } else if (tracks->is_array()) {
        for (size_t i = 0; i < tracks->size(); ++i) {
            try {
                clip.tracks.push_back(ParseTrack((*tracks)[i], assets));
            } catch (DataError& e) {
                Fail("track " + std::to_string(i + 1) + ": " + e.message);
            }
        }
    } else {
        Fail("a clip is a track, a list of tracks or {\"tracks\": [...]}");
    }
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        clip.order.push_back(i);
        if (!clip.tracks[i].Loops()) clip.end = std::max(clip.end, clip.tracks[i].End());
    }
    std::stable_sort(clip.order.begin(), clip.order.end(),
                     [&](size_t a, size_t b) { return clip.tracks[a].End() < clip.tracks[b].End(); });
    return clip;
}

std::shared_ptr<const AnimClipLibrary> ParseLibrary(const json& j, AssetResolver* assets) {
    auto lib = std::make_shared<AnimClipLibrary>();
    for (auto p = j.begin(); p != j.end(); ++p) {
        if (!p->is_object()) Fail("clips." + p.key() + " must be {\"true\": clip, \"false\": clip}");
        auto& slot = lib->clips[p.key()];
        for (auto v = p->begin(); v != p->end(); ++v) {
            if (v.key() != "true" && v.key() != "false")
                Fail("clips." + p.key() + ": \"" + v.key() + "\" is not \"true\" or \"false\"");
            try {
                slot[v.key() == "true"] = ParseClip(*v, assets);
            } catch (DataError& e) {
                Fail("clips." + p.key() + "." + v.key() + ": " + e.message);
            }
        }
    }
    return lib;
}

// ---- Reading and writing the animated properties --------------------------

// An empty path is the animator's own object.
GameObject* FindTarget(GameObject& self, const std::string& path) {
    return path.empty() ? &self : self.FindChild(path);
}

// What a track needs on its target, or null when the target has it.
const char* MissingComponent(GameObject& o, AnimProperty p) {
    switch (p) {
    case AnimProperty::AnchoredPosition:
    case AnimProperty::Scale:
    case AnimProperty::Alpha:
        return o.GetComponent<RectTransform>() ? nullptr : "no RectTransform";
    case AnimProperty::Color:
    case AnimProperty::SpriteFrames:
        return o.GetComponent<Image>() || o.GetComponent<SpriteRenderer>()
                   ? nullptr
                   : "neither an Image nor a SpriteRenderer";
    case AnimProperty::LocalPosition:
    case AnimProperty::Active:
        break;
    }
    return nullptr;
}

Value ReadProperty(GameObject& o, AnimProperty p) {
    Value v{0, 0, 0, 1};
    auto* rect = o.GetComponent<RectTransform>();
    switch (p) {
    case AnimProperty::AnchoredPosition:
        if (rect) v = {rect->anchoredPosition.x, rect->anchoredPosition.y, 0, 0};
        break;
    case AnimProperty::Scale:
        if (rect) v[0] = rect->scale;
        break;
    case AnimProperty::Alpha:
        if (rect) v[0] = rect->alpha;
        break;
    case AnimProperty::LocalPosition: {
        Vec3 p3 = o.LocalPosition();
        v = {p3.x, p3.y, p3.z, 0};
        break;
    }
    case AnimProperty::Color: {
        Color c;
        if (auto* image = o.GetComponent<Image>())
            c = image->color;
        else if (auto* sr = o.GetComponent<SpriteRenderer>())
            c = sr->color;
        v = {c.r, c.g, c.b, c.a};
        break;
    }
    case AnimProperty::SpriteFrames:
    case AnimProperty::Active:
        break;
    }
    return v;
}

void WriteProperty(GameObject& o, const AnimTrack& t, const Value& v) {
    auto* rect = o.GetComponent<RectTransform>();
    switch (t.property) {
    case AnimProperty::AnchoredPosition:
        if (rect) rect->anchoredPosition = {v[0], v[1]};
        break;
    case AnimProperty::Scale:
        if (rect) rect->scale = v[0];
        break;
    case AnimProperty::Alpha:
        if (rect) rect->alpha = v[0];
        break;
    case AnimProperty::LocalPosition:
        o.SetLocalPosition({v[0], v[1], t.dims >= 3 ? v[2] : o.LocalPosition().z});
        break;
    case AnimProperty::Color: {
        Color c{v[0], v[1], v[2], v[3]};
        if (auto* image = o.GetComponent<Image>())
            image->color = c;
        else if (auto* sr = o.GetComponent<SpriteRenderer>())
            sr->color = c;
        break;
    }
    case AnimProperty::SpriteFrames:
    case AnimProperty::Active:
        break;
    }
}

void WriteSprite(GameObject& o, const Sprite& s) {
    if (auto* sr = o.GetComponent<SpriteRenderer>())
        sr->sprite = s;
    else if (auto* image = o.GetComponent<Image>())
        image->sprite = s;
}

Value Sample(const AnimTrack& t, const AnimTrackState& s, float time) {
    const auto& keys = t.keys;
    auto valueAt = [&](size_t i) -> const Value& { return i == 0 && t.fromCurrent ? s.from : keys[i].value; };
    float first = keys.front().time, last = keys.back().time;
    if (t.Loops()) {
        float span = last - first;
        float u = time - first;
        float cycles = std::floor(u / span);
        float frac = u - cycles * span;
        if (t.loop == LoopMode::PingPong && std::fmod(cycles, 2.0f) != 0) frac = span - frac;
        time = first + frac;
    }
    if (time <= first) return valueAt(0);
    if (time >= last) return valueAt(keys.size() - 1);
    size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].time <= time) ++i;
    float len = keys[i + 1].time - keys[i].time;
    float p = len > 0 ? EaseValue(t.ease, (time - keys[i].time) / len) : 1;
    const Value& a = valueAt(i);
    const Value& b = valueAt(i + 1);
    Value out;
    for (size_t k = 0; k < 4; ++k) out[k] = a[k] + (b[k] - a[k]) * p;
    return out;
}

// Brings one track to the clip time `time`. Returns after setting an active
// flag, which may run other components' hooks.
void RunTrack(GameObject& self, const AnimTrack& t, AnimTrackState& s, float time, bool skipActive = false) {
    if (s.done || time < t.Start()) return;
    GameObject* target = s.target.lock().get();
    if (!s.started) {
        target = FindTarget(self, t.target);
        if (!target) {
            s.done = true;
            return;
        }
        s.target = target->weak_from_this();
    }
    if (!target || target->Destroyed()) {
        s.done = true;
        return;
    }
    const bool first = !s.started;
    s.started = true;
    switch (t.property) {
    case AnimProperty::Active:
        s.done = true;
        if (!skipActive) target->SetActive(t.activeValue);
        return;
    case AnimProperty::SpriteFrames: {
        const int n = int(t.frames.size());
        int index = int(std::floor((time - t.start) / t.frameTime));
        if (t.Loops())
            index %= n;
        else if (index >= n - 1) {
            index = n - 1;
            s.done = time >= t.End();
        }
        if (index != s.frame) {
            s.frame = index;
            WriteSprite(*target, t.frames[size_t(index)]);
        }
        return;
    }
    default:
        if (first && t.fromCurrent) s.from = ReadProperty(*target, t.property);
        WriteProperty(*target, t, Sample(t, s, time));
        if (!t.Loops() && time >= t.End()) s.done = true;
        return;
    }
}

void RunPlayback(GameObject& self, AnimPlayback& pb, float time) {
    for (size_t i : pb.clip->order) {
        if (pb.cancelled) return;
        RunTrack(self, pb.clip->tracks[i], pb.states[i], time);
    }
}

} // namespace

// ---- Animator ---------------------------------------------------------------

Animator::Animator() = default;
Animator::~Animator() = default;

Animator::Animator(const Animator& other)
    : Behaviour<Animator>(other), params_(other.params_), library_(other.library_),
      dataError_(other.dataError_) {}

bool Animator::ReadDynamicField(const std::string& name, json& out) const {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    out = it->second;
    return true;
}

bool Animator::WriteDynamicField(const std::string& name, const json& value) {
    if (name == "parameters" && value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it->is_boolean()) {
                dataError_ = "parameter '" + it.key() + "' must be true or false";
                return !created_;
            }
            // Once the scene runs, a new value plays its clip like any other change.
            if (created_)
                SetBool(it.key(), it->get<bool>());
            else
                params_[it.key()] = it->get<bool>();
        }
        return true;
    }
    if (name == "clips" && value.is_object()) {
        try {
            auto lib = ParseLibrary(value, AssetsOf(*this));
            StopAll();
            library_ = std::move(lib);
        } catch (DataError& e) {
            // The loader reports this through Validate, with the object and component named.
            if (created_) {
                LogWarning("Animator on '" + gameObject().Name() + "': " + e.message);
                return false;
            }
            dataError_ = e.message;
        }
        return true;
    }
    if (value.is_boolean() && params_.count(name)) {
        SetBool(name, value.get<bool>());
        return true;
    }
    return false;
}

bool Animator::Validate(std::string& error) {
    if (!dataError_.empty()) {
        error = dataError_;
        return false;
    }
    if (!library_) return true;
    for (const auto& [name, slot] : library_->clips) {
        if (!params_.count(name)) {
            error = "clips." + name + ": there is no parameter '" + name + "' in \"parameters\"";
            return false;
        }
        for (int value = 0; value < 2; ++value) {
            if (!slot[value]) continue;
            const auto& tracks = slot[value]->tracks;
            for (size_t i = 0; i < tracks.size(); ++i) {
                const AnimTrack& t = tracks[i];
                std::string where = "clips." + name + "." + (value ? "true" : "false") + ", track " +
                                    std::to_string(i + 1) + " (" + PropertyName(t.property) + "): ";
                GameObject* target = FindTarget(gameObject(), t.target);
                if (!target) {
                    error = where + "'" + gameObject().Name() + "' has no child '" + t.target + "'";
                    return false;
                }
                if (const char* missing = MissingComponent(*target, t.property)) {
                    error = where + "'" + target->Name() + "' has " + missing;
                    return false;
                }
            }
        }
    }
    return true;
}

void Animator::OnCreate() {
    created_ = true;
    // Each parameter starts in its own end state (a hidden panel starts hidden).
    const auto params = params_;
    for (const auto& [name, value] : params) Play(name, value, true);
}

void Animator::Update() {
    Advance(DeltaTime());
}

void Animator::Advance(float dt) {
    if (playing_.empty()) return;
    // A track may change parameters (and so playing_) while it runs: walk a copy of the playbacks.
    snapshot_.clear();
    for (const auto& [name, pb] : playing_) snapshot_.push_back(pb);
    ++evaluating_;
    for (const auto& pb : snapshot_) {
        if (pb->cancelled) continue;
        pb->time += dt;
        RunPlayback(gameObject(), *pb, pb->time);
    }
    --evaluating_;
    std::erase_if(playing_, [](const auto& kv) { return kv.second->cancelled || kv.second->Finished(); });
    FinishIfSwitchedOff();
}

void Animator::FinishIfSwitchedOff() {
    if (!finishRequested_ || evaluating_ > 0) return;
    finishRequested_ = false;
    if (!gameObject().ActiveInHierarchy()) FinishAll();
}

void Animator::Play(const std::string& name, bool value, bool instant) {
    if (auto it = playing_.find(name); it != playing_.end()) {
        it->second->cancelled = true;
        playing_.erase(it);
    }
    const AnimClip* clip = library_ ? library_->Find(name, value) : nullptr;
    if (!clip) return;
    auto pb = std::make_shared<AnimPlayback>();
    pb->library = library_;
    pb->clip = clip;
    pb->states.resize(clip->tracks.size());
    playing_[name] = pb;

    ++evaluating_;
    // Time 0 first: a clip that switches its own object on plays rather than jumps.
    RunPlayback(gameObject(), *pb, 0);
    if (!pb->cancelled && (instant || clip->instant || !gameObject().ActiveInHierarchy())) {
        pb->time = clip->end;
        RunPlayback(gameObject(), *pb, pb->time);
    }
    --evaluating_;
    if (auto it = playing_.find(name); it != playing_.end() && it->second == pb && pb->Finished())
        playing_.erase(it);
    FinishIfSwitchedOff();
}

void Animator::OnDisable() {
    if (evaluating_ > 0) {
        // A clip switched its own object off; the rest of it finishes once the clip step is over.
        finishRequested_ = true;
        return;
    }
    finishRequested_ = false;
    FinishAll();
}

// An object switched off mid-clip shows its clips' end values when it comes
// back. Active flags are left alone here, so switching one object off never
// switches others on or off.
void Animator::FinishAll() {
    for (auto& [name, pb] : playing_) {
        const AnimClip& clip = *pb->clip;
        for (size_t i : clip.order) {
            const AnimTrack& t = clip.tracks[i];
            if (t.Loops()) continue;
            RunTrack(gameObject(), t, pb->states[i], std::max(pb->time, t.End()), true);
            pb->states[i].done = true;
        }
    }
    std::erase_if(playing_, [](const auto& kv) { return kv.second->Finished(); });
}

void Animator::StopAll() {
    for (auto& [name, pb] : playing_) pb->cancelled = true;
    playing_.clear();
}

void Animator::SetBool(const std::string& name, bool value) {
    auto [it, inserted] = params_.try_emplace(name, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    OnParameterChanged(name, value);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

bool Animator::IsPlaying(const std::string& name) const {
    auto it = playing_.find(name);
    return it != playing_.end() && !it->second->cancelled && !it->second->Finished();
}

void Animator::OnParameterChanged(const std::string& name, bool value) {
    // Before creation the value is only stored; creation applies it.
    if (created_) Play(name, value, false);
}

} // namespace eng
