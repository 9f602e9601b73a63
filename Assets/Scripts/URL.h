#pragma once
#include "Registry.h"

#include <string>
#include <vector>

// Opens the studio's pages outside the game: 0 its video channel, 1 its
// short-video profile, 2 its messenger channel. The addresses are scene data.
class URL : public eng::Behaviour<URL> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    std::vector<std::string> Links;

    void DeclareFields(eng::FieldVisitor& f) override { f("Links", Links); }
    static void DeclareOperations(eng::OperationList<URL>& ops) { ops("Open", &URL::Open); }
    bool Validate(std::string& error) override;

    void Open(int index);
};
