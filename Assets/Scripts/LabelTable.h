#pragma once
// A component's table of labels: which of its label references shows which text of the
// language tables (GameText).
#include "Component.h"
#include "Fields.h"
#include "GameText.h"
#include "Ui.h"

#include <array>
#include <cstddef>

// One label of a component's table: the owner's reference field, its name in scene data, the
// name of its text.
template <class Owner> struct LabelText {
    eng::Ref<eng::Text> Owner::*label;
    const char* name;
    const char* key;
};

template <class Owner, size_t N>
void DeclareLabels(eng::FieldVisitor& f, Owner& owner, const std::array<LabelText<Owner>, N>& table) {
    for (const auto& line : table) f.Optional(line.name, owner.*line.label);
}

// Writes the texts of the language shown for `language` onto the labels, in the table's order.
template <class Owner, size_t N>
void WriteLabels(Owner& owner, const std::array<LabelText<Owner>, N>& table, int language) {
    for (const auto& line : table)
        if (auto& label = owner.*line.label)
            label->SetText(GameText::Say(owner.Services(), language, line.key));
}
