/*
 * Looks component classes up by name and refuses a name that a different C++ type already holds.
 */
#include "Registry.h"

#include <cstdlib>
#include <cxxabi.h>

namespace eng {

Registry& Registry::Get() {
    // Built on first use, so static registrations in other .cpp files can run in any order, and
    // not deleted, so it outlasts static destruction.
    static Registry* registry = new Registry();
    return *registry;
}

const ComponentClass* Registry::Find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

static std::string ReadableName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    // The demangled text comes from malloc, so the caller frees it; on failure it is null, which
    // free accepts.
    std::free(readable);
    return name;
}

const ComponentClass* Registry::Existing(const std::string& name, const std::type_info& type) const {
    const ComponentClass* held = Find(name);
    if (!held) return nullptr;
    if (*held->type == type) return held;
    throw DuplicateComponentName("component name \"" + name + "\" is already registered to " +
                                 ReadableName(*held->type) + "; refusing it to " + ReadableName(type));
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
