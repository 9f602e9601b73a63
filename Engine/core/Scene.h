#pragma once
#include "GameObject.h"
#include "Scheduler.h"

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class Collider;
class Services;

// A part of another layer that lives as long as one scene (the physics world)
// and runs in phase (2) of every fixed step, after the fixed-step hooks. The
// scene makes it on first use and knows nothing else of it.
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep(float dt) = 0;
};

// A trigger contact that began or ended, queued until the scene delivers it
// to the components of both objects.
struct TriggerEvent {
    bool enter = false;
    std::shared_ptr<Component> a, b; // the two colliders, kept alive until delivered
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    std::shared_ptr<GameObject> objectA, objectB;
    bool fromDestroy = false; // ended because one side was being destroyed
};

// The open scene: its objects, its templates, its clock, its physics world
// and its scheduler. One frame runs the phases in this order:
//   (1) input and button presses (done by the caller before Frame),
//   (2) the physics steps that are due, (3) every-frame hooks,
//   (4) delayed calls, then timed sequences, (5) deferred destroys.
class Scene {
  public:
    explicit Scene(eng::Services& services);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Building (the loader and tests use these before RunCreation).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr, bool isTemplate = false);
    template <class T> T* AddComponent(GameObject* object) {
        auto c = std::make_shared<T>();
        T* raw = c.get();
        AddComponent(object, std::move(c));
        return raw;
    }
    void AddComponent(GameObject* object, std::shared_ptr<Component> component);
    // Engine attach steps, then every component's creation step, in scene
    // order, active or not. Runs once, after everything is built.
    void RunCreation();

    // Queries.
    GameObject* FindWithTag(const std::string& tag) const; // first active, in scene order
    std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
    GameObject* FindByName(const std::string& name) const; // first, active or not
    GameObject* FindByPath(const std::string& path) const; // "Name" or "Parent/Name", first, active or not
    GameObject* FindTemplate(const std::string& name) const;
    GameObject* FindFirstWithComponent(const std::string& className) const;
    std::vector<GameObject*> Objects() const; // scene order, templates excluded
    // Every component of one class, in scene order (clones after the scene's
    // own objects). Entries may be inactive, removed or on a dying object
    // until the end of the frame: callers check.
    const std::vector<Component*>& ComponentsOf(const ComponentClass* cls) const;
    template <class T> const std::vector<Component*>& ComponentsOf() const {
        return ComponentsOf(T::classInfo);
    }
    // The same list without the components that stopped their frame hooks (they leave it at the
    // end of the frame, as the dead do): a pass over what still acts costs nothing for what only
    // stays on as scenery.
    const std::vector<Component*>& RunningComponentsOf(const ComponentClass* cls) const;
    template <class T> const std::vector<Component*>& RunningComponentsOf() const {
        return RunningComponentsOf(T::classInfo);
    }
    size_t ObjectCount() const { return objects_.size() - destroyedInList_; }

    // Lifetime.
    GameObject* Instantiate(GameObject* templ, Vec3 position, float rotationDeg);
    void Destroy(GameObject* object);           // carried out at the end of the frame
    void RemoveComponent(Component* component); // immediate
    bool Created() const { return created_; }

    // Time. The scene's own clock, which is the interface clock; the play
    // clock is the same less the frames in which it was held.
    double Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }
    uint64_t Frame() const { return frame_; }
    double Time(Clock clock) const { return clock == Clock::Play ? playClock_.time : time_; }
    float DeltaTime(Clock clock) const {
        return clock == Clock::Interface || playClock_.runs ? deltaTime_ : 0;
    }
    // Held, the play clock stands still from the next frame on until it is let go:
    // its sequences, delayed calls and animations wait where they are.
    void HoldPlayClock(bool held) { playHeld_ = held; }
    bool PlayClockHeld() const { return playHeld_; }
    // A frame that falls further behind than this drops the rest of its physics time.
    static constexpr int kMaxPhysicsStepsPerFrame = 64;
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }
    Scheduler& GetScheduler() { return scheduler_; }
    eng::Services& Services() const { return services_; }
    // The scene's system of type T (made on first use): `scene.System<PhysicsWorld>()`.
    template <class T> T& System() {
        auto& slot = systems_[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_unique<T>(*this);
            systemOrder_.push_back(slot.get());
        }
        return static_cast<T&>(*slot);
    }

    // One frame: the clock moves on, then phases (2) to (5). A caller with
    // input (phase 1) calls BeginFrame, handles input and commands, then
    // EndFrame, so that what input starts belongs to the frame it starts in.
    void Frame(float dt);
    void BeginFrame(float dt);
    void EndFrame();
    void StepPhysics();
    void RunUpdates();
    void RunTimers();
    void RunDestroys();

    void ApplicationPause(bool paused);
    // Disables every active component and frees everything; no events are delivered.
    void Unload();

    // Internal hooks for the engine's own components.
    void QueueTrigger(TriggerEvent event);
    bool HasTriggers() const { return !triggers_.empty(); }
    void DeliverTriggers();
    void NotifyActiveChanged(GameObject* object, bool nowActive);
    void RetagObject(GameObject* object, const std::string& oldTag);
    void StopFrameHooks(Component* c);

  private:
    friend class GameObject;
    void RegisterComponent(Component* c);
    void CreateComponent(Component* c);
    void AttachComponent(Component* c);
    GameObject* CloneTree(GameObject* source, GameObject* parent,
                          std::unordered_map<const GameObject*, GameObject*>& map,
                          std::vector<std::pair<Component*, Component*>>& comps);
    void DestroyNow(GameObject* object);
    void Lost(Component* c);
    static void TakeOut(std::vector<Component*>& list, std::vector<Component*>& gone);
    static void PrefetchAhead(const std::vector<Component*>& list, size_t i, size_t n);
    void CompactLists();

    std::vector<std::shared_ptr<GameObject>> objects_; // scene order
    std::vector<std::shared_ptr<GameObject>> templates_;
    std::unordered_map<std::string, std::vector<GameObject*>> tagIndex_;
    std::vector<Component*> updaters_, fixedUpdaters_, pausers_;
    std::unordered_map<const ComponentClass*, std::vector<Component*>> byClass_;
    std::unordered_map<const ComponentClass*, std::vector<Component*>> running_; // byClass_ less the stopped
    std::vector<GameObject*> pendingDestroy_;
    std::vector<GameObject*> orphanedParents_; // parents of destroyed objects, until the end of the frame
    std::vector<std::shared_ptr<Component>> removedComponents_;
    std::vector<Component*> hooksStopped_; // to leave the hook lists at the end of the frame
    // The components that left each class this frame, to be taken out of its list at the end of it.
    std::unordered_map<const ComponentClass*, std::vector<Component*>> lost_;
    // The same for the components of each class that stopped their hooks this frame.
    std::unordered_map<const ComponentClass*, std::vector<Component*>> stopped_;
    uint64_t nextRegistered_ = 1;
    // The scene's own lists (objects, hooks, tags) skip dead entries as they go
    // and are compacted only once a good part of them is dead.
    size_t deadInLists_ = 0;
    size_t destroyedInList_ = 0; // destroyed objects still in objects_
    eng::Services& services_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    std::vector<TriggerEvent> triggers_;
    bool removing_ = false;       // components are detaching because their objects are destroyed
    bool silentTriggers_ = false; // unloading: contacts that end are not reported
    double time_ = 0, nextTime_ = 0, physicsTime_ = 0, nextPlayTime_ = 0;
    bool playHeld_ = false;
    ClockReading playClock_, interfaceClock_;
    float deltaTime_ = 0, fixedDeltaTime_ = 0.02f;
    uint64_t frame_ = 0;
    uint64_t nextOrder_ = 1;
    bool created_ = false;
    bool physicsDropWarned_ = false;
    Scheduler scheduler_{&playClock_, &interfaceClock_};
};

} // namespace eng
