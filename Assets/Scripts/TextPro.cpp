/*
 * Creation and a text change both store the whole string, then start one coroutine that appends it
 * to the emptied label, a UTF-8 sequence at a time.
 */
#include "TextPro.h"

#include "GameObject.h"

namespace {
// The length of the UTF-8 sequence that starts with `lead` (a stray byte counts as one).
size_t LetterLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
} // namespace

void TextPro::DeclareFields(eng::FieldVisitor& f) {
    f("letterDelay", letterDelay);
    f.Optional("textLabel", textLabel);
    f("fullText", fullText);
}

void TextPro::OnCreate() {
    if (revealing_) return;
    textLabel = GetComponent<eng::Text>();
    // Read before StartReveal blanks the label, or there would be nothing left to reveal.
    fullText = textLabel ? textLabel->GetText() : std::string();
    StartReveal();
}

void TextPro::ChangeText(const std::string& newText) {
    // A reveal still running would go on appending its old letters to the same label.
    StopAllSequences();
    textLabel = GetComponent<eng::Text>();
    if (textLabel) textLabel->SetText(newText);
    fullText = newText;
    StartReveal();
}

void TextPro::StartReveal() {
    if (textLabel) textLabel->SetText("");
    revealing_ = true;
    StartSequence("AnimateText", AnimateText());
}

eng::Sequence TextPro::AnimateText() {
    const std::string s = fullText;
    for (size_t i = 0; i < s.size();) {
        // A sequence cut short by the string's end is clamped: a final lone 0xE2 gives min(3, 1) =
        // 1.
        size_t n = std::min(LetterLength(static_cast<unsigned char>(s[i])), s.size() - i);
        if (textLabel) textLabel->SetText(textLabel->GetText() + s.substr(i, n));
        i += n;
        co_await eng::WaitForSeconds(letterDelay);
    }
}

ZS_REGISTER_COMPONENT(TextPro);
