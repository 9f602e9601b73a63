#pragma once
#include "Registry.h"

// Removes a short-lived object, such as an effect, `Timer` seconds after it appeared.
class OptimizeObject : public eng::Behaviour<OptimizeObject> {
  public:
    float Timer = 1;

    void DeclareFields(eng::FieldVisitor& f) override { f("Timer", Timer); }
    void OnCreate() override { Invoke("Destroing", &OptimizeObject::Destroing, Timer); }

  private:
    void Destroing() { Destroy(&gameObject()); }
};
