#include "StateTrace.h"

#include "Fields.h"
#include "GameObject.h"
#include "Registry.h"
#include "Scene.h"
#include "Services.h"

#include <cstdio>
#include <cstring>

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

// Reads the declared fields into the hash; writes nothing back. Words (texts,
// sprite and clip names) stay out: what the simulation does shows in numbers,
// and the hash should not move with every edit of a label or a translation.
class HashVisitor final : public FieldVisitor {
  public:
    explicit HashVisitor(StateHash& h) : h_(h) {}
    using FieldVisitor::Field;
    void Field(const char*, int& v) override { h_.U64(static_cast<uint64_t>(static_cast<int64_t>(v))); }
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
    // A reference by the scene order of what it points at: addresses differ between runs.
    void Field(const char*, RefBase& ref, bool) override { Ref(ref); }
    void Field(const char*, RefListBase& list) override {
        h_.U64(list.Size());
        for (size_t i = 0; i < list.Size(); ++i) Ref(list.At(i));
    }

  private:
    void Ref(RefBase& ref) {
        GameObject* o = ref.Object();
        h_.U64(o ? o->Order() : 0);
    }
    StateHash& h_;
};

} // namespace

uint64_t HashSceneState(Scene& scene) {
    StateHash h;
    h.U64(scene.Frame());
    h.U64(static_cast<uint64_t>(scene.Time() * 1e6 + 0.5));
    Random copy = scene.Services().Rand(); // its next draw tells its state without taking it
    h.U64(copy.NextU32());
    HashVisitor visit(h);
    for (GameObject* o : scene.Objects()) {
        h.U64(o->Order());
        h.U64(o->ActiveSelf() ? 1 : 0);
        Vec3 p = o->LocalPosition();
        h.Float(p.x);
        h.Float(p.y);
        h.Float(p.z);
        h.Float(o->LocalRotation());
        for (const auto& c : o->Components()) {
            if (c->Removed()) continue;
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
