#pragma once
#include "Component.h"
#include "GameObject.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {

// A public operation of a component class, callable from buttons, scripts
// and delayed calls by name. Operations take one integer argument or none.
struct Operation {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

// What a class's components are to the state trace (see StateTrace): part of the simulation; drawing
// or sound, which stays out of it while the object it sits on stays in; or the interface, whose
// object and everything below it stay out (a HUD or menu edit, or another window size, would
// otherwise move the trace of a match that plays the same).
enum class TraceRole { Simulation, Presentation, Interface };

struct ComponentClass {
    std::string name;
    // The C++ class behind the name, to tell two classes that claim one name apart.
    const std::type_info* type = nullptr;
    std::function<std::shared_ptr<Component>()> make;
    std::vector<Operation> operations;
    bool hasUpdate = false, hasFixedUpdate = false, hasTriggers = false, hasPause = false, hasDisable = false;
    // Engine-internal hooks (physics follows active flags and transforms).
    bool hasActiveHook = false, hasTransformHook = false;
    // Lower orders attach first: `static constexpr int kAttachOrder = -1;` in a class.
    int attachOrder = 0;
    // `static constexpr TraceRole kTraceRole = TraceRole::Presentation;` in a class.
    TraceRole traceRole = TraceRole::Simulation;

    const Operation* FindOperation(const std::string& op) const {
        for (const auto& o : operations)
            if (o.name == op) return &o;
        return nullptr;
    }
};

template <class T> class OperationList {
  public:
    explicit OperationList(std::vector<Operation>& out) : out_(out) {}
    void operator()(const char* name, void (T::*fn)()) {
        out_.push_back({name, false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    }
    void operator()(const char* name, void (T::*fn)(int)) {
        out_.push_back({name, true, [fn](Component& c, int arg) { (static_cast<T&>(c).*fn)(arg); }});
    }

  private:
    std::vector<Operation>& out_;
};

// Thrown when a second class claims a component name that another class holds:
// scene data would otherwise build whichever registered last.
class DuplicateComponentName : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class Registry {
  public:
    static Registry& Get();
    const ComponentClass* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

    // Registers T under `name`. Registering T again under its own name returns the first entry;
    // another class under a taken name throws DuplicateComponentName, naming both classes.
    template <class T> const ComponentClass* Add(const char* name);

  private:
    // The entry already under `name` if it is T's; throws if it belongs to another class.
    const ComponentClass* Existing(const std::string& name, const std::type_info& type) const;

    std::map<std::string, std::unique_ptr<ComponentClass>> classes_;
};

// Base of every concrete component: `class Zone : public Behaviour<Zone>`.
template <class T> class Behaviour : public Component {
  public:
    const ComponentClass& Class() const override { return *classInfo; }
    std::shared_ptr<Component> Clone() const override {
        return std::make_shared<T>(static_cast<const T&>(*this));
    }
    // Delayed call of one of this component's own operations, named for traces.
    void Invoke(const char* name, void (T::*fn)(), float delay, Clock clock = Clock::Play) {
        T* self = static_cast<T*>(this);
        InvokeNamed(
            name, [self, fn] { (self->*fn)(); }, delay, clock);
    }
    static inline const ComponentClass* classInfo = nullptr;
};

template <class T> const ComponentClass* Registry::Add(const char* name) {
    if (const ComponentClass* same = Existing(name, typeid(T))) return same;
    auto info = std::make_unique<ComponentClass>();
    info->name = name;
    info->type = &typeid(T);
    info->make = [] { return std::make_shared<T>(); };
    if constexpr (requires(OperationList<T> & ops) { T::DeclareOperations(ops); }) {
        OperationList<T> ops(info->operations);
        T::DeclareOperations(ops);
    }
    using C = Component;
    info->hasUpdate = !std::is_same_v<decltype(&T::Update), decltype(&C::Update)>;
    info->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), decltype(&C::FixedUpdate)>;
    info->hasTriggers = !std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&C::OnTriggerEnter)> ||
                        !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&C::OnTriggerExit)>;
    info->hasPause = !std::is_same_v<decltype(&T::OnApplicationPause), decltype(&C::OnApplicationPause)>;
    info->hasDisable = !std::is_same_v<decltype(&T::OnDisable), decltype(&C::OnDisable)>;
    info->hasActiveHook =
        !std::is_same_v<decltype(&T::OnActiveInHierarchyChanged), decltype(&C::OnActiveInHierarchyChanged)>;
    info->hasTransformHook =
        !std::is_same_v<decltype(&T::OnTransformChanged), decltype(&C::OnTransformChanged)>;
    if constexpr (requires { T::kAttachOrder; }) info->attachOrder = T::kAttachOrder;
    if constexpr (requires { T::kTraceRole; }) info->traceRole = T::kTraceRole;
    const ComponentClass* raw = info.get();
    classes_[name] = std::move(info);
    T::classInfo = raw;
    return raw;
}

} // namespace eng

// Registers a component class under its own name, in its .cpp file.
#define ZS_REGISTER_COMPONENT(T)                                                                             \
    static const ::eng::ComponentClass* const zs_registered_##T = ::eng::Registry::Get().Add<T>(#T)
