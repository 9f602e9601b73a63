/*
 * Gives the engine tests components whose effects can be read back: Probe writes its callbacks to
 * a log shared by the whole process and exposes fields and operations of several kinds, while
 * Needy only demands a reference. Entries stay in the log across tests until someone clears it.
 */
#pragma once
// Small components that exist only for the engine tests.
#include "Physics.h"
#include "Registry.h"

#include <string>
#include <vector>

namespace test {

// Every test component appends to this log.
std::vector<std::string>& Log();

class Probe : public eng::Behaviour<Probe> {
  public:
    std::string label;
    eng::Ref<eng::GameObject> other;
    eng::Ref<Probe> peer;
    eng::Ref<eng::CircleCollider> collider;
    eng::TemplateRef spawn;
    int value = 0;
    float speed = 0;
    bool flag = false;
    eng::Vec2 dir;
    std::vector<int> numbers;

    // The references go through Optional so that a probe can be loaded without them, unlike
    // Needy's target.
    void DeclareFields(eng::FieldVisitor& f) override {
        f("label", label);
        f.Optional("other", other);
        f.Optional("peer", peer);
        f.Optional("collider", collider);
        f.Optional("spawn", spawn);
        f("value", value);
        f("speed", speed);
        f("flag", flag);
        f("dir", dir);
        f("numbers", numbers);
    }
    // One operation without an argument and one with an int, so both forms of call can be tried.
    static void DeclareOperations(eng::OperationList<Probe>& ops) {
        ops("Bump", &Probe::Bump);
        ops("Add", &Probe::Add);
    }
    // The peer's label appears only if the reference is already resolved when OnCreate runs.
    void OnCreate() override { Log().push_back("create " + label + (peer ? " peer=" + peer->label : "")); }
    // The parameter hides the field `other`; the entry reads like "a enter Wall#Solid".
    void OnTriggerEnter(eng::Collider& other) override {
        Log().push_back(label + " enter " + other.gameObject().Name() + "#" + other.Tag());
    }
    void OnTriggerExit(eng::Collider& other) override {
        Log().push_back(label + " exit " + other.gameObject().Name() + "#" + other.Tag());
    }
    void OnDisable() override { Log().push_back("disable " + label); }
    void Bump() { ++value; }
    void Add(int n) { value += n; }
};

// A required reference, for the loader's error tests.
class Needy : public eng::Behaviour<Needy> {
  public:
    eng::Ref<Probe> target;
    void DeclareFields(eng::FieldVisitor& f) override { f("target", target); }
};

} // namespace test
