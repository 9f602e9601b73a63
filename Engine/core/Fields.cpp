/*
 * Looks up choice words and backs the weak references: the setters fill a weak pointer and a raw
 * one together, and the readers ask the weak one before touching the raw.
 */
#include "Fields.h"

#include "GameObject.h"

namespace eng {

int ChoiceNames::Find(const std::string& word) const {
    for (int i = 0; i < count; ++i)
        if (word == names[i]) return i;
    return -1;
}

std::string ChoiceNames::List() const {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += i + 1 == count ? " or " : ", ";
        out += std::string("\"") + names[i] + "\"";
    }
    return out;
}

GameObject* RefBase::Object() const {
    if (kind_ == Kind::Component) {
        // The expiry test must come first, since the raw pointer dangles once the component is
        // freed.
        if (component_.expired() || componentRaw_->Removed()) return nullptr;
        GameObject* o = &componentRaw_->gameObject();
        return o->Destroyed() ? nullptr : o;
    }
    return object_.expired() || objectRaw_->Destroyed() ? nullptr : objectRaw_;
}

Component* RefBase::ComponentPtr() const {
    if (kind_ != Kind::Component) return nullptr;
    if (component_.expired() || componentRaw_->Removed() || componentRaw_->gameObject().Destroyed())
        return nullptr;
    return componentRaw_;
}

void RefBase::SetObject(GameObject* object) {
    object_ = object ? object->weak_from_this() : std::weak_ptr<GameObject>();
    // An object that no shared_ptr owns yields an empty weak pointer, so the raw one stays null
    // too.
    objectRaw_ = object_.expired() ? nullptr : object;
}

void RefBase::SetComponent(Component* component) {
    component_ = component ? component->weak_from_this() : std::weak_ptr<Component>();
    componentRaw_ = component_.expired() ? nullptr : component;
}

bool TemplateRef::Bind(GameObject* object) {
    // Cleared first, so a refused object leaves the reference empty, not on its old target.
    Clear();
    if (!object || !object->IsTemplate()) return false;
    SetObject(object);
    return true;
}

} // namespace eng
