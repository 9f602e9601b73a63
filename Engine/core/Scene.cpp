/*
 * Owns a scene's objects and takes their components through creation, frames and teardown.
 * RunCreation brings up the objects built beforehand, and Instantiate does the same for a clone
 * made from a template. BeginFrame moves the clocks; EndFrame then runs the fixed physics steps,
 * the updates, the timers and the destroys. Code running inside a frame mostly just flags or
 * queues what is gone, and CompactLists takes it out of the update and class lists at the frame's
 * end, so loops by index over them stay valid. Colliders' contacts are queued as trigger events
 * and delivered after each physics step and around destruction.
 */
#include "Scene.h"
#include "Services.h"

#include "Log.h"
#include "Registry.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace eng {

namespace {

// Six significant digits, trailing zeros dropped: a float step of 0.02 prints as "0.02 s".
std::string Seconds(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(seconds));
    return text;
}

} // namespace

Scene::Scene(eng::Services& services) : services_(services) {}

Scene::~Scene() {
    Unload();
}

// The scene holds the owning pointer, while the parent's child list holds a raw one. A child of a
// template becomes a template too, whatever isTemplate says. The rising order_ is what RetagObject
// sorts by.
GameObject* Scene::CreateObject(std::string name, GameObject* parent, bool isTemplate) {
    auto object = std::make_shared<GameObject>(this, std::move(name));
    object->order_ = nextOrder_++;
    object->isTemplate_ = isTemplate || (parent && parent->isTemplate_);
    GameObject* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    (raw->isTemplate_ ? templates_ : objects_).push_back(std::move(object));
    return raw; // untagged: not in the tag index until it gets a tag
}

// The first match in creation order wins. An object passed to Destroy is still found until
// RunDestroys gets to it, because only destroyed_ hides it.
GameObject* Scene::FindByPath(const std::string& path) const {
    if (path.find('/') == std::string::npos) return FindByName(path);
    auto parts = GameObject::SplitPath(path);
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->MatchesPath(parts)) return o.get();
    return nullptr;
}

// Only links the component to its object: no hook runs and no class list knows it until
// RegisterComponent. transformListeners_ must match the number of listening components, so
// RemoveComponent counts it down again.
void Scene::AddComponent(GameObject* object, std::shared_ptr<Component> component) {
    component->object_ = object;
    component->transformHook_ = component->Class().hasTransformHook;
    if (component->transformHook_) ++object->transformListeners_;
    object->components_.push_back(std::move(component));
}

// Components are only appended, with a rising number, which keeps each list sorted by registered_;
// the binary search in TakeOut depends on that. A component whose hooks have already stopped still
// goes into byClass_ and pausers_.
void Scene::RegisterComponent(Component* c) {
    const ComponentClass& info = c->Class();
    c->registered_ = nextRegistered_++;
    byClass_[&info].push_back(c);
    if (!c->hooksStopped_) running_[&info].push_back(c);
    if (info.hasUpdate && !c->hooksStopped_) updaters_.push_back(c);
    if (info.hasFixedUpdate && !c->hooksStopped_) fixedUpdaters_.push_back(c);
    if (info.hasPause) pausers_.push_back(c);
}

void Scene::AttachComponent(Component* c) {
    c->OnAttach();
}

void Scene::CreateComponent(Component* c) {
    if (c->created_ || c->removed_) return;
    // Set before the call, so that an OnCreate that leads back here cannot run twice. OnDisable is
    // later sent only to components with this flag.
    c->created_ = true;
    c->OnCreate();
}

// Classes attach in their attach order (a physics body before the colliders
// that put their shapes on it), in scene order within one order.
static void AttachAll(std::vector<Component*> comps) {
    // The argument is a copy, so the caller's list keeps scene order for the creation pass that
    // follows. With attach orders 1, 0, 1 the middle one goes first and the other two keep their
    // order.
    std::stable_sort(comps.begin(), comps.end(), [](const Component* a, const Component* b) {
        return a->Class().attachOrder < b->Class().attachOrder;
    });
    for (Component* c : comps) c->OnAttach();
}

// Three full passes: all are registered before the first OnAttach, and all are attached before the
// first OnCreate, so an OnCreate can look up any component of the scene. What an OnCreate spawns
// is not in this list; Instantiate takes it through its own passes.
void Scene::RunCreation() {
    if (created_) return;
    Services().StartPresentationRandom();
    std::vector<Component*> all;
    for (const auto& o : objects_)
        for (const auto& c : o->components_) all.push_back(c.get());
    for (Component* c : all) RegisterComponent(c);
    AttachAll(all);
    // From here on NotifyActiveChanged reports, so a switch made inside an OnCreate is heard while
    // one made inside an OnAttach is not.
    created_ = true;
    for (Component* c : all) CreateComponent(c);
}

// Returns the live list, not a copy. A spawn during a walk appends to it and may move its storage,
// so walk by index; components lost during the frame stay in it until CompactLists.
const std::vector<Component*>& Scene::ComponentsOf(const ComponentClass* cls) const {
    static const std::vector<Component*> kNone;
    auto it = byClass_.find(cls);
    return it == byClass_.end() ? kNone : it->second;
}

// Like ComponentsOf, but without the components whose frame hooks have stopped; those leave at the
// end of the frame through stopped_.
const std::vector<Component*>& Scene::RunningComponentsOf(const ComponentClass* cls) const {
    static const std::vector<Component*> kNone;
    auto it = running_.find(cls);
    return it == running_.end() ? kNone : it->second;
}

// The index is kept in creation order, so the oldest active object with the tag is returned.
// Inactive ones are passed over.
GameObject* Scene::FindWithTag(const std::string& tag) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (!o->destroyed_ && o->ActiveInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return out;
    for (GameObject* o : it->second)
        if (!o->destroyed_ && o->ActiveInHierarchy()) out.push_back(o);
    return out;
}

GameObject* Scene::FindByName(const std::string& name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

// Matches only the root of a template; a part inside one is not found by its name.
GameObject* Scene::FindTemplate(const std::string& name) const {
    for (const auto& o : templates_)
        if (!o->parent_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Scene::FindFirstWithComponent(const std::string& className) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->GetComponentByClass(className)) return o.get();
    return nullptr;
}

// A copy, so the caller may spawn while walking it. Inactive objects and those waiting to be
// destroyed are included, templates are not.
std::vector<GameObject*> Scene::Objects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (!o->destroyed_) out.push_back(o.get());
    return out;
}

void Scene::RetagObject(GameObject* object, const std::string& oldTag) {
    // Untagged objects (most props, bullets, effects) stay out of the index, so
    // spawning and destroying them never walks a long list.
    if (!oldTag.empty())
        if (auto it = tagIndex_.find(oldTag); it != tagIndex_.end()) std::erase(it->second, object);
    // The object must carry its new tag already; the old one comes in as an argument because it
    // can no longer be read from the object.
    if (object->tag_.empty()) return;
    auto& list = tagIndex_[object->tag_];
    // Keeps the list in creation order, on which FindWithTag's choice depends: an object of order
    // 5 joining 3 and 9 goes between them.
    auto pos =
        std::lower_bound(list.begin(), list.end(), object,
                         [](const GameObject* a, const GameObject* b) { return a->order_ < b->order_; });
    list.insert(pos, object);
}

namespace {

// Points references that lead into the template tree at the clone's own parts.
class RemapVisitor final : public FieldVisitor {
  public:
    RemapVisitor(const std::unordered_map<const GameObject*, GameObject*>& objects,
                 const std::unordered_map<const Component*, Component*>& comps)
        : objects_(objects), comps_(comps) {}
    using FieldVisitor::Field;
    void Field(const char*, RefBase& ref, bool) override { Remap(ref); }
    void Field(const char*, RefListBase& list) override {
        for (size_t i = 0; i < list.Size(); ++i) Remap(list.At(i));
    }

  private:
    // An empty reference or one to a live object stays as it is. One into the cloned tree moves to
    // the matching copy, and to the matching component if it named one.
    void Remap(RefBase& ref) {
        if (ref.RefKind() == RefBase::Kind::Template) return; // templates stay templates
        GameObject* target = ref.Object();
        if (!target || !target->IsTemplate()) return;
        auto it = objects_.find(target);
        if (it == objects_.end()) {
            ref.Clear(); // a reference into another template has no meaning in a live clone
            return;
        }
        if (Component* c = ref.ComponentPtr()) {
            auto ct = comps_.find(c);
            if (ct != comps_.end())
                ref.BindExact(ct->second);
            else
                ref.Clear();
            return;
        }
        ref.Bind(it->second);
    }

    const std::unordered_map<const GameObject*, GameObject*>& objects_;
    const std::unordered_map<const Component*, Component*>& comps_;
};

} // namespace

// Copies depth first, a parent before its children, so the copies' creation order follows the
// tree. References in the copied components still lead into the template; they can be remapped
// only once the whole tree is copied, since they may point at a part that comes later.
GameObject* Scene::CloneTree(GameObject* source, GameObject* parent,
                             std::unordered_map<const GameObject*, GameObject*>& map,
                             std::vector<std::pair<Component*, Component*>>& comps) {
    GameObject* copy = CreateObject(source->name_, parent, false);
    copy->active_ = source->active_;
    copy->RefreshActiveInHierarchy();
    copy->localPosition_ = source->localPosition_;
    copy->localRotation_ = source->localRotation_;
    // The local placement was written straight into the fields, so the cached world transform has
    // to be marked stale by hand.
    copy->worldDirty_ = true;
    copy->SetTag(source->tag_);
    map[source] = copy;
    for (const auto& c : source->components_) {
        auto clone = c->Clone();
        Component* raw = clone.get();
        AddComponent(copy, std::move(clone));
        comps.emplace_back(c.get(), raw);
    }
    for (GameObject* child : source->children_) CloneTree(child, copy, map, comps);
    return copy;
}

// The clone has no parent, so position and rotationDeg replace the template root's own placement
// and are world values. A null template gives null. The returned root may already be waiting for
// destruction if an OnCreate called Destroy on it.
GameObject* Scene::Instantiate(GameObject* templ, Vec3 position, float rotationDeg) {
    if (!templ) return nullptr;
    std::unordered_map<const GameObject*, GameObject*> objectMap;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject* root = CloneTree(templ, nullptr, objectMap, pairs);
    root->localPosition_ = position;
    root->localRotation_ = rotationDeg;
    root->NotifyTransformChanged(); // nothing listens yet: only the cached world transforms go

    std::unordered_map<const Component*, Component*> compMap;
    for (auto& [from, to] : pairs) compMap[from] = to;
    RemapVisitor remap(objectMap, compMap);
    std::vector<Component*> fresh;
    for (auto& [from, to] : pairs) {
        to->DeclareFields(remap);
        fresh.push_back(to);
    }
    // The same three passes as in RunCreation, so a part's OnCreate finds its siblings registered
    // and attached.
    for (Component* c : fresh) RegisterComponent(c);
    AttachAll(fresh);
    for (Component* c : fresh) CreateComponent(c); // a clone's creation runs inside the spawn call
    return root;
}

// Only marks and queues; the object keeps its updates for the rest of the frame and goes in
// RunDestroys. Null, a template or a repeated call does nothing.
void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->dying_ || object->isTemplate_) return;
    object->dying_ = true;
    pendingDestroy_.push_back(object);
}

void Scene::RemoveComponent(Component* component) {
    if (!component || component->removed_) return;
    GameObject* object = component->object_;
    component->OnDetach();
    component->removed_ = true;
    scheduler_.Forget(component);
    auto& list = object->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == component) {
            // The update and class lists still hold raw pointers to it, so ownership moves here
            // and lasts until CompactLists has cleaned the hook lists.
            removedComponents_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    }
    if (component->Class().hasTransformHook) --object->transformListeners_;
    Lost(component);
    ++deadInLists_;
}

// Queues the component for removal from its class lists. One that was never registered is in none
// of them.
void Scene::Lost(Component* c) {
    if (c->registered_) lost_[&c->Class()].push_back(c);
}

// Queues the removal only; the frame loops go by the component's hooksStopped_ flag, which is not
// set here. Lookups through ComponentsOf and the pause hook go on as before.
void Scene::StopFrameHooks(Component* c) {
    if (!c->registered_) return;
    stopped_[&c->Class()].push_back(c);
    if (c->Class().hasUpdate || c->Class().hasFixedUpdate) hooksStopped_.push_back(c);
}

// Silent until creation has begun. A component that was never created gets no OnDisable, since it
// has nothing to undo, but its active hook is still called.
void Scene::NotifyActiveChanged(GameObject* object, bool nowActive) {
    if (!created_) return;
    for (const auto& c : object->components_) {
        if (c->removed_) continue;
        if (!nowActive && c->Class().hasDisable && c->created_) c->OnDisable();
        if (c->Class().hasActiveHook) c->OnActiveInHierarchyChanged(nowActive);
    }
}

// A frame runs at the time reached before its own dt: with nextTime_ at 2.0 and a dt of 0.5 this
// frame is at 2.0 and the next at 2.5. While play is held the play clock keeps its time and its
// frame count.
void Scene::BeginFrame(float dt) {
    time_ = nextTime_;
    nextTime_ += dt;
    deltaTime_ = dt;
    ++frame_;
    interfaceClock_ = {time_, frame_, true};
    playClock_.time = nextPlayTime_;
    playClock_.runs = !playHeld_;
    if (playClock_.runs) {
        nextPlayTime_ += dt;
        ++playClock_.frames;
    }
}

void Scene::StepPhysics() {
    // Catches physics up with time_ in whole steps and leaves the remainder for a later frame.
    // From 1.00 to 1.05 with steps of 0.02 it runs two and stops at 1.04. The small tolerance
    // keeps rounding from putting off a step that is just due.
    for (int steps = 0; physicsTime_ + fixedDeltaTime_ <= time_ + 1e-9; ++steps) {
        if (steps == kMaxPhysicsStepsPerFrame) {
            if (!physicsDropWarned_)
                LogWarning("physics: a frame needed more than " + std::to_string(kMaxPhysicsStepsPerFrame) +
                           " steps of " + Seconds(fixedDeltaTime_) + "; the rest of its time is dropped");
            physicsDropWarned_ = true;
            // Skipping ahead gives the lost time up for good; otherwise each slow frame would
            // leave more steps to the next one.
            physicsTime_ = time_;
            break;
        }
        // Read afresh for each step: a component spawned by a FixedUpdate first runs in the next
        // step. Indexing is needed because a spawn may move the list's storage.
        const size_t n = fixedUpdaters_.size();
        for (size_t i = 0; i < n; ++i) {
            PrefetchAhead(fixedUpdaters_, i, n);
            Component* c = fixedUpdaters_[i];
            if (!c->removed_ && !c->hooksStopped_ && !c->object_->destroyed_ &&
                c->object_->ActiveInHierarchy())
                c->FixedUpdate();
        }
        for (SceneSystem* system : systemOrder_) system->FixedStep(fixedDeltaTime_);
        DeliverTriggers();
        physicsTime_ += fixedDeltaTime_;
    }
}

// Every frame visits every hooked component, each corpse's too, and they lie
// scattered over the heap: asking for the ones a few steps ahead (and then for
// their objects) lets those loads overlap instead of waiting one by one.
void Scene::PrefetchAhead(const std::vector<Component*>& list, size_t i, size_t n) {
    // At i = 0 component 8 is asked for, at i = 4 its object, and at i = 8 both are used. Reading
    // object_ four ahead relies on the earlier request having brought that component in.
    if (i + 8 < n) __builtin_prefetch(list[i + 8]);
    if (i + 4 < n) __builtin_prefetch(list[i + 4]->object_);
}

void Scene::RunUpdates() {
    // Components spawned by an Update are appended past this count and get their first Update in
    // the next frame.
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        PrefetchAhead(updaters_, i, n);
        Component* c = updaters_[i];
        if (!c->removed_ && !c->hooksStopped_ && !c->object_->destroyed_ && c->object_->ActiveInHierarchy())
            c->Update();
    }
}

void Scene::RunTimers() {
    scheduler_.RunDue();
}

// An object waiting for destruction hears only of contacts that a destruction ended, not of
// ordinary ones.
static bool CanReceive(const std::shared_ptr<GameObject>& o, bool fromDestroy) {
    return o && !o->Destroyed() && (!o->PendingDestroy() || fromDestroy);
}

static void DeliverTo(const std::shared_ptr<GameObject>& target, Collider& other, bool enter) {
    // A handler may add components; walk a copy.
    auto comps = target->Components();
    for (const auto& c : comps) {
        if (c->Removed() || !c->Class().hasTriggers) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
        if (target->Destroyed()) return;
    }
}

void Scene::QueueTrigger(TriggerEvent event) {
    if (silentTriggers_) return;
    // removing_ is set only while DestroyNow detaches a tree, which is how CanReceive later knows
    // to let these exits through to the dying side.
    event.fromDestroy = removing_;
    triggers_.push_back(std::move(event));
}

void Scene::DeliverTriggers() {
    // Handlers may end more contacts (a removed collider); those are delivered
    // in further rounds, up to a limit that stops a chain that never ends.
    constexpr int kRounds = 64;
    for (int round = 0; round < kRounds && !triggers_.empty(); ++round) {
        // Takes the whole queue out first, so handlers can queue new events without disturbing
        // this walk; those make up the next round.
        for (auto& e : std::exchange(triggers_, {})) {
            Collider& ca = *e.colliderA;
            Collider& cb = *e.colliderB;
            // An enter is dropped if either collider has been removed since it was queued, but an
            // exit still goes out, even to an inactive object, so that whoever saw the enter can
            // finish.
            if (e.enter && (e.a->Removed() || e.b->Removed())) continue;
            if (CanReceive(e.objectA, e.fromDestroy) && (!e.enter || e.objectA->ActiveInHierarchy()))
                DeliverTo(e.objectA, cb, e.enter);
            if (CanReceive(e.objectB, e.fromDestroy) && (!e.enter || e.objectB->ActiveInHierarchy()))
                DeliverTo(e.objectB, ca, e.enter);
        }
    }
    if (!triggers_.empty())
        LogWarning("trigger handlers kept ending contacts for " + std::to_string(kRounds) + " rounds; " +
                   std::to_string(triggers_.size()) + " trigger events wait for the next delivery");
}

// The order matters: OnDisable runs while the whole tree is still attached, then everything
// detaches, then the exits are delivered. Only after that is destroyed_ set, because CanReceive
// turns destroyed objects away.
void Scene::DestroyNow(GameObject* object) {
    std::vector<GameObject*> tree;
    object->CollectTree(tree);
    // Marked before any hook runs, so a hook that calls Destroy on a part of this tree changes
    // nothing.
    for (GameObject* o : tree) o->dying_ = true;
    for (GameObject* o : tree) {
        if (!o->ActiveInHierarchy()) continue;
        auto comps = o->components_;
        for (const auto& c : comps)
            if (!c->removed_ && c->created_ && c->Class().hasDisable) c->OnDisable();
    }
    removing_ = true;
    for (GameObject* o : tree)
        for (const auto& c : o->components_) c->OnDetach();
    removing_ = false;
    // The contacts that the removal ended reach both sides, the dying one included.
    DeliverTriggers();
    for (GameObject* o : tree) {
        for (const auto& c : o->components_) {
            scheduler_.Forget(c.get());
            Lost(c.get());
        }
        o->destroyed_ = true;
    }
    deadInLists_ += tree.size();
    destroyedInList_ += tree.size();
    // The parent's children and the class lists lose it at the end of the frame, all at once.
    if (GameObject* parent = object->parent_; parent && !parent->destroyed_)
        orphanedParents_.push_back(parent);
}

void Scene::RunDestroys() {
    DeliverTriggers();
    // Hooks and exit handlers may destroy more objects; those go in this same frame. If a parent
    // and its child are both in a batch and the parent comes first, the child is already destroyed
    // and is skipped.
    while (!pendingDestroy_.empty()) {
        auto batch = std::exchange(pendingDestroy_, {});
        for (GameObject* o : batch)
            if (!o->destroyed_) DestroyNow(o);
    }
    scheduler_.Sweep(); // while what it drops still lives
    CompactLists();
}

// Takes `gone` out of `list` keeping the order. The list is in registration
// order, so each one is found by halving; the entries in between move up
// without being read, where a scan would visit every component of the class.
void Scene::TakeOut(std::vector<Component*>& list, std::vector<Component*>& gone) {
    auto earlier = [](const Component* a, const Component* b) { return a->registered_ < b->registered_; };
    std::sort(gone.begin(), gone.end(), earlier);
    // Everything before write is final, everything before read is dealt with. Taking 4 and 2 out
    // of 1 2 3 4 5: 2 is found, 3 moves down behind 1, 4 is found, 5 moves down, and the list is
    // cut to 1 3 5.
    size_t write = 0, read = 0;
    for (Component* c : gone) {
        auto at = std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(read), list.end(), c, earlier);
        // Also covers a component queued twice: the search starts past its first place and meets a
        // later one.
        if (at == list.end() || *at != c) continue; // left already, or never listed
        size_t i = static_cast<size_t>(at - list.begin());
        std::move(list.begin() + static_cast<std::ptrdiff_t>(read), at,
                  list.begin() + static_cast<std::ptrdiff_t>(write));
        write += i - read;
        read = i + 1;
    }
    std::move(list.begin() + static_cast<std::ptrdiff_t>(read), list.end(),
              list.begin() + static_cast<std::ptrdiff_t>(write));
    list.resize(write + (list.size() - read));
}

void Scene::CompactLists() {
    auto dead = [](Component* c) { return c->removed_ || c->object_->destroyed_; };
    auto gone = [](const GameObject* o) { return o->destroyed_; };
    // What game code walks (children, the components of a class) is clean at the end of every frame.
    for (GameObject* parent : std::exchange(orphanedParents_, {}))
        if (!parent->destroyed_) std::erase_if(parent->children_, gone);
    // While what stopped its hooks this frame is still alive, whatever else happened to it.
    if (!hooksStopped_.empty()) {
        TakeOut(updaters_, hooksStopped_);
        TakeOut(fixedUpdaters_, hooksStopped_);
        hooksStopped_.clear();
    }
    for (auto& [cls, left] : stopped_) {
        if (left.empty()) continue;
        if (auto it = running_.find(cls); it != running_.end()) TakeOut(it->second, left);
        left.clear();
    }
    for (auto& [cls, left] : lost_) {
        if (left.empty()) continue;
        if (auto it = byClass_.find(cls); it != byClass_.end()) TakeOut(it->second, left);
        if (auto it = running_.find(cls); it != running_.end()) TakeOut(it->second, left);
        left.clear();
    }
    // The rest waits until a quarter of it is dead: a pass over ten thousand
    // corpses for every spent bullet would cost more than the bullet.
    constexpr size_t kFewDead = 64;
    // With 1000 objects the pass waits for 250 dead, with 100 for 64. Until then corpses stay in
    // the update, pause, tag and object lists, which is why the loops over those test the flags.
    if (deadInLists_ < kFewDead || deadInLists_ * 4 < objects_.size()) return;
    deadInLists_ = 0;
    destroyedInList_ = 0;
    std::erase_if(updaters_, dead);
    std::erase_if(fixedUpdaters_, dead);
    std::erase_if(pausers_, dead);
    for (auto& [tag, list] : tagIndex_) std::erase_if(list, gone);
    // Must follow the passes above: they read destroyed_ through pointers to these objects, which
    // may be freed here.
    std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
    removedComponents_.clear(); // the hook lists above no longer point at them
}

void Scene::Frame(float dt) {
    BeginFrame(dt);
    EndFrame();
}

// Needs BeginFrame first, since StepPhysics runs up to the time_ set there. Destroys come last, so
// whatever the earlier phases gave up is gone before the next frame.
void Scene::EndFrame() {
    StepPhysics();
    RunUpdates();
    RunTimers();
    RunDestroys();
}

void Scene::ApplicationPause(bool paused) {
    const size_t n = pausers_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = pausers_[i];
        if (!c->removed_ && !c->object_->destroyed_ && c->object_->ActiveInHierarchy())
            c->OnApplicationPause(paused);
    }
}

// Every active object gets its OnDisable before anything detaches, as in DestroyNow. Running it
// again finds empty lists.
void Scene::Unload() {
    if (created_) {
        for (const auto& o : objects_) {
            if (o->destroyed_ || !o->ActiveInHierarchy()) continue;
            auto comps = o->components_;
            for (const auto& c : comps)
                if (!c->removed_ && c->created_ && c->Class().hasDisable) c->OnDisable();
        }
    }
    // Cleared before detaching, so that switches of active state caused by the teardown reach no
    // component.
    created_ = false;
    // Contacts ended by the teardown are not queued, because their handlers would run on a
    // half-detached scene.
    silentTriggers_ = true;
    for (const auto& o : objects_)
        if (!o->destroyed_)
            for (const auto& c : o->components_) c->OnDetach();
    triggers_.clear();
    // The scheduler must drop its entries and sweep while the components are still alive, so this
    // comes before the object list is cleared.
    for (const auto& o : objects_)
        for (const auto& c : o->components_) scheduler_.Forget(c.get());
    scheduler_.Sweep();
    updaters_.clear();
    fixedUpdaters_.clear();
    pausers_.clear();
    byClass_.clear();
    running_.clear();
    lost_.clear();
    stopped_.clear();
    pendingDestroy_.clear();
    orphanedParents_.clear();
    hooksStopped_.clear();
    deadInLists_ = destroyedInList_ = 0;
    tagIndex_.clear();
    // Anyone still holding a shared pointer to an object then reads it as destroyed.
    for (const auto& o : objects_) o->destroyed_ = true;
    objects_.clear();
    templates_.clear();
    removedComponents_.clear();
}

} // namespace eng
