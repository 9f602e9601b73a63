#pragma once
#include "Registry.h"

#include <map>
#include <nlohmann/json.hpp>

namespace eng {

// Named bool parameters whose effects are data. Each parameter may carry
// clips for its true and false values: short tweens of position, scale, alpha
// or colour, or sprite frame sequences, played when the value changes.
// Probes and `set` reach each parameter by its own name ("Active", "Die").
class Animator : public Behaviour<Animator> {
  public:
    void DeclareFields(FieldVisitor&) override {}
    bool ReadDynamicField(const std::string& name, nlohmann::json& out) const override;
    bool WriteDynamicField(const std::string& name, const nlohmann::json& value) override;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return params_.count(name) > 0; }
    const std::map<std::string, bool>& Parameters() const { return params_; }

    // Scene data: "parameters": {"Active": false}, "clips": {...}; see Animator.cpp.
    const nlohmann::json& ClipData() const { return clips_; }
    // Called when a parameter's value changes (the animation layer plays its clip).
    void OnParameterChanged(const std::string& name, bool value);

  private:
    std::map<std::string, bool> params_;
    nlohmann::json clips_ = nlohmann::json::object();
};

} // namespace eng
