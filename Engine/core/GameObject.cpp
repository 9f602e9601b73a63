/*
 * Keeps a tree of objects and its cached state in step. Active flags are recomputed downwards at
 * once, while a transform change only marks the objects below as dirty, and world values are
 * worked out from the parents when asked for. The scene hears of tag changes and SetActive, except
 * from templates. Parent and child links are raw pointers that own nothing.
 */
#include "GameObject.h"

#include "Registry.h"
#include "Scene.h"

namespace eng {

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::exchange(tag_, std::move(tag));
    // The new tag is already in place here, so the scene gets the old one alongside.
    if (!isTemplate_) scene_->RetagObject(this, old);
}

void GameObject::RefreshActiveInHierarchy() {
    // Relies on the parent's cached flag being right, hence parents before children.
    activeInHierarchy_ = active_ && (!parent_ || parent_->activeInHierarchy_);
    for (GameObject* child : children_) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (active == active_) return;
    bool wasActive = activeInHierarchy_;
    active_ = active;
    // The whole subtree is refreshed before the scene is told, so no listener meets a half-updated
    // tree. Under an inactive parent nothing changes in effect and nobody is told.
    RefreshActiveInHierarchy();
    bool nowActive = activeInHierarchy_;
    if (wasActive != nowActive && !isTemplate_) SetActiveInHierarchyChanged(nowActive);
}

void GameObject::SetActiveInHierarchyChanged(bool nowActive) {
    scene_->NotifyActiveChanged(this, nowActive);
    // A child switched off itself was inactive before and still is, so its subtree is skipped.
    for (GameObject* child : children_)
        if (child->active_) child->SetActiveInHierarchyChanged(nowActive);
}

void GameObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    NotifyTransformChanged();
}

void GameObject::UpdateWorld() const {
    if (!worldDirty_) return;
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
    } else {
        // Asking the parent refreshes its cache first, up to the nearest clean ancestor. A parent
        // at (10, 0) turned by 180 degrees puts local (2, 0) at about (8, 0).
        Vec3 pp = parent_->Position();
        float pr = parent_->Rotation();
        Vec2 r = Rotate(localPosition_.xy(), pr);
        worldPosition_ = {pp.x + r.x, pp.y + r.y, pp.z + localPosition_.z};
        worldRotation_ = pr + localRotation_;
    }
    worldDirty_ = false;
}

Vec3 GameObject::Position() const {
    UpdateWorld();
    return worldPosition_;
}

void GameObject::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    Vec3 pp = parent_->Position();
    // Undoes UpdateWorld: take off the parent's position, then turn back by its rotation.
    Vec2 local = Rotate(Vec2{p.x - pp.x, p.y - pp.y}, -parent_->Rotation());
    SetLocalPosition({local.x, local.y, p.z - pp.z});
}

void GameObject::SetLocalRotation(float deg) {
    localRotation_ = deg;
    NotifyTransformChanged();
}

float GameObject::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void GameObject::SetRotation(float deg) {
    SetLocalRotation(parent_ ? deg - parent_->Rotation() : deg);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent_ == parent) return;
    if (parent_) std::erase(parent_->children_, this);
    // The new parent must not lie below this object, as the recursions here need a tree without
    // loops.
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    RefreshActiveInHierarchy();
    NotifyTransformChanged();
}

void GameObject::NotifyTransformChanged() {
    // Marked before the hooks run, so a hook that asks for the position gets the new one.
    worldDirty_ = true;
    if (transformListeners_ > 0)
        for (const auto& c : components_)
            if (c->transformHook_ && !c->removed_) c->OnTransformChanged();
    // Every descendant moves with this object, however deep.
    for (GameObject* child : children_) child->NotifyTransformChanged();
}

bool GameObject::MatchesPath(const std::vector<std::string>& parts) const {
    const GameObject* cur = this;
    // Compares from the last part upwards; ancestors above the first part are not looked at, so
    // "A/B" also fits a B deeper in the tree.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!cur || cur->name_ != parts[i]) return false;
        cur = cur->parent_;
    }
    return !parts.empty();
}

std::vector<std::string> GameObject::SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* at = this;
    for (const std::string& part : SplitPath(path)) {
        const GameObject* next = nullptr;
        // The first living child of that name is taken, with no return to a later namesake if the
        // rest of the path fails.
        for (const GameObject* child : at->children_)
            if (!child->destroyed_ && child->name_ == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

void GameObject::CollectTree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (GameObject* child : children_) child->CollectTree(out);
}

Component* GameObject::GetComponentByClass(const std::string& className) const {
    for (const auto& c : components_)
        if (!c->Removed() && c->ClassName() == className) return c.get();
    return nullptr;
}

} // namespace eng
