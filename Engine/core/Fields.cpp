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
        auto c = component_.lock();
        if (!c || c->Removed()) return nullptr;
        GameObject* o = &c->gameObject();
        return o->Destroyed() ? nullptr : o;
    }
    auto o = object_.lock();
    return o && !o->Destroyed() ? o.get() : nullptr;
}

Component* RefBase::ComponentPtr() const {
    if (kind_ != Kind::Component) return nullptr;
    auto c = component_.lock();
    if (!c || c->Removed() || c->gameObject().Destroyed()) return nullptr;
    return c.get();
}

void RefBase::SetObject(GameObject* object) {
    object_ = object ? object->weak_from_this() : std::weak_ptr<GameObject>();
}

void RefBase::SetComponent(Component* component) {
    component_ = component ? component->weak_from_this() : std::weak_ptr<Component>();
}

bool TemplateRef::Bind(GameObject* object) {
    Clear();
    if (!object || !object->IsTemplate()) return false;
    SetObject(object);
    return true;
}

} // namespace eng
