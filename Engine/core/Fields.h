#pragma once
// Declared fields: every component names its data fields once, and that one
// declaration serves the scene loader, the template cloner and the probes.
#include "VectorMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;
class Component;

// A reference to an object, a component or a template. Weak: it reads as
// empty once what it points at is destroyed or removed.
class RefBase {
  public:
    enum class Kind { Object, Component, Template };
    virtual ~RefBase() = default;

    Kind RefKind() const { return kind_; }
    // The class name expected (for messages), "GameObject" for object refs.
    virtual const char* Expected() const = 0;
    // Binds to `object` (or the fitting component on it). False if it has none.
    virtual bool Bind(GameObject* object) = 0;
    void Clear() {
        object_.reset();
        component_.reset();
        objectRaw_ = nullptr;
        componentRaw_ = nullptr;
    }
    GameObject* Object() const;      // the referred object, or its component's object
    Component* ComponentPtr() const; // null for object refs
    bool Empty() const { return Object() == nullptr; }
    // Points a component reference at exactly this component (an object may hold two colliders).
    void BindExact(Component* component) { SetComponent(component); }

  protected:
    explicit RefBase(Kind kind) : kind_(kind) {}
    void SetObject(GameObject* object);
    void SetComponent(Component* component);

    Kind kind_;
    // The weak pointers tell whether the target still lives; the raw ones reach
    // it without the atomic count changes of a lock (game code reads references
    // every frame, thousands of times).
    std::weak_ptr<GameObject> object_;
    std::weak_ptr<Component> component_;
    GameObject* objectRaw_ = nullptr;
    Component* componentRaw_ = nullptr;
};

template <class T> class Ref : public RefBase {
  public:
    Ref() : RefBase(std::is_same_v<T, GameObject> ? Kind::Object : Kind::Component) {}
    Ref(T* target) : Ref() { Set(target); }

    T* get() const {
        if constexpr (std::is_same_v<T, GameObject>)
            return Object();
        else
            return static_cast<T*>(ComponentPtr());
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void Set(T* target) {
        Clear();
        if (!target) return;
        if constexpr (std::is_same_v<T, GameObject>)
            SetObject(target);
        else
            SetComponent(target);
    }
    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }

    const char* Expected() const override;
    bool Bind(GameObject* object) override;
};

// A template (an object tree kept out of the running scene) to clone.
class TemplateRef : public RefBase {
  public:
    TemplateRef() : RefBase(Kind::Template) {}
    GameObject* get() const { return Object(); }
    explicit operator bool() const { return get() != nullptr; }
    const char* Expected() const override { return "template"; }
    bool Bind(GameObject* object) override;
};

// A list of references that the scene data fills.
class RefListBase {
  public:
    virtual ~RefListBase() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual RefBase& At(size_t i) = 0;
};

template <class R> class RefList : public RefListBase {
  public:
    size_t Size() const override { return items.size(); }
    void Resize(size_t n) override { items.resize(n); }
    RefBase& At(size_t i) override { return items[i]; }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    R& operator[](size_t i) { return items[i]; }
    const R& operator[](size_t i) const { return items[i]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    std::vector<R> items;
};

template <class T> using Refs = RefList<Ref<T>>;
using Templates = RefList<TemplateRef>;

// Assets by name: sprites and audio clips. The name is what scene data and
// probes use; the handle is whatever the drawing or audio layer resolved.
enum class AssetKind { Sprite, Clip };

struct AssetRef {
    std::string name;
    const void* handle = nullptr;
    bool Empty() const { return name.empty(); }
    bool operator==(const AssetRef& o) const { return name == o.name; }
};

struct Sprite : AssetRef {
    static constexpr AssetKind kKind = AssetKind::Sprite;
};
struct AudioClip : AssetRef {
    static constexpr AssetKind kKind = AssetKind::Clip;
};

class AssetListBase {
  public:
    virtual ~AssetListBase() = default;
    virtual AssetKind Kind() const = 0;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual AssetRef& At(size_t i) = 0;
};

template <class A> class AssetList : public AssetListBase {
  public:
    AssetKind Kind() const override { return A::kKind; }
    size_t Size() const override { return items.size(); }
    void Resize(size_t n) override { items.resize(n); }
    AssetRef& At(size_t i) override { return items[i]; }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    A& operator[](size_t i) { return items[i]; }
    const A& operator[](size_t i) const { return items[i]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    std::vector<A> items;
};

using Sprites = AssetList<Sprite>;
using AudioClips = AssetList<AudioClip>;

// The words a choice field may take, in the order of its enum's values.
struct ChoiceNames {
    const char* const* names;
    int count;
    // The index of `word`, or -1 when it is not one of the words.
    int Find(const std::string& word) const;
    // "\"dynamic\", \"kinematic\" or \"static\"", for messages.
    std::string List() const;
};

// The values a number may take, both ends included. Scene data and `set` outside it are refused.
struct Range {
    float lo, hi;
    bool Holds(float v) const { return v >= lo && v <= hi; }
};

// Visits each declared field by name. Scene loading, cloning and probes are
// all visitors; a visitor overrides the kinds of field it has business with.
class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* /*name*/, int& /*v*/) {}
    virtual void Field(const char* /*name*/, uint64_t& /*v*/) {} // a whole number, 0 or more
    virtual void Field(const char* /*name*/, float& /*v*/) {}
    virtual void Field(const char* /*name*/, bool& /*v*/) {}
    virtual void Field(const char* /*name*/, std::string& /*v*/) {}
    virtual void Field(const char* /*name*/, Vec2& /*v*/) {}
    virtual void Field(const char* /*name*/, Vec3& /*v*/) {}
    virtual void Field(const char* /*name*/, Color& /*v*/) {}
    virtual void Field(const char* /*name*/, std::vector<int>& /*v*/) {}
    virtual void Field(const char* /*name*/, std::vector<float>& /*v*/) {}
    virtual void Field(const char* /*name*/, std::vector<std::string>& /*v*/) {}
    // One of a fixed list of words, kept as its index.
    virtual void Field(const char* /*name*/, int& /*index*/, const ChoiceNames& /*names*/) {}
    // `optional`: the scene data may leave the reference unset.
    virtual void Field(const char* /*name*/, RefBase& /*v*/, bool /*optional*/) {}
    virtual void Field(const char* /*name*/, RefListBase& /*v*/) {}
    virtual void Field(const char* /*name*/, AssetKind /*kind*/, AssetRef& /*v*/) {}
    virtual void Field(const char* /*name*/, AssetListBase& /*v*/) {}
    // A number, or each coordinate of a vector, limited to `range`; visitors that only read see plain fields.
    virtual void Field(const char* name, float& v, Range /*range*/) { Field(name, v); }
    virtual void Field(const char* name, Vec2& v, Range /*range*/) { Field(name, v); }

    // An enum named in data by words: `f.Choice("bodyType", bodyType, kBodyTypeNames)`,
    // the words in the order of the enum's values.
    template <class E, size_t N> void Choice(const char* name, E& value, const char* const (&names)[N]) {
        int index = static_cast<int>(value);
        Field(name, index, ChoiceNames{names, static_cast<int>(N)});
        if (index >= 0 && index < static_cast<int>(N)) value = static_cast<E>(index);
    }

    // Convenience front end used by the components' declarations.
    template <class T> void operator()(const char* name, T& v) {
        if constexpr (std::is_base_of_v<RefBase, T>)
            Field(name, static_cast<RefBase&>(v), false);
        else if constexpr (std::is_base_of_v<RefListBase, T>)
            Field(name, static_cast<RefListBase&>(v));
        else if constexpr (std::is_same_v<T, Sprite> || std::is_same_v<T, AudioClip>)
            Field(name, T::kKind, static_cast<AssetRef&>(v));
        else if constexpr (std::is_base_of_v<AssetListBase, T>)
            Field(name, static_cast<AssetListBase&>(v));
        else
            Field(name, v);
    }
    template <class T> void operator()(const char* name, T& v, Range range) { Field(name, v, range); }
    template <class T> void Optional(const char* name, T& v) { Field(name, static_cast<RefBase&>(v), true); }
    // A field that changes only how the game reads (the language of its words), never what
    // happens in it: the state hash leaves it out, so that one match in two languages is one
    // match; every other visitor sees a plain field.
    template <class T> void LookOnly(const char* name, T& v) {
        if (!SkipsLookOnly()) (*this)(name, v);
    }
    virtual bool SkipsLookOnly() const { return false; }
};

} // namespace eng
