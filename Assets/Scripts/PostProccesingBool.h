#pragma once
#include "Registry.h"

// Shows or hides a screen effect's object by the post-processing setting, on
// creation and whenever the settings flip it (also while the object is off).
class PostProccesingBool : public eng::Behaviour<PostProccesingBool> {
  public:
    int PostProccesing = 0;
    void DeclareFields(eng::FieldVisitor& f) override { f("PostProccesing", PostProccesing); }
    static void DeclareOperations(eng::OperationList<PostProccesingBool>& ops) {
        ops("Refresh", &PostProccesingBool::Refresh);
    }
    void OnCreate() override { Refresh(); }
    void Refresh();
};
