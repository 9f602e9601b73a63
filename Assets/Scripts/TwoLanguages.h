#pragma once
// The game speaks Russian (language 0) and English (language 1).
#include "Fields.h"
#include "Ui.h"

#include <array>
#include <cstddef>

// Picks the column of the language; null for a language we have no texts for.
inline const char* ByLanguage(int language, const char* russian, const char* english) {
    if (language == 0) return russian;
    if (language == 1) return english;
    return nullptr;
}

// One label of a text table: the owner's reference field, its name in scene data, its two texts.
template <class Owner> struct LabelText {
    eng::Ref<eng::Text> Owner::*label;
    const char* name;
    const char* russian;
    const char* english;
};

template <class Owner, size_t N>
void DeclareLabels(eng::FieldVisitor& f, Owner& owner, const std::array<LabelText<Owner>, N>& table) {
    for (const auto& line : table) f.Optional(line.name, owner.*line.label);
}

// Writes the language's column onto the labels in the table's order; any
// other language leaves every label as it is.
template <class Owner, size_t N>
void WriteLabels(Owner& owner, const std::array<LabelText<Owner>, N>& table, int language) {
    for (const auto& line : table)
        if (const char* text = ByLanguage(language, line.russian, line.english))
            if (auto& label = owner.*line.label) label->SetText(text);
}
