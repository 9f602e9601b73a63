/*
 * Gives a component short routes to the scene that holds its object, and through it to the
 * services and the scheduler. Apart from ClassName, the calls start at the object pointer, so a
 * component must sit on an object before game code uses them. The sequence and delayed-call
 * methods pass the component itself as the owner.
 */
#include "Component.h"

#include "GameObject.h"
#include "Registry.h"
#include "Scene.h"
#include "Services.h"

namespace eng {

const std::string& Component::ClassName() const {
    return Class().name;
}
Scene& Component::scene() const {
    return object_->GetScene();
}

GameObject* Component::FindWithTag(const std::string& tag) const {
    return scene().FindWithTag(tag);
}

// A template reference that leads to no object gives nullptr, so callers must check the result.
GameObject* Component::Instantiate(const TemplateRef& templ, Vec3 position, float rotationDeg) const {
    GameObject* source = templ.get();
    return source ? scene().Instantiate(source, position, rotationDeg) : nullptr;
}

void Component::Destroy(GameObject* object) const {
    if (object) scene().Destroy(object);
}

float Component::DeltaTime() const {
    return scene().DeltaTime();
}
double Component::Time() const {
    return scene().Time();
}
float Component::DeltaTime(Clock clock) const {
    return scene().DeltaTime(clock);
}
double Component::Time(Clock clock) const {
    return scene().Time(clock);
}
Profile& Component::Prefs() const {
    return scene().Services().Prefs();
}
Random& Component::Rand() const {
    return scene().Services().Rand();
}
Random& Component::PresentationRand() const {
    return scene().Services().PresentationRand();
}
eng::Services& Component::Services() const {
    return scene().Services();
}

SequenceId Component::StartSequence(const char* name, Sequence sequence, Clock clock) {
    return scene().GetScheduler().Start(this, name, std::move(sequence), clock);
}
void Component::StopSequence(SequenceId id) {
    scene().GetScheduler().Stop(this, id);
}
void Component::StopSequences(const char* name) {
    scene().GetScheduler().StopNamed(this, name);
}
void Component::StopAllSequences() {
    scene().GetScheduler().StopAll(this);
}
void Component::StopFrameHooks() {
    // A repeated call ends here, as does one without an object, for which scene() would
    // dereference null. The flag is set before the scene is told.
    if (hooksStopped_ || removed_ || !object_) return;
    hooksStopped_ = true;
    scene().StopFrameHooks(this);
}
void Component::InvokeNamed(const char* name, std::function<void()> call, float delay, Clock clock) {
    scene().GetScheduler().Invoke(this, name, std::move(call), delay, clock);
}

} // namespace eng
