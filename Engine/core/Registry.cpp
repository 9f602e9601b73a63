#include "Registry.h"

namespace eng {

Registry& Registry::Get() {
    static Registry* registry = new Registry();
    return *registry;
}

const ComponentClass* Registry::Find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, info] : classes_) names.push_back(name);
    return names;
}

const char* ClassNameOf(const ComponentClass* info) {
    return info ? info->name.c_str() : "component";
}

} // namespace eng
