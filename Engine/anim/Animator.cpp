/*
 * Plays a clip whenever a boolean parameter changes. SetBool stores the value and starts a
 * playback through Play, which takes the place of the one running for that parameter; Update then
 * moves the playbacks on through Advance, and RunTrack writes the values to the target objects.
 * Setting an active flag can run hooks that call back into the animator in the middle of a step.
 * For that reason playbacks are shared pointers with a cancelled flag, and evaluating_ counts the
 * steps under way so that finishing can wait for them. Before OnCreate, parameters and clips are
 * just stored.
 */
#include "Animator.h"

#include "AnimClips.h"
#include "FieldJson.h"
#include "GameObject.h"
#include "Graphics.h"
#include "Log.h"
#include "Ui.h"

#include <algorithm>
#include <cmath>

namespace eng {

using nlohmann::json;

// Progress of one track within one playback, held at the same index as the track in the clip. The
// target is a weak pointer, so a running clip does not keep a destroyed object alive.
struct AnimTrackState {
    std::weak_ptr<GameObject> target;
    bool started = false;
    bool done = false;
    // Starts at -1 so that the first sprite is written even when its index is 0.
    int frame = -1;
    AnimValue from{};
};

// Play and Advance hold their own shared pointers to a playback while they run it, so it can be
// dropped from playing_ in the middle of a step. The cancelled flag tells such a step to stop.
struct AnimPlayback {
    std::shared_ptr<const AnimClipLibrary> library; // keeps `clip` alive if the clips are replaced
    const AnimClip* clip = nullptr;
    std::vector<AnimTrackState> states;
    float time = 0;
    bool cancelled = false;

    // A looping track does not become done while its target exists, so its clip goes on until it
    // is replaced or stopped. A clip with no tracks is finished from the start.
    bool Finished() const {
        for (const auto& s : states)
            if (!s.done) return false;
        return true;
    }
};

namespace {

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
    // Any object has a position and an active flag, so no component is needed.
    case AnimProperty::LocalPosition:
    case AnimProperty::Active:
        break;
    }
    return nullptr;
}

AnimValue ReadProperty(GameObject& o, AnimProperty p) {
    AnimValue v{0, 0, 0, 1};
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
        // On an object with both components the Image wins, here as in WriteProperty, so a track
        // that starts from the current colour reads the one it then changes.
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

void WriteProperty(GameObject& o, const AnimTrack& t, const AnimValue& v) {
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
        // With [x, y] data z is read again at each write, so other code can move the object in
        // depth while the track runs.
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

// Maps progress from 0 to 1 onto a cubic curve with the same ends. At 0.5 EaseIn gives 0.125 and
// EaseOut 0.875. EaseInOut joins two halves that meet at 0.5: 0.25 gives 0.0625 and 0.75 gives
// 0.9375.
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

// Gives the value of a track at a clip time, held at the first and last keys outside their range.
// The ease applies to each stretch between two keys, not to the track as a whole.
AnimValue Sample(const AnimTrack& t, const AnimTrackState& s, float time) {
    const auto& keys = t.keys;
    auto valueAt = [&](size_t i) -> const AnimValue& {
        return i == 0 && t.fromCurrent ? s.from : keys[i].value;
    };
    float first = keys.front().time, last = keys.back().time;
    // Folds the time back into the first cycle. With keys from 1 to 3, time 6 is 5 into the track:
    // two full cycles and 1 over, so it samples at 2. Under PingPong odd cycles run backwards:
    // time 4.5 is 1.5 into the second cycle, which becomes 0.5 and samples at 1.5.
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
    // Finds the last key at or before the time, stopping one short of the end so that keys[i + 1]
    // exists. Among keys with equal times this picks the latest, which is what makes a jump work.
    size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].time <= time) ++i;
    float len = keys[i + 1].time - keys[i].time;
    float p = len > 0 ? EaseValue(t.ease, (time - keys[i].time) / len) : 1;
    const AnimValue& a = valueAt(i);
    const AnimValue& b = valueAt(i + 1);
    AnimValue out;
    for (size_t k = 0; k < 4; ++k) out[k] = a[k] + (b[k] - a[k]) * p;
    return out;
}

// Brings one track to the clip time `time`. Returns after setting an active
// flag, which may run other components' hooks.
void RunTrack(GameObject& self, const AnimTrack& t, AnimTrackState& s, float time, bool skipActive = false) {
    // Before its start a track touches nothing, not even to look up its target, so it sees the
    // object as it is when its turn comes.
    if (s.done || time < t.Start()) return;
    GameObject* target = s.target.lock().get();
    if (!s.started) {
        // The path is looked up once, when the track starts. A child that is missing by then ends
        // the track, so the clip can still finish.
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
        // Marked done before SetActive, because the hooks it runs may come back into this animator
        // and must find this track already dealt with.
        s.done = true;
        if (!skipActive) target->SetActive(t.activeValue);
        return;
    case AnimProperty::SpriteFrames: {
        const int n = int(t.frames.size());
        // Counted as a float: a tiny frame time makes more steps than an int holds.
        const float steps = std::floor((time - t.start) / t.frameTime);
        int index = 0;
        // Four looping frames of 0.1 seconds, 0.95 into the track, have made 9 steps and show
        // index 1. An infinite step count falls back to frame 0, since its remainder would not be
        // a number and could not be turned into an int.
        if (t.Loops())
            index = std::isfinite(steps) ? int(std::fmod(steps, float(n))) : 0;
        else if (steps >= float(n - 1)) {
            index = n - 1;
            // The last frame appears after n - 1 steps, but the track is done one frame time
            // later, so that frame gets its full time too.
            s.done = time >= t.End();
        } else
            index = int(steps);
        // The sprite is written only when the index changes, so a sprite set by other code stays
        // until the next frame is due.
        if (index != s.frame) {
            s.frame = index;
            WriteSprite(*target, t.frames[size_t(index)]);
        }
        return;
    }
    default:
        // This must come before the first write. The value is taken when the track starts, not the
        // clip, so with a delay it includes what other tracks have done by then.
        if (first && t.fromCurrent) s.from = ReadProperty(*target, t.property);
        WriteProperty(*target, t, Sample(t, s, time));
        // Sample gives exactly the last key's value from the end time on, so the final value has
        // been written before the track is marked done.
        if (!t.Loops() && time >= t.End()) s.done = true;
        return;
    }
}

// Tracks run in order of end time, while states are indexed by track number. The cancelled flag is
// looked at before each track because the one before may have run a hook that replaced this
// playback. The caller must keep the playback alive.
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

// The copy shares the parsed clips, which are read-only, but not the running playbacks; those stay
// with the original.
Animator::Animator(const Animator& other)
    : Behaviour<Animator>(other), clock(other.clock), params_(other.params_), library_(other.library_),
      dataError_(other.dataError_) {}

void Animator::DeclareFields(FieldVisitor& f) {
    static const char* const kClockNames[] = {"byPlace", "play", "interface"};
    f.Choice("clock", clock, kClockNames);
}

namespace {

// Looks at the object itself and then at its parents up to the root; one Canvas or RectTransform
// on the way is enough.
bool OnCanvas(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (o->GetComponent<Canvas>() || o->GetComponent<RectTransform>()) return true;
    return false;
}

} // namespace

bool Animator::ReadDynamicField(const std::string& name, json& out) const {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    out = it->second;
    return true;
}

// Accepts "parameters", "clips" or the name of an existing parameter. Before creation, bad data is
// remembered in dataError_ and the write counts as handled, so that the fault is reported once by
// Validate; after creation the write is refused.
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
        std::string error;
        auto lib = ParseClipLibrary(value, AssetsOf(*this), error);
        if (!lib) {
            // The loader reports this through Validate, with the object and component named.
            if (created_) {
                LogWarning("Animator on '" + gameObject().Name() + "': " + error);
                return false;
            }
            dataError_ = error;
            return true;
        }
        // Running playbacks hold the old library and would go on with its clips, so they are
        // stopped first. Parameters keep their values, and the new clips wait for the next change.
        StopAll();
        library_ = std::move(lib);
        return true;
    }
    // SetBool would add an unknown name as a new parameter, so the name has to exist already.
    if (value.is_boolean() && params_.count(name)) {
        SetBool(name, value.get<bool>());
        return true;
    }
    return false;
}

// Reports the first problem found. Both values of a parameter are checked, so a wrong path or
// missing component shows up at once and not when the clip is first played.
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
    // Set before the first clips run, so that a parameter changed by one of their hooks plays its
    // clip and is not merely stored.
    created_ = true;
    if (clock == ClockChoice::ByPlace)
        runsOn_ = OnCanvas(gameObject()) ? Clock::Interface : Clock::Play;
    else
        runsOn_ = clock == ClockChoice::Interface ? Clock::Interface : Clock::Play;
    // Each parameter starts in its own end state (a hidden panel starts hidden).
    const auto params = params_;
    // Walks a copy, because a clip that sets an active flag can run hooks that change params_.
    for (const auto& [name, value] : params) Play(name, value, true);
}

void Animator::Update() {
    Advance(DeltaTime(runsOn_));
}

void Animator::Advance(float dt) {
    if (playing_.empty()) return;
    // A track may change parameters (and so playing_) while it runs: walk a copy of the playbacks.
    snapshot_.clear();
    for (const auto& [name, pb] : playing_) snapshot_.push_back(pb);
    // A counter and not a flag, since a hook run from this step can call Play, which raises it
    // again.
    ++evaluating_;
    for (const auto& pb : snapshot_) {
        // An earlier playback in this same step may have replaced or stopped this one.
        if (pb->cancelled) continue;
        pb->time += dt;
        RunPlayback(gameObject(), *pb, pb->time);
    }
    --evaluating_;
    std::erase_if(playing_, [](const auto& kv) { return kv.second->cancelled || kv.second->Finished(); });
    // Has to follow the decrement above, as it does nothing while a step is still counted.
    FinishIfSwitchedOff();
    if (stopWhenIdle_ && playing_.empty()) StopFrameHooks();
}

// Stops the frame hooks now if nothing plays; otherwise Advance does it after the step that ends
// the last playback.
void Animator::StopWhenIdle() {
    stopWhenIdle_ = true;
    if (playing_.empty()) StopFrameHooks();
}

void Animator::FinishIfSwitchedOff() {
    if (!finishRequested_ || evaluating_ > 0) return;
    finishRequested_ = false;
    // A later track in the step may have switched the object on again; the request is then dropped
    // and the clips play on.
    if (!gameObject().ActiveInHierarchy()) FinishAll();
}

// The old playback ends even when the new value has no clip. With just a "true" clip, setting
// false stops it and leaves the values where they were.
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
    // Entered before the first step, so that a hook which sets the same parameter finds this
    // playback and cancels it.
    playing_[name] = pb;

    ++evaluating_;
    // Time 0 first: a clip that switches its own object on plays rather than jumps.
    RunPlayback(gameObject(), *pb, 0);
    // The active state is asked after the step at time 0, which may have changed it. The jump goes
    // to the end of the last track that does not loop; looping tracks carry on from that time.
    if (!pb->cancelled && (instant || clip->instant || !gameObject().ActiveInHierarchy())) {
        pb->time = clip->end;
        RunPlayback(gameObject(), *pb, pb->time);
    }
    --evaluating_;
    // The pointers are compared because a hook may have put a newer playback under this name, and
    // that one must stay.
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
    // Walking playing_ directly relies on active flags being skipped, since their hooks could
    // change the map.
    for (auto& [name, pb] : playing_) {
        const AnimClip& clip = *pb->clip;
        for (size_t i : clip.order) {
            const AnimTrack& t = clip.tracks[i];
            // Looping tracks have no end value, so their playback stays in playing_ and can go on
            // later.
            if (t.Loops()) continue;
            // A track due to end at 1.5 is run at 1.5 when the clip stands at 0.3, and one not yet
            // started goes straight to its last value. The larger time keeps a track from being
            // taken backwards.
            RunTrack(gameObject(), t, pb->states[i], std::max(pb->time, t.End()), true);
            pb->states[i].done = true;
        }
    }
    std::erase_if(playing_, [](const auto& kv) { return kv.second->Finished(); });
}

void Animator::StopAll() {
    // Clearing the map is not enough: a step under way may hold its own pointers, and it stops on
    // the flag.
    for (auto& [name, pb] : playing_) pb->cancelled = true;
    playing_.clear();
}

// A name not seen before is added and counts as a change even for false. Setting the value it
// already has does nothing, so a finished clip is not played again.
void Animator::SetBool(const std::string& name, bool value) {
    auto [it, inserted] = params_.try_emplace(name, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    OnParameterChanged(name, value);
}

// An unknown name reads as false and is not added.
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
