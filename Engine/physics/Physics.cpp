#include "Physics.h"

#include "FieldJson.h"
#include "Log.h"
#include "Scene.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace eng {

static Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

// Box2D reports contacts from inside Step and inside body and fixture
// removal: only queue them here.
class PhysicsWorld::Listener final : public b2ContactListener {
  public:
    explicit Listener(PhysicsWorld& world) : world_(world) {}
    void BeginContact(b2Contact* contact) override { Report(true, contact); }
    void EndContact(b2Contact* contact) override { Report(false, contact); }

  private:
    void Report(bool enter, b2Contact* contact) {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (!a->IsSensor() && !b->IsSensor()) return;
        Collider* ca = ColliderOf(a);
        Collider* cb = ColliderOf(b);
        if (ca && cb) world_.Queue(enter, ca, cb);
    }
    PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<Listener>(*this)) {
    world_->SetContactListener(listener_.get());
    // A resting player must still notice a zone that appears under it.
    world_->SetAllowSleeping(false);
    // No solid body of a top-down game moves near its own size in one step
    // (10 units/s at most against radii of 0.45 and fences 0.3 thick, at 50
    // steps a second), and Box2D never sweeps triggers, so nothing can pass
    // through a wall between two steps. The time-of-impact pass searches every
    // contact again for each impact it handles, which grows faster than the
    // crowd (BM_MatchFrameContinuous).
    world_->SetContinuousPhysics(false);
}

PhysicsWorld::~PhysicsWorld() {
    silent_ = true;
    world_->SetContactListener(nullptr);
}

uint16_t PhysicsWorld::LayerBit(const std::string& name) {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<uint16_t>(1u << i);
    if (layers_.size() == 16) {
        LogWarning("physics: more than 16 collision layers; \"" + name + "\" collides as the default layer");
        return 1;
    }
    layers_.push_back(name);
    return static_cast<uint16_t>(1u << (layers_.size() - 1));
}

b2Filter PhysicsWorld::FilterOf(const LayerFilter& filter) {
    b2Filter f;
    f.categoryBits = LayerBit(filter.layer);
    f.maskBits = 0xFFFF;
    for (const std::string& ignored : filter.ignoreLayers) f.maskBits &= ~LayerBit(ignored);
    return f;
}

// Box2D's own rule for a pair of fixtures.
static bool Sees(const b2Filter& a, const b2Filter& b) {
    return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

std::optional<RayHit> PhysicsWorld::RayCast(Vec2 from, Vec2 to, const LayerFilter& filter,
                                            const std::function<bool(const Collider&)>& accept) {
    class Nearest final : public b2RayCastCallback {
      public:
        Nearest(b2Filter filter, const std::function<bool(const Collider&)>& accept)
            : filter_(filter), accept_(accept) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override {
            Collider* c = ColliderOf(fixture);
            if (!c || !Sees(filter_, fixture->GetFilterData()) || (accept_ && !accept_(*c))) return -1;
            // Box2D may report a farther shape after a nearer one; only a nearer one replaces it.
            if (!hit || fraction < hit->fraction) hit = RayHit{c, {point.x, point.y}, fraction};
            return fraction;
        }
        std::optional<RayHit> hit;

      private:
        b2Filter filter_;
        const std::function<bool(const Collider&)>& accept_;
    };
    if ((to - from).Length() <= kTinyLength) return std::nullopt;
    Nearest nearest(FilterOf(filter), accept);
    world_->RayCast(&nearest, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
    return nearest.hit;
}

std::vector<Collider*> PhysicsWorld::Overlapping(Vec2 lo, Vec2 hi, const LayerFilter& filter) {
    class Gather final : public b2QueryCallback {
      public:
        explicit Gather(b2Filter filter) : filter_(filter) {}
        bool ReportFixture(b2Fixture* fixture) override {
            Collider* c = ColliderOf(fixture);
            if (c && Sees(filter_, fixture->GetFilterData())) found.push_back(c);
            return true;
        }
        std::vector<Collider*> found;

      private:
        b2Filter filter_;
    };
    Gather gather(FilterOf(filter));
    b2AABB box;
    box.lowerBound.Set(std::min(lo.x, hi.x), std::min(lo.y, hi.y));
    box.upperBound.Set(std::max(lo.x, hi.x), std::max(lo.y, hi.y));
    world_->QueryAABB(&gather, box);
    return gather.found;
}

void PhysicsWorld::Queue(bool enter, Collider* a, Collider* b) {
    if (silent_) return;
    TriggerEvent e;
    e.enter = enter;
    e.a = a->shared_from_this();
    e.b = b->shared_from_this();
    e.colliderA = a;
    e.colliderB = b;
    e.objectA = a->gameObject().shared_from_this();
    e.objectB = b->gameObject().shared_from_this();
    scene_.QueueTrigger(std::move(e));
}

void PhysicsWorld::FixedStep(float dt) {
    if (held_) return;
    Step(dt);
    SyncTransforms();
}

void PhysicsWorld::Step(float dt) {
    for (Collider* c : staticColliders_) c->FollowTransform();
    if (!clockMs_) {
        world_->Step(dt, velocityIterations_, positionIterations_);
        return;
    }
    const double start = clockMs_();
    world_->Step(dt, velocityIterations_, positionIterations_);
    steppedMs_ += clockMs_() - start;
}

void PhysicsWorld::SyncTransforms() {
    for (Body* body : bodies_)
        if (body->body_ && body->body_->GetType() != b2_staticBody && body->body_->IsAwake())
            body->SyncToTransform();
}

// Each tracked thing knows its place in its list, so that leaving it is a
// swap with the last entry: destroying a crowd stays linear.
template <class T> void PhysicsWorld::TrackIn(std::vector<T*>& list, T* item) {
    item->trackIndex_ = list.size();
    list.push_back(item);
}
template <class T> void PhysicsWorld::UntrackFrom(std::vector<T*>& list, T* item) {
    size_t i = item->trackIndex_;
    if (i >= list.size() || list[i] != item) return;
    list[i] = list.back();
    list[i]->trackIndex_ = i;
    list.pop_back();
    item->trackIndex_ = SIZE_MAX;
}

void PhysicsWorld::Track(Body* body) {
    TrackIn(bodies_, body);
}
void PhysicsWorld::Untrack(Body* body) {
    UntrackFrom(bodies_, body);
}
void PhysicsWorld::TrackStatic(Collider* c) {
    TrackIn(staticColliders_, c);
}
void PhysicsWorld::UntrackStatic(Collider* c) {
    UntrackFrom(staticColliders_, c);
}

// ---- Body ----

// What Box2D is handed stays where it computes soundly: a negative damping trips
// its assertion, and a shape or speed near the float limit turns masses and
// positions into NaN. The ends lie far beyond anything the game places.
static constexpr Range kPositionRange{-kMaxCoordinate, kMaxCoordinate};
static constexpr Range kVelocityRange{-10000, 10000};
static constexpr Range kDampingRange{0, 1000};
static constexpr Range kOffsetRange{-1000, 1000};
static constexpr Range kRadiusRange{0, 1000};
static constexpr Range kSizeRange{0, 2000};

void Body::DeclareFields(FieldVisitor& f) {
    f.Choice("bodyType", bodyType, kBodyTypeNames);
    f("position", position, kPositionRange);
    f("velocity", velocity, kVelocityRange);
    f("linearDamping", linearDamping, kDampingRange);
}

Body::~Body() = default;

static b2BodyType NativeType(BodyType type) {
    switch (type) {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

void Body::Attach() {
    if (body_) return;
    PhysicsWorld& world = scene().System<PhysicsWorld>();
    Vec3 p = gameObject().Position();
    position = p.xy();
    b2BodyDef def;
    def.type = NativeType(bodyType);
    def.position.Set(p.x, p.y);
    def.fixedRotation = true;
    def.linearDamping = linearDamping;
    def.linearVelocity.Set(velocity.x, velocity.y);
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.enabled = gameObject().ActiveInHierarchy();
    body_ = world.World().CreateBody(&def);
    world.Track(this);
}

void Body::Detach() {
    if (!body_) return;
    PhysicsWorld& world = scene().System<PhysicsWorld>();
    world.Untrack(this);
    // Colliders on this body lose their fixtures with it.
    std::vector<Collider*> owners;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (Collider* c = ColliderOf(f)) owners.push_back(c);
    world.World().DestroyBody(body_);
    for (Collider* c : owners) c->fixture_ = nullptr;
    body_ = nullptr;
}

void Body::AfterFieldWrite() {
    if (!body_) return;
    body_->SetType(NativeType(bodyType));
    body_->SetLinearDamping(linearDamping);
    SetPosition(position);
    SetVelocity(velocity);
}

void Body::SetVelocity(Vec2 v) {
    // Game code makes velocities from tuning values that a script may have set to anything:
    // too fast keeps its direction at the fastest Box2D is handed, NaN stands still.
    if (!kVelocityRange.Holds(v.x) || !kVelocityRange.Holds(v.y)) {
        const float longest = std::max(std::fabs(v.x), std::fabs(v.y));
        v = std::isfinite(longest) ? v * (kVelocityRange.hi / longest) : Vec2{0, 0};
    }
    velocity = v;
    if (body_) {
        body_->SetLinearVelocity(b2Vec2(v.x, v.y));
        if (v.x != 0 || v.y != 0) body_->SetAwake(true);
    }
}

void Body::SetPosition(Vec2 p) {
    Vec3 current = gameObject().Position();
    gameObject().SetPosition({p.x, p.y, current.z});
}

void Body::SetEnabled(bool enabled) {
    if (body_) body_->SetEnabled(enabled);
}

void Body::SyncFromTransform() {
    if (syncing_) return;
    Vec3 p = gameObject().Position();
    position = p.xy();
    // A turn alone leaves the body where it is: bodies never rotate, and moving
    // one in Box2D costs a broad-phase update and a search for new contacts.
    if (body_ && (body_->GetPosition().x != p.x || body_->GetPosition().y != p.y)) {
        body_->SetTransform(b2Vec2(p.x, p.y), 0);
        body_->SetAwake(true);
    }
}

void Body::SyncToTransform() {
    const b2Vec2& p = body_->GetPosition();
    const b2Vec2& v = body_->GetLinearVelocity();
    position = {p.x, p.y};
    velocity = {v.x, v.y};
    syncing_ = true;
    Vec3 current = gameObject().Position();
    gameObject().SetPosition({p.x, p.y, current.z});
    syncing_ = false;
}

// ---- Colliders ----

Collider::~Collider() = default;

const std::string& Collider::Tag() const {
    return gameObject().Tag();
}

void Collider::DeclareCommon(FieldVisitor& f) {
    f("offset", offset, kOffsetRange);
    f("isTrigger", isTrigger);
    f("layer", layer);
    f("ignoreLayers", ignoreLayers);
}

void Collider::Attach() {
    attached_ = true;
    if (fixture_ || ownBody_) return;
    PhysicsWorld& world = scene().System<PhysicsWorld>();
    // The body of this object or of the nearest ancestor carries the fixture.
    Vec2 bodyOffset{0, 0};
    b2Body* body = nullptr;
    for (GameObject* o = &gameObject(); o; o = o->Parent()) {
        if (Body* b = o->GetComponent<Body>(); b && b->Native()) {
            body = b->Native();
            if (o != &gameObject()) {
                Vec3 here = gameObject().Position(), there = o->Position();
                bodyOffset = {here.x - there.x, here.y - there.y};
            }
            break;
        }
    }
    // A shape on a body that is not its object's own takes part only while its
    // object is active: the body stays on for the rest of its tree.
    if (body && !gameObject().ActiveInHierarchy()) return;
    if (!body) {
        Vec3 p = gameObject().Position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = gameObject().Rotation() * kDegToRad;
        def.enabled = gameObject().ActiveInHierarchy();
        ownBody_ = world.World().CreateBody(&def);
        body = ownBody_;
        world.TrackStatic(this);
    }
    MakeFixture(body, bodyOffset);
}

void Collider::FollowTransform() {
    if (!ownBody_) return;
    Vec3 p = gameObject().Position();
    float angle = gameObject().Rotation() * kDegToRad;
    const b2Vec2& bp = ownBody_->GetPosition();
    if (bp.x != p.x || bp.y != p.y || ownBody_->GetAngle() != angle)
        ownBody_->SetTransform(b2Vec2(p.x, p.y), angle);
}

void Collider::Detach() {
    attached_ = false;
    PhysicsWorld& world = scene().System<PhysicsWorld>();
    if (ownBody_) {
        world.UntrackStatic(this);
        world.World().DestroyBody(ownBody_); // reports the end of its contacts
        ownBody_ = nullptr;
        fixture_ = nullptr;
        return;
    }
    if (fixture_) {
        b2Fixture* f = std::exchange(fixture_, nullptr);
        f->GetBody()->DestroyFixture(f);
    }
}

void Collider::Rebuild() {
    if (!attached_) return;
    Detach();
    Attach();
}

void Collider::SetEnabled(bool enabled) {
    if (ownBody_) {
        ownBody_->SetEnabled(enabled);
        return;
    }
    if (!attached_) return;
    if (!enabled && fixture_) {
        // Takes the shape off the body it shares; Box2D reports the end of its contacts.
        b2Fixture* f = std::exchange(fixture_, nullptr);
        f->GetBody()->DestroyFixture(f);
    } else if (enabled && !fixture_) {
        Attach();
    }
}

static b2FixtureDef FixtureDef(Collider* c, const b2Shape* shape) {
    b2FixtureDef def;
    def.shape = shape;
    def.isSensor = c->isTrigger;
    def.density = 1;
    def.friction = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    PhysicsWorld& world = c->scene().System<PhysicsWorld>();
    def.filter.categoryBits = world.LayerBit(c->layer);
    def.filter.maskBits = 0xFFFF;
    for (const std::string& ignored : c->ignoreLayers) def.filter.maskBits &= ~world.LayerBit(ignored);
    return def;
}

void CircleCollider::DeclareFields(FieldVisitor& f) {
    DeclareCommon(f);
    f("radius", radius, kRadiusRange);
}

void CircleCollider::MakeFixture(b2Body* body, Vec2 bodyOffset) {
    b2CircleShape shape;
    shape.m_radius = radius > 0 ? radius : 0.001f;
    shape.m_p.Set(bodyOffset.x + offset.x, bodyOffset.y + offset.y);
    b2FixtureDef def = FixtureDef(this, &shape);
    SetFixture(body->CreateFixture(&def));
}

void BoxCollider::DeclareFields(FieldVisitor& f) {
    DeclareCommon(f);
    f("size", size, kSizeRange);
}

void BoxCollider::MakeFixture(b2Body* body, Vec2 bodyOffset) {
    b2PolygonShape shape;
    float hx = size.x > 0 ? size.x * 0.5f : 0.001f, hy = size.y > 0 ? size.y * 0.5f : 0.001f;
    shape.SetAsBox(hx, hy, b2Vec2(bodyOffset.x + offset.x, bodyOffset.y + offset.y), 0);
    b2FixtureDef def = FixtureDef(this, &shape);
    SetFixture(body->CreateFixture(&def));
}

} // namespace eng
