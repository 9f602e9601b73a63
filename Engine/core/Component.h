#pragma once
#include "Fields.h"
#include "Sequence.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace eng {

class Collider;
class GameObject;
class Scene;
struct ComponentClass;
class Profile;
class Random;
class Services;

// The registered name of a component class ("component" when unknown).
const char* ClassNameOf(const ComponentClass* info);

// A piece of behaviour or data on a game object. Hooks that a class does not
// override cost nothing: the scene only calls the hooks a class has.
class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    // Copies carry the declared data only; a clone gets its own object and runtime state.
    Component(const Component&) : std::enable_shared_from_this<Component>() {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual const ComponentClass& Class() const = 0;
    const std::string& ClassName() const;
    virtual std::shared_ptr<Component> Clone() const = 0;

    // Data fields, named as the scene data names them.
    virtual void DeclareFields(FieldVisitor&) {}
    // After every reference of the scene is resolved and before any creation
    // step: a last check of the data. Return false with a message to refuse the scene.
    virtual bool Validate(std::string& /*error*/) { return true; }
    // After the loader or a script wrote declared fields (push them into native state).
    virtual void AfterFieldWrite() {}
    // Engine-internal step before any creation step (physics, drawing lists).
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    // Engine-internal: the object became active or inactive in the hierarchy
    // (after OnDisable), and its world position or rotation changed (its own or an ancestor's).
    virtual void OnActiveInHierarchyChanged(bool /*nowActive*/) {}
    virtual void OnTransformChanged() {}

    // Hooks.
    virtual void OnCreate() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDisable() {}

    // Fields whose names are not fixed at compile time (an animator's bool
    // parameters). Used by probes and `set`.
    virtual bool ReadDynamicField(const std::string& /*name*/, nlohmann::json& /*out*/) const {
        return false;
    }
    virtual bool WriteDynamicField(const std::string& /*name*/, const nlohmann::json& /*value*/) {
        return false;
    }

    GameObject& gameObject() const { return *object_; }
    bool HasObject() const { return object_ != nullptr; }
    Scene& scene() const;
    bool Removed() const { return removed_; }

    // Conveniences for game code.
    template <class T> T* GetComponent() const;
    GameObject* FindWithTag(const std::string& tag) const;
    GameObject* Instantiate(const TemplateRef& templ, Vec3 position, float rotationDeg = 0) const;
    void Destroy(GameObject* object) const;
    float DeltaTime() const;
    double Time() const;
    // The same on a chosen clock: what belongs to the action (a shake, a
    // countdown) reads the play clock, which stands still while it is held.
    float DeltaTime(Clock clock) const;
    double Time(Clock clock) const;
    Profile& Prefs() const;
    Random& Rand() const;
    // For what only shows or sounds (see Services::PresentationRand).
    Random& PresentationRand() const;
    // The app's services: scene switches, frame-rate target, web addresses,
    // and the sound and advert services (`Services().Find<AdService>()`).
    eng::Services& Services() const;

    // Timed sequences owned by this component, on the play clock unless they
    // belong to the interface (a panel's, a result's).
    SequenceId StartSequence(const char* name, Sequence sequence, Clock clock = Clock::Play);
    void StopSequence(SequenceId id);
    void StopSequences(const char* name); // every sequence started under that name
    void StopAllSequences();
    // A delayed call of one of this component's own operations.
    void InvokeNamed(const char* name, std::function<void()> call, float delay, Clock clock = Clock::Play);
    // This component's every-frame and physics-step hooks are never called
    // again (from this moment, and it leaves the scene's hook lists at the end
    // of the frame): what stays on as scenery costs nothing per frame. Its
    // other hooks, sequences and delayed calls go on.
    void StopFrameHooks();
    bool FrameHooksStopped() const { return hooksStopped_; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class Scheduler;
    GameObject* object_ = nullptr;
    uint64_t registered_ = 0; // when the scene took it in: every list of components is in this order
    bool removed_ = false;
    bool created_ = false;
    bool unscheduled_ = false;   // its sequences and delayed calls are to be dropped
    bool transformHook_ = false; // its class hears transform changes
    bool hooksStopped_ = false;  // StopFrameHooks was called
};

} // namespace eng
