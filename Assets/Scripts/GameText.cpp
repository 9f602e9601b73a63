/*
 * Finds display text in the table of the shown language and falls back to the other language's
 * table. Say and Find take their pair of tables from Table and OtherTable, so a damaged stored
 * language reads Russian first and English second.
 */
#include "GameText.h"

#include "Component.h"
#include "Services.h"

namespace {
// Where a text the language's table lacks is looked for next.
const char* OtherTable(int stored) {
    return GameText::Table(GameText::Shown(stored) == GameText::kEnglish ? GameText::kRussian
                                                                         : GameText::kEnglish);
}
} // namespace

const std::string& GameText::Say(const eng::Services& services, int stored, std::string_view key) {
    return services.Texts().Say(Table(stored), key, OtherTable(stored));
}

const std::string* GameText::Find(const eng::Services& services, int stored, std::string_view key) {
    if (const std::string* text = services.Texts().Find(Table(stored), key)) return text;
    return services.Texts().Find(OtherTable(stored), key);
}

const std::string& GameText::Say(const eng::Component& component, std::string_view key) {
    return Say(component.Services(), Stored(component), key);
}

int GameText::Stored(const eng::Component& component) {
    return component.Services().Prefs().GetInt("Language");
}

std::string GameText::Fill(std::string pattern, std::string_view name, const std::string& value) {
    const std::string token = "{" + std::string(name) + "}";
    // The search resumes after the inserted value, so a value that itself contains the token is
    // not expanded again and the loop ends. With name "wave" and value "3", "{wave}/{wave}"
    // becomes "3/3".
    for (size_t at = pattern.find(token); at != std::string::npos;
         at = pattern.find(token, at + value.size()))
        pattern.replace(at, token.size(), value);
    return pattern;
}
