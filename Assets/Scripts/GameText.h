#pragma once
// The game speaks Russian (language 0) and English (language 1). Every word it shows lives in the
// language's table, Text/ru.json and Text/en.json, under a name; code and scenes name the text.
// This is the one place that says which table a stored language reads.
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Component;
class Services;
} // namespace eng

class GameText {
  public:
    static constexpr int kRussian = 0;
    static constexpr int kEnglish = 1;

    // The tables in language order, as the app loads them.
    static std::vector<std::string> Tables() { return {"ru", "en"}; }
    // The language whose words show for a stored one: English for 1, Russian for anything else
    // (a damaged or edited profile reads Russian, as the scene's own texts always did).
    static int Shown(int stored) { return stored == kEnglish ? kEnglish : kRussian; }
    static const char* Table(int stored) { return Shown(stored) == kEnglish ? "en" : "ru"; }

    // The text under `key` in the language shown for `stored`. A text one table lacks shows in
    // the other language, one both lack as its name; either is logged once.
    static const std::string& Say(const eng::Services& services, int stored, std::string_view key);
    // The text under `key` in the language shown for `stored`, else in the other one; null when
    // neither has it (for a name made of a number that may have no text, such as a stored mode).
    static const std::string* Find(const eng::Services& services, int stored, std::string_view key);
    // The same in the language of the component's profile.
    static const std::string& Say(const eng::Component& component, std::string_view key);
    // The profile's language.
    static int Stored(const eng::Component& component);

    // `pattern` with every "{name}" replaced by `value`: where a table's text takes a number.
    static std::string Fill(std::string pattern, std::string_view name, const std::string& value);
};
