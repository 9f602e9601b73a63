#pragma once
#include "Registry.h"
#include "Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;
struct b2Filter;

namespace eng {

class Collider;
class Scene;

enum class BodyType { Dynamic, Kinematic, Static };
inline constexpr const char* kBodyTypeNames[] = {"dynamic", "kinematic", "static"};

// A physics body: dynamic, kinematic or static. Its position and the
// object's transform stay in sync; the body never rotates by itself (the
// game turns objects through their transforms).
class Body : public Behaviour<Body> {
  public:
    // A body attaches before the colliders that put their shapes on it.
    static constexpr int kAttachOrder = -1;

    BodyType bodyType = BodyType::Dynamic; // "dynamic", "kinematic" or "static" in data
    Vec2 position;
    Vec2 velocity;
    float linearDamping = 0;

    void DeclareFields(FieldVisitor& f) override;
    void AfterFieldWrite() override;
    void OnAttach() override { Attach(); }
    void OnDetach() override { Detach(); }
    void OnActiveInHierarchyChanged(bool nowActive) override { SetEnabled(nowActive); }
    void OnTransformChanged() override { SyncFromTransform(); }

    Vec2 Position() const { return position; }
    Vec2 Velocity() const { return velocity; }
    void SetVelocity(Vec2 v);
    void SetPosition(Vec2 p);

    b2Body* Native() const { return body_; }
    void SetEnabled(bool enabled);
    ~Body() override;

  private:
    friend class PhysicsWorld;
    friend class Collider;
    void Attach();
    void Detach();
    void SyncFromTransform();
    void SyncToTransform();
    b2Body* body_ = nullptr;
    bool syncing_ = false;
    size_t trackIndex_ = SIZE_MAX; // place in the world's list of bodies
};

// Shared part of circle and box colliders. A trigger reports enter and exit
// to the components of both objects; a solid collider blocks movement.
// A collider sits on one named collision layer ("" is the default one) and
// can ignore whole layers: a pair in which either side ignores the other's
// layer never touches, never pushes and reports no contact.
class Collider : public Component {
  public:
    Vec2 offset;
    bool isTrigger = false;
    std::string layer;
    std::vector<std::string> ignoreLayers;

    const std::string& Tag() const;
    void OnAttach() override { Attach(); }
    void OnDetach() override { Detach(); }
    void OnActiveInHierarchyChanged(bool nowActive) override { SetEnabled(nowActive); }
    void AfterFieldWrite() override { Rebuild(); }
    b2Fixture* Native() const { return fixture_; }
    void SetEnabled(bool enabled);
    ~Collider() override;

  protected:
    Collider() = default;
    Collider(const Collider& o)
        : Component(o), offset(o.offset), isTrigger(o.isTrigger), layer(o.layer),
          ignoreLayers(o.ignoreLayers) {}
    void DeclareCommon(FieldVisitor& f);
    virtual void MakeFixture(b2Body* body, Vec2 bodyOffset) = 0;
    void Rebuild();

  private:
    friend class PhysicsWorld;
    friend class Scene;
    friend class Body;
    void Attach();
    void Detach();
    void FollowTransform();
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;    // a static body made for a collider on an object without one
    bool attached_ = false;        // between OnAttach and OnDetach
    size_t trackIndex_ = SIZE_MAX; // place in the world's list of body-less colliders
  protected:
    void SetFixture(b2Fixture* f) { fixture_ = f; }
};

class CircleCollider : public Collider {
  public:
    float radius = 0.5f;
    const ComponentClass& Class() const override { return *classInfo; }
    std::shared_ptr<Component> Clone() const override { return std::make_shared<CircleCollider>(*this); }
    void DeclareFields(FieldVisitor& f) override;
    static inline const ComponentClass* classInfo = nullptr;

  protected:
    void MakeFixture(b2Body* body, Vec2 bodyOffset) override;
};

class BoxCollider : public Collider {
  public:
    Vec2 size{1, 1};
    const ComponentClass& Class() const override { return *classInfo; }
    std::shared_ptr<Component> Clone() const override { return std::make_shared<BoxCollider>(*this); }
    void DeclareFields(FieldVisitor& f) override;
    static inline const ComponentClass* classInfo = nullptr;

  protected:
    void MakeFixture(b2Body* body, Vec2 bodyOffset) override;
};

// Which colliders a query sees: those that a collider on `layer`, ignoring `ignoreLayers`, would touch.
struct LayerFilter {
    std::string layer;
    std::vector<std::string> ignoreLayers;
};

// The first collider a segment meets, and where.
struct RayHit {
    Collider* collider = nullptr;
    Vec2 point;
    float fraction = 1; // of the way from the segment's start to its end
};

// The scene's Box2D world, without gravity. Trigger contacts found during a
// step (or when a collider goes away) are queued and delivered afterwards;
// nothing of the game runs inside Box2D.
class PhysicsWorld final : public SceneSystem {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    // One fixed step: colliders without a body follow their objects, Box2D
    // steps, moved bodies move their objects. A held world skips its steps.
    void FixedStep(float dt) override;
    void Step(float dt);
    // Held, the world stands still: no body moves by its velocity, none is
    // pushed, no contact begins. Bodies keep their velocities and move on from
    // where they stood when it is let go. Positions set meanwhile still take,
    // and removing a collider still ends its contacts.
    void SetHeld(bool held) { held_ = held; }
    bool Held() const { return held_; }
    // Half of Box2D's suggested 8 and 3: in a crowd of a thousand zombies the
    // step costs a quarter less, and the crowd sinks into itself by 0.004 units
    // on average instead of 0.0037 (deepest 0.30 instead of 0.27, against a
    // radius of 0.4); BM_MatchFrameSolver measures both.
    static constexpr int kVelocityIterations = 4, kPositionIterations = 2;
    void SetSolverIterations(int velocity, int position) {
        velocityIterations_ = velocity;
        positionIterations_ = position;
    }
    b2World& World() { return *world_; }
    // For the benchmarks: Box2D's own steps timed by the given clock (in
    // milliseconds) and summed, since Box2D is built without its profiling
    // timers; null stops the timing.
    void TimeSteps(double (*clockMs)()) { clockMs_ = clockMs; }
    double SteppedMs() const { return steppedMs_; }

    // The collision bit of a named layer, given out in the order the layers
    // are first named (Box2D has 16; past them a layer shares the default's).
    uint16_t LayerBit(const std::string& name);

    // The nearest collider, triggers included, that the segment from `from` to `to` meets among
    // those the filter sees and `accept` takes (all of them without it). A shape that holds `from`
    // is not met: a segment leaving a circle does not cross its edge. Equally near colliders go by
    // the world's own order, the same in every run.
    std::optional<RayHit> RayCast(Vec2 from, Vec2 to, const LayerFilter& filter,
                                  const std::function<bool(const Collider&)>& accept = {});
    // Every collider the filter sees whose bounds overlap the box from `lo` to `hi`, each once, in
    // the world's own order; cheaper than walking every object, since the world keeps its shapes
    // sorted by place.
    std::vector<Collider*> Overlapping(Vec2 lo, Vec2 hi, const LayerFilter& filter);

    // A trigger contact began or ended: the scene delivers it after the step.
    void Queue(bool enter, Collider* a, Collider* b);

    // Bodies whose positions changed in the last step.
    void SyncTransforms();
    void Track(Body* body);
    void Untrack(Body* body);
    void TrackStatic(Collider* c);
    void UntrackStatic(Collider* c);

  private:
    class Listener;
    b2Filter FilterOf(const LayerFilter& filter);
    template <class T> static void TrackIn(std::vector<T*>& list, T* item);
    template <class T> static void UntrackFrom(std::vector<T*>& list, T* item);
    Scene& scene_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<Body*> bodies_;
    std::vector<Collider*> staticColliders_;
    std::vector<std::string> layers_{""};
    int velocityIterations_ = kVelocityIterations, positionIterations_ = kPositionIterations;
    bool silent_ = false;
    bool held_ = false;
    double (*clockMs_)() = nullptr;
    double steppedMs_ = 0;
};

} // namespace eng
