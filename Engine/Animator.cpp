/*
 * Stores named bool parameters and clip data and exposes them as dynamic fields. A bulk write of
 * "parameters" fills the map silently, while SetBool, and single-field writes through it, call
 * OnParameterChanged when something changes.
 */
#include "Animator.h"

namespace eng {

bool Animator::ReadDynamicField(const std::string& name, nlohmann::json& out) const {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    out = it->second;
    return true;
}

bool Animator::WriteDynamicField(const std::string& name, const nlohmann::json& value) {
    if (name == "parameters" && value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it->is_boolean()) return false;
            params_[it.key()] = it->get<bool>();
        }
        return true;
    }
    if (name == "clips" && value.is_object()) {
        clips_ = value;
        return true;
    }
    if (value.is_boolean() && params_.count(name)) {
        SetBool(name, value.get<bool>());
        return true;
    }
    return false;
}

// A name not seen before is added and reported even when its value is false; after that, writing
// the same value again does nothing.
void Animator::SetBool(const std::string& name, bool value) {
    auto [it, inserted] = params_.try_emplace(name, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    OnParameterChanged(name, value);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

void Animator::OnParameterChanged(const std::string&, bool) {}

} // namespace eng
