#include "StateTrace.h"

#include "Fields.h"
#include "GameObject.h"
#include "Registry.h"
#include "Scene.h"
#include "Services.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace eng {

void StateHash::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 1099511628211ull;
}

// The bits, so that a difference in the last place shows; every NaN is one NaN.
void StateHash::Float(float v) {
    uint32_t bits = 0;
    if (v != v) v = __builtin_nanf("");
    if (v == 0) v = 0; // -0 and +0 alike
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
}

void StateHash::Text(const std::string& s) {
    U64(s.size());
    Bytes(s.data(), s.size());
}

std::string StateHash::Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

namespace {

// The objects the simulation is made of, in scene order, each with its place among them: what a
// reference points at is hashed by that place, since addresses differ between runs and an
// interface object added before it would move its scene order.
class SimulatedObjects {
  public:
    explicit SimulatedObjects(Scene& scene) {
        for (GameObject* o : scene.Objects())
            if (!OnInterface(o)) place_.emplace(o, list_.size() + 1), list_.push_back(o);
    }
    const std::vector<GameObject*>& List() const { return list_; }
    // 0 for none, a mark of its own for an interface object.
    uint64_t Place(const GameObject* o) const {
        if (!o) return 0;
        const auto at = place_.find(o);
        return at == place_.end() ? ~uint64_t{0} : at->second;
    }
    bool Interface(const GameObject* o) const { return !o->IsTemplate() && !place_.count(o); }
    static bool Traced(const Component& c) {
        return !c.Removed() && c.Class().traceRole == TraceRole::Simulation;
    }

  private:
    static bool OnInterface(const GameObject* o) {
        for (; o; o = o->Parent())
            for (const auto& c : o->Components())
                if (!c->Removed() && c->Class().traceRole == TraceRole::Interface) return true;
        return false;
    }
    std::vector<GameObject*> list_;
    std::unordered_map<const GameObject*, uint64_t> place_;
};

// Reads the declared fields into the hash; writes nothing back. Words (texts,
// sprite and clip names) stay out: what the simulation does shows in numbers,
// and the hash should not move with every edit of a label or a translation.
class HashVisitor final : public FieldVisitor {
  public:
    HashVisitor(StateHash& h, const SimulatedObjects& objects) : h_(h), objects_(objects) {}
    using FieldVisitor::Field;
    bool SkipsLookOnly() const override { return true; }
    void Field(const char*, int& v) override { h_.U64(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Field(const char*, uint64_t& v) override { h_.U64(v); }
    void Field(const char*, float& v) override { h_.Float(v); }
    void Field(const char*, bool& v) override { h_.U64(v ? 1 : 0); }
    void Field(const char*, Vec2& v) override {
        h_.Float(v.x);
        h_.Float(v.y);
    }
    void Field(const char*, Vec3& v) override {
        h_.Float(v.x);
        h_.Float(v.y);
        h_.Float(v.z);
    }
    void Field(const char*, Color& v) override {
        h_.Float(v.r);
        h_.Float(v.g);
        h_.Float(v.b);
        h_.Float(v.a);
    }
    void Field(const char*, std::vector<int>& v) override {
        h_.U64(v.size());
        for (int i : v) h_.U64(static_cast<uint64_t>(static_cast<int64_t>(i)));
    }
    void Field(const char*, std::vector<float>& v) override {
        h_.U64(v.size());
        for (float f : v) h_.Float(f);
    }
    void Field(const char*, int& index, const ChoiceNames&) override { h_.U64(static_cast<uint64_t>(index)); }
    void Field(const char*, RefBase& ref, bool) override { Ref(ref.Object()); }
    // Only what the list holds of the simulation: a widget more in a list of them moves nothing.
    void Field(const char*, RefListBase& list) override {
        uint64_t simulated = 0;
        for (size_t i = 0; i < list.Size(); ++i)
            if (const GameObject* o = list.At(i).Object(); o && !objects_.Interface(o)) {
                Ref(o);
                ++simulated;
            }
        h_.U64(simulated);
    }

  private:
    // A template (what a spawner spawns) by its name, anything else by its place.
    void Ref(const GameObject* o) {
        if (o && o->IsTemplate()) {
            h_.U64(kTemplateMark);
            h_.Text(o->Name());
        } else
            h_.U64(objects_.Place(o));
    }
    static constexpr uint64_t kTemplateMark = ~uint64_t{0} - 1;
    StateHash& h_;
    const SimulatedObjects& objects_;
};

} // namespace

uint64_t HashSceneState(Scene& scene) {
    StateHash h;
    h.U64(scene.Frame());
    h.U64(static_cast<uint64_t>(scene.Time() * 1e6 + 0.5));
    Random copy = scene.Services().Rand(); // its next draw tells its state without taking it
    h.U64(copy.NextU32());
    const SimulatedObjects objects(scene);
    HashVisitor visit(h, objects);
    for (GameObject* o : objects.List()) {
        h.U64(objects.Place(o));
        h.U64(o->ActiveSelf() ? 1 : 0);
        Vec3 p = o->LocalPosition();
        h.Float(p.x);
        h.Float(p.y);
        h.Float(p.z);
        h.Float(o->LocalRotation());
        for (const auto& c : o->Components()) {
            if (!SimulatedObjects::Traced(*c)) continue;
            h.Text(c->Class().name);
            c->DeclareFields(visit);
        }
    }
    return h.Value();
}

StateTrace::StateTrace(int linesEvery) : linesEvery_(linesEvery > 0 ? linesEvery : 1) {}

StateTrace::~StateTrace() {
    std::string ignored;
    Finish(ignored);
}

void StateTrace::Frame(Scene& scene, double gameSeconds) {
    const uint64_t frame = HashSceneState(scene);
    running_.U64(frame);
    ++frames_;
    if (out_.Stream() && frames_ % static_cast<uint64_t>(linesEvery_) == 0)
        out_.Check(std::fprintf(out_.Stream(), "%.3f %llu %s\n", gameSeconds,
                                static_cast<unsigned long long>(frames_),
                                StateHash::Hex(running_.Value()).c_str()) > 0);
}

bool StateTrace::Finish(std::string& error) {
    if (finished_ || !out_.Stream()) return !out_.Failed();
    finished_ = true;
    out_.Check(std::fprintf(out_.Stream(), "end %llu %s\n", static_cast<unsigned long long>(frames_),
                            StateHash::Hex(running_.Value()).c_str()) > 0);
    return out_.Close(error);
}

} // namespace eng
