#pragma once
#include "Component.h"
#include "VectorMath.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scene;

// A scene object: name, tag, active flag, a transform (local position,
// rotation about z in degrees, optional parent) and components.
class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return active_; }
    // Kept up to date as flags and parents change, so asking costs nothing.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    // World position and rotation are worked out when first asked after a change, then kept.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float deg);
    float Rotation() const;
    void SetRotation(float deg);

    GameObject* Parent() const { return parent_; }
    const std::vector<GameObject*>& Children() const { return children_; }
    void SetParent(GameObject* parent); // keeps the local position
    // "Name" or "Parent/Name": this object's name and, for a path, its parents' names upwards.
    bool MatchesPath(const std::vector<std::string>& parts) const;
    static std::vector<std::string> SplitPath(const std::string& path);
    // The descendant at a child path ("Knob", "Panel/Title"), or null.
    GameObject* FindChild(const std::string& path) const;
    // This object and all below it, each parent before its children.
    void CollectTree(std::vector<GameObject*>& out);

    Scene& GetScene() const { return *scene_; }
    bool IsTemplate() const { return isTemplate_; }
    bool Destroyed() const { return destroyed_; }
    bool PendingDestroy() const { return dying_; }
    uint64_t Order() const { return order_; }

    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->Removed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->Removed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByClass(const std::string& className) const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

  private:
    friend class Scene;
    void NotifyTransformChanged();
    void SetActiveInHierarchyChanged(bool nowActive);
    // Works the cached active-in-hierarchy flags out again, here and below, without telling anyone.
    void RefreshActiveInHierarchy();
    void UpdateWorld() const;

    Scene* scene_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool destroyed_ = false;
    bool dying_ = false;
    uint64_t order_ = 0;
    Vec3 localPosition_;
    float localRotation_ = 0;
    mutable Vec3 worldPosition_;
    mutable float worldRotation_ = 0;
    mutable bool worldDirty_ = true;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    int transformListeners_ = 0; // components here with a transform hook
};

template <class T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

} // namespace eng

// Ref<T> needs the full GameObject; its members live here so that headers
// can use Ref<T> with T only declared.

namespace eng {

template <class T> const char* Ref<T>::Expected() const {
    if constexpr (std::is_same_v<T, GameObject>)
        return "GameObject";
    else if constexpr (requires { T::classInfo; })
        return ClassNameOf(T::classInfo);
    else
        return "component";
}

template <class T> bool Ref<T>::Bind(GameObject* object) {
    Clear();
    if (!object) return false;
    if constexpr (std::is_same_v<T, GameObject>) {
        SetObject(object);
        return true;
    } else {
        if (T* c = object->GetComponent<T>()) {
            SetComponent(c);
            return true;
        }
        return false;
    }
}

} // namespace eng
